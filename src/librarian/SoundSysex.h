#pragma once

#include "core/ParameterTable.h"

#include <juce_data_structures/juce_data_structures.h>

#include <map>

// A whole sound as the instrument's own SysEx: one eight-byte parameter frame for every
// parameter that travels (all but the amplifier's volume and the vibrato rate, which have no
// address and stay with the preset), in address order, exactly as the plug-in sends them, so that
// playing the file into the instrument with any MIDI tool sets the whole sound.
//
// Pure value code: a state tree in, bytes out, and back; nothing here knows about files or ports.
// A state tree is the plug-in's: a "Parameters" root with one PARAM child (id, value) per
// parameter, the value plain (0 to 1023, a choice index, 0 or 1).
namespace SoundSysex
{
    constexpr int framesPerSound = ParameterTable::numTravelling;

    // The frames of the sound the state holds. A parameter the state lacks sends its default.
    juce::MemoryBlock fromState (const juce::ValueTree& state);

    // What a file of bytes says about a sound.
    struct Reading
    {
        // The plain values the valid frames set, by parameter ID, limited to each parameter's
        // range as the plug-in limits a value from the instrument; a later frame of a parameter
        // wins over an earlier one.
        std::map<juce::String, float> plainValues;

        // Messages that set no parameter: SysEx of other devices, frames of this instrument that
        // address no parameter (link and dump requests, selections), other MIDI, and bytes
        // outside any message.
        int messagesSkipped = 0;

        int parametersSet() const noexcept { return static_cast<int> (plainValues.size()); }
    };

    // Reads every message of the bytes. Never fails: a file with no valid frame reads as a sound
    // that sets nothing.
    Reading read (const void* data, size_t numBytes);

    // Writes the read values into the state's PARAM children; the parameters the reading does not
    // set keep their values.
    void apply (const Reading&, juce::ValueTree& state);

    // The frames of only the parameters a reading sets, in address order.
    juce::MemoryBlock fromReading (const Reading&);
}
