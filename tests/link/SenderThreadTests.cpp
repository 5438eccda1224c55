#include "Eventually.h"
#include "LinkTestSupport.h"

#include "VirtualMidiDevices.h"
#include "WriteGate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
    const juce::String wire { "wire" }, stuck { "stuck" }, other { "other" };

    std::shared_ptr<VirtualMidiDevices> devicesWith (std::initializer_list<juce::String> outputs)
    {
        auto devices = std::make_shared<VirtualMidiDevices>();

        for (const auto& identifier : outputs)
            devices->addOutput (identifier, identifier);

        return devices;
    }

    // Ends a stall after ten seconds if the test has not finished by then, so that a link that
    // waits for the stalled write fails the test instead of hanging it.
    class StallRescue
    {
    public:
        StallRescue (VirtualMidiDevices& d, const juce::String& id)
            : devices (d), identifier (id), thread ([this] { run(); })
        {
        }

        ~StallRescue()
        {
            {
                const std::lock_guard<std::mutex> guard (lock);
                finished = true;
            }

            changed.notify_all();
            thread.join();
        }

    private:
        void run()
        {
            std::unique_lock<std::mutex> guard (lock);

            if (! changed.wait_for (guard, std::chrono::seconds (10), [this] { return finished; }))
                devices.setStalled (identifier, false);
        }

        VirtualMidiDevices& devices;
        const juce::String identifier;
        std::mutex lock;
        std::condition_variable changed;
        bool finished = false;
        std::thread thread;
    };
}

// A parameter listener runs inside the parameter's listener lock, which the host's automation on
// the audio thread takes too: the frame is handed to the sender, never written there, whichever
// thread built the link and whichever thread changes the value.
TEST (ParameterSender, AChangeIsHandedToTheSenderAndNeverWrittenByTheChangingThread)
{
    const struct { const char* name; bool onAWorkerThread; } cases[] = {
        { "link built and changed on the message thread", false },
        { "link built and changed on a host's worker thread", true },
    };

    for (const auto& c : cases)
    {
        const auto devices = devicesWith ({ wire });
        LinkedPlugin plugin (devices);
        size_t writtenByTheChange = 0;

        const auto buildAndChange = [&]
        {
            plugin.processor->hardwareLink = std::make_unique<HardwareLink> (
                plugin.processor->linkParts(), HardwareLink::Setup { devices, plugin.clock, LinkOutput::Driver::manual });
            plugin.link().openOutput (wire);
            plugin.setPlain ("FLT_CUTOFF", 700);
            writtenByTheChange = devices->received (wire).size();
        };

        if (c.onAWorkerThread)
            std::thread (buildAndChange).join();
        else
            buildAndChange();

        EXPECT_EQ (writtenByTheChange, 0u) << c.name;

        plugin.drainOutput();
        EXPECT_EQ (devices->received (wire).size(), 1u) << c.name;
    }
}

// A port whose write never returns holds only the sender: the message thread keeps changing
// values, closes the port, opens another one, and what follows reaches the new port.
TEST (Sender, APortThatStallsFreezesNeitherTheMessageThreadNorTheChoiceOfAnotherPort)
{
    const auto devices = devicesWith ({ stuck, other });
    LinkedPlugin plugin (devices);
    plugin.processor->hardwareLink = std::make_unique<HardwareLink> (
        plugin.processor->linkParts(), HardwareLink::Setup { devices, std::make_shared<SystemLinkClock>(), LinkOutput::Driver::ownThread });
    auto& link = plugin.link();

    link.openOutput (stuck);
    devices->setStalled (stuck, true);
    const StallRescue rescue (*devices, stuck);

    // The host's automation: the sender takes the write and stays in it.
    std::thread ([&] { plugin.setPlain ("FLT_CUTOFF", 100); }).join();
    ASSERT_TRUE (devices->waitForStalledWrite (stuck));

    plugin.setPlain ("FLT_CUTOFF", 200);
    link.sendLinkRequest();
    link.closeOutput();
    link.openOutput (stuck);
    link.openOutput (other);
    plugin.setPlain ("FLT_RESONANCE", 300);

    EXPECT_TRUE (devices->isStalled (stuck)) << "the message thread waited for the stalled write";
    EXPECT_TRUE (eventually ([&] { return devices->received (other).size() == 1; }));

    devices->setStalled (stuck, false);
    link.closeOutput();
    EXPECT_LE (devices->received (stuck).size(), 1u);
}

namespace
{
    // An output that notes its writes and when it is closed.
    class NotingPort final : public MidiOutputPort
    {
    public:
        NotingPort (std::atomic<int>& w, std::atomic<bool>& c) : writes (w), closed (c) {}
        ~NotingPort() override { closed = true; }

        void sendMessageNow (const juce::MidiMessage&) override { ++writes; }

    private:
        std::atomic<int>& writes;
        std::atomic<bool>& closed;
    };
}

// A writer that waits for the cable, up to a second behind a long message, is not stuck: closing
// its port ends the wait, and the port is closed by the time closing returns.
TEST (Sender, ClosingThePortWhileTheSenderWaitsForTheCableClosesItAtOnce)
{
    std::atomic<int> writes { 0 };
    std::atomic<bool> closed { false };
    LinkOutput output (std::make_shared<SystemLinkClock>(), LinkOutput::Driver::ownThread);
    output.setPort (std::make_unique<NotingPort> (writes, closed));

    std::vector<std::uint8_t> longMessage (3000, 0x10);
    longMessage.front() = 0xF0;
    longMessage.back() = 0xF7;

    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE (output.postHostMidi (longMessage.data(), static_cast<int> (longMessage.size())));

    output.dispatch();
    ASSERT_TRUE (eventually ([&] { return writes.load() == 1; }));

    output.setPort (nullptr);
    EXPECT_TRUE (closed.load());
    EXPECT_EQ (writes.load(), 1);
}

// The host destroys the last instance while the writer it let go is still inside a write to the
// simulator: the simulator stays whole until that write returns, then goes with the writer's port.
TEST (Sender, AWriterLetGoKeepsTheSimulatorItWritesToUntilItsWriteReturns)
{
    const auto clock = std::make_shared<SystemLinkClock>();
    auto simulator = std::make_shared<TestSimulator> (*clock);
    const std::weak_ptr<TestSimulator> watched = simulator;
    const auto gate = std::make_shared<WriteGate>();
    simulator->holdWritesAt (gate);

    auto processor = std::make_unique<XerilProcessor> (
        XerilProcessor::Setup { simulator, clock, false, PresetStore::defaultDirectory() });
    simulator.reset();

    ASSERT_TRUE (processor->hardwareLink->openOutput (XerilSimulator::deviceIdentifier));
    processor->hardwareLink->sendLinkRequest();
    ASSERT_TRUE (gate->waitUntilHolding());

    processor.reset();

    // A simulator gone now would meet the writer in freed memory: the gate then stays shut, so the
    // writer never resumes.
    ASSERT_FALSE (watched.expired()) << "the instance took the simulator along while a write was in it";

    gate->open();
    EXPECT_TRUE (eventually ([&] { return watched.expired(); })) << "the simulator outlived its last port";
}
