/*
 * Tags each parameter change with its origin, per row and per calling thread. A thread holds a
 * slot, and a count per row lets a row that no thread is editing answer hostAutomation at once. A
 * Scope tags rows for its lifetime and untags them when it is destroyed. Gesture flags exchanged
 * atomically make sure each host gesture is begun and ended once.
 */
#include "core/ParameterEdits.h"

#include <juce_core/juce_core.h>

#include <cmath>
#include <thread>

namespace
{
    // No thread_local: reading the thread's own id costs nothing on the audio thread, where a
    // module's thread-local variable may allocate on first touch.
    std::uintptr_t callingThread() noexcept
    {
        return reinterpret_cast<std::uintptr_t> (juce::Thread::getCurrentThreadId());
    }
}

ParameterEdits::ParameterEdits (SoundParameters& parameters, const std::atomic<bool>& hostIsPlaying)
    : sound (parameters), playing (hostIsPlaying)
{
}

// A thread that already holds a slot on this row nests: only its origin is swapped. Otherwise the
// thread claims a free slot by compare-exchange from 0. While all four slots are taken, it yields
// and tries again.
bool ParameterEdits::tag (int row, EditOrigin origin, EditOrigin& previous) noexcept
{
    auto& slots = tags[static_cast<size_t> (row)];
    const auto me = callingThread();

    // An edit inside one of the same thread's (a listener that applies another value) is tagged
    // again in the slot the thread holds, and the outer one's origin comes back after.
    for (auto& slot : slots)
    {
        if (slot.thread.load (std::memory_order_relaxed) == me)
        {
            previous = slot.origin.load (std::memory_order_relaxed);
            slot.origin.store (origin, std::memory_order_relaxed);
            return false;
        }
    }

    for (;;)
    {
        for (auto& slot : slots)
        {
            std::uintptr_t free = 0;

            if (slot.thread.compare_exchange_strong (free, me, std::memory_order_acquire, std::memory_order_relaxed))
            {
                slot.origin.store (origin, std::memory_order_relaxed);
                // The count is raised only after the origin is stored. originOfChange skips the
                // slot scan while the count is 0.
                slotsHeld[static_cast<size_t> (row)].fetch_add (1, std::memory_order_relaxed);
                return true;
            }
        }

        std::this_thread::yield();
    }
}

void ParameterEdits::untag (int row, bool claimed, EditOrigin previous) noexcept
{
    const auto me = callingThread();

    for (auto& slot : tags[static_cast<size_t> (row)])
    {
        if (slot.thread.load (std::memory_order_relaxed) != me)
            continue;

        // Only the edit that claimed the slot gives it back. The origin is reset and the count
        // lowered before the release store frees the slot, so the next claimer's acquire sees
        // them.
        if (claimed)
        {
            slot.origin.store (EditOrigin::hostAutomation, std::memory_order_relaxed);
            slotsHeld[static_cast<size_t> (row)].fetch_sub (1, std::memory_order_relaxed);
            slot.thread.store (0, std::memory_order_release);
        }
        else
        {
            // A nested edit ends: the outer edit's origin comes back, and the slot stays with the
            // thread until the outer untag.
            slot.origin.store (previous, std::memory_order_relaxed);
        }

        return;
    }
}

EditOrigin ParameterEdits::originOfChange (int row) const noexcept
{
    if (slotsHeld[static_cast<size_t> (row)].load (std::memory_order_relaxed) == 0)
        return EditOrigin::hostAutomation;

    const auto me = callingThread();

    for (const auto& slot : tags[static_cast<size_t> (row)])
        if (slot.thread.load (std::memory_order_relaxed) == me)
            return slot.origin.load (std::memory_order_relaxed);

    return EditOrigin::hostAutomation;
}

ParameterEdits::Scope::Scope (ParameterEdits& e, int row, EditOrigin origin) : edits (e), first (row), last (row)
{
    // Only this row's entries of before and claimed are used, since first and last are both this
    // row.
    auto& previous = before[static_cast<size_t> (row)];
    claimed[static_cast<size_t> (row)] = edits.tag (row, origin, previous);
}

ParameterEdits::Scope::Scope (ParameterEdits& e, EditOrigin origin) : edits (e), first (0), last (numRows - 1)
{
    for (int row = first; row <= last; ++row)
        claimed[static_cast<size_t> (row)] = edits.tag (row, origin, before[static_cast<size_t> (row)]);
}

ParameterEdits::Scope::~Scope()
{
    // Each row in the range is untagged with its own claimed flag and the origin it had before, so
    // nested scopes unwind correctly.
    for (int row = first; row <= last; ++row)
        edits.untag (row, claimed[static_cast<size_t> (row)], before[static_cast<size_t> (row)]);
}

bool ParameterEdits::isInGesture (int row) const noexcept
{
    return gestureOpen[static_cast<size_t> (row)].load (std::memory_order_acquire);
}

void ParameterEdits::openGesture (int row)
{
    // Only the call that turns the flag from false to true begins the host gesture. A second
    // begin, or apply during a drag, opens nothing new.
    if (! gestureOpen[static_cast<size_t> (row)].exchange (true, std::memory_order_acq_rel))
        sound.beginHostGesture (row);
}

void ParameterEdits::closeGesture (int row)
{
    if (gestureOpen[static_cast<size_t> (row)].exchange (false, std::memory_order_acq_rel))
        sound.endHostGesture (row);
}

void ParameterEdits::begin (int row) { openGesture (row); }

void ParameterEdits::end (int row) { closeGesture (row); }

void ParameterEdits::set (int row, float normalisedValue, EditOrigin origin)
{
    const Scope scope (*this, row, origin);
    sound.setNotifyingHost (row, normalisedValue);
}

void ParameterEdits::apply (int row, float normalisedValue, EditOrigin origin)
{
    // The parameter would keep its value anyway, but the host would be told the one refused.
    if (! std::isfinite (normalisedValue))
        return;

    const Scope scope (*this, row, origin);

    if (EditOrigins::of (origin).gesture == HostGesture::none)
    {
        sound.setNotifyingHost (row, normalisedValue);
        return;
    }

    // With the transport stopped and a knob still held, the window's gesture is closed first, then
    // the frame gets its own. While playing, openGesture finds the gesture open and does nothing,
    // and the closeGesture below ends the window's gesture.
    if (EditOrigins::comesFromInstrument (origin) && ! playing.load (std::memory_order_relaxed))
        closeGesture (row);

    openGesture (row);
    sound.setNotifyingHost (row, normalisedValue);
    closeGesture (row);
}

void ParameterEdits::announce (int row, EditOrigin origin)
{
    const Scope scope (*this, row, origin);
    sound.announce (row);
}
