#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

// What the preset bar shows, kept outside the editor so that a reopened editor shows the same
// preset. The bar, the preset store and the hardware link (which marks the preset as modified
// from whatever thread changed a parameter) share it; only the message thread touches the name.
struct PresetBarState
{
    // Index of the current entry in the bar's list; -1 while the current preset's file is not
    // listed (it was removed by another program).
    std::atomic<int> currentPresetIndex { 0 };

    // The name the bar shows: the clean name, with " *" once the preset is marked modified.
    juce::String currentPresetName;

    // 1: the next parameter change whose origin marks (EditOrigins; a preset load does not)
    // marks the preset as modified.
    std::atomic<int> modifiedMarkArmed { 1 };
};
