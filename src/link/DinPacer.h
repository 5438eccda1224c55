#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// Paces writes to a port at the rate of a DIN MIDI cable, 3125 bytes per second (320 us a byte):
// a message starts only once the previous one has left the cable, and no second ever carries more
// than 3125 bytes. So an interface with a small buffer between the port and the cable never
// overflows, and nothing is lost in a non-blocking driver.
class DinPacer
{
public:
    static constexpr int bytesPerSecond = 3125;
    static constexpr std::int64_t microsPerByte = 1000000 / bytesPerSecond;
    static constexpr std::int64_t window = 1000000;

    // The earliest time, not before now, at which a message of numBytes may be written. A message
    // longer than a second of cable waits for an empty window and is then written alone.
    std::int64_t earliestStart (int numBytes, std::int64_t now) const noexcept;

    // Records a message of numBytes written at time now.
    void record (int numBytes, std::int64_t now) noexcept;

private:
    struct Write
    {
        std::int64_t time;
        int bytes;
    };

    // A write has at least one byte, so the last second never holds more than 3125 writes.
    static constexpr int capacity = 4096;

    int bytesInWindowAt (std::int64_t time) const noexcept;
    const Write& at (int i) const noexcept { return writes[static_cast<std::size_t> ((first + i) % capacity)]; }

    std::array<Write, capacity> writes {};
    int first = 0, count = 0, windowBytes = 0;
    std::int64_t cableFreeAt = 0;
};
