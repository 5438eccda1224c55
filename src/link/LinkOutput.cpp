#include "link/LinkOutput.h"

#include <thread>

void LinkOutput::Role::take() noexcept
{
    while (! tryTake())
        std::this_thread::yield();
}

LinkOutput::LinkOutput (const LinkClock& clockToUse, Driver driverToUse)
    : clock (clockToUse), driver (driverToUse), scratch (static_cast<size_t> (hostMidiCapacity))
{
}

LinkOutput::~LinkOutput()
{
    if (thread.joinable())
    {
        stopping.store (true);
        senderIdle.store (false);
        wakeSignal.signal();
        thread.join();
    }
}

std::uint32_t LinkOutput::pack (const TSysexFrame& frame) noexcept
{
    return (static_cast<std::uint32_t> (frame.address & 0x7F) << 21) | (static_cast<std::uint32_t> (frame.type & 0x7F) << 14)
         | (frame.value & 0x3FFFu);
}

TSysexFrame LinkOutput::unpack (std::uint32_t packed) noexcept
{
    return { static_cast<std::uint8_t> ((packed >> 21) & 0x7F), static_cast<std::uint8_t> ((packed >> 14) & 0x7F),
             static_cast<std::uint16_t> (packed & 0x3FFF) };
}

void LinkOutput::setPort (std::unique_ptr<MidiOutputPort> newPort)
{
    // The sender thread starts with the first port: an instance whose ports are never opened
    // (most of those a host creates to scan or restore) never holds a thread.
    if (newPort != nullptr && driver == Driver::ownThread && ! thread.joinable())
        thread = std::thread ([this] { run(); });

    {
        const HeldRole held (role);
        discardPending();
        std::swap (port, newPort);
        portOpen.store (port != nullptr, std::memory_order_release);
    }

    // The previous port closes outside the lock: closing a device may take a while.
    newPort.reset();
}

void LinkOutput::postFrame (int key, const TSysexFrame& frame) noexcept
{
    frames.post (key, pack (frame));
}

bool LinkOutput::postHostMidi (const std::uint8_t* data, int numBytes) noexcept
{
    return isOpen() && hostMidi.push (data, numBytes);
}

void LinkOutput::sendFrame (int key, const TSysexFrame& frame) noexcept
{
    if (role.tryTake())
    {
        if (port != nullptr && frames.isEmpty() && hostMidi.isEmpty())
        {
            const auto now = clock.nowMicros();

            if (pacer.earliestStart (TSysexFrame::size, now) <= now)
            {
                write (frame, now);
                role.release();
                return;
            }
        }

        role.release();
    }

    postFrame (key, frame);
    dispatch (true);
}

void LinkOutput::write (const TSysexFrame& frame, std::int64_t now)
{
    const auto bytes = frame.toBytes();
    port->sendMessageNow (juce::MidiMessage (bytes.data(), static_cast<int> (bytes.size())));
    pacer.record (TSysexFrame::size, now);
}

void LinkOutput::dispatch (bool writeHere) noexcept
{
    if (writeHere && role.tryTake())
    {
        const auto due = pumpLocked (clock.nowMicros());
        role.release();

        if (due < 0)
            return;
    }

    // Only a sender waiting for work needs the wake-up; one waiting for the cable comes back by
    // itself, so a stream of changes costs the audio thread no system call.
    if (senderIdle.load (std::memory_order_seq_cst) && senderIdle.exchange (false, std::memory_order_seq_cst))
        wakeSignal.signal();
}

std::int64_t LinkOutput::pump()
{
    const HeldRole held (role);
    return pumpLocked (clock.nowMicros());
}

std::int64_t LinkOutput::pumpLocked (std::int64_t now)
{
    if (port == nullptr)
    {
        discardPending();
        return -1;
    }

    for (;;)
    {
        if (const auto size = hostMidi.nextSize(); size > 0)
        {
            // Host MIDI goes first, so notes played through the plug-in never wait for knobs.
            const auto start = pacer.earliestStart (size, now);

            if (start > now)
                return start;

            hostMidi.pop (scratch.data());
            port->sendMessageNow (juce::MidiMessage (scratch.data(), size));
            pacer.record (size, now);
            continue;
        }

        if (frames.isEmpty())
            return -1;

        const auto start = pacer.earliestStart (TSysexFrame::size, now);

        if (start > now)
            return start;

        int key = 0;
        std::uint32_t packed = 0;

        if (! frames.pop (key, packed))
            return -1;

        write (unpack (packed), now);
    }
}

void LinkOutput::discardPending() noexcept
{
    int key = 0;
    std::uint32_t packed = 0;

    while (frames.pop (key, packed)) {}

    hostMidi.clear();
}

void LinkOutput::run()
{
    while (! stopping.load())
    {
        const auto due = pump();

        if (due >= 0)
        {
            wakeSignal.wait (juce::jmax<std::int64_t> (0, due - clock.nowMicros()));
            continue;
        }

        // Announce the wait first, then look again: what was handed over in between is not missed.
        senderIdle.store (true, std::memory_order_seq_cst);
        std::atomic_thread_fence (std::memory_order_seq_cst);

        if (hasPending() && senderIdle.exchange (false, std::memory_order_seq_cst))
            continue;

        wakeSignal.wait (-1);
    }
}
