#include "AllocationCounter.h"
#include "Eventually.h"
#include "VirtualMidiDevices.h"

#include "standalone/ForwardedInputs.h"
#include "standalone/ProcessorPump.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

namespace
{
    // What the probes below share: an instrument with MIDI in and out, no editor and no state.
    class MidiProbe : public juce::AudioProcessor
    {
    public:
        MidiProbe() : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)) {}

        double getTailLengthSeconds() const override { return 0.0; }
        bool acceptsMidi() const override { return true; }
        bool producesMidi() const override { return true; }
        juce::AudioProcessorEditor* createEditor() override { return nullptr; }
        bool hasEditor() const override { return false; }
        int getNumPrograms() override { return 1; }
        int getCurrentProgram() override { return 0; }
        void setCurrentProgram (int) override {}
        const juce::String getProgramName (int) override { return {}; }
        void changeProgramName (int, const juce::String&) override {}
        void getStateInformation (juce::MemoryBlock&) override {}
        void setStateInformation (const void*, int) override {}
    };

    // Keeps every MIDI message its audio callback is given, and the thread it ran on.
    class RecordingProcessor final : public MidiProbe
    {
    public:
        std::vector<std::vector<juce::uint8>> messages() const
        {
            const std::lock_guard lock (guard);
            return received;
        }

        bool ranOn (std::thread::id thread) const
        {
            const std::lock_guard lock (guard);
            return std::find (threads.begin(), threads.end(), thread) != threads.end();
        }

        bool prepared = false;

        const juce::String getName() const override { return "Recording"; }
        void prepareToPlay (double, int) override { prepared = true; }
        void releaseResources() override { prepared = false; }

        using juce::AudioProcessor::processBlock;

        void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer& midi) override
        {
            const std::lock_guard lock (guard);
            threads.push_back (std::this_thread::get_id());

            for (const auto event : midi)
                received.emplace_back (event.data, event.data + event.numBytes);
        }


    private:
        mutable std::mutex guard;
        std::vector<std::vector<juce::uint8>> received;
        std::vector<std::thread::id> threads;
    };

    // Counts what the pump's thread allocates between two blocks: from the end of one audio
    // callback, through taking the next block's MIDI out of the queue, to the next callback.
    class AllocationProbe final : public MidiProbe
    {
    public:
        std::atomic<int> blocks { 0 };
        std::atomic<std::size_t> allocationsBetweenBlocks { 0 };

        using juce::AudioProcessor::processBlock;

        void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override
        {
            if (counter != nullptr)
            {
                allocationsBetweenBlocks = counter->count();
                counter.reset();
            }
            else
            {
                counter = std::make_unique<AllocationCounter>();
            }

            ++blocks;
        }

        const juce::String getName() const override { return "Probe"; }
        void prepareToPlay (double, int) override {}
        void releaseResources() override {}

    private:
        std::unique_ptr<AllocationCounter> counter;
    };

    std::vector<juce::uint8> bytesOf (const juce::MidiMessage& m)
    {
        return { m.getRawData(), m.getRawData() + m.getRawDataSize() };
    }

    struct Rig
    {
        std::shared_ptr<VirtualMidiDevices> devices = std::make_shared<VirtualMidiDevices>();
        RecordingProcessor processor;
        ProcessorPump pump { processor };
        ForwardedInputs inputs { devices, pump };

        Rig()
        {
            devices->addInput ("Keys", "k1");
            devices->addInput ("Pads", "p1");
        }
    };

    const juce::uint8 dump[] = { 0xF0, 0x7D, 0x00, 0x01, 0x02, 0x03, 0xF7 };
}

// What a chosen input plays reaches the processor's audio callback whole and in order, on the
// pump's thread; other inputs are not heard.
TEST (StandaloneMidi, AChosenInputsMessagesReachTheAudioCallbackInOrder)
{
    Rig rig;
    EXPECT_TRUE (rig.processor.prepared);
    rig.inputs.choose ({ "Keys", "k1" }, true);
    EXPECT_TRUE (rig.inputs.isOpen ({ "Keys", "k1" }));

    const std::vector<juce::MidiMessage> played { juce::MidiMessage::noteOn (1, 60, 0.5f),
                                                  juce::MidiMessage::createSysExMessage (dump + 1, 5),
                                                  juce::MidiMessage::noteOff (1, 60) };

    rig.devices->deliver ("p1", juce::MidiMessage::noteOn (2, 40, 0.5f));
    for (const auto& message : played)
        rig.devices->deliver ("k1", message);

    ASSERT_TRUE (eventually ([&] { return rig.processor.messages().size() >= played.size(); }));
    const auto received = rig.processor.messages();
    ASSERT_EQ (received.size(), played.size());
    for (size_t i = 0; i < played.size(); ++i)
        EXPECT_EQ (received[i], bytesOf (played[i])) << i;

    EXPECT_FALSE (rig.processor.ranOn (std::this_thread::get_id()));
}

TEST (StandaloneMidi, AnInputNoLongerChosenIsClosed)
{
    Rig rig;
    rig.inputs.choose ({ "Keys", "k1" }, true);
    rig.inputs.choose ({ "Keys", "k1" }, false);

    EXPECT_EQ (rig.devices->openInputCount ("k1"), 0);
    EXPECT_TRUE (rig.inputs.chosen().isEmpty());
}

// An unplugged keyboard stays chosen, shows as missing, and is heard again once it is back, also
// under the new identifier the system gives it.
TEST (StandaloneMidi, AnUnpluggedInputStaysChosenAndOpensAgainWhenBack)
{
    Rig rig;
    rig.inputs.choose ({ "Keys", "k1" }, true);

    rig.devices->remove ("k1");
    rig.inputs.refresh();

    EXPECT_FALSE (rig.inputs.isOpen ({ "Keys", "k1" }));
    const auto entries = rig.inputs.entries();
    ASSERT_EQ (entries.size(), 2u);
    EXPECT_EQ (entries[0].input, (MidiPortInfo { "Pads", "p1" }));
    EXPECT_FALSE (entries[0].isChosen);
    EXPECT_EQ (entries[1].input, (MidiPortInfo { "Keys", "k1" }));
    EXPECT_TRUE (entries[1].isChosen);
    EXPECT_FALSE (entries[1].isListed);

    rig.devices->addInput ("Keys", "k2");
    rig.inputs.refresh();

    EXPECT_TRUE (rig.inputs.isOpen ({ "Keys", "k1" }));
    EXPECT_EQ (rig.devices->openInputCount ("k2"), 1);
    rig.devices->deliver ("k2", juce::MidiMessage::noteOn (1, 64, 0.5f));
    ASSERT_TRUE (eventually ([&] { return rig.processor.messages().size() == 1; }));

    const auto back = rig.inputs.entries();
    ASSERT_EQ (back.size(), 2u);
    EXPECT_TRUE (back[1].isChosen && back[1].isListed);
    EXPECT_EQ (back[1].input, (MidiPortInfo { "Keys", "k1" }));
}

// The pump's thread stands for a host's audio thread: between two callbacks, waiting for MIDI and
// taking it out of the queue into the block allocate nothing, whatever the messages' sizes.
TEST (StandaloneMidi, ThePumpsThreadAllocatesNothingBetweenBlocks)
{
    AllocationProbe processor;
    ProcessorPump pump { processor };

    pump.post (juce::MidiMessage::noteOn (1, 60, 0.5f));
    ASSERT_TRUE (eventually ([&] { return processor.blocks == 1; }));

    std::vector<juce::uint8> bigDump (4000, 0x11);
    pump.post (juce::MidiMessage::createSysExMessage (bigDump.data(), static_cast<int> (bigDump.size())));
    pump.post (juce::MidiMessage::noteOff (1, 60));
    ASSERT_TRUE (eventually ([&] { return processor.blocks >= 2; }));

    EXPECT_EQ (processor.allocationsBetweenBlocks.load(), 0u);
}
