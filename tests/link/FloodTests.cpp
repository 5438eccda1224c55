/*
 * Stress-tests the paced sender with 20000 parameter changes and interleaved notes over one
 * simulated second, into a DIN-cable instrument with a 32-byte buffer. The clock is stepped by
 * hand, and the sender is pumped whenever its returned due time has passed. The test then checks
 * that every mapped parameter ends at its latest value and every note arrived in order. It also
 * checks that nothing was malformed or dropped, and that the busiest window carried close to the
 * pacer's byte budget but no more. The second test shows the same cable dropping bytes when frames
 * go out unpaced.
 */
#include "LinkTestSupport.h"

#include "link/DinPacer.h"

#include <gtest/gtest.h>

#include <random>

// One second of heavy automation over every parameter while notes are played through the plug-in,
// into an instrument behind a DIN cable with a small buffer. Time is simulated: the sender runs
// whenever the pacing says it may, as its thread would.
TEST (Flood, TheLatestValueOfEveryParameterAndEveryNoteArrive)
{
    LinkedPlugin plugin;
    plugin.connect();
    plugin.simulator->setDinCable (true, 32);

    constexpr int changes = 20000;
    constexpr std::int64_t second = 1000000;
    const auto start = plugin.clock->nowMicros();
    std::mt19937 random (1);
    std::vector<juce::MidiMessage> notes;
    std::int64_t due = -1;
    juce::AudioBuffer<float> audio (2, 64);

    for (int i = 0; i < changes; ++i)
    {
        // Spreads the changes evenly: 1000000 × i / 20000 places change i at 50 µs × i after
        // start.
        plugin.clock->set (start + (second * i) / changes);

        // pump's result is kept as the next due time; a negative one is never acted on here.
        if (due >= 0 && plugin.clock->nowMicros() >= due)
            due = plugin.link().sender().pump();

        // Every parameter in turn, in host order.
        const auto row = i % ParameterRecords::numRows;
        const auto& record = parameterRecords[row];
        const auto top = record.kind == ParameterRecord::continuous ? 1023 : (record.kind == ParameterRecord::list ? record.choices.size() - 1 : 1);
        plugin.setPlain (record.ID, static_cast<float> (std::uniform_int_distribution<int> (0, top) (random)));

        if (i % 100 == 0)
        {
            // Every hundredth change plays a note, cycling through numbers 36 to 83, with its
            // note-off 32 samples into the 64-sample block.
            const auto number = 36 + (i / 100) % 48;
            juce::MidiBuffer midi;
            midi.addEvent (juce::MidiMessage::noteOn (1, number, (juce::uint8) 90), 0);
            midi.addEvent (juce::MidiMessage::noteOff (1, number), 32);
            // Copies both events out in buffer order, the order they are expected to arrive in.
            notes.push_back (midi.begin().operator*().getMessage());
            notes.push_back ((*std::next (midi.begin())).getMessage());
            plugin.processor->processBlock (audio, midi);
        }

        due = plugin.link().sender().pump();
    }

    plugin.drainOutput();

    for (const auto& entry : SysexMap::entries())
    {
        const auto& record = parameterRecords[parameterRecords.rowOf (entry.parameterID)];
        // Compares with the wire form of the final plain value, so only the last of the many
        // changes to each parameter counts.
        const auto expected = SysexMap::toWire (entry.kind, plugin.plainValue (entry.parameterID), record.choices.size() - 1);
        EXPECT_EQ (plugin.simulator->valueOf (entry.parameterID), expected) << entry.parameterID;
    }

    const auto arrived = plugin.simulator->otherMessagesReceived();
    ASSERT_EQ (arrived.size(), notes.size());
    for (size_t i = 0; i < notes.size(); ++i)
        EXPECT_EQ (bytesOf (arrived[i]), bytesOf (notes[i])) << i;

    EXPECT_EQ (plugin.simulator->malformedFramesReceived(), 0);
    EXPECT_EQ (plugin.simulator->droppedBytes(), 0);

    const auto arrivals = plugin.simulator->arrivals();
    size_t first = 0;
    int bytes = 0, most = 0;

    for (const auto& arrival : arrivals)
    {
        bytes += arrival.bytes;

        // Moves the window start past arrivals at least DinPacer::window older than the current
        // one, so bytes is the total within that span.
        while (arrivals[first].time <= arrival.time - DinPacer::window)
            bytes -= arrivals[first++].bytes;

        most = std::max (most, bytes);
    }

    EXPECT_LE (most, DinPacer::bytesPerSecond);
    EXPECT_GT (most, DinPacer::bytesPerSecond * 9 / 10) << "the cable was kept busy";
}

// The same link without pacing would lose values: the simulator's buffer shows what a burst does.
TEST (Flood, ABurstBeyondTheCableIsLostByTheInstrument)
{
    // No plug-in and no pacer: the port writes straight into the simulator.
    const ManualClock clock;
    const auto simulator = std::make_shared<TestSimulator> (clock);
    simulator->setDinCable (true, 32);
    const auto port = simulator->openOutput (XerilSimulator::deviceIdentifier);
    const auto frame = TSysexFrame { 0x20, 0, 100 }.toBytes();

    for (int i = 0; i < 10; ++i)
        port->sendMessageNow (juce::MidiMessage (frame.data(), 8));

    // Ten 8-byte frames sent at one instant overflow the 32-byte buffer: four fit, and the other
    // six, 48 bytes, are dropped.
    EXPECT_EQ (simulator->droppedBytes(), 6 * 8);
}
