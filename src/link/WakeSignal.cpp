#include "link/WakeSignal.h"

#include <cerrno>
#include <ctime>

WakeSignal::WakeSignal() noexcept { sem_init (&semaphore, 0, 0); }

WakeSignal::~WakeSignal() { sem_destroy (&semaphore); }

void WakeSignal::signal() noexcept { sem_post (&semaphore); }

void WakeSignal::wait (std::int64_t timeoutMicros) noexcept
{
    if (timeoutMicros < 0)
    {
        while (sem_wait (&semaphore) != 0 && errno == EINTR) {}
    }
    else
    {
        timespec deadline {};
        clock_gettime (CLOCK_MONOTONIC, &deadline);
        const auto nanos = static_cast<std::int64_t> (deadline.tv_nsec) + timeoutMicros * 1000;
        deadline.tv_sec += static_cast<time_t> (nanos / 1000000000);
        deadline.tv_nsec = static_cast<long> (nanos % 1000000000);

        while (sem_clockwait (&semaphore, CLOCK_MONOTONIC, &deadline) != 0 && errno == EINTR) {}
    }

    while (sem_trywait (&semaphore) == 0) {}
}
