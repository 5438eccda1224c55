#include "Eventually.h"
#include "LinkTestSupport.h"
#include "ScriptedSchedulingPoints.h"

#include "link/DinPacer.h"
#include "link/LinkOutput.h"
#include "link/WakeSignal.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace
{
    // An in-memory port that notes when each message arrived.
    class RecordingPort final : public MidiOutputPort
    {
    public:
        struct Write
        {
            std::int64_t time;
            std::vector<juce::uint8> bytes;
        };

        RecordingPort (const LinkClock& c, std::shared_ptr<std::vector<Write>> log) : clock (c), writes (std::move (log)) {}

        void sendMessageNow (const juce::MidiMessage& message) override
        {
            const std::lock_guard<std::mutex> guard (lock);
            writes->push_back ({ clock.nowMicros(), bytesOf (message) });
        }

        std::mutex lock;

    private:
        const LinkClock& clock;
        std::shared_ptr<std::vector<Write>> writes;
    };

    struct PacedOutput
    {
        std::shared_ptr<ManualClock> clockShared = std::make_shared<ManualClock>();
        ManualClock& clock = *clockShared;
        LinkOutput output { clockShared, LinkOutput::Driver::manual };
        std::shared_ptr<std::vector<RecordingPort::Write>> writes = std::make_shared<std::vector<RecordingPort::Write>>();

        PacedOutput() { output.setPort (std::make_unique<RecordingPort> (clock, writes)); }

        void drain()
        {
            for (auto due = output.pump(); due >= 0; due = output.pump())
                clock.set (due);
        }

        void note (int number)
        {
            const auto message = juce::MidiMessage::noteOn (1, number, (juce::uint8) 100);
            output.postHostMidi (message.getRawData(), message.getRawDataSize());
        }
    };

    // A point where one thread waits until another opens it.
    class Gate
    {
    public:
        void open()
        {
            {
                const std::lock_guard<std::mutex> guard (lock);
                isOpen = true;
            }

            changed.notify_all();
        }

        // False if the gate stayed closed for ten seconds: only a broken sender keeps it closed.
        bool waitUntilOpen()
        {
            std::unique_lock<std::mutex> guard (lock);
            return changed.wait_for (guard, std::chrono::seconds (10), [this] { return isOpen; });
        }

    private:
        std::mutex lock;
        std::condition_variable changed;
        bool isOpen = false;
    };

    size_t countOf (RecordingPort& port, const std::vector<RecordingPort::Write>& writes)
    {
        const std::lock_guard<std::mutex> guard (port.lock);
        return writes.size();
    }

    TSysexFrame frameFor (int key, std::uint16_t value) { return { static_cast<std::uint8_t> (0x10 + key % 4), static_cast<std::uint8_t> (key / 4), value }; }

    int maxBytesInAnySecond (const std::vector<std::pair<std::int64_t, int>>& writes)
    {
        int most = 0;

        for (size_t last = 0, first = 0, bytes = 0; last < writes.size(); ++last)
        {
            bytes += static_cast<size_t> (writes[last].second);

            while (writes[first].first <= writes[last].first - DinPacer::window)
                bytes -= static_cast<size_t> (writes[first++].second);

            most = std::max (most, static_cast<int> (bytes));
        }

        return most;
    }
}

TEST (DinPacer, NeverLetsMoreThanASecondOfCableThroughInAnySecond)
{
    DinPacer pacer;
    std::vector<std::pair<std::int64_t, int>> writes;
    std::int64_t now = 0;
    const int sizes[] = { 8, 3, 8, 8, 2, 40, 8, 1 };

    for (int i = 0; i < 4000; ++i)
    {
        const auto size = sizes[i % 8];
        now = pacer.earliestStart (size, now);
        pacer.record (size, now);
        writes.emplace_back (now, size);
    }

    EXPECT_LE (maxBytesInAnySecond (writes), DinPacer::bytesPerSecond);

    for (size_t i = 1; i < writes.size(); ++i)
        EXPECT_GE (writes[i].first - writes[i - 1].first, writes[i - 1].second * DinPacer::microsPerByte);

    // The cable is kept busy: the whole run takes no longer than its bytes at the cable's rate,
    // plus the small waits that keep every second within the limit.
    std::int64_t total = 0;
    for (const auto& w : writes)
        total += w.second;

    EXPECT_LT (now, total * DinPacer::microsPerByte * 102 / 100);
}

TEST (DinPacer, AMessageLongerThanASecondOfCableWaitsForAnEmptySecond)
{
    DinPacer pacer;
    pacer.record (8, 0);
    EXPECT_EQ (pacer.earliestStart (4000, 0), DinPacer::window);
}

TEST (LinkOutput, WritesAFrameAtOnceWhenTheCableIsIdle)
{
    PacedOutput paced;
    paced.output.postFrame (3, frameFor (3, 700));
    paced.output.pump();

    ASSERT_EQ (paced.writes->size(), 1u);
    EXPECT_EQ (paced.writes->front().time, paced.clock.nowMicros());
    const auto expected = frameFor (3, 700).toBytes();
    EXPECT_EQ (paced.writes->front().bytes, std::vector<juce::uint8> (expected.begin(), expected.end()));
}

TEST (LinkOutput, HostMidiGoesBeforeWaitingFrames)
{
    PacedOutput paced;

    for (int key = 0; key < 5; ++key)
        paced.output.postFrame (key, frameFor (key, 1));

    paced.note (60);
    paced.note (61);
    paced.drain();

    ASSERT_EQ (paced.writes->size(), 7u);
    EXPECT_EQ ((*paced.writes)[0].bytes[1], 60);
    EXPECT_EQ ((*paced.writes)[1].bytes[1], 61);

    for (size_t i = 2; i < 7; ++i)
        EXPECT_EQ ((*paced.writes)[i].bytes.size(), 8u);
}

TEST (LinkOutput, ANewerValueReplacesAWaitingOneInItsPlace)
{
    PacedOutput paced;
    paced.output.postFrame (1, frameFor (1, 10));
    paced.output.postFrame (2, frameFor (2, 20));
    paced.output.postFrame (1, frameFor (1, 30));
    paced.output.postFrame (3, frameFor (3, 40));
    paced.output.postFrame (2, frameFor (2, 50));
    paced.drain();

    std::vector<std::pair<int, int>> sent;

    for (const auto& w : *paced.writes)
    {
        const auto frame = TSysexFrame::parse (w.bytes.data(), static_cast<int> (w.bytes.size()));
        ASSERT_TRUE (frame.has_value());
        sent.emplace_back (frame->address, frame->value);
    }

    EXPECT_EQ (sent, (std::vector<std::pair<int, int>> { { 0x11, 30 }, { 0x12, 50 }, { 0x13, 40 } }));
}

TEST (LinkOutput, HostMessagesLeaveWholeAndInOrder)
{
    PacedOutput paced;
    std::vector<std::vector<juce::uint8>> sent;

    for (int length : { 3, 120, 2, 9, 3000, 3 })
    {
        std::vector<juce::uint8> message (static_cast<size_t> (length), static_cast<juce::uint8> (length % 100));
        message.front() = length > 3 ? 0xF0 : 0x90;

        if (length > 3)
            message.back() = 0xF7;

        sent.push_back (message);
        EXPECT_TRUE (paced.output.postHostMidi (message.data(), length));
    }

    paced.drain();

    ASSERT_EQ (paced.writes->size(), sent.size());

    for (size_t i = 0; i < sent.size(); ++i)
        EXPECT_EQ ((*paced.writes)[i].bytes, sent[i]);
}

TEST (LinkOutput, ReplacingThePortDropsWhatWasMeantForThePreviousOne)
{
    PacedOutput paced;
    paced.output.postFrame (1, frameFor (1, 1));
    paced.output.postFrame (2, frameFor (2, 2));
    paced.note (60);

    const auto otherWrites = std::make_shared<std::vector<RecordingPort::Write>>();
    paced.output.setPort (std::make_unique<RecordingPort> (paced.clock, otherWrites));
    paced.drain();

    EXPECT_TRUE (paced.writes->empty());
    EXPECT_TRUE (otherWrites->empty());

    paced.output.setPort (nullptr);
    EXPECT_FALSE (paced.output.isOpen());
    EXPECT_FALSE (paced.output.postHostMidi (std::vector<juce::uint8> { 0x90, 60, 100 }.data(), 3));
}

TEST (LinkOutput, ItsThreadWritesWhatAnotherThreadHandsOver)
{
    const auto clock = std::make_shared<SystemLinkClock>();
    LinkOutput output (clock, LinkOutput::Driver::ownThread);
    auto writes = std::make_shared<std::vector<RecordingPort::Write>>();
    auto port = std::make_unique<RecordingPort> (*clock, writes);
    auto& portRef = *port;
    output.setPort (std::move (port));

    std::thread audio ([&]
    {
        for (int key = 0; key < 10; ++key)
            output.postFrame (key, frameFor (key, static_cast<std::uint16_t> (key)));
    });
    audio.join();

    const auto deadline = juce::Time::getMillisecondCounter() + 10000;

    for (;;)
    {
        {
            const std::lock_guard<std::mutex> guard (portRef.lock);
            if (writes->size() == 10u || juce::Time::getMillisecondCounter() > deadline)
                break;
        }
        juce::Thread::sleep (1);
    }

    const std::lock_guard<std::mutex> guard (portRef.lock);
    ASSERT_EQ (writes->size(), 10u);

    for (size_t i = 0; i < 10; ++i)
        EXPECT_EQ ((*writes)[i].bytes[6], static_cast<juce::uint8> (i));
}

// The sender's thread, once it found nothing to write, takes its ticket, looks once more and
// sleeps. A frame handed over while it stands at either look, before the sleep it is about to
// take, still leaves: the hand-over either shows in the next look or ends the sleep.
TEST (LinkOutput, AFrameHandedOverJustBeforeTheSenderSleepsStillLeaves)
{
    for (const int heldAtLook : { 1, 2 })
    {
        Gate held, released;
        std::atomic<int> looks { 0 };
        const auto points = std::make_shared<ScriptedSchedulingPoints>();
        points->onSenderLooked = [&]
        {
            if (++looks == heldAtLook)
            {
                held.open();
                released.waitUntilOpen();
            }
        };

        const auto clock = std::make_shared<SystemLinkClock>();
        LinkOutput output (clock, LinkOutput::Driver::ownThread, points);
        auto writes = std::make_shared<std::vector<RecordingPort::Write>>();
        auto port = std::make_unique<RecordingPort> (*clock, writes);
        auto& portRef = *port;
        output.setPort (std::move (port));

        const auto reached = held.waitUntilOpen();
        output.postFrame (1, frameFor (1, 5));
        released.open();

        ASSERT_TRUE (reached) << "the sender never stood at look " << heldAtLook;
        EXPECT_TRUE (eventually ([&] { return countOf (portRef, *writes) == 1; })) << "held at look " << heldAtLook;
        output.setPort (nullptr);
    }
}

// A producer descheduled between taking its frame's place and publishing it stops the sender at
// that place. The sender then sleeps until the producer is done, instead of looking again and
// again, and everything leaves in order once it is.
TEST (LinkOutput, ASenderStoppedByAnUnpublishedFrameSleepsUntilItIsPublished)
{
    Gate held, released;
    std::atomic<bool> holdNextProducer { false };
    std::atomic<int> looks { 0 };
    const auto points = std::make_shared<ScriptedSchedulingPoints>();
    points->onProducerReserved = [&]
    {
        if (holdNextProducer.exchange (false))
        {
            held.open();
            released.waitUntilOpen();
        }
    };
    points->onSenderLooked = [&] { ++looks; };

    const auto clock = std::make_shared<SystemLinkClock>();
    LinkOutput output (clock, LinkOutput::Driver::ownThread, points);
    auto writes = std::make_shared<std::vector<RecordingPort::Write>>();
    auto port = std::make_unique<RecordingPort> (*clock, writes);
    auto& portRef = *port;
    output.setPort (std::move (port));

    // The sender found nothing and settles into its sleep.
    ASSERT_TRUE (eventually ([&] { return looks.load() >= 1; }));
    std::this_thread::sleep_for (std::chrono::milliseconds (20));

    holdNextProducer = true;
    std::thread producer ([&] { output.postFrame (1, frameFor (1, 1)); });

    if (! held.waitUntilOpen())
    {
        released.open();
        producer.join();
        FAIL() << "the producer was never held";
    }

    // A frame behind the held one wakes the sender, which cannot take it yet.
    const auto looksBefore = looks.load();
    output.postFrame (2, frameFor (2, 2));
    const auto woke = eventually ([&] { return looks.load() > looksBefore; });
    EXPECT_TRUE (woke);

    // Time for a sender that does not sleep to show it; one that sleeps looks at most once more.
    std::this_thread::sleep_for (std::chrono::milliseconds (20));
    const auto looksWhileHeld = looks.load() - looksBefore;
    const auto writtenWhileHeld = countOf (portRef, *writes);
    released.open();
    EXPECT_LE (looksWhileHeld, 2);
    EXPECT_EQ (writtenWhileHeld, 0u);

    producer.join();

    ASSERT_TRUE (eventually ([&] { return countOf (portRef, *writes) == 2; }));
    const std::lock_guard<std::mutex> guard (portRef.lock);
    EXPECT_EQ ((*writes)[0].bytes[6], 1);
    EXPECT_EQ ((*writes)[1].bytes[6], 2);
}

// A notification made after the worker took its ticket ends the wait that follows, whatever
// happened to the system-level post it made: the ticket, not the semaphore, decides.
TEST (WakeSignal, ANotificationAfterTheTicketEndsTheWaitThatFollows)
{
    const struct { const char* order; int notifications; bool postSpentByACableWait; } cases[] = {
        { "ticket, notification, wait", 1, false },
        { "ticket, two notifications, wait", 2, false },
        { "ticket, notification, cable wait that spends its post, wait", 1, true },
    };

    for (const auto& c : cases)
    {
        WakeSignal signal;
        const auto ticket = signal.prepareWait();

        for (int i = 0; i < c.notifications; ++i)
            signal.notify();

        if (c.postSpentByACableWait)
            signal.sleepFor (0);

        std::atomic<bool> woke { false };
        std::thread worker ([&]
        {
            signal.wait (ticket);
            woke = true;
        });

        const auto ended = eventually ([&] { return woke.load(); });

        // Only a broken signal leaves the worker asleep: mark it sleeping again so this post reaches it.
        if (! ended)
        {
            signal.prepareWait();
            signal.notify();
        }

        worker.join();
        EXPECT_TRUE (ended) << c.order;
    }
}

// A host that plays far more than the cable carries fills the queue: each message it refuses is
// refused whole and counted, in messages and bytes; everything it took leaves whole and in order.
// Refusing for want of a port is no overflow and counts nothing.
TEST (LinkOutput, HostMidiRefusedByAFullQueueIsCountedAndNoneOfItLeaves)
{
    PacedOutput paced;
    std::vector<std::vector<juce::uint8>> taken;
    std::uint64_t refusedMessages = 0, refusedBytes = 0, postedBytes = 0;

    const auto post = [&] (int length, int sequence)
    {
        std::vector<juce::uint8> message (static_cast<size_t> (length), static_cast<juce::uint8> (sequence % 128));
        message.front() = length > 3 ? 0xF0 : 0x90;

        if (length > 3)
            message.back() = 0xF7;

        postedBytes += static_cast<std::uint64_t> (length);

        if (paced.output.postHostMidi (message.data(), length))
        {
            taken.push_back (message);
        }
        else
        {
            ++refusedMessages;
            refusedBytes += static_cast<std::uint64_t> (length);
        }
    };

    // Longer than the whole queue: it never fits.
    post (LinkOutput::hostMidiCapacity + 10, 0);

    // Then three times what the queue holds, long messages meeting a full queue where short ones
    // still fit.
    const int lengths[] = { 3, 2, 1000, 3, 7000, 1 };

    for (int i = 1; postedBytes < static_cast<std::uint64_t> (4 * LinkOutput::hostMidiCapacity); ++i)
        post (lengths[i % 6], i);

    const auto dropped = paced.output.hostMidiDropped();
    EXPECT_GT (refusedMessages, 2u);
    EXPECT_EQ (dropped.messages, refusedMessages);
    EXPECT_EQ (dropped.bytes, refusedBytes);

    paced.drain();

    ASSERT_EQ (paced.writes->size(), taken.size());

    for (size_t i = 0; i < taken.size(); ++i)
        ASSERT_EQ ((*paced.writes)[i].bytes, taken[i]) << "message " << i;

    paced.output.setPort (nullptr);
    const juce::uint8 note[] = { 0x90, 60, 100 };
    EXPECT_FALSE (paced.output.postHostMidi (note, 3));
    EXPECT_EQ (paced.output.hostMidiDropped().messages, dropped.messages);
    EXPECT_EQ (paced.output.hostMidiDropped().bytes, dropped.bytes);
}
