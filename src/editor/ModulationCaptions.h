#pragma once

#include "core/PluginProcessor.h"

// The caption of a modulation slot's tab, made of the texts of its current source, modulator and
// destination: "LFO & WHEEL \n VCF CUTOFF".
namespace ModulationCaptions
{
    // Reads the slot's (0-3) three routing parameters, stores their texts in the processor's
    // caption vectors and returns the caption.
    juce::String update (MyPluginAudioProcessor& processor, int slot);
}
