#pragma once

#include "link/MidiDevices.h"

#include <juce_core/juce_core.h>

#include <optional>

// What the standalone app remembers from one run to the next.
struct AppSettings
{
    // Where the window's top-left corner was on the screen.
    std::optional<juce::Point<int>> windowPosition;

    // The plug-in's state blob as the app last left it; empty for a fresh instance.
    juce::MemoryBlock pluginState;

    // The state file last saved or loaded, where the next file dialog starts; always an absolute
    // path, or no file.
    juce::File lastStateFile;

    // The computer's MIDI inputs whose messages go on to the instrument, by name and identifier:
    // the identifier of a device may change when it is plugged in again, its name rarely does.
    juce::Array<MidiPortInfo> forwardedInputs;
};
