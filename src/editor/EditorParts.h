#pragma once

#include "core/ParameterEdits.h"
#include "core/PresetBarState.h"
#include "core/SoundParameters.h"
#include "core/StateLock.h"
#include "link/HardwareLink.h"
#include "link/LinkStatus.h"
#include "link/PortSelection.h"
#include "ui/EditorTooltipWindow.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

class PresetStore;

// The texts the modulation tabs are made of: per slot, its source, modulator and destination.
// Kept with the plug-in instance; the window's, message thread.
struct ModulationCaptionTexts
{
    std::vector<juce::String> modSourceNames { "modSource1", "modSource2", "modSource3", "modSource4" };
    std::vector<juce::String> modModulatorNames { "modModulator1", "modModulator2", "modModulator3", "modModulator4" };
    std::vector<juce::String> modDestNames { "modDest1", "modDest2", "modDest3", "modDest4" };
};

// What the window and its panels are given of the plug-in instance, all of which outlives them:
// each part is used as its own contract says. The window reports edits to the edit path, reads
// values from the sound, and shows the link, the presets and the ports.
struct EditorParts
{
    juce::AudioProcessor& processor;
    SoundParameters& sound;
    ParameterEdits& edits;
    const StateLock& stateLock;
    HardwareLink& link;
    PresetStore& presetStore;
    PresetBarState& presetBar;
    PortSelection& ports;
    LinkStatus& linkStatus;
    ModulationCaptionTexts& captions;
    EditorTooltipWindow& tooltipWindow;
};
