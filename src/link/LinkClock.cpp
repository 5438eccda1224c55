/*
 * Reads the steady clock and returns its time since that clock's epoch in whole microseconds.
 */
#include "link/LinkClock.h"

#include <chrono>

std::int64_t SystemLinkClock::nowMicros() const noexcept
{
    const auto sinceEpoch = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::microseconds> (sinceEpoch).count();
}
