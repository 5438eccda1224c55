/*
 * Producer threads and the message thread share one LinkOutput, which owns its own sender thread;
 * the scripted scheduling points count each time that sender looks for work. Producers only post,
 * while the main loop alone calls setPort and toggles stalls on the virtual devices. After all
 * producers join, the port is fixed on the second device and its record is cleared, so only the
 * final posts are judged. The check compares the last value that arrived for each address and type
 * with the value posted last.
 */
#include "ScriptedSchedulingPoints.h"
#include "VirtualMidiDevices.h"

#include "link/LinkOutput.h"

#include <atomic>
#include <cstdio>
#include <map>
#include <random>
#include <thread>
#include <vector>

// The sender alone, under every thread that hands it something: host automation threads post
// frames, the audio thread posts notes, while the message thread replaces the port, closes it and
// lets a port stall in the middle of a write and come back. Then the latest value of every key,
// posted once more, must reach the last port. Run under ThreadSanitizer, which ends the program at
// its first report.
namespace
{
    constexpr int automationThreads = 3;
    constexpr int changesPerThread = 30000;
    constexpr int audioBlocks = 3000;
    constexpr int messageRounds = 300;

    const juce::String first { "first" }, second { "second" };

    TSysexFrame frameFor (int key, int value)
    {
        // Keys map one-to-one onto address and type, because the type is key % 16. For example,
        // key 37 gives address 0x12 and type 5, and value 20000 is masked to 3616.
        return { static_cast<std::uint8_t> (0x10 + key / 16), static_cast<std::uint8_t> (key % 16), static_cast<std::uint16_t> (value & 0x3FFF) };
    }

    void automate (LinkOutput& output, int thread)
    {
        std::mt19937 random (static_cast<unsigned> (7 + thread));

        for (int i = 0; i < changesPerThread; ++i)
        {
            const auto key = static_cast<int> (random() % SysexMap::numEntries);
            output.postFrame (key, frameFor (key, i));
        }
    }

    void play (LinkOutput& output)
    {
        for (int block = 0; block < audioBlocks; ++block)
        {
            const auto note = juce::MidiMessage::noteOn (1, 40 + block % 40, (juce::uint8) 100);

            // dispatch runs on this thread only when postHostMidi returns true.
            if (output.postHostMidi (note.getRawData(), note.getRawDataSize()))
                output.dispatch();

            std::this_thread::yield();
        }
    }
}

int main()
{
    const auto devices = std::make_shared<VirtualMidiDevices>();
    devices->addOutput (first, first);
    devices->addOutput (second, second);

    std::atomic<long> looks { 0 };
    const auto points = std::make_shared<ScriptedSchedulingPoints>();
    points->onSenderLooked = [&] { looks.fetch_add (1, std::memory_order_relaxed); };

    LinkOutput output (std::make_shared<SystemLinkClock>(), LinkOutput::Driver::ownThread, points);
    output.setPort (devices->openOutput (first));

    std::atomic<int> finished { 0 };
    std::vector<std::thread> producers;

    for (int t = 0; t < automationThreads; ++t)
        producers.emplace_back ([&, t] { automate (output, t); ++finished; });

    producers.emplace_back ([&] { play (output); ++finished; });

    // The loop keeps running past messageRounds until all four producers finish, so ports keep
    // changing for the whole run.
    for (int round = 0; round < messageRounds || finished.load() < automationThreads + 1; ++round)
    {
        switch (round % 8)
        {
            case 0: output.setPort (devices->openOutput (first)); break;
            // First is stalled while it is the port; case 3 then replaces it with second before
            // case 4 releases the stall.
            case 1: devices->setStalled (first, true); break;
            case 3: output.setPort (devices->openOutput (second)); break;
            case 4: devices->setStalled (first, false); break;
            case 5: output.setPort (nullptr); break;
            case 6: output.setPort (devices->openOutput (second)); break;
            default: break;
        }

        output.postFrame (LinkOutput::linkRequestKey, TSysexFrame::linkRequest());
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    for (auto& producer : producers)
        producer.join();

    devices->setStalled (first, false);
    output.setPort (devices->openOutput (second));
    // Clearing here drops whatever reached second during the rounds, so only frames posted from
    // now on can match.
    devices->clearReceived (second);

    std::map<std::pair<int, int>, int> expected;

    for (int key = 0; key < SysexMap::numEntries; ++key)
    {
        // Each key's final value is 1000 + key, so a value that arrives at the wrong key still
        // fails the comparison.
        const auto frame = frameFor (key, 1000 + key);
        expected[{ frame.address, frame.type }] = frame.value;
        output.postFrame (key, frame);
    }

    const auto deadline = juce::Time::getMillisecondCounter() + 60000;

    // The wait counts messages rather than distinct frames and gives up after 60 seconds. A
    // shortfall then shows up in the comparison below.
    while (devices->received (second).size() < expected.size() && juce::Time::getMillisecondCounter() < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (10));

    std::map<std::pair<int, int>, int> arrived;

    for (const auto& message : devices->received (second))
        if (const auto frame = TSysexFrame::parse (message.getRawData(), message.getRawDataSize()))
            arrived[{ frame->address, frame->type }] = frame->value;

    output.setPort (nullptr);

    if (arrived != expected)
    {
        std::printf ("sender stress: %zu of %zu final values arrived as posted\n", arrived.size(), expected.size());
        return 1;
    }

    std::printf ("sender stress: %d changes, %d audio blocks, %d port rounds, %ld sender looks; every final value arrived\n",
                 automationThreads * changesPerThread, audioBlocks, messageRounds, looks.load());
    return 0;
}
