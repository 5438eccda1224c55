#pragma once

// The least a plug-in with XERIL Control's parameters can be: the same 95 parameters in the same
// groups, an empty audio callback that hands MIDI back, its state as the parameters' XML. The
// baseline of the benchmarks, in process and as a plug-in of its own.
#include "plugin/HostParameterLayout.h"

#include <juce_audio_processors/juce_audio_processors.h>

class BareProcessor : public juce::AudioProcessor
{
public:
    BareProcessor()
        : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
          tree (*this, nullptr, "Parameters", HostParameterLayout::create())
    {
    }

    const juce::String getName() const override { return "XERIL Bare"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override { buffer.clear(); }
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return "Default"; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& block) override
    {
        if (const auto xml = tree.copyState().createXml())
            copyXmlToBinary (*xml, block);
    }

    void setStateInformation (const void* data, int size) override
    {
        if (const auto xml = getXmlFromBinary (data, size))
            tree.replaceState (juce::ValueTree::fromXml (*xml));
    }

private:
    juce::AudioProcessorValueTreeState tree;
};
