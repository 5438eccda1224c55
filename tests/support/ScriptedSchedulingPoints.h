#pragma once

#include "link/SchedulingPoints.h"

#include <functional>

// Scheduling points that run what the test gave for each, on the thread that reached it: hold the
// thread at a gate, count its turns. Set before the sender starts and left alone while it runs.
class ScriptedSchedulingPoints final : public SchedulingPoints
{
public:
    std::function<void()> onProducerReserved, onSenderLooked;

    void producerReserved() override
    {
        if (onProducerReserved != nullptr)
            onProducerReserved();
    }

    void senderLooked() override
    {
        if (onSenderLooked != nullptr)
            onSenderLooked();
    }
};
