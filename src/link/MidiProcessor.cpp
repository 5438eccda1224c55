#include "link/MidiProcessor.h"

#include "core/Params.h"
#include "core/PluginProcessor.h"

TMidiProcessor::TMidiProcessor (MyPluginAudioProcessor& owner) : processor (owner)
{
    for (int row = 0; row < TControllers::numRows; ++row)
        processor.parameterTree.addParameterListener (Controllers[row].ID, this);
}

TMidiProcessor::~TMidiProcessor()
{
    for (int row = 0; row < TControllers::numRows; ++row)
        processor.parameterTree.removeParameterListener (Controllers[row].ID, this);
}

void TMidiProcessor::parameterChanged (const juce::String&, float) {}

void TMidiProcessor::handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage&) {}

void TMidiProcessor::forwardHostMidi (const juce::MidiBuffer&) noexcept {}
