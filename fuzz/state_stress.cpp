#include "ScratchHome.h"
#include "ScriptedFileDialogs.h"

#include "plugin/XerilProcessor.h"
#include "editor/XerilEditor.h"
#include "link/HardwareLink.h"
#include "plugin/PluginFactory.h"
#include "presets/PresetStore.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <thread>
#include <vector>

// The plug-in's state reached from every side at once, for a bounded number of rounds: a host
// thread saves and restores states that name a preset, the instrument sends selection and
// parameter frames through the input callback, and the message thread loads and saves presets,
// reads the current preset's name and applies the received frames, while the parameter tree's own
// timer writes the parameters' values into the tree. First in an instance whose window was never
// opened (the store driven as the librarian drives it), then through the preset bar and the port
// panel of windows opened and closed meanwhile. Run under ThreadSanitizer, which ends the program
// at its first report.
namespace
{
    constexpr int messageRounds = 150;
    constexpr int minimumHostRounds = 150;
    constexpr int minimumFrames = 5000;
    const juce::StringArray presetNames { "Alpha", "Beta", "Gamma" };

    struct Outside
    {
        std::atomic<bool> messageDone { false };
        std::atomic<int> hostRounds { 0 }, frames { 0 };

        // How many frames the message thread has applied for certain: the instrument waits for it
        // to catch up rather than outgrow the run, as a MIDI cable, far slower than the receiver,
        // never lets it fall behind.
        std::atomic<int> applied { 0 };
        static constexpr int backlog = 1024;

        bool goOn (const std::atomic<int>& done, int minimum) const { return done.load() < minimum || ! messageDone.load(); }

        void awaitReceiver (int sent) const
        {
            while (sent - applied.load() > backlog && ! messageDone.load())
                std::this_thread::sleep_for (std::chrono::microseconds (200));
        }
    };

    // As a host that saves and restores on a thread of its own, as LV2 hosts do and as a VST3 host
    // does while the wrapper's message thread is its own.
    void saveAndRestore (XerilProcessor& processor, const std::vector<juce::MemoryBlock>& states, Outside& outside)
    {
        for (; outside.goOn (outside.hostRounds, minimumHostRounds); ++outside.hostRounds)
        {
            const auto& state = states[static_cast<size_t> (outside.hostRounds) % states.size()];
            processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));

            juce::MemoryBlock saved;
            processor.getStateInformation (saved);
        }
    }

    // The instrument's front panel: mostly selections, which write the tree's working values, and
    // now and then a turned knob.
    void sendFrames (HardwareLink& link, Outside& outside)
    {
        std::mt19937 random (7);

        for (; outside.goOn (outside.frames, minimumFrames); ++outside.frames)
        {
            const auto value = static_cast<int> (random() % 128);
            const auto selection = outside.frames % 8 != 0;
            const auto index = selection ? 1 + static_cast<int> (random() % 2) : 0x20;
            const auto type = selection ? static_cast<int> (random() % 4) : 0;
            const juce::uint8 bytes[] = { 0xF0, 0x7D, 0x00, static_cast<juce::uint8> (index), static_cast<juce::uint8> (type),
                                          static_cast<juce::uint8> (value % 8), static_cast<juce::uint8> (value), 0xF7 };
            link.handleIncomingMidiMessage (nullptr, juce::MidiMessage (bytes, static_cast<int> (sizeof (bytes))));

            outside.awaitReceiver (outside.frames.load());
        }
    }

    std::vector<juce::MemoryBlock> namedStates (XerilProcessor& processor)
    {
        std::vector<juce::MemoryBlock> states;

        for (const auto& name : { presetNames[0], presetNames[1] })
        {
            processor.presetStore->loadPreset (name);

            // A state restored once carries the current preset's name from then on.
            juce::MemoryBlock state;
            processor.getStateInformation (state);
            processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
            processor.presetStore->loadPreset (name);
            processor.getStateInformation (state);
            states.push_back (state);
        }

        return states;
    }

    // Two presets that differ in every parameter, so that each load changes the tree.
    void writePresets (XerilProcessor& processor)
    {
        for (const auto& name : { presetNames[0], presetNames[1] })
        {
            for (auto* parameter : processor.getParameters())
                parameter->setValueNotifyingHost (name == presetNames[0] ? 0.0f : 1.0f);

            processor.presetStore->savePreset (name);
        }
    }

    // Each round of the message thread's work, then whatever must go before the instance does.
    template <typename Round, typename Finish>
    void run (const char* title, Round&& round, Finish&& finish)
    {
        auto* messageManager = juce::MessageManager::getInstance();
        XerilProcessor processor { PluginFactory::standardSetup() };
        writePresets (processor);
        const auto states = namedStates (processor);

        Outside outside;
        std::thread host ([&] { saveAndRestore (processor, states, outside); });
        std::thread instrument ([&] { sendFrames (*processor.hardwareLink, outside); });

        for (int i = 0; i < messageRounds || outside.goOn (outside.hostRounds, minimumHostRounds)
                        || outside.goOn (outside.frames, minimumFrames); ++i)
        {
            // Once its rounds are done, the message thread only waits for the others, so that they
            // are not kept from the lock for ever.
            if (i < messageRounds)
                round (processor, i);

            // Applies the received frames and lets the parameter tree's timer flush its values.
            const auto sent = outside.frames.load();
            messageManager->runDispatchLoopUntil (1);
            processor.hardwareLink->applyReceivedFrames();
            outside.applied = sent;

            if (i >= messageRounds)
                outside.messageDone = true;
        }

        outside.messageDone = true;
        host.join();
        instrument.join();
        processor.hardwareLink->applyReceivedFrames();
        finish();

        std::printf ("state stress, %s: %d host saves and restores, %d frames; no report\n", title, outside.hostRounds.load(),
                     outside.frames.load());
    }
}

int main()
{
    const ScratchHome home ("xeril-state-stress");
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;

    auto strayNames = 0;

    run ("no window ever opened", [&] (XerilProcessor& processor, int round)
    {
        auto& presets = *processor.presetStore;
        presets.loadPreset (presetNames[round % 2]);

        if (round % 5 == 0)
            presets.savePreset (presetNames[2]);

        // Whichever came last, a load, a save or a restore, it named one of these.
        if (! presetNames.contains (presets.getCurrentPreset()))
            ++strayNames;
    }, [] {});

    const auto dialogs = std::make_shared<ScriptedFileDialogs>();
    std::unique_ptr<XerilEditor> editor;

    run ("windows opened and closed", [&] (XerilProcessor& processor, int round)
    {
        // A window's preset bar reads the current preset's name when it opens; its port panel
        // opens the instrument's ports and links.
        if (round % 10 == 0)
        {
            editor = PluginFactory::createEditor (processor, dialogs);

            for (int tick = 0; tick < 3; ++tick)
            {
                editor->portPanel.timerCallback();
                juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
            }
        }

        auto& bar = editor->presetBar;
        (round % 2 == 0 ? bar.nextButton : bar.previousButton).triggerClick();

        if (round % 5 == 0)
        {
            bar.saveButton.triggerClick();
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
            dialogs->choose (processor.presetStore->folder().getChildFile (presetNames[2] + ".preset"));
        }

        // Reads the whole tree to send every parameter.
        if (round % 7 == 0)
            editor->portPanel.sendButton.triggerClick();

        processor.hardwareLink->deliverViewUpdates();

        if (round % 10 == 9)
            editor.reset();
    }, [&] { editor.reset(); });

    if (strayNames != 0)
    {
        std::printf ("state stress: the current preset's name was none of the presets' %d times\n", strayNames);
        return 1;
    }

    return 0;
}
