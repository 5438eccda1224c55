#pragma once

#include "Eventually.h"

#include <juce_events/juce_events.h>

#include <dirent.h>

// How many threads the process runs now: the entries of /proc/self/task. A thread that ended
// leaves the list at once, joined or not.
inline int threadsInProcess()
{
    auto* tasks = ::opendir ("/proc/self/task");

    if (tasks == nullptr)
        return -1;

    auto count = 0;

    while (const auto* entry = ::readdir (tasks))
        if (entry->d_name[0] != '.')
            ++count;

    ::closedir (tasks);
    return count;
}

// Threads stop on their own after their work is withdrawn: waits until the count is back.
inline bool threadCountBecomes (int count)
{
    return eventually ([count] { return threadsInProcess() == count; });
}

// JUCE's timer thread serves every timer in the process and lives until JUCE shuts down; every
// instance's parameter tree runs a timer on it, and it starts from the message loop once a first
// timer runs. Started before a count, it is not mistaken for one of the plug-in's own threads.
inline bool startJuceTimerThread()
{
    struct Ticked final : juce::Timer
    {
        void timerCallback() override
        {
            stopTimer();
            ticked = true;
        }

        bool ticked = false;
    } timer;

    timer.startTimer (1);
    return eventually ([&timer]
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        return timer.ticked;
    });
}
