/*
 * Tests ParameterEdits, the path a parameter change takes to the host, against a RecordingSound
 * that logs each begin, set and end the host would be told. A hand-written table of rules for
 * every EditOrigin is first compared with EditOrigins::of and then driven through apply. Further
 * tests check that nested begin/end calls open one gesture, that an instrument frame closes an
 * open gesture only while the playing flag is false, and that originOfChange reports an origin
 * only to the changing thread and row, restoring the outer one after a nested edit.
 */
#include "core/ParameterRows.h"
#include "core/EditOrigin.h"
#include "core/ParameterEdits.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

namespace
{
    // A sound that records what the host is told, as "begin 66", "set 66", "end 66", and runs a
    // step while a value is being set.
    class RecordingSound final : public SoundParameters
    {
    public:
        // The values are constant and held values pass straight through, so the log is what these
        // tests compare.
        float normalisedValue (int) const noexcept override { return 0.0f; }
        float plainValue (int) const noexcept override { return 0.0f; }
        float heldPlainValue (int, float v) const noexcept override { return v; }
        void beginHostGesture (int row) override { told.push_back ("begin " + std::to_string (row)); }
        void endHostGesture (int row) override { told.push_back ("end " + std::to_string (row)); }

        // The step runs after the entry is logged, while the change is still under way, which is
        // where the origin tests call originOfChange.
        void setNotifyingHost (int row, float) override
        {
            told.push_back ("set " + std::to_string (row));

            if (whileSetting)
                whileSetting (row);
        }

        // An announce adds nothing to the log, but it still runs the step, so the origin of an
        // announced change can be checked.
        void announce (int row) override
        {
            if (whileSetting)
                whileSetting (row);
        }

        void addListener (Listener&) override {}
        void removeListener (Listener&) override {}
        juce::ValueTree& state() noexcept override { return tree; }
        juce::ValueTree copyState() override { return tree; }

        std::vector<std::string> told;
        std::function<void (int row)> whileSetting;

    private:
        juce::ValueTree tree;
    };

    // Each test builds a fresh rig so that logs never carry over. edits is declared last because
    // it is constructed from sound and playing, which must already exist.
    struct Rig
    {
        RecordingSound sound;
        std::atomic<bool> playing { false };
        ParameterEdits edits { sound, playing };
    };

    // What an origin's change is, as the other end of each row of the table sees it, written out
    // by hand from what the plug-in does with each.
    struct Expected
    {
        EditOrigin origin;
        const char* name;
        HostGesture gesture;
        bool sent, marks, echo;
    };

    // This table has one entry per origin. The first test checks its size against numEditOrigins,
    // so a new origin fails until a row is added here.
    constexpr Expected expectedRules[] = {
        { EditOrigin::drag, "a knob's drag", HostGesture::spanning, true, true, false },
        { EditOrigin::listClick, "a list click", HostGesture::complete, true, true, false },
        { EditOrigin::switchClick, "a switch", HostGesture::complete, true, true, false },
        { EditOrigin::valueField, "a value field's drag", HostGesture::spanning, true, true, false },
        { EditOrigin::padThumb, "a pad thumb's drag", HostGesture::spanning, true, true, false },
        { EditOrigin::presetLoad, "a preset load", HostGesture::none, true, false, false },
        { EditOrigin::stateRestore, "a state restore", HostGesture::none, true, true, false },
        { EditOrigin::send, "Send", HostGesture::none, true, true, false },
        { EditOrigin::receive, "Receive", HostGesture::none, false, true, false },
        { EditOrigin::instrumentFrame, "an instrument frame", HostGesture::complete, false, true, false },
        { EditOrigin::hostAutomation, "host automation", HostGesture::none, true, true, true },
    };
}

TEST (EditOrigins, EveryOriginHasTheRulesOfWhatThePluginDoesWithIt)
{
    ASSERT_EQ (std::size (expectedRules), static_cast<size_t> (numEditOrigins));

    for (const auto& e : expectedRules)
    {
        const auto& rules = EditOrigins::of (e.origin);
        EXPECT_EQ (rules.gesture, e.gesture) << e.name;
        EXPECT_EQ (rules.sentToInstrument, e.sent) << e.name;
        EXPECT_EQ (rules.marksModified, e.marks) << e.name;
        EXPECT_EQ (rules.canBeEcho, e.echo) << e.name;
    }
}

TEST (EditPath, AWholeEditTellsTheHostTheGestureOfItsOrigin)
{
    constexpr auto row = Rows::Vcf::cutoff;
    const std::vector<std::string> complete { "begin 66", "set 66", "end 66" }, none { "set 66" };

    for (const auto& e : expectedRules)
    {
        // Send is left out of this loop, so its host traffic is not checked here.
        if (e.origin == EditOrigin::send)
            continue;

        Rig rig;
        rig.edits.apply (row, 0.5f, e.origin);

        // A single apply is a whole edit. For origins whose gesture is none the log holds only the
        // set; complete and spanning origins both give begin, set, end. The number 66 is cutoff's
        // host index.
        EXPECT_EQ (rig.sound.told, e.gesture == HostGesture::none ? none : complete) << e.name;
        EXPECT_FALSE (rig.edits.isInGesture (row)) << e.name;
    }
}

TEST (EditPath, AControlHeldOpensOneGestureForEveryChangeUntilLetGo)
{
    Rig rig;
    const auto row = Rows::Eg::decay[0];

    // The begins and ends nest. Only the first begin and the last end reach the host, and both
    // sets, whatever their origins, fall inside that one gesture.
    rig.edits.begin (row);
    rig.edits.begin (row);
    rig.edits.set (row, 0.25f, EditOrigin::padThumb);
    rig.edits.set (row, 0.5f, EditOrigin::valueField);
    EXPECT_TRUE (rig.edits.isInGesture (row));
    rig.edits.end (row);
    rig.edits.end (row);

    // EG1_DECAY is the host's 77th parameter.
    EXPECT_EQ (rig.sound.told, (std::vector<std::string> { "begin 76", "set 76", "set 76", "end 76" }));
}

TEST (EditPath, AnInstrumentValueClosesAnOpenGestureFirstOnlyWhileTheHostIsStopped)
{
    // While stopped, the open gesture is ended and the value gets its own begin-set-end. While
    // playing, the value joins the gesture already open, and apply closes it.
    const std::vector<std::string> stopped { "begin 66", "end 66", "begin 66", "set 66", "end 66" },
                                   playing { "begin 66", "set 66", "end 66" };

    for (const auto isPlaying : { false, true })
    {
        Rig rig;
        rig.playing = isPlaying;
        rig.edits.begin (Rows::Vcf::cutoff);
        rig.edits.apply (Rows::Vcf::cutoff, 0.5f, EditOrigin::instrumentFrame);
        EXPECT_EQ (rig.sound.told, isPlaying ? playing : stopped) << isPlaying;
    }

    // A click of the window takes the open gesture over whatever the transport does.
    Rig rig;
    rig.edits.begin (Rows::Vcf::cutoff);
    // A list click gives the playing log even though the flag is false here.
    rig.edits.apply (Rows::Vcf::cutoff, 0.5f, EditOrigin::listClick);
    EXPECT_EQ (rig.sound.told, playing);
}

TEST (EditPath, TheOriginIsTheChangingThreadsOwnAndOnlyWhileItChanges)
{
    constexpr auto row = Rows::Vcf::cutoff;
    Rig rig;
    std::vector<EditOrigin> seenHere, seenElsewhere, seenOnOtherRow;

    // The step runs inside each change and queries three ways: from the changing thread, from a
    // second thread on the same row, and for another row.
    rig.sound.whileSetting = [&] (int changing)
    {
        seenHere.push_back (rig.edits.originOfChange (changing));
        seenOnOtherRow.push_back (rig.edits.originOfChange (Rows::Vcf::resonance));

        std::thread other ([&] { seenElsewhere.push_back (rig.edits.originOfChange (changing)); });
        other.join();
    };

    rig.edits.apply (row, 0.5f, EditOrigin::instrumentFrame);
    rig.edits.set (row, 0.5f, EditOrigin::drag);
    // announce carries an origin too, even though the recorder logs no host call for it.
    rig.edits.announce (row, EditOrigin::send);

    EXPECT_EQ (seenHere, (std::vector<EditOrigin> { EditOrigin::instrumentFrame, EditOrigin::drag, EditOrigin::send }));
    // Only the changing thread on the changing row sees the tag. Every other query, and any query
    // made after the change, gets hostAutomation.
    EXPECT_EQ (seenElsewhere, std::vector<EditOrigin> (3, EditOrigin::hostAutomation));
    EXPECT_EQ (seenOnOtherRow, std::vector<EditOrigin> (3, EditOrigin::hostAutomation));
    EXPECT_EQ (rig.edits.originOfChange (row), EditOrigin::hostAutomation);
}

TEST (EditPath, AnEditInsideAnotherOnTheSameThreadGivesTheOuterOriginBack)
{
    constexpr auto row = Rows::Vcf::cutoff;
    Rig rig;
    std::vector<EditOrigin> seen;
    auto depth = 0;

    rig.sound.whileSetting = [&] (int changing)
    {
        seen.push_back (rig.edits.originOfChange (changing));

        // Only the first call nests an apply, so the inner change does not recurse without end.
        if (depth++ == 0)
        {
            rig.edits.apply (changing, 0.25f, EditOrigin::listClick);
            seen.push_back (rig.edits.originOfChange (changing));
        }
    };

    {
        // A scope with no row tags every row on this thread, so vibratoRate reads stateRestore
        // even though it is never edited.
        const ParameterEdits::Scope restore (rig.edits, EditOrigin::stateRestore);
        EXPECT_EQ (rig.edits.originOfChange (Rows::Lfo::vibratoRate), EditOrigin::stateRestore);
        rig.edits.apply (row, 0.5f, EditOrigin::instrumentFrame);
        // After the nested apply, the scope's origin is back in place rather than that of the
        // edits inside it.
        EXPECT_EQ (rig.edits.originOfChange (row), EditOrigin::stateRestore);
    }

    // The outer frame is seen, then the inner list click, then the frame again once the inner
    // apply has returned.
    EXPECT_EQ (seen, (std::vector<EditOrigin> { EditOrigin::instrumentFrame, EditOrigin::listClick, EditOrigin::instrumentFrame }));

    for (const auto r : { row, static_cast<int> (Rows::Lfo::vibratoRate) })
        EXPECT_EQ (rig.edits.originOfChange (r), EditOrigin::hostAutomation);
}

TEST (EditPath, ThreadsEditingOneParameterAtOnceEachKeepTheirOwnOrigin)
{
    constexpr auto row = Rows::Vcf::cutoff;
    Rig rig;
    const EditOrigin origins[] = { EditOrigin::stateRestore, EditOrigin::presetLoad, EditOrigin::instrumentFrame };
    std::atomic<int> inside { 0 }, wrong { 0 };
    std::vector<std::thread> threads;

    for (const auto origin : origins)
    {
        threads.emplace_back ([&, origin]
        {
            // All three threads tag the same row at once, each with its own origin, through a row
            // scope.
            const ParameterEdits::Scope scope (rig.edits, row, origin);
            ++inside;

            // Every thread holds its tag at the same time for a while.
            while (inside.load() < static_cast<int> (std::size (origins))) std::this_thread::yield();

            for (int i = 0; i < 1000; ++i)
                if (rig.edits.originOfChange (row) != origin)
                    ++wrong;
        });
    }

    for (auto& t : threads)
        t.join();

    EXPECT_EQ (wrong.load(), 0);
    // Once every scope has ended, the row falls back to hostAutomation.
    EXPECT_EQ (rig.edits.originOfChange (row), EditOrigin::hostAutomation);
}
