#include "link/LinkOutput.h"

#include <algorithm>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
    std::uint32_t pack (const TSysexFrame& frame) noexcept
    {
        return (static_cast<std::uint32_t> (frame.address & 0x7F) << 21) | (static_cast<std::uint32_t> (frame.type & 0x7F) << 14)
             | (frame.value & 0x3FFFu);
    }

    TSysexFrame unpack (std::uint32_t packed) noexcept
    {
        return { static_cast<std::uint8_t> ((packed >> 21) & 0x7F), static_cast<std::uint8_t> ((packed >> 14) & 0x7F),
                 static_cast<std::uint16_t> (packed & 0x3FFF) };
    }
}

// What the producers hand over, shared by the output and its writers: a retired writer stuck in a
// write may outlive the output.
struct LinkOutput::Queues
{
    Queues (std::shared_ptr<const LinkClock> c, std::shared_ptr<SchedulingPoints> p)
        : clock (std::move (c)), points (std::move (p)), frames (points.get())
    {
    }

    // Under consumerLock.
    void discardPending() noexcept
    {
        int key = 0;
        std::uint32_t packed = 0;

        while (frames.pop (key, packed)) {}

        hostMidi.clear();
    }

    const std::shared_ptr<const LinkClock> clock;
    const std::shared_ptr<SchedulingPoints> points;
    LatestValueQueue<numFrameKeys> frames;
    HostMidiQueue hostMidi { hostMidiCapacity };
    WakeSignal wake;

    // Taken to take things out of the queues and to retire a writer; never held across a port
    // write, so the message thread only ever waits for a few queue operations.
    std::mutex consumerLock;
};

// One open port, its cable's pacing and, with Driver::ownThread, the thread that writes to it.
class LinkOutput::Writer
{
public:
    Writer (std::shared_ptr<Queues> q, std::unique_ptr<MidiOutputPort> p)
        : queues (std::move (q)), port (std::move (p)), scratch (static_cast<size_t> (hostMidiCapacity)),
          finished (finishing.get_future())
    {
    }

    void start (std::shared_ptr<Writer> self)
    {
        thread = std::thread ([owner = std::move (self)] { owner->run(); });
    }

    // Under consumerLock: from now on this writer takes nothing out of the queues.
    void retireLocked() noexcept { retired.store (true, std::memory_order_release); }

    // Message thread, once retired: the thread goes now, or, while its port holds a write, when
    // that write returns.
    void finish()
    {
        if (! thread.joinable())
            return;

        queues->wake.interrupt();

        if (finished.wait_for (std::chrono::milliseconds (retireWaitMillis)) == std::future_status::ready)
            thread.join();
        else
            thread.detach();
    }

    std::int64_t pump()
    {
        for (;;)
        {
            std::int64_t now = 0;
            int size = 0;

            {
                const std::lock_guard<std::mutex> guard (queues->consumerLock);

                if (retired.load (std::memory_order_acquire))
                    return -1;

                now = queues->clock->nowMicros();

                if (const auto due = takeNext (now, size); size == 0)
                    return due;
            }

            // Outside the lock: a write that blocks holds up this writer and nothing else.
            port->sendMessageNow (juce::MidiMessage (scratch.data(), size));
            pacer.record (size, now);
        }
    }

private:
    // Under consumerLock. Moves into scratch the next message the pacing lets leave now, sets its
    // size and returns now; otherwise returns the time at which one will be due, or -1 when none
    // is ready.
    std::int64_t takeNext (std::int64_t now, int& size) noexcept
    {
        if (const auto next = queues->hostMidi.nextSize(); next > 0)
        {
            // Host MIDI goes first, so notes played through the plug-in never wait for knobs.
            if (const auto start = pacer.earliestStart (next, now); start > now)
                return start;

            size = queues->hostMidi.pop (scratch.data());
            return now;
        }

        if (queues->frames.isEmpty())
            return -1;

        if (const auto start = pacer.earliestStart (TSysexFrame::size, now); start > now)
            return start;

        int key = 0;
        std::uint32_t packed = 0;

        // A frame whose producer has not finished publishing it is not ready: that producer wakes
        // the writer once it has, so the writer sleeps rather than looking again and again.
        if (! queues->frames.pop (key, packed))
            return -1;

        const auto bytes = unpack (packed).toBytes();
        std::copy (bytes.begin(), bytes.end(), scratch.begin());
        size = TSysexFrame::size;
        return now;
    }

    void run()
    {
        auto& wake = queues->wake;
        auto announced = false;
        WakeSignal::Ticket ticket = 0;

        for (;;)
        {
            const auto due = pump();

            if (retired.load (std::memory_order_acquire))
                break;

            if (queues->points != nullptr)
                queues->points->senderLooked();

            if (due >= 0)
            {
                // Waiting for the cable, the writer comes back by itself: producers need not wake
                // it, so a stream of changes costs the audio thread no system call.
                wake.sleepFor (std::max<std::int64_t> (0, due - queues->clock->nowMicros()));
                announced = false;
                continue;
            }

            // Nothing to write: announce the sleep, then look once more, so that what was handed
            // over before the announcement is not missed and what comes after it ends the sleep.
            if (! announced)
            {
                ticket = wake.prepareWait();
                announced = true;
                continue;
            }

            wake.wait (ticket);
            announced = false;
        }

        // A wake-up this writer took may have been meant for the next one.
        wake.interrupt();
        finishing.set_value();
    }

    const std::shared_ptr<Queues> queues;
    const std::unique_ptr<MidiOutputPort> port;
    DinPacer pacer;
    std::vector<std::uint8_t> scratch;
    std::atomic<bool> retired { false };
    std::promise<void> finishing;
    std::future<void> finished;
    std::thread thread;
};

LinkOutput::LinkOutput (std::shared_ptr<const LinkClock> clock, Driver driverToUse, std::shared_ptr<SchedulingPoints> points)
    : queues (std::make_shared<Queues> (std::move (clock), std::move (points))), driver (driverToUse)
{
}

LinkOutput::~LinkOutput() { setPort (nullptr); }

void LinkOutput::setPort (std::unique_ptr<MidiOutputPort> newPort)
{
    auto previous = std::move (writer);

    {
        const std::lock_guard<std::mutex> guard (queues->consumerLock);

        if (previous != nullptr)
            previous->retireLocked();

        queues->discardPending();

        if (newPort != nullptr)
            writer = std::make_shared<Writer> (queues, std::move (newPort));

        portOpen.store (writer != nullptr, std::memory_order_release);
    }

    // The previous writer goes before the next one starts, so that only one thread waits for work,
    // unless the previous one is held in a write; it then hands on any wake-up it takes.
    if (previous != nullptr)
        previous->finish();

    // A thread starts with each port: an instance whose ports are never opened (most of those a
    // host creates to scan or restore) never holds one.
    if (writer != nullptr && driver == Driver::ownThread)
        writer->start (writer);

    // Unless a write still holds it, the previous port closes here, outside the lock: closing a
    // device may take a while.
    previous.reset();
}

void LinkOutput::postFrame (int key, const TSysexFrame& frame) noexcept
{
    if (queues->frames.post (key, pack (frame)))
        queues->wake.notify();
}

bool LinkOutput::postHostMidi (const std::uint8_t* data, int numBytes) noexcept
{
    return isOpen() && queues->hostMidi.push (data, numBytes);
}

HostMidiQueue::Dropped LinkOutput::hostMidiDropped() const noexcept { return queues->hostMidi.dropped(); }

void LinkOutput::dispatch() noexcept { queues->wake.notify(); }

std::int64_t LinkOutput::pump()
{
    jassert (driver == Driver::manual);

    if (writer == nullptr)
    {
        const std::lock_guard<std::mutex> guard (queues->consumerLock);
        queues->discardPending();
        return -1;
    }

    return writer->pump();
}

bool LinkOutput::hasPending() const noexcept { return ! queues->frames.isEmpty() || ! queues->hostMidi.isEmpty(); }
