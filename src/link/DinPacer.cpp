/*
 * Paces writes over a sliding one-second window: record keeps each write's time and size in a
 * time-ordered ring with a running total, and earliestStart only reads that ring to find when a
 * message fits.
 */
#include "link/DinPacer.h"

#include <algorithm>

int DinPacer::bytesInWindowAt (std::int64_t time) const noexcept
{
    // windowBytes may still count writes that expired since the last record, so those are
    // subtracted here; the loop stops at the first write still inside.
    auto bytes = windowBytes;

    for (int i = 0; i < count && at (i).time <= time - window; ++i)
        bytes -= at (i).bytes;

    return bytes;
}

std::int64_t DinPacer::earliestStart (int numBytes, std::int64_t now) const noexcept
{
    auto start = std::max (now, cableFreeAt);
    // For 100 bytes, allowed is 3025, the most the window before start may hold.
    const auto allowed = numBytes > bytesPerSecond ? 0 : bytesPerSecond - numBytes;

    // Everything recorded, expired or not, leaves room: no need to look at the window.
    if (windowBytes <= allowed)
        return start;

    auto bytes = bytesInWindowAt (start);

    // Wait for the oldest writes to leave the window until the message fits.
    for (int i = 0; i < count && bytes > allowed; ++i)
    {
        const auto& write = at (i);

        if (write.time > start - window)
        {
            start = write.time + window;
            bytes -= write.bytes;
        }
    }

    return start;
}

void DinPacer::record (int numBytes, std::int64_t now) noexcept
{
    while (count > 0 && at (0).time <= now - window)
    {
        windowBytes -= at (0).bytes;
        first = (first + 1) % capacity;
        --count;
    }

    if (count == capacity)
    {
        windowBytes -= at (0).bytes;
        first = (first + 1) % capacity;
        --count;
    }

    writes[static_cast<size_t> ((first + count) % capacity)] = { now, numBytes };
    ++count;
    windowBytes += numBytes;
    // For 10 bytes written to an idle cable, the cable stays busy until now plus 3200 us.
    cableFreeAt = std::max (cableFreeAt, now) + numBytes * microsPerByte;
}
