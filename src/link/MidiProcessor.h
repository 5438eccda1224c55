#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>

class MyPluginAudioProcessor;

// The hardware link: listens to every parameter and talks to the instrument.
class TMidiProcessor : public juce::AudioProcessorValueTreeState::Listener,
                       public juce::MidiInputCallback
{
public:
    explicit TMidiProcessor (MyPluginAudioProcessor& owner);
    ~TMidiProcessor() override;

    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message) override;

    // Called on the audio thread with the block's host MIDI.
    void forwardHostMidi (const juce::MidiBuffer& midi) noexcept;

private:
    MyPluginAudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TMidiProcessor)
};
