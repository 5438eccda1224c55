#include "standalone/ProcessorPump.h"

namespace
{
    constexpr double sampleRate = 44100.0;
}

ProcessorPump::ProcessorPump (juce::AudioProcessor& p)
    : processor (p),
      audio (juce::jmax (1, p.getTotalNumOutputChannels()), blockSize),
      message (static_cast<std::size_t> (queueBytes))
{
    // Each event in a MidiBuffer takes a few bytes more than in the queue: twice the queue's size
    // holds whatever one block takes out of it, so adding never allocates.
    midi.ensureSize (2 * static_cast<std::size_t> (queueBytes));

    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);
    thread = std::thread ([this] { run(); });
}

ProcessorPump::~ProcessorPump()
{
    stopping.store (true);
    wake.interrupt();
    thread.join();
    processor.releaseResources();
}

bool ProcessorPump::post (const juce::MidiMessage& m)
{
    {
        const std::lock_guard lock (posting);

        if (! queue.push (m.getRawData(), m.getRawDataSize()))
        {
            dropped.fetch_add (1, std::memory_order_relaxed);
            return false;
        }
    }

    wake.notify();
    return true;
}

void ProcessorPump::run()
{
    juce::Thread::setCurrentThreadName ("MIDI forwarding");

    while (! stopping.load())
    {
        const auto ticket = wake.prepareWait();

        if (queue.isEmpty())
        {
            wake.wait (ticket);
            continue;
        }

        runBlock();
    }
}

void ProcessorPump::runBlock()
{
    midi.clear();

    // Every message lands at the block's start, in the order it arrived: the processor forwards
    // them at once whatever their position.
    while (queue.nextSize() > 0)
    {
        const auto size = queue.pop (message.data());
        midi.addEvent (message.data(), size, 0);
    }

    audio.clear();

    const juce::ScopedLock lock (processor.getCallbackLock());

    if (! processor.isSuspended())
        processor.processBlock (audio, midi);
}
