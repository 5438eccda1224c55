#pragma once

#include "link/SchedulingPoints.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

// Pending values by key (a parameter, a control message), in the order in which each key became
// pending. Posting a key that is still pending replaces its value in place: the newest value is
// sent, in the place of the oldest one it supersedes, so a value that keeps changing still leaves
// in turn. Posting is lock-free, allocation-free and never fails, from any number of threads;
// one consumer at a time takes values out. A key whose producer has its place in the order but
// has not yet published it stops the consumer there, until the producer is done.
template <int numKeys>
class LatestValueQueue
{
public:
    // The points, when given, are told by a producer between taking its place in the order and
    // publishing it, so that a test can hold a producer where the scheduler may stop one.
    explicit LatestValueQueue (SchedulingPoints* points = nullptr) noexcept
        : schedulingPoints (points)
    {
        for (size_t i = 0; i < cells.size(); ++i)
            cells[i].sequence.store (i, std::memory_order_relaxed);
    }

    // True when the key became pending; false when it was pending already, and the consumer,
    // bound to come for it, takes the new value instead.
    bool post (int key, std::uint32_t value) noexcept
    {
        const auto previous = slots[static_cast<size_t> (key)].exchange (pendingBit | value, std::memory_order_seq_cst);

        if ((previous & pendingBit) != 0)
            return false;

        pushKey (key);
        return true;
    }

    // Takes the oldest pending key with its newest value; false when nothing is pending.
    bool pop (int& key, std::uint32_t& value) noexcept
    {
        if (! popKey (key))
            return false;

        value = static_cast<std::uint32_t> (slots[static_cast<size_t> (key)].exchange (0, std::memory_order_acq_rel));
        return true;
    }

    bool isEmpty() const noexcept
    {
        return enqueuePosition.load (std::memory_order_acquire) == dequeuePosition.load (std::memory_order_acquire);
    }

private:
    static constexpr std::uint64_t pendingBit = std::uint64_t { 1 } << 32;

    static constexpr size_t capacityFor (size_t n) noexcept
    {
        size_t c = 1;
        while (c < n)
            c <<= 1;
        return c;
    }

    // A key is in the order list at most once, so the list never holds more than numKeys entries.
    static constexpr size_t capacity = capacityFor (static_cast<size_t> (numKeys));

    struct alignas (64) Cell
    {
        std::atomic<size_t> sequence { 0 };
        int key = 0;
    };

    // Bounded multi-producer queue with a sequence number per cell.
    void pushKey (int key) noexcept
    {
        auto position = enqueuePosition.load (std::memory_order_relaxed);

        for (;;)
        {
            auto& cell = cells[position & (capacity - 1)];
            const auto sequence = cell.sequence.load (std::memory_order_acquire);
            const auto difference = static_cast<std::ptrdiff_t> (sequence) - static_cast<std::ptrdiff_t> (position);

            if (difference == 0)
            {
                if (enqueuePosition.compare_exchange_weak (position, position + 1, std::memory_order_relaxed))
                {
                    if (schedulingPoints != nullptr)
                        schedulingPoints->producerReserved();

                    cell.key = key;
                    cell.sequence.store (position + 1, std::memory_order_release);
                    return;
                }
            }
            else
            {
                position = enqueuePosition.load (std::memory_order_relaxed);
            }
        }
    }

    bool popKey (int& key) noexcept
    {
        auto position = dequeuePosition.load (std::memory_order_relaxed);

        for (;;)
        {
            auto& cell = cells[position & (capacity - 1)];
            const auto sequence = cell.sequence.load (std::memory_order_acquire);
            const auto difference = static_cast<std::ptrdiff_t> (sequence) - static_cast<std::ptrdiff_t> (position + 1);

            if (difference == 0)
            {
                if (dequeuePosition.compare_exchange_weak (position, position + 1, std::memory_order_relaxed))
                {
                    key = cell.key;
                    cell.sequence.store (position + capacity, std::memory_order_release);
                    return true;
                }
            }
            else if (difference < 0)
            {
                return false;
            }
            else
            {
                position = dequeuePosition.load (std::memory_order_relaxed);
            }
        }
    }

    SchedulingPoints* const schedulingPoints;
    std::array<std::atomic<std::uint64_t>, static_cast<size_t> (numKeys)> slots {};
    std::array<Cell, capacity> cells;
    alignas (64) std::atomic<size_t> enqueuePosition { 0 };
    alignas (64) std::atomic<size_t> dequeuePosition { 0 };
};
