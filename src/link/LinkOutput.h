#pragma once

#include "link/DinPacer.h"
#include "link/HostMidiQueue.h"
#include "link/LatestValueQueue.h"
#include "link/LinkClock.h"
#include "link/MidiDevices.h"
#include "link/SysexFrame.h"
#include "link/SysexMap.h"
#include "link/WakeSignal.h"

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

// The one sender that writes to the output port. Every thread hands it frames and host MIDI; it
// writes them one whole message at a time, paced to a DIN cable's rate, host MIDI first, frames in
// the order they became pending, the newest value of a parameter replacing an older one still
// waiting. Handing over takes no lock, allocates nothing and never waits, so the audio thread may
// do it. Writing happens under the sender's own lock, on its thread or inline on a thread that may
// do I/O; replacing the port takes the same lock, so it never races a write.
class LinkOutput
{
public:
    // Frame keys: one per parameter of the address map, then the two control requests.
    static constexpr int linkRequestKey = SysexMap::numEntries;
    static constexpr int dumpRequestKey = SysexMap::numEntries + 1;
    static constexpr int numFrameKeys = SysexMap::numEntries + 2;

    static constexpr int hostMidiCapacity = 1 << 16;

    enum class Driver
    {
        ownThread, // a thread of its own writes what is due, waking on its own clock
        manual     // nothing runs by itself: the owner calls pump() (tests, benchmarks)
    };

    LinkOutput (const LinkClock& clock, Driver driver);
    ~LinkOutput();

    // Message thread. Replaces (or, with null, closes) the port. What was waiting for the previous
    // port is dropped: it was meant for a device that is gone.
    void setPort (std::unique_ptr<MidiOutputPort> newPort);
    bool isOpen() const noexcept { return portOpen.load (std::memory_order_acquire); }

    // Any thread, real-time safe.
    void postFrame (int key, const TSysexFrame& frame) noexcept;

    // A thread that may do I/O (the message thread): writes the frame at once when nothing waits
    // and the cable is free, which keeps the order; otherwise posts it and dispatches.
    void sendFrame (int key, const TSysexFrame& frame) noexcept;

    // The audio thread (one producer). False when the message was refused: no port, or the queue,
    // more than twenty seconds of cable, is full.
    bool postHostMidi (const std::uint8_t* data, int numBytes) noexcept;

    // After posting: writeHere is true on a thread that may do I/O (the message thread); it then
    // writes at once what the pacing allows, unless the sender is busy. Otherwise, and for what
    // must wait, the sender thread is woken. Real-time safe when writeHere is false.
    void dispatch (bool writeHere) noexcept;

    // Writes what is due now; returns the time at which more will be due, or -1 when nothing waits.
    std::int64_t pump();

    bool hasPending() const noexcept { return ! frames.isEmpty() || ! hostMidi.isEmpty(); }

private:
    // The right to write to the port. Taken without waiting by a thread that writes inline, and
    // by spinning by the sender thread and by setPort, whose holders never keep it for long.
    class Role
    {
    public:
        bool tryTake() noexcept { return ! taken.exchange (true, std::memory_order_acquire); }
        void take() noexcept;
        void release() noexcept { taken.store (false, std::memory_order_release); }

    private:
        std::atomic<bool> taken { false };
    };

    struct HeldRole
    {
        explicit HeldRole (Role& r) : role (r) { role.take(); }
        ~HeldRole() { role.release(); }
        Role& role;
    };

    void write (const TSysexFrame& frame, std::int64_t now);
    std::int64_t pumpLocked (std::int64_t now);
    void discardPending() noexcept;
    void run();

    static std::uint32_t pack (const TSysexFrame& frame) noexcept;
    static TSysexFrame unpack (std::uint32_t packed) noexcept;

    const LinkClock& clock;
    const Driver driver;
    LatestValueQueue<numFrameKeys> frames;
    HostMidiQueue hostMidi { hostMidiCapacity };
    WakeSignal wakeSignal;
    std::atomic<bool> senderIdle { false };
    std::atomic<bool> portOpen { false };

    Role role;
    std::unique_ptr<MidiOutputPort> port;
    DinPacer pacer;
    std::vector<std::uint8_t> scratch;

    // A plain thread, joined at once when the output goes; juce::Thread::stopThread polls
    // every 2 ms, which every plug-in instance would pay when it is destroyed.
    std::atomic<bool> stopping { false };
    std::thread thread;

    LinkOutput (const LinkOutput&) = delete;
    LinkOutput& operator= (const LinkOutput&) = delete;
};
