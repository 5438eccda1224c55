/*
 * Tests the link monitor, which on each check sends one request through a supplied callback and
 * judges, from the shared link status, whether the instrument answered the request before it.
 * FakeLink owns a LinkStatus and a counting request callback, so a test sets the answered flag and
 * version word by hand between checks. Later tests run the monitor over a LinkedPlugin and its
 * simulator, where every tick advances the clock, checks, drains the output and waits for
 * delivery, in that order.
 */
#include "LinkTestSupport.h"
#include "VirtualMidiDevices.h"

#include "link/LinkMonitor.h"

#include <gtest/gtest.h>

namespace
{
    // Version words written out by hand: hardware major in bits 13-11, minor in 10-7, software
    // major in 6-4, minor in 3-0.
    constexpr juce::uint16 version1111 = 0x0891; // HW:1.1 SW:1.1
    // With the layout above, 0x0411 is 1041: 1041 >> 11 is 0, (1041 >> 7) & 0xF is 8, (1041 >> 4)
    // & 7 is 1 and 1041 & 0xF is 1, giving HW:0.8 SW:1.1.
    constexpr juce::uint16 version0811 = 0x0411; // HW:0.8 SW:1.1
    constexpr juce::uint16 version2345 = 0x11C5; // HW:2.3 SW:4.5

    // The pieces a monitor works with, as the plug-in keeps them, and an instrument that the test
    // plays: whether and with what it answers each request.
    struct FakeLink
    {
        // Declared before the three references below, which alias its fields so a test can set
        // them without naming status.
        LinkStatus status;
        std::atomic<bool>& answered = status.linkAnswered;
        std::atomic<juce::uint16>& version = status.hardwareVersion;
        bool& linked = status.linked;
        // Counts calls of the callback that request() hands out; the table test expects exactly
        // one per check.
        int requests = 0;

        // Run inside the request, as an instrument that answers at once on its own thread may.
        std::function<void()> answerDuringRequest;

        // The callback captures this, so the FakeLink must outlive any monitor holding it and must
        // not be copied or moved while one does.
        std::function<void()> request()
        {
            return [this]
            {
                ++requests;

                // Left unset in most tests, so a request normally only counts.
                if (answerDuringRequest != nullptr)
                    answerDuringRequest();
            };
        }

        // Stores the word before raising the flag, so with the default sequentially consistent
        // atomics a reader that sees the flag also sees the word.
        void answer (juce::uint16 word)
        {
            version = word;
            answered = true;
        }
    };
}

// The first wait is longer than the rest; after any check the next one is due in 300 ms.
TEST (LinkMonitor, TheFirstCheckComesAfterASecondAndTheOthersEvery300Ms)
{
    FakeLink fake;
    LinkMonitor monitor (fake.status, fake.request());

    EXPECT_EQ (monitor.millisecondsToNextCheck(), 1000);
    monitor.check();
    EXPECT_EQ (monitor.millisecondsToNextCheck(), 300);
    monitor.check();
    EXPECT_EQ (monitor.millisecondsToNextCheck(), 300);
}

// An answer placed before a check stands for the answer to the previous check's request, so the
// first check can never link: it had no request before it.
TEST (LinkMonitor, EachCheckAsksOnceAndJudgesTheAnswerToThePreviousRequest)
{
    // Per check, whether the instrument answered since the previous one and with which version,
    // and what the status reads afterwards.
    struct Step
    {
        bool answers;
        juce::uint16 word;
        const char* shown;
        // Whether check() reports a change of the shown status, e.g. false on the third step of
        // the first case, where the same version answers again.
        bool changed;
    };

    struct Case
    {
        const char* name;
        std::vector<Step> steps;
    };

    const Case cases[] = {
        { "an instrument that answers is linked from the second check on",
          { { false, 0, "Unlinked", false }, { true, version1111, "Linked (HW:1.1 SW:1.1)", true },
            { true, version1111, "Linked (HW:1.1 SW:1.1)", false } } },
        { "a check without an answer since the previous one unlinks",
          { { false, 0, "Unlinked", false }, { true, version1111, "Linked (HW:1.1 SW:1.1)", true },
            { false, 0, "Unlinked", true }, { false, 0, "Unlinked", false } } },
        { "an instrument that answers every other request alternates",
          { { false, 0, "Unlinked", false }, { true, version1111, "Linked (HW:1.1 SW:1.1)", true },
            { false, 0, "Unlinked", true }, { true, version1111, "Linked (HW:1.1 SW:1.1)", true },
            { false, 0, "Unlinked", true }, { true, version1111, "Linked (HW:1.1 SW:1.1)", true } } },
        { "another version rewrites the status",
          { { false, 0, "Unlinked", false }, { true, version1111, "Linked (HW:1.1 SW:1.1)", true },
            { true, version0811, "Linked (HW:0.8 SW:1.1)", true }, { true, version2345, "Linked (HW:2.3 SW:4.5)", true } } },
    };

    for (const auto& c : cases)
    {
        FakeLink fake;
        LinkMonitor monitor (fake.status, fake.request());
        // A fresh status with linked unset reads "Unlinked" before any check.
        EXPECT_EQ (monitor.statusText(), "Unlinked") << c.name;

        for (size_t i = 0; i < c.steps.size(); ++i)
        {
            const auto& step = c.steps[i];

            // Answering before the check models the instrument answering between two checks.
            if (step.answers)
                fake.answer (step.word);

            EXPECT_EQ (monitor.check(), step.changed) << c.name << ", check " << i + 1;
            EXPECT_EQ (monitor.statusText(), step.shown) << c.name << ", check " << i + 1;
            EXPECT_EQ (monitor.isLinked(), juce::String (step.shown).startsWith ("Linked")) << c.name << ", check " << i + 1;
            // The monitor writes its verdict back into the shared status.
            EXPECT_EQ (fake.linked, monitor.isLinked()) << c.name << ", check " << i + 1;
            EXPECT_EQ (fake.requests, static_cast<int> (i) + 1) << c.name << ", check " << i + 1;
            // Each check leaves the answered flag cleared, so an answer counts for one check only.
            EXPECT_FALSE (fake.answered.load()) << c.name << ", check " << i + 1;
        }
    }
}

// The flag is already set when the monitor is built; neither of the two checks may take it as an
// answer to one of its own requests.
TEST (LinkMonitor, AnAnswerFromBeforeTheMonitorStartedIsNotTakenForALink)
{
    FakeLink fake;
    fake.answer (version1111);
    LinkMonitor monitor (fake.status, fake.request());

    for (int check = 1; check <= 2; ++check)
    {
        monitor.check();
        EXPECT_EQ (monitor.statusText(), "Unlinked") << check;
        EXPECT_FALSE (monitor.isLinked()) << check;
    }
}

TEST (LinkMonitor, AnAnswerThatArrivesDuringTheRequestBelongsToTheNextCheck)
{
    FakeLink fake;
    // Answering with 0 gives HW:0.0 SW:0.0, so the second check's text shows that the answer made
    // during the first request was kept.
    fake.answerDuringRequest = [&fake] { fake.answer (0); };
    LinkMonitor monitor (fake.status, fake.request());

    monitor.check();
    // The flag is still set after the check, so the monitor must clear it before calling the
    // request and not after.
    EXPECT_TRUE (fake.answered.load()) << "left for the next check";
    EXPECT_EQ (monitor.statusText(), "Unlinked");

    monitor.check();
    EXPECT_EQ (monitor.statusText(), "Linked (HW:0.0 SW:0.0)");
}

// The status carries linked and a version from an earlier monitor; the new one shows it at once,
// and checks with matching answers return false.
TEST (LinkMonitor, ANewMonitorStartsWithTheStatusTheLastOneShowedAndStaysLinkedWhileTheInstrumentAnswers)
{
    FakeLink fake;
    fake.version = version1111;
    fake.linked = true;
    LinkMonitor monitor (fake.status, fake.request());

    EXPECT_EQ (monitor.statusText(), "Linked (HW:1.1 SW:1.1)");
    EXPECT_TRUE (monitor.isLinked());

    for (int check = 1; check <= 5; ++check)
    {
        fake.answer (version1111);
        EXPECT_FALSE (monitor.check()) << check;
        EXPECT_EQ (monitor.statusText(), "Linked (HW:1.1 SW:1.1)") << check;
    }
}

//==============================================================================
// The monitor over the plug-in's own link, ticked by hand: what its requests and the answers do
// on the way.
namespace
{
    // plugin is declared before monitor, which reads plugin.processor->linkStatus and calls
    // request() in its initialiser.
    struct MonitoredPlugin
    {
        explicit MonitoredPlugin (std::shared_ptr<MidiDeviceLayer> devices = nullptr) : plugin (std::move (devices)) {}

        std::function<void()> request()
        {
            // Captures a reference to the plug-in's link, so the rig must outlive the monitor.
            return [&l = plugin.link()] { l.sendLinkRequest(); };
        }

        // One check 300 ms after the previous one; when it returns, the request is written and
        // the instrument's answer has arrived.
        void tick()
        {
            // 300000 on this clock is the 300 ms between checks.
            plugin.clock->advance (300000);
            monitor.check();
            plugin.drainOutput();
            plugin.simulator->waitUntilDelivered();
        }

        LinkedPlugin plugin;
        LinkMonitor monitor { plugin.processor->linkStatus, request() };
    };
}

// The first tick's request is answered only after that check has judged, so the status turns
// linked at the second tick.
TEST (LinkMonitor, ShowsTheSimulatorLinkedAtTheSecondCheck)
{
    MonitoredPlugin rig;
    rig.plugin.connect();

    rig.tick();
    EXPECT_EQ (rig.plugin.simulator->linkRequestsReceived(), 1);
    EXPECT_EQ (rig.monitor.statusText(), "Unlinked");
    EXPECT_FALSE (rig.plugin.processor->linkStatus.linked);

    rig.tick();
    EXPECT_EQ (rig.monitor.statusText(), "Linked (HW:1.1 SW:1.1)");
    EXPECT_TRUE (rig.plugin.processor->linkStatus.linked);
}

TEST (LinkMonitor, FollowsTheSimulatorsAnswersAndVersion)
{
    {
        MonitoredPlugin rig;
        // The simulator answers the first request, then every other one; tick 1 has nothing to
        // judge, so even ticks show linked and odd ones unlinked.
        rig.plugin.simulator->setAnswerEveryOther (true);
        rig.plugin.connect();
        rig.tick();

        for (int tick = 2; tick <= 7; ++tick)
        {
            rig.tick();
            const auto answered = tick % 2 == 0;
            EXPECT_EQ (rig.monitor.statusText(), answered ? "Linked (HW:1.1 SW:1.1)" : "Unlinked") << tick;
            EXPECT_EQ (rig.plugin.processor->linkStatus.linked, answered) << tick;
        }
    }

    MonitoredPlugin rig;
    rig.plugin.connect();
    rig.tick();
    rig.tick();

    rig.plugin.simulator->setVersion (version0811);
    rig.tick();
    // A version change shows one tick late, because each check judges the answer to the request
    // before it.
    EXPECT_EQ (rig.monitor.statusText(), "Linked (HW:1.1 SW:1.1)") << "the answer to the request before the change";

    rig.tick();
    EXPECT_EQ (rig.monitor.statusText(), "Linked (HW:0.8 SW:1.1)");
}

TEST (LinkMonitor, ALoopBackAnswersWithinTheRequestsOwnWrite)
{
    // A looped-back pair answers within the request's own write, before the check that asked has
    // returned, as an instrument answering on its own thread may.
    const auto devices = std::make_shared<VirtualMidiDevices>();
    // Input and output share one name and are looped back, so each request comes straight back as
    // the answer inside the write.
    devices->addInput ("XERIL", "xeril-in");
    devices->addOutput ("XERIL", "xeril-out");
    devices->loopBack ("xeril-out", "xeril-in");

    MonitoredPlugin rig (devices);
    ASSERT_TRUE (rig.plugin.link().openOutput ("xeril-out"));
    ASSERT_TRUE (rig.plugin.link().openInput ("xeril-in"));

    rig.tick();
    rig.tick();
    // The echoed request is read as an answer carrying version 0, hence HW:0.0 SW:0.0.
    EXPECT_EQ (rig.monitor.statusText(), "Linked (HW:0.0 SW:0.0)");
}

TEST (LinkMonitor, AnAnswerFromBeforeTheMonitorStartedOnTheLinkIsNotTakenForALink)
{
    MonitoredPlugin rig;
    rig.plugin.connect();
    rig.tick();
    // The first rig's answer is still pending in the shared status when a second monitor starts
    // over it.
    ASSERT_TRUE (rig.plugin.processor->linkStatus.linkAnswered.load());

    // With answering off, the pending answer is the only one there is; the new monitor must read
    // "Unlinked" on both ticks.
    rig.plugin.simulator->setAnswering (false);
    LinkMonitor next (rig.plugin.processor->linkStatus, rig.request());

    for (int tick = 1; tick <= 2; ++tick)
    {
        rig.plugin.clock->advance (300000);
        next.check();
        rig.plugin.drainOutput();
        rig.plugin.simulator->waitUntilDelivered();
        EXPECT_EQ (next.statusText(), "Unlinked") << tick;
    }
}
