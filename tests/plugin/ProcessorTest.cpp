/*
 * Tests the plugin processor through its host-facing calls. It checks that processBlock returns
 * silent audio and hands MIDI back unchanged, that it makes no heap allocation while forwarding
 * MIDI to a hardware output, and that it copies the host transport state. It also checks the fixed
 * answers, the bus layouts and the fresh state tree. Helpers build MIDI buffers that mix channel
 * messages with SysEx of several lengths, and flatten buffers into position and byte pairs for
 * comparison. ForwardingRig owns a processor whose output is closed, sent by a thread, or pumped
 * by the test, and it drains that output between measured blocks.
 */
#include "AllocationCounter.h"

#include "LinkTestSupport.h"
#include "plugin/XerilProcessor.h"
#include "plugin/PluginFactory.h"

#include <gtest/gtest.h>

namespace
{
    // Between blocks the test flips hasPosition and playing; getPosition returns nothing when
    // hasPosition is false, and otherwise a position whose only set field is the playing flag.
    class FakePlayHead : public juce::AudioPlayHead
    {
    public:
        juce::Optional<PositionInfo> getPosition() const override
        {
            if (! hasPosition)
                return {};

            PositionInfo info;
            info.setIsPlaying (playing);
            return info;
        }

        bool hasPosition = true;
        bool playing = false;
    };

    // Fills length bytes with 0x11, then sets the first byte to 0xF0, the second to 0x41 and the
    // last to 0xF7, so length must be at least 2. With 3 the whole message is F0 41 F7 and none of
    // the filler is left.
    juce::MidiMessage sysexOfLength (int length)
    {
        std::vector<juce::uint8> bytes (static_cast<size_t> (length), 0x11);
        bytes.front() = 0xF0;
        bytes[1] = 0x41;
        bytes.back() = 0xF7;
        return juce::MidiMessage (bytes.data(), length);
    }

    // One of every kind of message a host hands over: channel messages, and SysEx short enough
    // for JUCE to keep inside a message and longer.
    const std::vector<juce::MidiMessage>& everyKindOfMessage()
    {
        static const std::vector<juce::MidiMessage> messages {
            juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100),
            juce::MidiMessage::noteOff (1, 60, (juce::uint8) 64),
            juce::MidiMessage::controllerEvent (2, 7, 100),
            juce::MidiMessage::pitchWheel (3, 12000),
            juce::MidiMessage::channelPressureChange (4, 64),
            juce::MidiMessage::aftertouchChange (5, 61, 50),
            juce::MidiMessage::programChange (6, 17),
            sysexOfLength (3),
            sysexOfLength (8),
            sysexOfLength (9),
            sysexOfLength (64),
            sysexOfLength (512),
        };

        return messages;
    }

    // Event i takes kind i % 12 at sample (i * 7) % blockSize; with a block of 64, event 10 lands
    // at 70 % 64 = 6. The jmax keeps a block size of 0 from dividing by zero.
    juce::MidiBuffer makeMidi (int numEvents, int blockSize)
    {
        juce::MidiBuffer midi;
        const auto& kinds = everyKindOfMessage();

        for (int i = 0; i < numEvents; ++i)
            midi.addEvent (kinds[static_cast<size_t> (i) % kinds.size()], (i * 7) % juce::jmax (1, blockSize));

        return midi;
    }

    // Copies each event's bytes out of the buffer, so the result can be compared with EXPECT_EQ
    // after the buffer changes.
    std::vector<std::pair<int, std::vector<juce::uint8>>> eventsOf (const juce::MidiBuffer& midi)
    {
        std::vector<std::pair<int, std::vector<juce::uint8>>> events;
        for (const auto metadata : midi)
            events.push_back ({ metadata.samplePosition,
                                std::vector<juce::uint8> (metadata.data, metadata.data + metadata.numBytes) });
        return events;
    }

    std::vector<std::vector<juce::uint8>> bytesOfEvents (const juce::MidiBuffer& midi)
    {
        std::vector<std::vector<juce::uint8>> events;

        for (const auto& event : eventsOf (midi))
            events.push_back (event.second);

        return events;
    }

    // A processor whose output is closed, or open to a test instrument behind the sender thread
    // or behind a sender the test pumps.
    struct ForwardingRig
    {
        enum class Port
        {
            closed,
            senderThread,
            pumpedSender
        };

        // Only the sender-thread port runs on a SystemLinkClock; the others share manualClock,
        // which the test moves forward. This works only because manualClock is declared before
        // clock and so is already built when clock is initialised.
        explicit ForwardingRig (Port p)
            : port (p),
              clock (p == Port::senderThread ? std::shared_ptr<LinkClock> (std::make_shared<SystemLinkClock>()) : manualClock),
              simulator (std::make_shared<TestSimulator> (*clock)),
              processor (std::make_unique<XerilProcessor> (XerilProcessor::Setup {
                  simulator, clock, p != Port::senderThread, PresetStore::defaultDirectory() }))
        {
            if (port != Port::closed)
                processor->hardwareLink->openOutput (XerilSimulator::deviceIdentifier);
        }

        ~ForwardingRig() { processor.reset(); }

        const char* name() const
        {
            switch (port)
            {
                case Port::closed: return "no port";
                case Port::senderThread: return "sender thread";
                case Port::pumpedSender: return "pumped sender";
            }

            return "";
        }

        // After a block, outside the measured call: what the sender took is written (or, for the
        // thread that writes at cable pace, dropped by opening the port again), so that the next
        // block finds the queue empty and every one of its messages is taken. Returns what reached
        // the instrument when the test pumps the sender.
        std::vector<std::vector<juce::uint8>> takeForwarded()
        {
            std::vector<std::vector<juce::uint8>> forwarded;

            if (port == Port::senderThread)
                processor->hardwareLink->openOutput (XerilSimulator::deviceIdentifier);

            if (port != Port::pumpedSender)
                return forwarded;

            auto& sender = processor->hardwareLink->sender();

            // Each pump returns a time when more output is due, or a negative value once nothing
            // is. Setting the manual clock to that time lets the next pump send it.
            for (auto due = sender.pump(); due >= 0; due = sender.pump())
                manualClock->set (due);

            const auto arrived = simulator->otherMessagesReceived();

            // seen counts what earlier calls already returned, so each call yields only the
            // messages that arrived for the latest block.
            for (auto i = seen; i < arrived.size(); ++i)
                forwarded.push_back (bytesOf (arrived[i]));

            seen = arrived.size();
            return forwarded;
        }

        const Port port;
        std::shared_ptr<ManualClock> manualClock = std::make_shared<ManualClock>();
        std::shared_ptr<LinkClock> clock;
        std::shared_ptr<TestSimulator> simulator;
        std::unique_ptr<XerilProcessor> processor;
        size_t seen = 0;
    };
}

// The buffer starts at 0.5, so a magnitude of zero shows that processBlock cleared the audio
// rather than leaving it untouched.
TEST (ProcessBlock, OutputsSilenceAndHandsMidiBackUnchanged)
{
    XerilProcessor processor { PluginFactory::standardSetup() };
    processor.prepareToPlay (48000.0, 512);

    juce::MidiBuffer noteOnAndOff;
    noteOnAndOff.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 0);
    noteOnAndOff.addEvent (juce::MidiMessage::noteOff (1, 60), 100);

    const std::vector<std::pair<const char*, juce::MidiBuffer>> cases {
        { "no events", {} },
        { "one event", makeMidi (1, 512) },
        { "note on at 0, note off at 100", noteOnAndOff },
        { "512 events with sysex", makeMidi (512, 512) },
    };

    for (const auto& [name, input] : cases)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.5f, 512);

        auto midi = input;
        processor.processBlock (buffer, midi);

        EXPECT_EQ (buffer.getMagnitude (0, 512), 0.0f) << name;
        EXPECT_EQ (eventsOf (midi), eventsOf (input)) << name;
    }
}

// Each port runs 4 event counts times 3 block sizes, which is 12 measured blocks. The play state
// flips every block, so transport changes also fall inside the measured call.
TEST (ProcessBlock, MakesNoHeapAllocationWhileForwardingEveryKindOfMidi)
{
    for (const auto port : { ForwardingRig::Port::closed, ForwardingRig::Port::senderThread, ForwardingRig::Port::pumpedSender })
    {
        ForwardingRig rig (port);
        auto& processor = *rig.processor;
        FakePlayHead head;
        processor.setPlayHead (&head);
        processor.prepareToPlay (44100.0, 512);

        for (const int numEvents : { 0, 1, 12, 512 })
        {
            for (const int blockSize : { 64, 512, 2048 })
            {
                // The buffer and the MIDI are built before the counter exists, so their own
                // allocations are not counted.
                juce::AudioBuffer<float> buffer (2, blockSize);
                auto midi = makeMidi (numEvents, blockSize);
                head.playing = ! head.playing;

                {
                    // Only processBlock runs while the counter is live; takeForwarded drains the
                    // sender afterwards, outside the count.
                    const AllocationCounter counter;
                    processor.processBlock (buffer, midi);
                    EXPECT_EQ (counter.count(), 0u) << rig.name() << ", " << numEvents << " events, block of " << blockSize;
                }

                const auto forwarded = rig.takeForwarded();

                // Only the pumped sender reports what reached the instrument. Matching it to every
                // event shows that none were dropped, so the whole block was forwarded inside the
                // measured call.
                if (port == ForwardingRig::Port::pumpedSender)
                {
                    EXPECT_EQ (forwarded, bytesOfEvents (midi)) << "every event went out, so every one was measured";
                }
            }
        }

        // Detaches the play head before head goes out of scope at the end of the loop body.
        processor.setPlayHead (nullptr);
    }
}

// The calls run in order: playing gives true, a missing position gives false, a restored position
// gives true, and a null play head gives false. prepareToPlay is never called first.
TEST (ProcessBlock, CopiesTheTransportState)
{
    XerilProcessor processor { PluginFactory::standardSetup() };
    FakePlayHead head;
    processor.setPlayHead (&head);

    juce::AudioBuffer<float> buffer (2, 16);
    juce::MidiBuffer midi;

    head.playing = true;
    processor.processBlock (buffer, midi);
    EXPECT_TRUE (processor.hostIsPlaying.load());

    head.hasPosition = false;
    processor.processBlock (buffer, midi);
    EXPECT_FALSE (processor.hostIsPlaying.load());

    head.hasPosition = true;
    processor.processBlock (buffer, midi);
    EXPECT_TRUE (processor.hostIsPlaying.load());

    processor.setPlayHead (nullptr);
    processor.processBlock (buffer, midi);
    EXPECT_FALSE (processor.hostIsPlaying.load());
}

TEST (Processor, IdentityAndFixedAnswers)
{
    XerilProcessor processor { PluginFactory::standardSetup() };

    EXPECT_EQ (processor.getName(), "XERIL Control");
    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_TRUE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "Default");
    EXPECT_EQ (processor.getBusCount (true), 0);
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getBus (false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_TRUE (processor.getBus (false, 0)->isEnabled());
}

// Every case adds a 7.1 input bus, yet only mono or stereo output is expected to pass, so the
// input layout must not affect the answer.
TEST (Processor, BusLayouts)
{
    XerilProcessor processor { PluginFactory::standardSetup() };

    struct Case { const char* name; juce::AudioChannelSet output; bool hasOutputBus; bool expected; };
    const Case cases[] = {
        { "stereo", juce::AudioChannelSet::stereo(), true, true },
        { "mono", juce::AudioChannelSet::mono(), true, true },
        { "5.1", juce::AudioChannelSet::create5point1(), true, false },
        { "disabled output", juce::AudioChannelSet::disabled(), true, false },
        { "no output bus", {}, false, false },
    };

    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        if (c.hasOutputBus)
            layout.outputBuses.add (c.output);
        layout.inputBuses.add (juce::AudioChannelSet::create7point1());

        EXPECT_EQ (processor.isBusesLayoutSupported (layout), c.expected) << c.name;
    }
}

TEST (Processor, FreshStateTreeHoldsTheWorkingValuesInOrder)
{
    XerilProcessor processor { PluginFactory::standardSetup() };
    const auto& state = processor.parameterTree.state;

    // The order matters, because getPropertyName (i) is checked by index against names[i].
    const char* names[] = { "presetName", "PresetNumber", "MOD_SLOT", "MOD_PARAM", "OSC_SLOT", "OSC_PARAM",
                            "EG_SLOT", "EG_PARAM", "LFO_SLOT", "LFO_PARAM", "FLT_PARAM", "version" };
    const juce::var values[] = { "", "", 3, 0, 0, 0, 1, 67, 85, 93, 72, "1.0.0" };

    EXPECT_EQ (state.getType().toString(), "Parameters");
    ASSERT_EQ (state.getNumProperties(), 12);
    for (int i = 0; i < 12; ++i)
    {
        EXPECT_EQ (state.getPropertyName (i).toString(), names[i]);
        EXPECT_EQ (state.getProperty (names[i]), values[i]) << names[i];
        // The isString check catches a number stored as text, such as 3 kept as "3", which the
        // value comparison alone may let through.
        EXPECT_EQ (state.getProperty (names[i]).isString(), values[i].isString()) << names[i];
    }
}
