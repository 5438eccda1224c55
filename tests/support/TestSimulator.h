#pragma once

#include "link/LinkClock.h"
#include "link/XerilSimulator.h"
#include "WriteGate.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

// The simulator with what tests need to play the instrument's part and read back what it got: a
// front panel, switches for how it answers, a record of the latest messages that reached it, and
// the cable. With the DIN cable switched on, bytes reach the instrument at 3125 bytes a second
// through a small buffer, and a message that would overflow it is lost, as behind a USB-to-DIN
// interface.
class TestSimulator final : public XerilSimulator
{
public:
    explicit TestSimulator (const LinkClock& clock);

    // The cable between the plug-in and the instrument.
    void setDinCable (bool enabled, int bufferBytes = 32);
    int droppedBytes() const;

    // Front panel and behaviour.
    void turnControl (const juce::String& parameterID, int wireValue);
    void select (std::uint8_t address, std::uint8_t type, std::uint16_t value);
    void sendRaw (const juce::MidiMessage& message);
    void setAnswering (bool shouldAnswer) noexcept { answering = shouldAnswer; }
    void setAnswerEveryOther (bool shouldSkip) noexcept { answerEveryOther = shouldSkip; }
    void setVersion (std::uint16_t word) noexcept { versionWord = word; }

    // Every later write through an output port waits at this gate before the instrument reads
    // it, as a driver that blocks a write; null lets writes through again.
    void holdWritesAt (std::shared_ptr<WriteGate> gate);

    // How many messages each record below keeps at most, so that a long run stays bounded.
    static constexpr size_t recordLimit = 1 << 16;

    // Read-back.
    int valueOf (const juce::String& parameterID) const;
    int linkRequestsReceived() const noexcept { return linkRequests.load(); }
    int malformedFramesReceived() const noexcept { return malformedFrames.load(); }

    // The latest messages (recordLimit at most) that reached the instrument and are not its
    // frames (notes, other SysEx), oldest first.
    std::vector<juce::MidiMessage> otherMessagesReceived() const;

    struct Arrival
    {
        std::int64_t time;
        int bytes;
    };

    // When and how large the latest messages (recordLimit at most) that came through the port
    // were, dropped ones included, oldest first.
    std::vector<Arrival> arrivals() const;

    // Blocks until everything the instrument has sent so far has been delivered.
    using XerilSimulator::waitUntilDelivered;

private:
    bool reachesInstrument (const juce::MidiMessage& message) override;
    void messageIgnored (const juce::MidiMessage& message) override;
    std::optional<std::uint16_t> answerToLinkRequest() override;

    bool passesCable (int numBytes, std::int64_t now);

    const LinkClock& clock;

    std::atomic<bool> answering { true }, answerEveryOther { false };
    std::atomic<std::uint16_t> versionWord { version.toWord() };
    std::atomic<int> linkRequests { 0 }, malformedFrames { 0 };

    // Taken inside the simulator's read lock by the hooks, and alone by the probes that set or
    // read what the hooks keep.
    mutable std::mutex probeLock;
    bool dinCable = false;
    int cableBufferBytes = 32, dropped = 0;
    double cableLevel = 0.0;
    std::int64_t cableTime = 0;
    int linkAnswersSkipped = 0;
    std::deque<juce::MidiMessage> others;
    std::deque<Arrival> arrivalLog;
    std::shared_ptr<WriteGate> writeGate;
};
