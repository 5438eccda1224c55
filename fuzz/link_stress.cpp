#include "TestSimulator.h"

#include "core/ParameterRecords.h"
#include "plugin/XerilProcessor.h"
#include "plugin/PluginFactory.h"
#include "link/HardwareLink.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <cstdio>
#include <random>
#include <thread>

// Every thread of the link at once, for a bounded number of rounds: the instrument floods frames
// into the receiver, an audio thread runs blocks with host MIDI and automation, and the message
// thread swaps ports, registers and withdraws an editor, and saves and restores the state. Then, on
// an open port, a host thread automates one parameter while the message thread applies the
// instrument's values of another: the automation's last value must reach the instrument every
// time. Run under ThreadSanitizer, which ends the program at its first report.
namespace
{
    constexpr int floodFrames = 20000;
    constexpr int audioBlocks = 4000;
    constexpr int messageRounds = 400;
    constexpr int automationTrials = 200;
    constexpr int framesPerTrial = 20;
    const juce::String automated { "FLT_RESONANCE" };

    class CountingView final : public LinkView
    {
    public:
        void flashSendIcon() override { ++updates; }
        void flashReceiveIcon() override { ++updates; }
        void refreshControl (int, float) override { ++updates; }
        void markPresetModified() override { ++updates; }
        void refreshModulationCaption (int) override { ++updates; }

        int updates = 0;
    };

    void flood (TestSimulator& simulator)
    {
        std::mt19937 random (3);
        const auto& entries = SysexMap::entries();

        for (int i = 0; i < floodFrames; ++i)
        {
            const auto& entry = entries[random() % entries.size()];

            // The automated parameter's values come only from the host, so its last one is known.
            if (automated == entry.parameterID)
                continue;

            if (i % 50 == 0)
                simulator.select (0x01, static_cast<std::uint8_t> (i % 4), static_cast<std::uint16_t> (i % 8));
            else
                simulator.turnControl (entry.parameterID, static_cast<int> (random() % 1024));
        }
    }

    void play (XerilProcessor& processor)
    {
        std::mt19937 random (5);
        juce::AudioBuffer<float> audio (2, 128);
        juce::MidiBuffer midi;
        const auto& parameters = processor.getParameters();
        const juce::uint8 sysex[] = { 0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7 };

        for (int block = 0; block < audioBlocks; ++block)
        {
            midi.clear();
            midi.addEvent (juce::MidiMessage::noteOn (1, 40 + block % 40, (juce::uint8) 100), 0);
            midi.addEvent (juce::MidiMessage::noteOff (1, 40 + block % 40), 64);

            if (block % 10 == 0)
                midi.addEvent (sysex, (int) sizeof (sysex), 100);

            for (int i = 0; i < 4; ++i)
                parameters[static_cast<int> (random() % static_cast<unsigned> (parameters.size()))]
                    ->setValueNotifyingHost (static_cast<float> (random() % 1000) / 999.0f);

            processor.processBlock (audio, midi);
        }
    }

    // Runs the message loop until every job is done.
    void runUntil (const std::atomic<int>& finished, int jobs)
    {
        while (finished.load() < jobs)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }

    // The host automates one parameter on its own thread while the instrument's values of another
    // are applied; returns the trials whose last automated value missed the instrument.
    int automateWhileApplying (XerilProcessor& processor, TestSimulator& simulator)
    {
        auto& link = *processor.hardwareLink;
        auto& parameter = *processor.parameterTree.getParameter (automated);
        auto misses = 0;

        for (int trial = 0; trial < automationTrials; ++trial)
        {
            std::atomic<int> finished { 0 };
            const auto last = 1 + (trial * 37) % 1000;

            std::thread instrument ([&]
            {
                for (int i = 0; i < framesPerTrial; ++i)
                    simulator.turnControl ("FLT_CUTOFF", (trial * framesPerTrial + i) % 1024);

                ++finished;
            });

            std::thread automation ([&]
            {
                for (int i = framesPerTrial; i >= 0; --i)
                    parameter.setValueNotifyingHost (parameter.convertTo0to1 (static_cast<float> (last + i)));

                ++finished;
            });

            runUntil (finished, 2);
            instrument.join();
            automation.join();
            simulator.waitUntilDelivered();
            link.applyReceivedFrames();

            // The sender thread may still hold the last frame it took; the port changes hands only
            // once it is written.
            while (link.sender().hasPending())
                juce::MessageManager::getInstance()->runDispatchLoopUntil (1);

            link.closeOutput();

            if (simulator.valueOf (automated) != last)
                ++misses;

            link.openOutput (XerilSimulator::deviceIdentifier);
        }

        return misses;
    }
}

int main()
{
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    auto* messageManager = juce::MessageManager::getInstance();

    const auto clock = std::make_shared<SystemLinkClock>();
    const auto simulator = std::make_shared<TestSimulator> (*clock);
    auto processor = std::make_unique<XerilProcessor> (PluginFactory::standardSetup());
    processor->hardwareLink = std::make_unique<HardwareLink> (
        processor->linkParts(), HardwareLink::Setup { simulator, clock, LinkOutput::Driver::ownThread });

    auto& link = *processor->hardwareLink;
    const auto simulatorID = XerilSimulator::deviceIdentifier;
    link.openOutput (simulatorID);
    link.openInput (simulatorID);

    CountingView view;
    std::atomic<int> finished { 0 };

    std::thread instrument ([&] { flood (*simulator); ++finished; });
    std::thread audio ([&] { play (*processor); ++finished; });

    for (int round = 0; round < messageRounds || finished.load() < 2; ++round)
    {
        switch (round % 6)
        {
            case 0: link.closeOutput(); break;
            case 1: link.openOutput (simulatorID); break;
            case 2: link.openInput (simulatorID); break;
            case 3: link.setView (round % 12 == 3 ? &view : nullptr); break;
            default: break;
        }

        juce::MemoryBlock state;
        processor->getStateInformation (state);
        processor->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
        link.sendLinkRequest();
        processor->parameterTree.getParameter ("FLT_CUTOFF")->setValueNotifyingHost (static_cast<float> (round % 100) / 99.0f);

        messageManager->runDispatchLoopUntil (2);
        link.deliverViewUpdates();
    }

    instrument.join();
    audio.join();
    simulator->waitUntilDelivered();
    link.applyReceivedFrames();
    link.setView (nullptr);

    link.openOutput (simulatorID);
    link.openInput (simulatorID);
    const auto misses = automateWhileApplying (*processor, *simulator);
    processor.reset();

    std::printf ("link stress: %d frames flooded, %d audio blocks, %d editor updates; automation missed the instrument in %d of %d trials\n",
                 floodFrames, audioBlocks, view.updates, misses, automationTrials);
    return misses == 0 ? 0 : 1;
}
