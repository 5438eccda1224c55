#pragma once

#include "link/HostMidiQueue.h"
#include "link/WakeSignal.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

// Runs the processor's audio callback with the MIDI that the app's inputs post, on a thread of
// its own, as soon as some arrives. The plug-in makes no sound: its callback only hands the
// block's MIDI on to the instrument, so the app needs no audio device to drive it, and it holds
// none that other programs might want.
//
// Posting takes a lock that only posting threads share; the callback's thread never waits for a
// poster, and it neither allocates nor locks anything but the processor's own callback lock.
class ProcessorPump
{
public:
    // Room for a few seconds of the busiest MIDI cable, or a few large SysEx dumps.
    static constexpr int queueBytes = 64 * 1024;

    // Prepares the processor and starts the thread.
    explicit ProcessorPump (juce::AudioProcessor& processor);

    // Stops the thread (after the block it may be running) and releases the processor's
    // resources.
    ~ProcessorPump();

    // Any thread: hands the message to the next block. False, and counted, when the queue is full.
    bool post (const juce::MidiMessage& message);

    int droppedMessages() const noexcept { return dropped.load (std::memory_order_relaxed); }

    // The length of every block.
    static constexpr int blockSize = 32;

private:
    void run();
    void runBlock();

    juce::AudioProcessor& processor;
    HostMidiQueue queue { queueBytes };
    std::mutex posting;
    WakeSignal wake;
    std::atomic<bool> stopping { false };
    std::atomic<int> dropped { 0 };

    juce::AudioBuffer<float> audio;
    juce::MidiBuffer midi;
    std::vector<std::uint8_t> message;

    // Last: starts once everything above exists.
    std::thread thread;

    ProcessorPump (const ProcessorPump&) = delete;
    ProcessorPump& operator= (const ProcessorPump&) = delete;
};
