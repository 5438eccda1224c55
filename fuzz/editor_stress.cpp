#include "ScratchHome.h"
#include "ScriptedFileDialogs.h"
#include "TestSimulator.h"

#include "core/ParameterRecords.h"
#include "plugin/XerilProcessor.h"
#include "editor/XerilEditor.h"
#include "link/HardwareLink.h"
#include "plugin/PluginFactory.h"
#include "presets/PresetStore.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <random>
#include <thread>

// The editor opened and closed over and over on the message thread while everything else an
// instance does goes on: an audio thread runs blocks with notes, a host thread automates
// parameters, and the instrument floods frames into the receiver. Each editor connects through
// its own port panel and is fed by the link's news. Run under ThreadSanitizer, which ends the
// program at its first report.
namespace
{
    // The other threads keep going for as long as editors are opened and closed, and at least
    // this far.
    constexpr int minimumFrames = 20000;
    constexpr int minimumAudioBlocks = 3000;
    constexpr int minimumAutomationChanges = 20000;
    constexpr int editorRounds = 300;

    std::atomic<bool> editorsDone { false };

    // The frames that reached the receiver, and those the message thread has applied for certain:
    // the instrument waits for the receiver to catch up rather than outgrow the run, as a MIDI
    // cable, far slower than the receiver, never lets it fall behind.
    std::atomic<int> framesDelivered { 0 }, framesApplied { 0 };
    constexpr int backlog = 1024;

    bool goOn (int done, int minimum) { return done < minimum || ! editorsDone.load(); }

    int flood (TestSimulator& simulator)
    {
        std::mt19937 random (3);
        const auto& entries = SysexMap::entries();
        auto frames = 0;

        for (; goOn (frames, minimumFrames); ++frames)
        {
            simulator.turnControl (entries[random() % entries.size()].parameterID, static_cast<int> (random() % 1024));

            if (frames % 64 == 0)
            {
                simulator.waitUntilDelivered();
                framesDelivered = frames + 1;

                while (frames - framesApplied.load() > backlog && ! editorsDone.load())
                    std::this_thread::sleep_for (std::chrono::microseconds (200));
            }
        }

        return frames;
    }

    int play (XerilProcessor& processor)
    {
        juce::AudioBuffer<float> audio (2, 128);
        juce::MidiBuffer midi;
        auto block = 0;

        for (; goOn (block, minimumAudioBlocks); ++block)
        {
            midi.clear();
            midi.addEvent (juce::MidiMessage::noteOn (1, 40 + block % 40, (juce::uint8) 100), 0);
            midi.addEvent (juce::MidiMessage::noteOff (1, 40 + block % 40), 64);
            processor.processBlock (audio, midi);
        }

        return block;
    }

    int automate (XerilProcessor& processor)
    {
        std::mt19937 random (5);
        const auto& parameters = processor.getParameters();
        auto changes = 0;

        for (; goOn (changes, minimumAutomationChanges); ++changes)
            parameters[static_cast<int> (random() % static_cast<unsigned> (parameters.size()))]
                ->setValueNotifyingHost (static_cast<float> (random() % 1000) / 999.0f);

        return changes;
    }
}

int main()
{
    const ScratchHome home ("xeril-editor-stress");
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    auto* messageManager = juce::MessageManager::getInstance();

    const auto clock = std::make_shared<SystemLinkClock>();
    const auto simulator = std::make_shared<TestSimulator> (*clock);
    auto processor = std::make_unique<XerilProcessor> (
        XerilProcessor::Setup { simulator, clock, false, PresetStore::defaultDirectory() });
    const auto dialogs = std::make_shared<ScriptedFileDialogs>();

    auto frames = 0, blocks = 0, changes = 0;
    std::thread instrument ([&] { frames = flood (*simulator); });
    std::thread audio ([&] { blocks = play (*processor); });
    std::thread host ([&] { changes = automate (*processor); });

    for (int round = 0; round < editorRounds; ++round)
    {
        auto editor = PluginFactory::createEditor (*processor, dialogs);

        // The port panel's ticks: the first opens the simulator's ports, the later ones check
        // the link; between them the link's news and the received frames are delivered.
        for (int tick = 0; tick < 3; ++tick)
        {
            editor->portPanel.timerCallback();
            const auto delivered = framesDelivered.load();
            messageManager->runDispatchLoopUntil (2);
            processor->hardwareLink->applyReceivedFrames();
            framesApplied = delivered;
            processor->hardwareLink->deliverViewUpdates();
        }

        if (round % 10 == 0)
        {
            editor->portPanel.sendButton.triggerClick();
            editor->portPanel.receiveButton.triggerClick();
            messageManager->runDispatchLoopUntil (2);
        }
    }

    editorsDone = true;
    instrument.join();
    audio.join();
    host.join();
    simulator->waitUntilDelivered();
    processor->hardwareLink->applyReceivedFrames();
    processor.reset();

    std::printf ("editor stress: %d editors opened and closed during %d frames, %d audio blocks and %d automation "
                 "changes; no report\n",
                 editorRounds, frames, blocks, changes);
    return 0;
}
