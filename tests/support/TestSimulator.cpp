/*
 * Plays the instrument's side for tests: panel moves become SysEx frames sent through the
 * simulator, and the simulator's hooks feed bounded records, a modelled DIN cable and the
 * answering switches. Records and cable state live under probeLock, which read-back methods take
 * alone to copy them out; counters and switches are atomics read without it.
 */
#include "TestSimulator.h"

#include <algorithm>

namespace
{
    // Linear search of the SysEx map by parameter ID; -1 when nothing matches, which turnControl
    // ignores and valueOf reports as -1.
    int entryOf (const juce::String& parameterID) noexcept
    {
        const auto& entries = SysexMap::entries();

        for (int i = 0; i < SysexMap::numEntries; ++i)
            if (parameterID == entries[static_cast<size_t> (i)].parameterID)
                return i;

        return -1;
    }

    juce::MidiMessage toMessage (const TSysexFrame& frame)
    {
        const auto bytes = frame.toBytes();
        return juce::MidiMessage (bytes.data(), static_cast<int> (bytes.size()));
    }

    // Appends and, once the record is over recordLimit, drops the oldest, so it holds at most
    // recordLimit items in arrival order.
    template <typename Item>
    void keepLatest (std::deque<Item>& record, const Item& item)
    {
        record.push_back (item);

        if (record.size() > TestSimulator::recordLimit)
            record.pop_front();
    }
}

TestSimulator::TestSimulator (const LinkClock& clockToUse) : clock (clockToUse) {}

void TestSimulator::setDinCable (bool enabled, int bufferBytes)
{
    const std::lock_guard<std::mutex> guard (probeLock);
    dinCable = enabled;
    cableBufferBytes = bufferBytes;
    cableLevel = 0.0;
    cableTime = clock.nowMicros();
}

int TestSimulator::droppedBytes() const
{
    const std::lock_guard<std::mutex> guard (probeLock);
    return dropped;
}

void TestSimulator::turnControl (const juce::String& parameterID, int wireValue)
{
    const auto i = entryOf (parameterID);

    if (i < 0)
        return;

    const auto& entry = SysexMap::entries()[static_cast<size_t> (i)];
    // Stored before the frame is sent, so valueOf already reports the new value when the frame
    // leaves.
    setWireValue (i, wireValue);
    send (toMessage ({ entry.address, entry.type, static_cast<std::uint16_t> (wireValue) }));
}

void TestSimulator::select (std::uint8_t address, std::uint8_t type, std::uint16_t value)
{
    send (toMessage ({ address, type, value }));
}

void TestSimulator::sendRaw (const juce::MidiMessage& message) { send (message); }

int TestSimulator::valueOf (const juce::String& parameterID) const
{
    const auto i = entryOf (parameterID);
    return i < 0 ? -1 : wireValue (i);
}

std::vector<juce::MidiMessage> TestSimulator::otherMessagesReceived() const
{
    const std::lock_guard<std::mutex> guard (probeLock);
    return { others.begin(), others.end() };
}

void TestSimulator::holdWritesAt (std::shared_ptr<WriteGate> gate)
{
    const std::lock_guard<std::mutex> guard (probeLock);
    writeGate = std::move (gate);
}

std::vector<TestSimulator::Arrival> TestSimulator::arrivals() const
{
    const std::lock_guard<std::mutex> guard (probeLock);
    return { arrivalLog.begin(), arrivalLog.end() };
}

bool TestSimulator::reachesInstrument (const juce::MidiMessage& message)
{
    std::shared_ptr<WriteGate> gate;

    {
        const std::lock_guard<std::mutex> guard (probeLock);
        gate = writeGate;
    }

    // Outside the probe lock, so that a test can still read the records while a write waits.
    if (gate != nullptr)
        gate->pass();

    const std::lock_guard<std::mutex> guard (probeLock);
    const auto now = clock.nowMicros();
    const auto size = message.getRawDataSize();
    // Logged before the cable check, so arrivals include messages the cable then drops.
    keepLatest (arrivalLog, Arrival { now, size });
    return passesCable (size, now);
}

bool TestSimulator::passesCable (int numBytes, std::int64_t now)
{
    if (! dinCable)
        return true;

    // Leaky bucket draining 3125 bytes per second of clock time. Example: a 32-byte buffer holding
    // 20 bytes, 4000 microseconds later 12.5 have drained, leaving 7.5; a 24-byte message makes
    // 31.5 and passes, a 26-byte one would make 33.5 and is dropped.
    const auto drained = static_cast<double> (now - cableTime) * 3125.0 / 1.0e6;
    cableLevel = std::max (0.0, cableLevel - drained);
    cableTime = now;

    // The tiny tolerance keeps a message that exactly fills the buffer from being dropped by
    // floating-point rounding.
    if (cableLevel + numBytes > cableBufferBytes + 1.0e-9)
    {
        dropped += numBytes;
        return false;
    }

    cableLevel += numBytes;
    return true;
}

void TestSimulator::messageIgnored (const juce::MidiMessage& message)
{
    const auto* data = message.getRawData();

    // Counted as malformed only when it starts like this instrument's frames (SysEx start byte and
    // its manufacturer byte); it goes into others either way.
    if (message.getRawDataSize() >= 2 && data[0] == 0xF0 && data[1] == TSysexFrame::manufacturer)
        ++malformedFrames;

    const std::lock_guard<std::mutex> guard (probeLock);
    keepLatest (others, message);
}

std::optional<std::uint16_t> TestSimulator::answerToLinkRequest()
{
    ++linkRequests;

    if (! answering.load())
        return std::nullopt;

    if (answerEveryOther.load())
    {
        const std::lock_guard<std::mutex> guard (probeLock);

        // With answerEveryOther on, answers alternate starting with an answer: skip counts 0, 1,
        // 2, 3 give answer, none, answer, none.
        if ((linkAnswersSkipped++ % 2) == 1)
            return std::nullopt;
    }

    return versionWord.load();
}
