/*
 * Tests MyPluginAudioProcessor::setParameterValue as the host sees it, through a HostRecorder that
 * logs gesture begins, ends and value changes. Each case builds a processor from the standard
 * setup, optionally opens a drag gesture the way an editor panel does, sets a value, and compares
 * the log. Other tests cover clearing the gesture list, unknown ids and snapping of choice values.
 */
#include "HostRecorder.h"

#include "plugin/PluginProcessor.h"
#include "plugin/PluginFactory.h"

#include <gtest/gtest.h>

TEST (SetParameterValue, GestureSequencesSeenByTheHost)
{
    struct Case
    {
        const char* name;
        bool playing;
        bool dragOpen;
        juce::StringArray expected;
    };

    const Case cases[] = {
        { "stopped", false, false, { "begin FLT_CUTOFF", "change FLT_CUTOFF 0.5000 applying", "end FLT_CUTOFF" } },
        { "stopped during a drag", false, true,
          { "begin FLT_CUTOFF", "end FLT_CUTOFF", "begin FLT_CUTOFF", "change FLT_CUTOFF 0.5000 applying", "end FLT_CUTOFF" } },
        { "playing", true, false, { "begin FLT_CUTOFF", "change FLT_CUTOFF 0.5000 applying", "end FLT_CUTOFF" } },
        { "playing during a drag", true, true, { "begin FLT_CUTOFF", "change FLT_CUTOFF 0.5000 applying", "end FLT_CUTOFF" } },
    };

    for (const auto& c : cases)
    {
        MyPluginAudioProcessor processor { PluginFactory::standardSetup() };
        // Cutoff is set before the recorder is attached, so this set is not in the log.
        processor.parameterTree.getParameter ("FLT_CUTOFF")->setValueNotifyingHost (0.0f);
        processor.hostIsPlaying = c.playing;
        HostRecorder host (processor);

        if (c.dragOpen)
        {
            // What an editor panel does when a drag starts.
            processor.parameterTree.getParameter ("FLT_CUTOFF")->beginChangeGesture();
            processor.parametersInGesture.add ("FLT_CUTOFF");
        }

        // A value of 0.5 lands at a raw value of 512 in the cutoff's range, as the final check
        // shows.
        processor.setParameterValue ("FLT_CUTOFF", 0.5f);

        EXPECT_EQ (host.events, c.expected) << c.name << ": " << host.events.joinIntoString (", ");
        // After the call, no gesture list entry and no applying flag is left behind.
        EXPECT_FALSE (processor.parametersInGesture.contains ("FLT_CUTOFF")) << c.name;
        EXPECT_FALSE (MyPluginAudioProcessor::isApplyingValue (*processor.parameterTree.getParameter ("FLT_CUTOFF"))) << c.name;
        EXPECT_FLOAT_EQ (processor.parameterTree.getRawParameterValue ("FLT_CUTOFF")->load(), 512.0f) << c.name;
    }
}

TEST (SetParameterValue, RemovesEveryOccurrenceOfTheID)
{
    MyPluginAudioProcessor processor { PluginFactory::standardSetup() };
    processor.parametersInGesture.add ("LFO_RATE");
    processor.parametersInGesture.add ("AMP_DRIVE");
    // LFO_RATE is listed twice. Both entries go, leaving only AMP_DRIVE.
    processor.parametersInGesture.add ("LFO_RATE");

    processor.setParameterValue ("LFO_RATE", 0.25f);

    EXPECT_EQ (processor.parametersInGesture.snapshot(), juce::StringArray ("AMP_DRIVE"));
}

TEST (SetParameterValue, UnknownIDDoesNothing)
{
    MyPluginAudioProcessor processor { PluginFactory::standardSetup() };
    HostRecorder host (processor);

    // An unknown id produces no host traffic at all.
    processor.setParameterValue ("NO_SUCH_PARAM", 0.5f);

    EXPECT_TRUE (host.events.isEmpty());
}

TEST (SetParameterValue, ChoiceValuesSnapAndListenersHearTheGivenValue)
{
    MyPluginAudioProcessor processor { PluginFactory::standardSetup() };
    processor.setParameterValue ("OSC2_WAVEMODE", 0.0f);
    HostRecorder host (processor);

    // A value of 10/31 snaps to the choice shown as PULSE, while the logged change carries 10/31
    // itself.
    processor.setParameterValue ("OSC2_WAVEMODE", 10.0f / 31.0f);

    EXPECT_EQ (processor.parameterTree.getParameter ("OSC2_WAVEMODE")->getCurrentValueAsText(), "PULSE");
    EXPECT_TRUE (host.events.contains ("change OSC2_WAVEMODE " + juce::String (10.0f / 31.0f, 4) + " applying"))
        << host.events.joinIntoString (", ");
}
