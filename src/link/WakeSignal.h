#pragma once

#include <semaphore.h>

#include <atomic>
#include <cstdint>

// Wakes the worker thread that sleeps on it. notify() takes no lock, allocates nothing and makes a
// system call only when the worker sleeps, so the audio thread may call it.
//
// The worker takes a ticket before it looks for work, and sleeps on it only if nobody notified
// since. Tickets and notifications live in one atomic word that only read-modify-write operations
// change: they all fall in that word's single order of modifications, and each notification
// publishes what its thread did before it. So whatever the memory model lets other loads and
// stores do, work handed over after the ticket was taken is either seen by the worker's look or
// ends its sleep.
class WakeSignal
{
public:
    using Ticket = std::uint32_t;

    WakeSignal() noexcept;
    ~WakeSignal();

    // The worker, before it looks for work.
    Ticket prepareWait() noexcept;

    // The worker: sleeps, unless notified since the ticket was taken, until notified.
    void wait (Ticket ticket) noexcept;

    // The worker: sleeps for this many microseconds, which no notification needs to shorten.
    void sleepFor (std::int64_t micros) noexcept;

    // Any thread, after handing work over.
    void notify() noexcept;

    // Ends whatever sleep the worker is in or about to take, a timed one included: for telling it
    // to stop, not for handing work over, as it always costs a system call.
    void interrupt() noexcept;

private:
    // The lowest bit: the worker took a ticket and may sleep; the others count notifications.
    static constexpr std::uint32_t mayBeSleeping = 1, oneNotification = 2;

    bool notifiedSince (Ticket ticket) const noexcept;
    void spendLeftPosts() noexcept;

    std::atomic<std::uint32_t> state { 0 };
    sem_t semaphore;

    WakeSignal (const WakeSignal&) = delete;
    WakeSignal& operator= (const WakeSignal&) = delete;
};
