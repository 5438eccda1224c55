#include "ScratchHome.h"

#include "core/ParameterRecords.h"
#include "plugin/XerilProcessor.h"
#include "link/XerilSimulator.h"
#include "plugin/PluginFactory.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <cstdio>
#include <random>
#include <thread>
#include <vector>

// The processor's own shared state under every thread at once, for a bounded number of rounds: a
// second thread applies the instrument's values through the edit path (as any thread may), an audio
// thread runs blocks while the transport starts and stops, a host thread saves and restores states
// that carry port choices, and the message thread opens and closes drag gestures, saves and
// restores the state, changes the port choices and opens the ports that restored states ask for
// (the simulator's, whose threads come and go with them). Run under ThreadSanitizer, which ends
// the program at its first report.
namespace
{
    constexpr int appliedValues = 20000;
    constexpr int audioBlocks = 4000;
    constexpr int messageRounds = 400;
    constexpr int hostRestores = 300;

    class TogglingPlayHead final : public juce::AudioPlayHead
    {
    public:
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setIsPlaying ((++calls & 64) != 0);
            return info;
        }

    private:
        mutable int calls = 0;
    };

    void applyValues (XerilProcessor& processor)
    {
        std::mt19937 random (11);

        for (int i = 0; i < appliedValues; ++i)
        {
            const auto row = static_cast<int> (random() % 95);
            processor.edits.apply (row, static_cast<float> (random() % 1024) / 1023.0f, EditOrigin::instrumentFrame);
        }
    }

    void play (XerilProcessor& processor)
    {
        TogglingPlayHead head;
        processor.setPlayHead (&head);
        juce::AudioBuffer<float> audio (2, 64);
        juce::MidiBuffer midi;
        midi.ensureSize (256);

        for (int block = 0; block < audioBlocks; ++block)
        {
            midi.clear();
            midi.addEvent (juce::MidiMessage::noteOn (1, 60 + block % 12, 0.5f), 0);
            processor.processBlock (audio, midi);
        }

        processor.setPlayHead (nullptr);
    }

    juce::MemoryBlock stateWith (XerilProcessor& processor, const PortChoices& choices)
    {
        processor.ports.setMidiInputName (choices.inputName);
        processor.ports.setMidiOutputName (choices.outputName);
        processor.ports.setMidiChannel (choices.channel);

        juce::MemoryBlock state;
        processor.getStateInformation (state);
        return state;
    }

    // As a host that saves and restores on a thread of its own: states that connect to the
    // simulator and states that choose nothing, each restore handing its choices to the message
    // thread.
    void restoreStates (XerilProcessor& processor, const std::vector<juce::MemoryBlock>& states)
    {
        for (int i = 0; i < hostRestores; ++i)
        {
            const auto& state = states[static_cast<size_t> (i) % states.size()];
            processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));

            juce::MemoryBlock saved;
            processor.getStateInformation (saved);
        }
    }
}

int main()
{
    const ScratchHome home ("xeril-core-stress");

    {
        const juce::ScopedJuceInitialiser_GUI juceInitialiser;
        XerilProcessor processor { PluginFactory::standardSetup() };
        processor.prepareToPlay (48000.0, 64);

        const auto simulator = XerilSimulator::deviceName;
        const std::vector<juce::MemoryBlock> states { stateWith (processor, { simulator, simulator, 5 }),
                                                      stateWith (processor, { {}, {}, 9 }) };
        stateWith (processor, {});

        std::atomic<bool> done { false }, restored { false };
        std::thread applier ([&] { applyValues (processor); });
        std::thread audio ([&] { play (processor); done = true; });
        std::thread host ([&] { restoreStates (processor, states); restored = true; });

        const juce::StringArray dragged { "FLT_CUTOFF", "LFO_RATE", "MOD2_SRC", "EG1_DECAY" };

        for (int round = 0; round < messageRounds || ! done || ! restored; ++round)
        {
            const auto row = parameterRecords.rowOf (dragged[round % dragged.size()]);

            // What a panel does around a drag, racing the applied values.
            processor.edits.begin (row);
            processor.edits.set (row, static_cast<float> (round % 100) / 100.0f, EditOrigin::drag);
            processor.edits.end (row);

            if (round % 20 == 0)
            {
                juce::MemoryBlock state;
                processor.getStateInformation (state);
                processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
            }

            // The user picks other ports while a restored state's choices are on their way.
            if (round % 7 == 0)
            {
                processor.ports.setMidiInputName (round % 2 == 0 ? simulator : juce::String());
                processor.ports.setMidiChannel (1 + round % 16);
            }

            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        }

        applier.join();
        audio.join();
        host.join();
    }

    std::puts ("core_stress: no race reported");
    return 0;
}
