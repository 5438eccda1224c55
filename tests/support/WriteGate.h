#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

// Holds a write inside a port until the test opens the gate. The gate lives apart from the port
// and from what the port writes to (the writer keeps it alive while it waits), so a test can open
// it after everything else is gone.
class WriteGate
{
public:
    // The writer's side: waits here until the gate opens.
    void pass()
    {
        std::unique_lock<std::mutex> guard (lock);
        holding = true;
        changed.notify_all();
        changed.wait (guard, [this] { return opened; });
    }

    // The test's side: waits (ten seconds at most) until a writer waits at the gate.
    bool waitUntilHolding()
    {
        std::unique_lock<std::mutex> guard (lock);
        return changed.wait_for (guard, std::chrono::seconds (10), [this] { return holding; });
    }

    void open()
    {
        {
            const std::lock_guard<std::mutex> guard (lock);
            opened = true;
        }

        changed.notify_all();
    }

private:
    std::mutex lock;
    std::condition_variable changed;
    bool holding = false, opened = false;
};
