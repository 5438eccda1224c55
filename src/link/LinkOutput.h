#pragma once

#include "link/DinPacer.h"
#include "link/HostMidiQueue.h"
#include "link/LatestValueQueue.h"
#include "link/LinkClock.h"
#include "link/MidiDevices.h"
#include "link/SchedulingPoints.h"
#include "link/SysexFrame.h"
#include "link/SysexMap.h"
#include "link/WakeSignal.h"

#include <atomic>
#include <memory>

// The one sender that writes to the output port. Every thread hands it frames and host MIDI; it
// writes them one whole message at a time, paced to a DIN cable's rate, host MIDI first, frames in
// the order they became pending, the newest value of a parameter replacing an older one still
// waiting. Handing over takes no lock, allocates nothing and never waits, so the audio thread may
// do it; and only the sender writes, so no thread that hands something over (a parameter listener
// holding its parameter's lock, the message thread) ever waits for a port.
//
// Each open port has a writer of its own. Replacing the port retires its writer: the message thread
// waits a bounded time at most for a write in progress, so a port whose write never returns holds
// up only its writer, which closes that port once the write returns.
class LinkOutput
{
public:
    // Frame keys: one per parameter of the address map, then the two control requests.
    static constexpr int linkRequestKey = SysexMap::numEntries;
    static constexpr int dumpRequestKey = SysexMap::numEntries + 1;
    static constexpr int numFrameKeys = SysexMap::numEntries + 2;

    static constexpr int hostMidiCapacity = 1 << 16;

    // How long replacing the port waits for the previous writer to finish a write in progress.
    static constexpr int retireWaitMillis = 100;

    enum class Driver
    {
        ownThread, // a thread per port writes what is due, waking on its own clock
        manual     // nothing runs by itself: the owner calls pump() (tests, benchmarks)
    };

    // The points, when given, are told when a producer or the writer's thread reaches one of
    // them; the plug-in gives none.
    LinkOutput (std::shared_ptr<const LinkClock> clock, Driver driver, std::shared_ptr<SchedulingPoints> points = nullptr);
    ~LinkOutput();

    // Message thread. Replaces (or, with null, closes) the port. What was waiting for the previous
    // port is dropped: it was meant for a device that is gone.
    void setPort (std::unique_ptr<MidiOutputPort> newPort);
    bool isOpen() const noexcept { return portOpen.load (std::memory_order_acquire); }

    // Any thread, real-time safe. Wakes the writer if it sleeps; a frame replacing one still
    // waiting needs no wake-up, as the writer is bound to come for that one.
    void postFrame (int key, const TSysexFrame& frame) noexcept;

    // The audio thread (one producer). False when the message was refused: no port, or the queue,
    // more than twenty seconds of cable, is full.
    bool postHostMidi (const std::uint8_t* data, int numBytes) noexcept;

    // Any thread, lock-free: the host MIDI refused so far because the queue was full, over every
    // port. What was refused for want of a port, or dropped with a port that was replaced, is not
    // counted: nothing was meant to reach a device then.
    HostMidiQueue::Dropped hostMidiDropped() const noexcept;

    // The audio thread, after posting host MIDI: wakes the writer if it sleeps.
    void dispatch() noexcept;

    // Driver::manual: writes on the calling thread what is due now; returns the time at which
    // more will be due, or -1 when nothing waits.
    std::int64_t pump();

    bool hasPending() const noexcept;

private:
    struct Queues;
    class Writer;

    const std::shared_ptr<Queues> queues;
    const Driver driver;
    std::shared_ptr<Writer> writer;
    std::atomic<bool> portOpen { false };

    LinkOutput (const LinkOutput&) = delete;
    LinkOutput& operator= (const LinkOutput&) = delete;
};
