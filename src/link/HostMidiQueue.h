#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <vector>

// Whole MIDI messages of any length, from one producer (the audio thread) to one consumer at a
// time, in order. Lock-free and allocation-free after construction. A message that does not fit in
// the free space is refused whole, never cut, and counted.
class HostMidiQueue
{
public:
    explicit HostMidiQueue (int capacityInBytes);

    // What the queue refused for want of room since it was made.
    struct Dropped
    {
        std::uint64_t messages = 0;
        std::uint64_t bytes = 0;
    };

    // Producer side. False when the message was refused.
    bool push (const std::uint8_t* data, int numBytes) noexcept;

    // Any thread, lock-free. Each count is exact; read during a refusal, the two may not yet both
    // include it.
    Dropped dropped() const noexcept;

    // Consumer side: the size of the oldest message, or 0 when the queue is empty.
    int nextSize() const noexcept;

    // Consumer side: moves the oldest message into destination (which must hold nextSize() bytes)
    // and returns its size, or 0 when empty.
    int pop (std::uint8_t* destination) noexcept;

    bool isEmpty() const noexcept { return fifo.getNumReady() == 0; }

    // Consumer side: drops everything queued so far.
    void clear() noexcept;

private:
    static constexpr int headerSize = static_cast<int> (sizeof (std::uint32_t));

    void read (int start, std::uint8_t* destination, int numBytes) const noexcept;
    void write (int start, const std::uint8_t* source, int numBytes) noexcept;

    juce::AbstractFifo fifo;
    std::vector<std::uint8_t> storage;

    // Written by the producer alone; 64-bit so that a session of any length never wraps them.
    std::atomic<std::uint64_t> droppedMessages { 0 }, droppedBytes { 0 };
    static_assert (std::atomic<std::uint64_t>::is_always_lock_free);
};
