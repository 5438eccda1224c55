#pragma once

#include <cstdint>

// The time base of the link's pacing, in microseconds. Tests drive a manual clock instead of
// sleeping.
class LinkClock
{
public:
    virtual ~LinkClock() = default;
    virtual std::int64_t nowMicros() const noexcept = 0;
};

// A monotonic clock.
class SystemLinkClock final : public LinkClock
{
public:
    std::int64_t nowMicros() const noexcept override;
};
