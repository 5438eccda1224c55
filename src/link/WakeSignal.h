#pragma once

#include <semaphore.h>

#include <cstdint>

// Wakes a waiting worker thread. signal() takes no lock and never blocks, so the audio thread may
// call it; waiting is for the worker alone.
class WakeSignal
{
public:
    WakeSignal() noexcept;
    ~WakeSignal();

    void signal() noexcept;

    // Returns when signalled or after the timeout (a negative timeout waits until signalled).
    // Signals that arrived while nobody waited are consumed together.
    void wait (std::int64_t timeoutMicros) noexcept;

private:
    sem_t semaphore;

    WakeSignal (const WakeSignal&) = delete;
    WakeSignal& operator= (const WakeSignal&) = delete;
};
