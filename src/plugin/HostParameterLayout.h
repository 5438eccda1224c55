#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace HostParameterLayout
{
    // The host parameters of every row of the parameter table, in their groups and in table order:
    // each with its range or choices and default, and as its text the readout the window shows.
    juce::AudioProcessorValueTreeState::ParameterLayout create();
}
