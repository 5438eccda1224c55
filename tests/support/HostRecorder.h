#pragma once

#include "core/ParameterRecords.h"
#include "plugin/XerilProcessor.h"

#include <map>
#include <vector>

// Records what the host would see of a plug-in instance: gesture begins and ends and value
// changes, each as one line ("begin FLT_CUTOFF", "change FLT_CUTOFF 0.5000", "end FLT_CUTOFF"). A
// change that the instance makes to apply that parameter's value from the instrument ends in
// " applying".
class HostRecorder : public juce::AudioProcessorListener
{
public:
    explicit HostRecorder (XerilProcessor& p) : processor (p) { processor.addListener (this); }
    ~HostRecorder() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        events.add ("change " + idOf (index) + " " + juce::String (value, 4)
                    + (isFromInstrument (index) ? " applying" : ""));
        values.push_back (value);
        lastValues[idOf (index)] = value;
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

    // The lines without their values: "begin X", "change X", "end X".
    juce::StringArray eventsWithoutValues() const
    {
        juce::StringArray kinds;

        for (const auto& e : events)
        {
            const auto words = juce::StringArray::fromTokens (e, false);
            kinds.add (words[0] + " " + words[1]);
        }

        return kinds;
    }

    juce::StringArray events;

    // Every value the host was told, in order, and the last one for each parameter ID.
    std::vector<float> values;
    std::map<juce::String, float> lastValues;

private:
    bool isFromInstrument (int index) const
    {
        const auto row = parameterRecords.rowOf (idOf (index));
        return row >= 0 && processor.edits.originOfChange (row) == EditOrigin::instrumentFrame;
    }

    juce::String idOf (int index) const
    {
        return dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[index])->paramID;
    }

    XerilProcessor& processor;
};

// Whether no parameter has an open host gesture.
inline bool noGestureOpen (const ParameterEdits& edits)
{
    for (int row = 0; row < ParameterRecords::numRows; ++row)
        if (edits.isInGesture (row))
            return false;

    return true;
}
