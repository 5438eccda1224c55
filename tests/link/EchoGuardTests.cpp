/*
 * Tests that the link keeps instrument values from echoing back to the instrument, while still
 * sending every change that came from elsewhere. LinkedPlugin joins the processor to a simulated
 * instrument. A test turns a control on the simulator, lets the plug-in receive and apply it, then
 * drains output and counts the frames that arrived. HostHook injects host automation in the middle
 * of applying a received value, and HostRoundTrip replays reported values the way a host would
 * feed them back. A manual clock lets one test place automation inside the round trip or long
 * after it.
 */
#include "LinkTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace
{
    // A host that runs a step at a chosen moment of one parameter's host gesture: the moment a
    // received value is being applied.
    class HostHook final : public juce::AudioProcessorListener
    {
    public:
        // Selects which of the three listener callbacks triggers the step; each value matches one
        // override below.
        enum class Moment
        {
            gestureBegin,
            valueChange,
            gestureEnd
        };

        // Registers with the processor at once, so the hook is live from construction until the
        // destructor removes it; the processor must outlive the hook.
        HostHook (juce::AudioProcessor& p, int index, Moment m, std::function<void()> s)
            : processor (p), parameterIndex (index), moment (m), step (std::move (s))
        {
            processor.addListener (this);
        }

        ~HostHook() override { processor.removeListener (this); }

        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { run (index, Moment::valueChange); }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { run (index, Moment::gestureBegin); }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { run (index, Moment::gestureEnd); }

        // Counts the callbacks that matched both the parameter and the moment; the tests expect
        // exactly one.
        int runs = 0;

    private:
        void run (int index, Moment when)
        {
            // Short-circuiting leaves runs unchanged for other parameters or moments, and only the
            // first match runs the step, so a step that raises a matching callback again does not
            // run twice.
            if (index == parameterIndex && when == moment && runs++ == 0)
                step();
        }

        juce::AudioProcessor& processor;
        const int parameterIndex;
        const Moment moment;
        const std::function<void()> step;
    };

    // What a VST3 host and JUCE's wrapper do with a value the plug-in reported: hand it to a later
    // process call, which applies it when it differs from the parameter's value at that moment.
    class HostRoundTrip final : public juce::AudioProcessorListener
    {
    public:
        // Starts recording on construction; values reported before the object exists are never
        // handed back.
        explicit HostRoundTrip (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
        ~HostRoundTrip() override { processor.removeListener (this); }

        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
        {
            reported.push_back ({ index, value });
        }

        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

        // Hands every reported value back, oldest first, on an audio thread.
        void handBack()
        {
            // A moved-from vector is valid but unspecified, so clear empties it for reports that
            // arrive while the pending values are being set.
            auto pending = std::move (reported);
            reported.clear();

            // A separate thread stands in for the audio thread, so the value arrives off the
            // message thread; capturing pending by reference holds because join waits before it
            // goes out of scope.
            std::thread audio ([this, &pending]
            {
                for (const auto& [index, value] : pending)
                {
                    auto& parameter = *processor.getParameters()[index];

                    // Skips a value equal to the current one, so only values the parameter has
                    // since moved away from are set again.
                    if (parameter.getValue() != value)
                        parameter.setValueNotifyingHost (value);
                }
            });

            audio.join();
        }

    private:
        juce::AudioProcessor& processor;
        std::vector<std::pair<int, float>> reported;
    };

    int indexOf (LinkedPlugin& plugin, const juce::String& id) { return plugin.parameter (id).getParameterIndex(); }

    // Top wire value of a record: 1023 for continuous parameters, the last choice index for lists,
    // and 1 for any other kind.
    int topWireValue (const ParameterRecord& record)
    {
        if (record.kind == ParameterRecord::continuous)
            return 1023;

        return record.kind == ParameterRecord::list ? record.choices.size() - 1 : 1;
    }
}

TEST (EchoGuard, AutomationOfAnotherParameterReachesTheInstrumentWhileAValueIsApplied)
{
    using Moment = HostHook::Moment;

    struct Case
    {
        const char* name;
        Moment moment;
        bool otherThread;
    };

    const Case cases[] = {
        { "another thread, as the gesture begins", Moment::gestureBegin, true },
        { "another thread, as the value changes", Moment::valueChange, true },
        { "another thread, as the gesture ends", Moment::gestureEnd, true },
        { "the applying thread, as the gesture begins", Moment::gestureBegin, false },
        { "the applying thread, as the value changes", Moment::valueChange, false },
        { "the applying thread, as the gesture ends", Moment::gestureEnd, false },
    };

    for (const auto& c : cases)
    {
        for (const auto playing : { false, true })
        {
            LinkedPlugin plugin;
            plugin.connect();
            plugin.processor->hostIsPlaying = playing;

            const auto automate = [&plugin] { plugin.setPlain ("FLT_RESONANCE", 333.0f); };
            // The step sets the resonance either inside the listener callback on the applying
            // thread, or on a fresh thread joined before the callback returns; either way it
            // finishes during the apply.
            HostHook hook (*plugin.processor, indexOf (plugin, "FLT_CUTOFF"), c.moment, [&]
            {
                if (! c.otherThread)
                    return automate();

                std::thread automation (automate);
                automation.join();
            });

            plugin.simulator->turnControl ("FLT_CUTOFF", 700);
            plugin.receiveAll();
            plugin.drainOutput();

            const auto name = juce::String (c.name) + (playing ? ", playing" : ", stopped");
            EXPECT_EQ (hook.runs, 1) << name;
            EXPECT_EQ (plugin.plainValue ("FLT_CUTOFF"), 700.0f) << name;
            EXPECT_EQ (plugin.simulator->valueOf ("FLT_RESONANCE"), 333) << name;
            // The arrival count separates the two kinds of frame: the resonance automation must go
            // out, and the received cutoff must not be sent back.
            EXPECT_EQ (plugin.simulator->arrivals().size(), 1u) << name << ": only the automation went out";
        }
    }
}

TEST (EchoGuard, InstrumentValuesHandedBackByTheHostDoNotGoBack)
{
    // Pairs of wire values the instrument sends one after the other; a negative value counts
    // from the top of the parameter's range, a value above it is limited by the parameter.
    const std::pair<int, int> pairs[] = { { 0, -1 }, { -1, 0 }, { 1, 0 }, { 5000, 0 } };

    for (const auto& entry : SysexMap::entries())
    {
        const auto& record = parameterRecords[parameterRecords.rowOf (entry.parameterID)];
        const auto top = topWireValue (record);
        // Turns a negative entry into a value counted down from top: with top 1023, -1 becomes
        // 1023 + 1 - 1 = 1023; other values pass through, so 5000 reaches the simulator unchanged.
        const auto wire = [top] (int v) { return v < 0 ? top + 1 + v : v; };

        for (const auto& [first, second] : pairs)
        {
            LinkedPlugin plugin;
            plugin.connect();
            HostRoundTrip host (*plugin.processor);

            plugin.simulator->turnControl (entry.parameterID, wire (first));
            plugin.simulator->turnControl (entry.parameterID, wire (second));
            plugin.receiveAll();
            // Read before the hand-back, so the last check proves the replay left the value where
            // the instrument put it.
            const auto received = plugin.plainValue (entry.parameterID);

            // Replaying oldest first can set an earlier instrument value again before the latest,
            // such as 0 after a top value, and neither may produce a frame.
            host.handBack();
            plugin.drainOutput();

            EXPECT_TRUE (plugin.simulator->arrivals().empty()) << entry.parameterID << " " << wire (first) << " then " << wire (second);
            EXPECT_EQ (plugin.plainValue (entry.parameterID), received) << entry.parameterID;
        }
    }
}

TEST (EchoGuard, ChangesThatDidNotComeFromTheInstrumentStillGo)
{
    struct Case
    {
        const char* name;
        std::int64_t laterMicros;
        float automation;
        int expectedFrames;
    };

    // The instrument sent 100 then 900 for the cutoff.
    const Case cases[] = {
        { "a new value at once", 0, 400.0f, 1 },
        { "an old instrument value once the round trip is long over", 2000000, 100.0f, 1 },
        { "an old instrument value within the round trip", 10000, 100.0f, 0 },
    };

    for (const auto& c : cases)
    {
        LinkedPlugin plugin;
        plugin.connect();

        plugin.simulator->turnControl ("FLT_CUTOFF", 100);
        plugin.simulator->turnControl ("FLT_CUTOFF", 900);
        plugin.receiveAll();
        // Moves only the simulated clock: 10000 µs lands inside the round trip and 2000000 µs well
        // past it.
        plugin.clock->advance (c.laterMicros);

        std::thread automation ([&] { plugin.setPlain ("FLT_CUTOFF", c.automation); });
        automation.join();
        plugin.drainOutput();

        EXPECT_EQ (static_cast<int> (plugin.simulator->arrivals().size()), c.expectedFrames) << c.name;
    }
}

// A change from elsewhere ends the echo window for an instrument value: 400 goes out, and the
// later 100 goes out too, though it equals what the instrument sent, leaving the instrument at
// 100.
TEST (EchoGuard, AfterAChangeFromElsewhereAnInstrumentValueGoesAgain)
{
    LinkedPlugin plugin;
    plugin.connect();

    plugin.simulator->turnControl ("FLT_CUTOFF", 100);
    plugin.receiveAll();

    for (const auto value : { 400.0f, 100.0f })
    {
        std::thread automation ([&] { plugin.setPlain ("FLT_CUTOFF", value); });
        automation.join();
        plugin.drainOutput();
    }

    EXPECT_EQ (plugin.simulator->arrivals().size(), 2u);
    EXPECT_EQ (plugin.simulator->valueOf ("FLT_CUTOFF"), 100);
}
