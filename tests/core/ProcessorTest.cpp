/*
 * Checks the processor built by the standard factory setup. Its audio callback must clear the
 * audio, hand the MIDI back untouched and make no heap allocation. It must also copy the host's
 * play state into an atomic flag, which the tests read back with load(). Further tests pin the
 * fixed answers a host asks for, the output layouts accepted and the properties of a fresh
 * parameter state tree. Each test builds its own processor, and the transport tests detach their
 * FakePlayHead with setPlayHead(nullptr) because the head is a local destroyed before the
 * processor.
 */
#include "AllocationCounter.h"

#include "core/PluginProcessor.h"
#include "plugin/PluginFactory.h"

#include <gtest/gtest.h>

namespace
{
    // Host transport whose answers a test can flip between blocks. With hasPosition false it
    // returns an empty Optional, as a host without position data would. Otherwise it returns info
    // in which only the playing flag is set.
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

    // Builds numEvents events over one block. Event i lands at (i * 7) mod blockSize, so with 512
    // events in a 64-sample block positions wrap and repeat. Every fifth event (i = 4, 9, 14, ...)
    // is the fixed sysex message, and the rest alternate note-on for even i and note-off for odd
    // i. Note-on velocity runs 1 to 126, so no note-on carries velocity 0.
    juce::MidiBuffer makeMidi (int numEvents, int blockSize)
    {
        juce::MidiBuffer midi;
        const juce::uint8 sysex[] = { 0xF0, 0x7D, 0x00, 0x20, 0x00, 0x01, 0x02, 0xF7 };

        for (int i = 0; i < numEvents; ++i)
        {
            // jmax keeps a zero block size from being used as a modulus. For example, i = 10 in a
            // 64-sample block gives 70 mod 64 = 6.
            const auto position = (i * 7) % juce::jmax (1, blockSize);

            if (i % 5 == 4)
                midi.addEvent (sysex, sizeof (sysex), position);
            else if (i % 2 == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 40 + i % 40, static_cast<juce::uint8> (1 + i % 126)), position);
            else
                midi.addEvent (juce::MidiMessage::noteOff (1, 40 + i % 40), position);
        }

        return midi;
    }

    // Flattens a buffer into (sample position, raw bytes) pairs in iteration order, so two buffers
    // compare by content and order in one EXPECT_EQ.
    std::vector<std::pair<int, std::vector<juce::uint8>>> eventsOf (const juce::MidiBuffer& midi)
    {
        std::vector<std::pair<int, std::vector<juce::uint8>>> events;
        for (const auto metadata : midi)
            events.push_back ({ metadata.samplePosition,
                                std::vector<juce::uint8> (metadata.data, metadata.data + metadata.numBytes) });
        return events;
    }
}

// Both channels start at 0.5, so a magnitude of exactly 0 afterwards shows the block was cleared
// rather than just left alone.
TEST (ProcessBlock, OutputsSilenceAndHandsMidiBackUnchanged)
{
    MyPluginAudioProcessor processor { PluginFactory::standardSetup() };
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

        // processBlock works on a copy, so the untouched input stays the reference for the
        // comparison.
        auto midi = input;
        processor.processBlock (buffer, midi);

        EXPECT_EQ (buffer.getMagnitude (0, 512), 0.0f) << name;
        EXPECT_EQ (eventsOf (midi), eventsOf (input)) << name;
    }
}

// Flipping the play state before every block keeps the transport copy inside the counted call.
// Blocks of 2048 are larger than the 512 passed to prepareToPlay, so an oversized block must not
// allocate either.
TEST (ProcessBlock, MakesNoHeapAllocation)
{
    MyPluginAudioProcessor processor { PluginFactory::standardSetup() };
    FakePlayHead head;
    processor.setPlayHead (&head);
    processor.prepareToPlay (44100.0, 512);

    for (const int numEvents : { 0, 1, 512 })
    {
        for (const int blockSize : { 64, 512, 2048 })
        {
            juce::AudioBuffer<float> buffer (2, blockSize);
            auto midi = makeMidi (numEvents, blockSize);
            head.playing = ! head.playing;

            // The counter spans only the processBlock call, so building the buffer and the MIDI
            // above is not counted.
            const AllocationCounter counter;
            processor.processBlock (buffer, midi);
            EXPECT_EQ (counter.count(), 0u) << numEvents << " events, block of " << blockSize;
        }
    }

    processor.setPlayHead (nullptr);
}

// No prepareToPlay here, so the transport copy must work on an unprepared processor. The sequence
// shows that a missing position and a missing play head each read as not playing, and that the
// flag turns true again once the position returns.
TEST (ProcessBlock, CopiesTheTransportState)
{
    MyPluginAudioProcessor processor { PluginFactory::standardSetup() };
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
    MyPluginAudioProcessor processor { PluginFactory::standardSetup() };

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
    // ASSERT rather than EXPECT stops the test before getBus (false, 0) is dereferenced when there
    // is no output bus.
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getBus (false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_TRUE (processor.getBus (false, 0)->isEnabled());
}

// Only mono or stereo output is accepted. Every case also adds a 7.1 input bus, so the answer must
// not depend on what inputs are offered.
TEST (Processor, BusLayouts)
{
    MyPluginAudioProcessor processor { PluginFactory::standardSetup() };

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

// Property order is checked as well as value, because getPropertyName (i) is read by index.
TEST (Processor, FreshStateTreeHoldsTheWorkingValuesInOrder)
{
    MyPluginAudioProcessor processor { PluginFactory::standardSetup() };
    const auto& state = processor.parameterTree.state;

    const char* names[] = { "presetName", "PresetNumber", "MOD_SLOT", "MOD_PARAM", "OSC_SLOT", "OSC_PARAM",
                            "EG_SLOT", "EG_PARAM", "LFO_SLOT", "LFO_PARAM", "FLT_PARAM", "version" };
    const juce::var values[] = { "", "", 3, 0, 0, 0, 1, 67, 85, 93, 72, "1.0.0" };

    EXPECT_EQ (state.getType().toString(), "Parameters");
    ASSERT_EQ (state.getNumProperties(), 12);
    for (int i = 0; i < 12; ++i)
    {
        EXPECT_EQ (state.getPropertyName (i).toString(), names[i]);
        EXPECT_EQ (state.getProperty (names[i]), values[i]) << names[i];
        // This fails if a value is stored as text where a number is expected, or the reverse.
        EXPECT_EQ (state.getProperty (names[i]).isString(), values[i].isString()) << names[i];
    }
}
