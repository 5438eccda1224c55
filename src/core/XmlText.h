#pragma once

#include <juce_core/juce_core.h>

// Parses XML from bytes that come from outside (a host's state blob, a preset file). JUCE's
// parser walks malformed UTF-8 past the end of its buffer, so text that is not valid UTF-8 is
// refused before it reaches the parser: nothing this plug-in writes is ever like that.
namespace XmlText
{
    std::unique_ptr<juce::XmlElement> parse (const void* data, size_t size);
    std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file);
}
