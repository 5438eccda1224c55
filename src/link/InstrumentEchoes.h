#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

// The wire values the instrument sent for each row a moment ago. A value the plug-in reports to
// its host can come back from the host later, on another thread: a VST3 host hands every edit
// to the processor in a later process call, and JUCE's wrapper applies one that differs from the
// parameter's value at that moment. When the instrument has sent a newer value meanwhile, the
// returning one would set the instrument back; these records let the link recognise it.
// Written by the thread that applies received frames, read and cleared by any thread; no locks,
// so the audio thread may ask.
template <size_t numRows>
class InstrumentEchoes
{
public:
    // Longer than any host's round trip of a few audio blocks, short enough that a change made
    // later on purpose to a value the instrument once sent is not mistaken for one.
    static constexpr std::int64_t windowMicros = 1000000;

    // Enough for the frames a knob turned on the instrument sends during one window's worth of
    // round trip at the link's pace.
    static constexpr size_t valuesPerRow = 32;

    void record (int row, int wireValue, std::int64_t nowMicros) noexcept
    {
        auto& slots = rows[static_cast<size_t> (row)];
        const auto index = slots.next.fetch_add (1, std::memory_order_relaxed) % valuesPerRow;
        slots.values[index].store (pack (wireValue, nowMicros), std::memory_order_release);
    }

    bool isEcho (int row, int wireValue, std::int64_t nowMicros) const noexcept
    {
        if (neverRecorded (row))
            return false;

        for (const auto& slot : rows[static_cast<size_t> (row)].values)
        {
            const auto packed = slot.load (std::memory_order_acquire);

            if (packed != 0 && wireOf (packed) == wireValue && nowMicros - timeOf (packed) <= windowMicros)
                return true;
        }

        return false;
    }

    // A value that did not come from the instrument supersedes everything it sent for the row.
    void forget (int row) noexcept
    {
        if (neverRecorded (row))
            return;

        for (auto& slot : rows[static_cast<size_t> (row)].values)
            if (slot.load (std::memory_order_relaxed) != 0)
                slot.store (0, std::memory_order_release);
    }

private:
    // A row the instrument never set has nothing to look through: most rows of most sessions, so
    // host automation and the window's edits skip the scan. A record counts itself before it
    // stores its value, so a row counted as empty holds none.
    bool neverRecorded (int row) const noexcept
    {
        return rows[static_cast<size_t> (row)].next.load (std::memory_order_relaxed) == 0;
    }

    // Time and value in one word, so that a reader never pairs one record's value with another's
    // time. Zero means empty, so a time of zero is kept as one microsecond.
    static std::uint64_t pack (int wireValue, std::int64_t micros) noexcept
    {
        const auto time = static_cast<std::uint64_t> (micros > 0 ? micros : 1);
        return (time << 16) | static_cast<std::uint64_t> (wireValue & 0xFFFF);
    }

    static int wireOf (std::uint64_t packed) noexcept { return static_cast<int> (packed & 0xFFFF); }
    static std::int64_t timeOf (std::uint64_t packed) noexcept { return static_cast<std::int64_t> (packed >> 16); }

    struct Row
    {
        std::array<std::atomic<std::uint64_t>, valuesPerRow> values {};
        std::atomic<size_t> next { 0 };
    };

    std::array<Row, numRows> rows;
};
