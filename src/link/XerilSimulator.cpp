#include "link/XerilSimulator.h"

#include <algorithm>

const juce::String XerilSimulator::deviceName { "XERIL Simulator" };
const juce::String XerilSimulator::deviceIdentifier { "xeril-simulator" };

namespace
{
    juce::MidiMessage toMessage (const TSysexFrame& frame)
    {
        const auto bytes = frame.toBytes();
        return juce::MidiMessage (bytes.data(), static_cast<int> (bytes.size()));
    }
}

class XerilSimulator::InputPort final : public MidiInputPort
{
public:
    InputPort (std::shared_ptr<XerilSimulator> s, juce::MidiInputCallback& c) : simulator (std::move (s)), callback (c)
    {
        simulator->inputOpened();
    }

    ~InputPort() override
    {
        stop();
        simulator->inputClosed();
    }

    void start() override
    {
        const std::lock_guard<std::mutex> guard (simulator->inputsLock);

        if (! started)
            simulator->startedInputs.push_back (&callback);

        started = true;
    }

    void stop() override
    {
        const std::lock_guard<std::mutex> guard (simulator->inputsLock);

        if (started)
        {
            auto& inputs = simulator->startedInputs;
            inputs.erase (std::find (inputs.begin(), inputs.end(), &callback));
        }

        started = false;
    }

private:
    const std::shared_ptr<XerilSimulator> simulator;
    juce::MidiInputCallback& callback;
    bool started = false;
};

class XerilSimulator::OutputPort final : public MidiOutputPort
{
public:
    explicit OutputPort (std::shared_ptr<XerilSimulator> s) : simulator (std::move (s)) {}

    void sendMessageNow (const juce::MidiMessage& message) override { simulator->receive (message); }

private:
    // Shared rather than watched: a write that is under way (and a writer let go may resume one
    // after every instance has gone) must find the whole instrument, its hooks and locks included,
    // and a port whose instrument could vanish would have no honest way to carry a message.
    const std::shared_ptr<XerilSimulator> simulator;
};

XerilSimulator::XerilSimulator()
{
    const auto& entries = SysexMap::entries();

    for (int i = 0; i < SysexMap::numEntries; ++i)
    {
        const auto& row = ParameterTable::row (entries[static_cast<size_t> (i)].row);
        values[static_cast<size_t> (i)] = WireCodec::toWire (row, static_cast<float> (row.defaultValue));
    }
}

// Every port shares the simulator, so none is left: the delivery thread was told to end when the
// last input closed; it has ended or is about to. This may run on a writer thread that held the
// last port, never on the delivery thread, which holds no share.
XerilSimulator::~XerilSimulator()
{
    if (deliveryThread.joinable())
        deliveryThread.join();
}

void XerilSimulator::inputOpened()
{
    const std::lock_guard<std::mutex> guard (outboxLock);

    // A thread that has not yet seen the last input close simply goes on; one that has ended is
    // joined at once, as nothing is left for it to do. The count changes only once a thread runs,
    // so a port whose thread could not start leaves nothing behind.
    if (! deliveryRunning)
    {
        if (deliveryThread.joinable())
            deliveryThread.join();

        deliveryThread = std::thread ([this] { deliverLoop(); });
        deliveryRunning = true;
    }

    ++openInputs;
}

void XerilSimulator::inputClosed()
{
    {
        const std::lock_guard<std::mutex> guard (outboxLock);

        if (--openInputs > 0)
            return;

        // Nobody is listening any more: what was on its way is lost, as on a cable to nothing.
        outbox.clear();
    }

    outboxChanged.notify_all();
}

juce::Array<MidiPortInfo> XerilSimulator::inputs() const { return { MidiPortInfo { deviceName, deviceIdentifier } }; }

juce::Array<MidiPortInfo> XerilSimulator::outputs() const { return { MidiPortInfo { deviceName, deviceIdentifier } }; }

std::unique_ptr<MidiInputPort> XerilSimulator::openInput (const juce::String& identifier, juce::MidiInputCallback& callback)
{
    return identifier == deviceIdentifier ? std::make_unique<InputPort> (shared_from_this(), callback) : nullptr;
}

std::unique_ptr<MidiOutputPort> XerilSimulator::openOutput (const juce::String& identifier)
{
    return identifier == deviceIdentifier ? std::make_unique<OutputPort> (shared_from_this()) : nullptr;
}

bool XerilSimulator::reachesInstrument (const juce::MidiMessage&) { return true; }

void XerilSimulator::messageIgnored (const juce::MidiMessage&) {}

std::optional<std::uint16_t> XerilSimulator::answerToLinkRequest() { return version.toWord(); }

int XerilSimulator::wireValue (int entry) const noexcept { return values[static_cast<size_t> (entry)].load(); }

void XerilSimulator::setWireValue (int entry, int value) noexcept { values[static_cast<size_t> (entry)] = value; }

void XerilSimulator::receive (const juce::MidiMessage& message)
{
    std::optional<TSysexFrame> frame;

    {
        const std::lock_guard<std::mutex> guard (readLock);

        if (! reachesInstrument (message))
            return;

        frame = TSysexFrame::parse (message.getRawData(), message.getRawDataSize());

        if (! frame.has_value())
        {
            messageIgnored (message);
            return;
        }

        if (frame->address == TSysexFrame::linkAddress)
        {
            if (const auto word = answerToLinkRequest())
                send (toMessage ({ TSysexFrame::linkAddress, 0, *word }));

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

void XerilSimulator::send (const juce::MidiMessage& message)
{
    {
        const std::lock_guard<std::mutex> guard (outboxLock);

        if (openInputs == 0)
            return;

        outbox.push_back (message);
    }

    outboxChanged.notify_all();
}

void XerilSimulator::waitUntilDelivered()
{
    std::unique_lock<std::mutex> guard (outboxLock);
    outboxChanged.wait (guard, [this] { return outbox.empty() && ! delivering; });
}

void XerilSimulator::deliverLoop()
{
    std::unique_lock<std::mutex> guard (outboxLock);

    for (;;)
    {
        outboxChanged.wait (guard, [this] { return ! outbox.empty() || openInputs == 0; });

        if (openInputs == 0)
        {
            deliveryRunning = false;
            return;
        }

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
