#include "link/WakeSignal.h"

#include <cerrno>
#include <ctime>

WakeSignal::WakeSignal() noexcept { sem_init (&semaphore, 0, 0); }

WakeSignal::~WakeSignal() { sem_destroy (&semaphore); }

WakeSignal::Ticket WakeSignal::prepareWait() noexcept
{
    return state.fetch_or (mayBeSleeping, std::memory_order_acq_rel) & ~mayBeSleeping;
}

bool WakeSignal::notifiedSince (Ticket ticket) const noexcept
{
    return (state.load (std::memory_order_acquire) & ~mayBeSleeping) != ticket;
}

void WakeSignal::notify() noexcept
{
    const auto previous = state.fetch_add (oneNotification, std::memory_order_acq_rel);

    // Of the notifications that find the worker about to sleep, only the one that clears the mark
    // posts, so a stream of them costs one system call.
    if ((previous & mayBeSleeping) != 0 && (state.fetch_and (~mayBeSleeping, std::memory_order_acq_rel) & mayBeSleeping) != 0)
        sem_post (&semaphore);
}

void WakeSignal::interrupt() noexcept
{
    state.fetch_add (oneNotification, std::memory_order_acq_rel);
    sem_post (&semaphore);
}

void WakeSignal::wait (Ticket ticket) noexcept
{
    if (notifiedSince (ticket))
        return;

    while (sem_wait (&semaphore) != 0 && errno == EINTR) {}

    spendLeftPosts();
}

void WakeSignal::sleepFor (std::int64_t micros) noexcept
{
    timespec deadline {};
    clock_gettime (CLOCK_MONOTONIC, &deadline);
    const auto nanos = static_cast<std::int64_t> (deadline.tv_nsec) + micros * 1000;
    deadline.tv_sec += static_cast<time_t> (nanos / 1000000000);
    deadline.tv_nsec = static_cast<long> (nanos % 1000000000);

    while (sem_clockwait (&semaphore, CLOCK_MONOTONIC, &deadline) != 0 && errno == EINTR) {}

    spendLeftPosts();
}

// Posts left by earlier notifications are spent: the worker looks for work after any sleep, and
// the next ticket covers every notification made so far.
void WakeSignal::spendLeftPosts() noexcept
{
    while (sem_trywait (&semaphore) == 0) {}
}
