#pragma once

#include <juce_core/juce_core.h>

// Waits, for at most ten seconds, until the condition holds; false if it never did. For what
// another thread does: only a broken program ever reaches the limit, so it is no timed assertion.
template <typename Condition>
bool eventually (Condition condition)
{
    const auto deadline = juce::Time::getMillisecondCounter() + 10000;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;

        juce::Thread::sleep (1);
    }

    return true;
}
