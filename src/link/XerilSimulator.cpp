#include "link/XerilSimulator.h"

#include "core/Params.h"

#include <algorithm>

const juce::String XerilSimulator::deviceName { "XERIL Simulator" };
const juce::String XerilSimulator::deviceIdentifier { "xeril-simulator" };

namespace
{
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
}

class XerilSimulator::InputPort final : public MidiInputPort
{
public:
    InputPort (XerilSimulator& s, juce::MidiInputCallback& c) : simulator (s), callback (c) {}
    ~InputPort() override { stop(); }

    void start() override
    {
        const std::lock_guard<std::mutex> guard (simulator.inputsLock);

        if (! started)
            simulator.startedInputs.push_back (&callback);

        started = true;
    }

    void stop() override
    {
        const std::lock_guard<std::mutex> guard (simulator.inputsLock);

        if (started)
        {
            auto& inputs = simulator.startedInputs;
            inputs.erase (std::find (inputs.begin(), inputs.end(), &callback));
        }

        started = false;
    }

private:
    XerilSimulator& simulator;
    juce::MidiInputCallback& callback;
    bool started = false;
};

class XerilSimulator::OutputPort final : public MidiOutputPort
{
public:
    explicit OutputPort (XerilSimulator& s) : simulator (s) {}

    void sendMessageNow (const juce::MidiMessage& message) override { simulator.receive (message); }

private:
    XerilSimulator& simulator;
};

XerilSimulator::XerilSimulator (const LinkClock& clockToUse) : clock (clockToUse)
{
    PrepareControllers();

    const auto& entries = SysexMap::entries();

    for (int i = 0; i < SysexMap::numEntries; ++i)
    {
        const auto& entry = entries[static_cast<size_t> (i)];
        const auto& record = Controllers[Controllers.rowOf (entry.parameterID)];
        values[static_cast<size_t> (i)] = SysexMap::toWire (entry.kind, record.defaultValue, record.choices.size() - 1);
    }

    deliveryThread = std::thread ([this] { deliverLoop(); });
}

XerilSimulator::~XerilSimulator()
{
    {
        const std::lock_guard<std::mutex> guard (outboxLock);
        stopping = true;
    }

    outboxChanged.notify_all();
    deliveryThread.join();
}

juce::Array<MidiPortInfo> XerilSimulator::inputs() const { return { MidiPortInfo { deviceName, deviceIdentifier } }; }

juce::Array<MidiPortInfo> XerilSimulator::outputs() const { return { MidiPortInfo { deviceName, deviceIdentifier } }; }

std::unique_ptr<MidiInputPort> XerilSimulator::openInput (const juce::String& identifier, juce::MidiInputCallback& callback)
{
    return identifier == deviceIdentifier ? std::make_unique<InputPort> (*this, callback) : nullptr;
}

std::unique_ptr<MidiOutputPort> XerilSimulator::openOutput (const juce::String& identifier)
{
    return identifier == deviceIdentifier ? std::make_unique<OutputPort> (*this) : nullptr;
}

void XerilSimulator::setDinCable (bool enabled, int bufferBytes)
{
    const std::lock_guard<std::mutex> guard (receiveLock);
    dinCable = enabled;
    cableBufferBytes = bufferBytes;
    cableLevel = 0.0;
    cableTime = clock.nowMicros();
}

int XerilSimulator::droppedBytes() const
{
    const std::lock_guard<std::mutex> guard (receiveLock);
    return dropped;
}

bool XerilSimulator::passesCable (int numBytes, std::int64_t now)
{
    if (! dinCable)
        return true;

    const auto drained = static_cast<double> (now - cableTime) * 3125.0 / 1.0e6;
    cableLevel = std::max (0.0, cableLevel - drained);
    cableTime = now;

    if (cableLevel + numBytes > cableBufferBytes + 1.0e-9)
    {
        dropped += numBytes;
        return false;
    }

    cableLevel += numBytes;
    return true;
}

void XerilSimulator::receive (const juce::MidiMessage& message)
{
    std::optional<TSysexFrame> frame;

    {
        const std::lock_guard<std::mutex> guard (receiveLock);
        const auto now = clock.nowMicros();
        const auto size = message.getRawDataSize();
        arrivalLog.push_back ({ now, size });

        if (! passesCable (size, now))
            return;

        frame = TSysexFrame::parse (message.getRawData(), size);

        if (! frame.has_value())
        {
            const auto* data = message.getRawData();

            if (size >= 2 && data[0] == 0xF0 && data[1] == TSysexFrame::manufacturer)
                ++malformedFrames;

            others.push_back (message);
            return;
        }

        if (frame->address == TSysexFrame::linkAddress)
        {
            ++linkRequests;

            if (! answering.load())
                return;

            if (answerEveryOther.load() && (linkAnswersSkipped++ % 2) == 1)
                return;

            send (toMessage ({ TSysexFrame::linkAddress, 0, versionWord.load() }));
            return;
        }
    }

    apply (*frame);
}

void XerilSimulator::apply (const TSysexFrame& frame)
{
    if (frame.address == TSysexFrame::dumpAddress)
    {
        sendDump();
        return;
    }

    const auto& entries = SysexMap::entries();

    for (int i = 0; i < SysexMap::numEntries; ++i)
    {
        const auto& entry = entries[static_cast<size_t> (i)];

        if (entry.address == frame.address && entry.type == frame.type)
            values[static_cast<size_t> (i)] = frame.value;
    }
}

void XerilSimulator::sendDump()
{
    const auto& entries = SysexMap::entries();

    for (int i = 0; i < SysexMap::numEntries; ++i)
    {
        const auto& entry = entries[static_cast<size_t> (i)];
        send (toMessage ({ entry.address, entry.type, static_cast<std::uint16_t> (values[static_cast<size_t> (i)].load()) }));
    }
}

void XerilSimulator::turnControl (const juce::String& parameterID, int wireValue)
{
    const auto i = entryOf (parameterID);

    if (i < 0)
        return;

    const auto& entry = SysexMap::entries()[static_cast<size_t> (i)];
    values[static_cast<size_t> (i)] = wireValue;
    send (toMessage ({ entry.address, entry.type, static_cast<std::uint16_t> (wireValue) }));
}

void XerilSimulator::select (std::uint8_t address, std::uint8_t type, std::uint16_t value)
{
    send (toMessage ({ address, type, value }));
}

void XerilSimulator::sendRaw (const juce::MidiMessage& message) { send (message); }

int XerilSimulator::valueOf (const juce::String& parameterID) const
{
    const auto i = entryOf (parameterID);
    return i < 0 ? -1 : values[static_cast<size_t> (i)].load();
}

std::vector<juce::MidiMessage> XerilSimulator::otherMessagesReceived() const
{
    const std::lock_guard<std::mutex> guard (receiveLock);
    return others;
}

std::vector<XerilSimulator::Arrival> XerilSimulator::arrivals() const
{
    const std::lock_guard<std::mutex> guard (receiveLock);
    return arrivalLog;
}

void XerilSimulator::send (const juce::MidiMessage& message)
{
    {
        const std::lock_guard<std::mutex> guard (outboxLock);
        outbox.push_back (message);
    }

    outboxChanged.notify_all();
}

void XerilSimulator::waitUntilDelivered()
{
    std::unique_lock<std::mutex> guard (outboxLock);
    outboxChanged.wait (guard, [this] { return (outbox.empty() && ! delivering) || stopping; });
}

void XerilSimulator::deliverLoop()
{
    std::unique_lock<std::mutex> guard (outboxLock);

    for (;;)
    {
        outboxChanged.wait (guard, [this] { return ! outbox.empty() || stopping; });

        if (stopping)
            return;

        const auto message = outbox.front();
        outbox.pop_front();
        delivering = true;
        guard.unlock();

        {
            const std::lock_guard<std::mutex> inputsGuard (inputsLock);
            const auto inputs = startedInputs;

            for (auto* input : inputs)
                input->handleIncomingMidiMessage (nullptr, message);
        }

        guard.lock();
        delivering = false;
        outboxChanged.notify_all();
    }
}
