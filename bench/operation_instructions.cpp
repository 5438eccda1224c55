// The instructions that one operation of the plug-in costs, for the instruction-count comparison
// (bench/instruction_counts.sh): two cores share too much to tell small differences in time.
// Only the host's view of the plug-in is used, so that the same program measures any version.
//
// Usage: operation_instructions OPERATION REPEATS, run under callgrind with --instr-atstart=no;
// only the repeated operation itself is counted. createPluginFilter is declared by JUCE.
#include "ScratchHome.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <valgrind/callgrind.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>


namespace
{
    std::unique_ptr<juce::AudioProcessor> makeInstance()
    {
        return std::unique_ptr<juce::AudioProcessor> (createPluginFilter());
    }

    void settle() { juce::MessageManager::getInstance()->runDispatchLoopUntil (0); }

    // Runs the operation repeats times with counting on, and nothing else.
    void count (int repeats, const std::function<void (int)>& operation)
    {
        CALLGRIND_ZERO_STATS;
        CALLGRIND_START_INSTRUMENTATION;

        for (int i = 0; i < repeats; ++i)
            operation (i);

        CALLGRIND_STOP_INSTRUMENTATION;
        CALLGRIND_DUMP_STATS_AT ("operation");
    }
}

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf (stderr, "usage: operation_instructions construction|block|change|save|restore REPEATS\n");
        return 2;
    }

    const ScratchHome home ("xeril-instruction-counts");
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto operation = std::string (argv[1]);
    const auto repeats = std::atoi (argv[2]);

    // The first instance creates the preset folder and the default preset: not what is counted.
    auto processor = makeInstance();
    processor->prepareToPlay (48000.0, 512);
    settle();

    if (operation == "construction")
    {
        processor.reset();
        count (repeats, [] (int) { makeInstance().reset(); });
    }
    else if (operation == "block")
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;

        count (repeats, [&] (int)
        {
            midi.clear();

            for (int n = 0; n < 16; ++n)
                midi.addEvent (juce::MidiMessage::noteOn (1, 36 + n, 0.5f), n * 32);

            processor->processBlock (buffer, midi);
        });
    }
    else if (operation == "change")
    {
        // Host automation: a new value for one parameter after another.
        auto& parameters = processor->getParameters();
        count (repeats, [&] (int i)
        {
            auto* parameter = parameters[i % parameters.size()];
            parameter->setValue ((i / parameters.size()) % 2 == 0 ? 0.75f : 0.25f);
            parameter->sendValueChangedMessageToListeners (parameter->getValue());
        });
    }
    else if (operation == "save")
    {
        juce::MemoryBlock state;
        count (repeats, [&] (int)
        {
            state.reset();
            processor->getStateInformation (state);
        });
    }
    else if (operation == "restore")
    {
        // Two states that differ in every parameter, restored in turn.
        juce::MemoryBlock states[2];

        for (int s = 0; s < 2; ++s)
        {
            for (auto* parameter : processor->getParameters())
                parameter->setValueNotifyingHost (s == 0 ? 0.25f : 0.75f);

            processor->getStateInformation (states[s]);
        }

        settle();
        count (repeats, [&] (int i)
        {
            const auto& state = states[i % 2];
            processor->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
        });
    }
    else
    {
        std::fprintf (stderr, "unknown operation %s\n", operation.c_str());
        return 2;
    }

    processor.reset();
    settle();
    return 0;
}
