#include "LinkTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    // Another maker's SysEx carrying a running number, so that each message is told apart.
    juce::MidiMessage numbered (int number)
    {
        return frameMessage ({ 0xF0, 0x41, (number >> 14) & 0x7F, (number >> 7) & 0x7F, number & 0x7F, 0xF7 });
    }

    int numberOf (const juce::MidiMessage& message)
    {
        const auto* data = message.getRawData();
        return (data[2] << 14) | (data[3] << 7) | data[4];
    }
}

// Hours of messages through the test instrument (a stress program runs that long) keep its
// records at the limit: the latest messages, in order, the older ones let go.
TEST (SimulatorRecords, KeepTheLatestMessagesUpToTheLimit)
{
    ManualClock clock;
    const auto simulator = std::make_shared<TestSimulator> (clock);
    const auto port = simulator->openOutput (XerilSimulator::deviceIdentifier);
    ASSERT_NE (port, nullptr);

    constexpr auto limit = static_cast<int> (TestSimulator::recordLimit);
    constexpr int beyond = 1000;
    const auto start = clock.nowMicros();

    for (int i = 0; i < limit + beyond; ++i)
    {
        port->sendMessageNow (numbered (i));
        clock.advance (1);
    }

    const auto others = simulator->otherMessagesReceived();
    ASSERT_EQ (others.size(), TestSimulator::recordLimit);
    EXPECT_EQ (numberOf (others.front()), beyond);
    EXPECT_EQ (numberOf (others.back()), limit + beyond - 1);

    const auto arrivals = simulator->arrivals();
    ASSERT_EQ (arrivals.size(), TestSimulator::recordLimit);
    EXPECT_EQ (arrivals.front().time, start + beyond);
    EXPECT_EQ (arrivals.back().time, start + limit + beyond - 1);
    EXPECT_EQ (arrivals.back().bytes, 6);
}
