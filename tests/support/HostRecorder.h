#pragma once

#include "core/PluginProcessor.h"

// Records what the host would see of a plug-in instance: gesture begins and ends and value
// changes, each as one line ("begin FLT_CUTOFF", "change FLT_CUTOFF 0.5000", "end FLT_CUTOFF"). A
// change made while the instance applies that parameter's value from the instrument ends in
// " applying".
class HostRecorder : public juce::AudioProcessorListener
{
public:
    explicit HostRecorder (MyPluginAudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~HostRecorder() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        events.add ("change " + idOf (index) + " " + juce::String (value, 4)
                    + (MyPluginAudioProcessor::isApplyingValue (*processor.getParameters()[index]) ? " applying" : ""));
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        events.add ("begin " + idOf (index));
    }

    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        events.add ("end " + idOf (index));
    }

    // How many recorded lines start with this text ("begin OSC1_DETUNE").
    int count (const juce::String& start) const
    {
        auto n = 0;
        for (const auto& e : events)
            n += e.startsWith (start) ? 1 : 0;
        return n;
    }

    juce::StringArray events;

private:
    juce::String idOf (int index) const
    {
        return dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[index])->paramID;
    }

    MyPluginAudioProcessor& processor;
};
