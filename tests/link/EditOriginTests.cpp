/*
 * Checks how one edit of the filter cutoff shows up for each EditOrigin: to the host as gesture
 * events, to the instrument as frames, and to the preset bar as modified marks. edit reproduces
 * each origin through the path the plug-in uses for it, from gesture-wrapped sets to preset loads,
 * state restores and simulated instrument frames. Each case runs twice, once with a value new to
 * the instrument and once with one the instrument sent just before its latest. A second test opens
 * an instrument-frame edit scope and runs host automation on another thread inside it.
 */
#include "HostRecorder.h"
#include "LinkTestSupport.h"

#include "core/ParameterRows.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
    // The cutoff's row, used with edits; the simulator and the plug-in helpers name the same
    // parameter FLT_CUTOFF.
    constexpr auto cutoff = Rows::Vcf::cutoff;

    // One edit of the filter's cutoff to a plain value, made as an edit of the origin is made in
    // the plug-in (a preset and a state hold the value). Send changes no value: it puts the
    // current one on the wire again.
    void edit (LinkedPlugin& plugin, EditOrigin origin, int target, const juce::MemoryBlock& targetState)
    {
        auto& edits = plugin.processor->edits;
        // Cutoff wire values run from 0 to 1023, so a target of 700 becomes 700 / 1023, about
        // 0.684.
        const auto normalised = static_cast<float> (target) / 1023.0f;

        // Gesture origins wrap the set in begin and end, click and receive origins go through
        // apply, and the remaining origins reach the parameter through their own paths.
        switch (origin)
        {
            case EditOrigin::drag:
            case EditOrigin::valueField:
            case EditOrigin::padThumb:
                edits.begin (cutoff);
                edits.set (cutoff, normalised, origin);
                edits.end (cutoff);
                break;
            case EditOrigin::listClick:
            case EditOrigin::switchClick:
            case EditOrigin::receive:
                edits.apply (cutoff, normalised, origin);
                break;
            case EditOrigin::presetLoad:
                // Loads the preset this test saved with the target cutoff.
                ASSERT_TRUE (plugin.processor->presetStore->loadPreset ("Target").wasOk());
                break;
            case EditOrigin::stateRestore:
                plugin.processor->setStateInformation (targetState.getData(), static_cast<int> (targetState.getSize()));
                break;
            case EditOrigin::send:
                edits.announce (cutoff, origin);
                break;
            case EditOrigin::instrumentFrame:
                plugin.simulator->turnControl ("FLT_CUTOFF", target);
                plugin.receiveAll();
                break;
            case EditOrigin::hostAutomation:
            {
                // Automation comes from a non-message thread and is joined before the checks run.
                std::thread host ([&] { plugin.setPlain ("FLT_CUTOFF", static_cast<float> (target)); });
                host.join();
                break;
            }
        }
    }
}

TEST (EditOrigins, WhatTheHostTheInstrumentAndThePresetBarSeeOfEachEdit)
{
    struct Case
    {
        EditOrigin origin;
        const char* name;
        int gestures;       // host gestures begun
        bool sent;          // a new value reaches the instrument
        bool sentBack;      // a value the instrument sent a moment ago, set again, reaches it
        bool marks;         // the current preset shows as modified
    };

    // sentBack is false only for a received sound, an instrument frame and host automation, and of
    // these only host automation still sends a new value; presetLoad is the only origin that
    // leaves the preset unmarked.
    const Case cases[] = {
        { EditOrigin::drag, "a knob's drag", 1, true, true, true },
        { EditOrigin::listClick, "a list click", 1, true, true, true },
        { EditOrigin::switchClick, "a switch", 1, true, true, true },
        { EditOrigin::valueField, "a value field", 1, true, true, true },
        { EditOrigin::padThumb, "a pad thumb", 1, true, true, true },
        { EditOrigin::presetLoad, "a preset load", 0, true, true, false },
        { EditOrigin::stateRestore, "a state restore", 0, true, true, true },
        { EditOrigin::send, "Send", 0, true, true, true },
        { EditOrigin::receive, "a received sound", 0, false, false, true },
        { EditOrigin::instrumentFrame, "an instrument frame", 1, false, false, true },
        { EditOrigin::hostAutomation, "host automation", 0, true, false, true },
    };

    for (const auto& c : cases)
    {
        // First a new value (700 after the instrument's 100), then one the instrument sent a
        // moment before its latest (100 after its 100 and 700).
        for (const auto backToTheInstruments : { false, true })
        {
            const auto name = juce::String (c.name) + (backToTheInstruments ? ", the instrument's" : ", new");
            const auto target = backToTheInstruments ? 100 : 700;

            LinkedPlugin plugin;
            plugin.connect();
            RecordingView view;
            plugin.link().setView (&view);

            // The preset and the state that hold the target.
            plugin.processor->edits.apply (cutoff, static_cast<float> (target) / 1023.0f, EditOrigin::instrumentFrame);
            ASSERT_TRUE (plugin.processor->presetStore->savePreset ("Target"));
            juce::MemoryBlock targetState;
            plugin.processor->getStateInformation (targetState);

            // Afterwards the current cutoff is 100 in the new run and 700 in the other, so the
            // target (700 or 100) differs from it either way.
            for (const auto wire : backToTheInstruments ? std::vector<int> { 100, 700 } : std::vector<int> { 100 })
                plugin.simulator->turnControl ("FLT_CUTOFF", wire);

            plugin.receiveAll();
            plugin.drainOutput();
            plugin.link().deliverViewUpdates();
            // Discards what setup caused: the view's count is reset, the mark is armed again, and
            // HostRecorder is created only now, so the checks count just the edit.
            view.presetMarks = 0;
            plugin.processor->presetBar.modifiedMarkArmed = 1;
            const auto arrivalsBefore = plugin.simulator->arrivals().size();
            HostRecorder host (*plugin.processor);

            edit (plugin, c.origin, target, targetState);

            plugin.drainOutput();
            plugin.link().deliverViewUpdates();

            const auto sentNow = plugin.simulator->arrivals().size() - arrivalsBefore;
            const auto expectedSent = backToTheInstruments ? c.sentBack : c.sent;

            // Send puts the current value on the wire again, and in the second run that is 700
            // rather than the target 100, so the value is checked for the other origins only.
            if (c.origin != EditOrigin::send)
            {
                EXPECT_EQ (plugin.plainValue ("FLT_CUTOFF"), static_cast<float> (target)) << name;
            }

            EXPECT_EQ (host.count ("begin FLT_CUTOFF"), c.gestures) << name << ": " << host.events.joinIntoString (", ");
            EXPECT_EQ (host.count ("end FLT_CUTOFF"), c.gestures) << name;
            EXPECT_EQ (sentNow, expectedSent ? 1u : 0u) << name;
            EXPECT_EQ (view.presetMarks, c.marks ? 1 : 0) << name;
            // view is declared after plugin and is destroyed first; detaching it means the link
            // does not keep that pointer.
            plugin.link().setView (nullptr);
        }
    }
}

// Host automation must reach the instrument even when it lands inside an open instrument-frame
// scope for the same parameter; the value that stays is whichever was set last.
TEST (EditOrigins, AnotherThreadsAutomationOfTheSameParameterDuringAnInstrumentFrameReachesTheInstrument)
{
    // The host's thread automates the cutoff while the message thread is applying the
    // instrument's cutoff: before the instrument's value is set, and after.
    for (const auto afterTheInstruments : { false, true })
    {
        LinkedPlugin plugin;
        plugin.connect();
        auto& edits = plugin.processor->edits;
        const auto automate = [&plugin]
        {
            std::thread host ([&plugin] { plugin.setPlain ("FLT_CUTOFF", 333.0f); });
            host.join();
        };

        {
            // Held across both calls, so the automation runs while the cutoff edit is marked as
            // coming from the instrument.
            const ParameterEdits::Scope applying (edits, cutoff, EditOrigin::instrumentFrame);

            if (! afterTheInstruments)
                automate();

            edits.apply (cutoff, 700.0f / 1023.0f, EditOrigin::instrumentFrame);

            if (afterTheInstruments)
                automate();
        }

        plugin.drainOutput();

        const auto name = afterTheInstruments ? "after" : "before";
        ASSERT_EQ (plugin.simulator->arrivals().size(), 1u) << name << ": the automation, and only it, went out";
        EXPECT_EQ (plugin.simulator->valueOf ("FLT_CUTOFF"), 333) << name;
        // Before: the instrument's 700 overwrites the automation's 333. After: 333 stays. In both
        // runs the single frame carries 333.
        EXPECT_EQ (plugin.plainValue ("FLT_CUTOFF"), afterTheInstruments ? 333.0f : 700.0f) << name;
    }
}
