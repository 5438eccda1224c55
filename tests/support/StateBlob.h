#pragma once

#include <juce_core/juce_core.h>

#include <string>

// A state blob as a host stores it: JUCE's XML wrapper around the text, which may hold any bytes.
inline juce::MemoryBlock stateBlob (const std::string& xml)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.writeInt (0x21324356);
    out.writeInt (static_cast<int> (xml.size()));
    out.write (xml.data(), xml.size());
    out.writeByte (0);
    return block;
}
