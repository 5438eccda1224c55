#pragma once

#include "editor/EditorParts.h"

// The caption of a modulation slot's tab, made of the texts of its current source, modulator and
// destination: "LFO & WHEEL \n VCF CUTOFF".
namespace ModulationCaptions
{
    // Message thread: reads the slot's (0-3) three routing parameters, stores their texts in the
    // instance's caption texts and returns the caption.
    juce::String update (const EditorParts& parts, int slot);
}
