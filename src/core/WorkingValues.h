#pragma once

#include <juce_data_structures/juce_data_structures.h>

// The working values on the root of a sound's state tree: the current preset's name, a preset
// number nothing changes, the instrument's front-panel selection as it last reported it (slot
// and parameter numbers, the instrument's own), and the layout's version. Saved with the state
// and with presets; the plug-in never reads the selection back.
namespace WorkingValues
{
    inline const juce::Identifier presetName { "presetName" }, presetNumber { "PresetNumber" }, version { "version" };

    // The selection, in the order of the instrument's selection frames: a slot frame's type picks
    // one of the slots, a parameter frame's type one of the parameters.
    inline const juce::Identifier modSlot { "MOD_SLOT" }, oscSlot { "OSC_SLOT" }, egSlot { "EG_SLOT" }, lfoSlot { "LFO_SLOT" };
    inline const juce::Identifier modParam { "MOD_PARAM" }, oscParam { "OSC_PARAM" }, egParam { "EG_PARAM" },
                                  lfoParam { "LFO_PARAM" }, fltParam { "FLT_PARAM" };

    inline const juce::Identifier* const slots[] = { &modSlot, &oscSlot, &egSlot, &lfoSlot };
    inline const juce::Identifier* const parameters[] = { &modParam, &oscParam, &egParam, &lfoParam, &fltParam };

    // Sets every working value of a fresh state, in the order a saved state lists them, without
    // undo. The selection starts where the instrument starts.
    inline void setInitial (juce::ValueTree& state)
    {
        state.setProperty (presetName, juce::String(), nullptr);
        state.setProperty (presetNumber, juce::String(), nullptr);
        state.setProperty (modSlot, 3, nullptr);
        state.setProperty (modParam, 0, nullptr);
        state.setProperty (oscSlot, 0, nullptr);
        state.setProperty (oscParam, 0, nullptr);
        state.setProperty (egSlot, 1, nullptr);
        state.setProperty (egParam, 67, nullptr);
        state.setProperty (lfoSlot, 85, nullptr);
        state.setProperty (lfoParam, 93, nullptr);
        state.setProperty (fltParam, 72, nullptr);
        state.setProperty (version, "1.0.0", nullptr);
    }
}
