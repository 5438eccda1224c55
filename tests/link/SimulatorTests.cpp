#include "core/ParameterRecords.h"
#include "link/XerilSimulator.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <vector>

namespace
{
    // An input callback that keeps what the instrument sends, so a test can wait for a number of
    // messages without a timeout.
    class CollectingInput final : public juce::MidiInputCallback
    {
    public:
        void handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message) override
        {
            {
                const std::lock_guard<std::mutex> guard (lock);
                messages.push_back (message);
            }

            arrived.notify_all();
        }

        std::vector<juce::MidiMessage> waitFor (size_t count)
        {
            std::unique_lock<std::mutex> guard (lock);
            arrived.wait (guard, [&] { return messages.size() >= count; });
            return messages;
        }

    private:
        std::mutex lock;
        std::condition_variable arrived;
        std::vector<juce::MidiMessage> messages;
    };

    TSysexFrame frameOf (const juce::MidiMessage& message)
    {
        return TSysexFrame::parse (message.getRawData(), message.getRawDataSize()).value_or (TSysexFrame { 0x7F, 0x7F, 0 });
    }

    juce::MidiMessage messageOf (const TSysexFrame& frame)
    {
        const auto bytes = frame.toBytes();
        return juce::MidiMessage (bytes.data(), static_cast<int> (bytes.size()));
    }
}

// The instrument users get without hardware, on its own: it answers a link request with its
// version, ignores what is not its frame, keeps a parameter frame and sends every value on a dump
// request, catalogue defaults for the ones nobody set.
TEST (Simulator, TheBuiltInInstrumentAnswersWithItsVersionAndItsValues)
{
    const auto simulator = std::make_shared<XerilSimulator>();
    CollectingInput input;
    const auto inputPort = simulator->openInput (XerilSimulator::deviceIdentifier, input);
    const auto outputPort = simulator->openOutput (XerilSimulator::deviceIdentifier);
    ASSERT_NE (inputPort, nullptr);
    ASSERT_NE (outputPort, nullptr);
    inputPort->start();

    const auto& entries = SysexMap::entries();
    const auto& changed = entries[5];

    outputPort->sendMessageNow (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));
    outputPort->sendMessageNow (messageOf (TSysexFrame::linkRequest()));
    outputPort->sendMessageNow (messageOf ({ changed.address, changed.type, 3 }));
    outputPort->sendMessageNow (messageOf (TSysexFrame::dumpRequest()));

    const auto received = input.waitFor (1 + entries.size());
    ASSERT_EQ (received.size(), 1 + entries.size());

    const auto answer = frameOf (received[0]);
    EXPECT_EQ (answer.address, TSysexFrame::linkAddress);
    EXPECT_EQ (XerilVersion::fromWord (answer.value).toText(), "HW:1.1 SW:1.1");

    for (size_t i = 0; i < entries.size(); ++i)
    {
        const auto& entry = entries[i];
        const auto& record = parameterRecords[parameterRecords.rowOf (entry.parameterID)];
        const auto wasSet = entry.address == changed.address && entry.type == changed.type;
        const auto expected = wasSet ? 3 : SysexMap::toWire (entry.kind, record.defaultValue, record.choices.size() - 1);
        EXPECT_EQ (frameOf (received[1 + i]), (TSysexFrame { entry.address, entry.type, static_cast<std::uint16_t> (expected) })) << entry.parameterID;
    }
}
