/*
 * Checks what a host sees when edits.apply takes a value with EditOrigin::instrumentFrame;
 * HostRecorder logs begin, change and end events, so each case compares the whole sequence.
 * Without an open drag, the apply opens and closes its own gesture. During a drag it closes the
 * drag first while the host is stopped, but reuses it while playing. Every case ends with the
 * parameter out of a gesture and hostAutomation as its origin.
 */
#include "HostRecorder.h"

#include "core/ParameterRows.h"
#include "plugin/XerilProcessor.h"
#include "plugin/PluginFactory.h"

#include <gtest/gtest.h>

#include <limits>

TEST (InstrumentValue, GestureSequencesSeenByTheHost)
{
    struct Case
    {
        const char* name;
        bool playing;
        bool dragOpen;
        juce::StringArray expected;
    };

    // In the drag cases the first begin comes from edits.begin, because the recorder is attached
    // before it.
    const Case cases[] = {
        { "stopped", false, false, { "begin FLT_CUTOFF", "change FLT_CUTOFF 0.5000 applying", "end FLT_CUTOFF" } },
        { "stopped during a drag", false, true,
          { "begin FLT_CUTOFF", "end FLT_CUTOFF", "begin FLT_CUTOFF", "change FLT_CUTOFF 0.5000 applying", "end FLT_CUTOFF" } },
        { "playing", true, false, { "begin FLT_CUTOFF", "change FLT_CUTOFF 0.5000 applying", "end FLT_CUTOFF" } },
        { "playing during a drag", true, true, { "begin FLT_CUTOFF", "change FLT_CUTOFF 0.5000 applying", "end FLT_CUTOFF" } },
    };

    constexpr auto cutoff = Rows::Vcf::cutoff;

    for (const auto& c : cases)
    {
        XerilProcessor processor { PluginFactory::standardSetup() };
        // Starting at 0 makes 0.5 a real change; 0.5 of 0–1023 is stored as raw 512.
        processor.parameterTree.getParameter ("FLT_CUTOFF")->setValueNotifyingHost (0.0f);
        processor.hostIsPlaying = c.playing;
        HostRecorder host (processor);

        if (c.dragOpen)
            processor.edits.begin (cutoff);

        processor.edits.apply (cutoff, 0.5f, EditOrigin::instrumentFrame);

        EXPECT_EQ (host.events, c.expected) << c.name << ": " << host.events.joinIntoString (", ");
        EXPECT_FALSE (processor.edits.isInGesture (cutoff)) << c.name;
        EXPECT_EQ (processor.edits.originOfChange (cutoff), EditOrigin::hostAutomation) << c.name;
        EXPECT_FLOAT_EQ (processor.parameterTree.getRawParameterValue ("FLT_CUTOFF")->load(), 512.0f) << c.name;
    }
}

TEST (InstrumentValue, ClosesTheOpenGestureOfItsParameterOnly)
{
    XerilProcessor processor { PluginFactory::standardSetup() };
    processor.edits.begin (Rows::Lfo::rate);
    processor.edits.begin (Rows::Vca::drive);

    // Two gestures are open, and only the applied row's gesture is closed.
    processor.edits.apply (Rows::Lfo::rate, 0.25f, EditOrigin::instrumentFrame);

    EXPECT_FALSE (processor.edits.isInGesture (Rows::Lfo::rate));
    EXPECT_TRUE (processor.edits.isInGesture (Rows::Vca::drive));
}

TEST (InstrumentValue, AValueThatIsNoNumberDoesNothing)
{
    XerilProcessor processor { PluginFactory::standardSetup() };
    HostRecorder host (processor);

    // Neither NaN nor infinity reaches the host as any event, not even a begin.
    for (const auto value : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
        processor.edits.apply (Rows::Vcf::cutoff, value, EditOrigin::instrumentFrame);

    EXPECT_TRUE (host.events.isEmpty()) << host.events.joinIntoString (", ");
}

TEST (InstrumentValue, ChoiceValuesSnapAndListenersHearTheGivenValue)
{
    XerilProcessor processor { PluginFactory::standardSetup() };
    const auto waveMode = Rows::Osc::waveMode[1];
    // Set before the recorder is attached, so only the next change is logged.
    processor.edits.apply (waveMode, 0.0f, EditOrigin::instrumentFrame);
    HostRecorder host (processor);

    processor.edits.apply (waveMode, 10.0f / 31.0f, EditOrigin::instrumentFrame);

    EXPECT_EQ (processor.parameterTree.getParameter ("OSC2_WAVEMODE")->getCurrentValueAsText(), "PULSE");
    // 10/31 snaps to PULSE, yet the host event carries 10/31 itself, formatted to four places.
    EXPECT_TRUE (host.events.contains ("change OSC2_WAVEMODE " + juce::String (10.0f / 31.0f, 4) + " applying"))
        << host.events.joinIntoString (", ");
}
