// The plug-in's hot and start-up paths, each against the bare JUCE work it is built on.
#include "ScratchHome.h"
#include "bare/BareProcessor.h"

#include "plugin/XerilProcessor.h"
#include "plugin/PluginFactory.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
    juce::MidiBuffer makeMidi (int numEvents)
    {
        juce::MidiBuffer midi;
        for (int i = 0; i < numEvents; ++i)
            midi.addEvent (juce::MidiMessage::noteOn (1, 36 + i % 60, 0.5f), (i * 2) % 512);
        return midi;
    }

    // The plug-in as a host creates it.
    struct Plugin final : XerilProcessor
    {
        Plugin() : XerilProcessor (PluginFactory::standardSetup()) {}
    };

    template <typename Processor>
    void processBlock (benchmark::State& state)
    {
        Processor processor;
        processor.prepareToPlay (48000.0, 512);
        juce::AudioBuffer<float> buffer (2, 512);
        const auto midi = makeMidi (static_cast<int> (state.range (0)));
        auto block = midi;

        for (auto _ : state)
        {
            // A host hands over a buffer that holds something; asking for a write pointer marks
            // it so, and both processors then really clear it.
            benchmark::DoNotOptimize (buffer.getWritePointer (0));
            processor.processBlock (buffer, block);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }
    }

    template <typename Processor>
    void construction (benchmark::State& state)
    {
        for (auto _ : state)
        {
            {
                Processor processor;
                benchmark::DoNotOptimize (&processor);
            }

            // In a host the message loop runs between instances; without it, what each instance
            // posts would pile up and slow the next one.
            state.PauseTiming();
            juce::MessageManager::getInstance()->runDispatchLoopUntil (0);
            state.ResumeTiming();
        }
    }

    template <typename Processor>
    void saveState (benchmark::State& state)
    {
        Processor processor;
        juce::MemoryBlock block;

        for (auto _ : state)
        {
            block.reset();
            processor.getStateInformation (block);
            benchmark::DoNotOptimize (block.getData());
        }
    }
}

BENCHMARK_TEMPLATE (processBlock, BareProcessor)->Arg (0)->Arg (16)->Arg (256);
BENCHMARK_TEMPLATE (processBlock, Plugin)->Arg (0)->Arg (16)->Arg (256);
BENCHMARK_TEMPLATE (construction, BareProcessor)->Unit (benchmark::kMicrosecond);
BENCHMARK_TEMPLATE (construction, Plugin)->Unit (benchmark::kMicrosecond);
BENCHMARK_TEMPLATE (saveState, BareProcessor)->Unit (benchmark::kMicrosecond);
BENCHMARK_TEMPLATE (saveState, Plugin)->Unit (benchmark::kMicrosecond);

int main (int argc, char** argv)
{
    const ScratchHome home ("xeril-bench-home");
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
