#include "Eventually.h"
#include "LinkTestSupport.h"
#include "PortPanelRig.h"
#include "VirtualMidiDevices.h"

#include "editor/PortPanel.h"
#include "presets/PresetStore.h"

#include <gtest/gtest.h>

#include <thread>

void PrintTo (const PortChoices& choices, std::ostream* out)
{
    *out << "{ \"" << choices.inputName << "\", \"" << choices.outputName << "\", " << choices.channel << " }";
}

namespace
{
    // What the user sees of one direction: the device name, or why the chosen one is not open.
    juce::String shown (const juce::ComboBox& box)
    {
        return box.getSelectedId() != 0 ? box.getText() : "[" + box.getTextWhenNothingSelected() + "]";
    }

    // A session in which the user picked XERIL, the second device of its lists, and channel 7.
    juce::MemoryBlock stateChoosingXeril()
    {
        PanelRig earlier ({ "Keyboard", "XERIL" }, "earlier-");
        auto& panel = earlier.openPanel();
        panel.inputBox.setSelectedId (2, juce::sendNotificationSync);
        panel.outputBox.setSelectedId (2, juce::sendNotificationSync);
        panel.channelBox.setSelectedId (7, juce::sendNotificationSync);
        EXPECT_EQ (earlier.openInputs(), juce::StringArray ("earlier-XERIL-in"));
        return earlier.saveState();
    }

    // The state as it is saved without port choices, as every state was before they were kept.
    juce::MemoryBlock stateWithoutChoices()
    {
        PanelRig earlier ({ "XERIL" }, "earlier-");
        earlier.processor->parameterTree.getParameter ("FLT_CUTOFF")->setValueNotifyingHost (0.25f);
        return earlier.saveState();
    }
}

// A musician reopens a project and presses play: the instance the host restores connects to the
// devices chosen before, found by name, without its window ever opening.
TEST (ReconnectedSession, RestoredStateOpensTheChosenDevicesWithoutAWindow)
{
    const auto saved = stateChoosingXeril();
    PanelRig reopened ({ "Keyboard", "Other", "XERIL" }, "today-");

    // Some hosts restore on a thread of their own; the ports open on the message thread.
    std::thread hostThread ([&] { reopened.restore (saved); });
    hostThread.join();
    EXPECT_EQ (reopened.openAttempts(), 0) << "opened on the host's thread";

    // Saved again before the ports opened, the state still holds the choices.
    const PortChoices expected { "XERIL", "XERIL", 7 };
    EXPECT_EQ (reopened.processor->ports.saved(), expected);

    EXPECT_TRUE (eventually ([&]
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        return reopened.link().hasInput() && reopened.link().hasOutput();
    }));

    EXPECT_EQ (reopened.openInputs(), juce::StringArray ("today-XERIL-in"));
    EXPECT_EQ (reopened.whereHostNotesGo(), juce::StringArray ("today-XERIL-out"));
    EXPECT_EQ (reopened.processor->ports.midiInputName, "XERIL");
    EXPECT_EQ (reopened.processor->ports.midiOutputName, "XERIL");
    EXPECT_EQ (reopened.processor->ports.midiChannel, 7);

    // Restoring the same state again (an undo, a host's compare) leaves the ports as they are.
    reopened.restore (reopened.saveState());
    reopened.processor->reconnectRestoredPorts();
    EXPECT_EQ (reopened.openAttempts(), 2);

    // The window shows the restored choices and opens nothing again.
    auto& panel = reopened.openPanel();
    EXPECT_EQ (shown (panel.inputBox), "XERIL");
    EXPECT_EQ (shown (panel.outputBox), "XERIL");
    EXPECT_EQ (panel.channelBox.getSelectedId(), 7);
    reopened.tick();
    reopened.tick();
    EXPECT_EQ (reopened.openAttempts(), 2);
    EXPECT_EQ (reopened.whereHostNotesGo(), juce::StringArray ("today-XERIL-out"));
}

// A state that carries no choices (saved before they were kept, or by an instance nobody
// connected) restores exactly as it always did: nothing opens, nothing open closes, and saved
// again it is the same state.
TEST (ReconnectedSession, StateWithoutChoicesOpensNothingAndLeavesOpenPortsAlone)
{
    struct Case
    {
        const char* name;
        bool connectedBefore;
    };

    const auto saved = stateWithoutChoices();
    ASSERT_FALSE (juce::String::fromUTF8 (static_cast<const char*> (saved.getData()) + 8, static_cast<int> (saved.getSize()) - 9)
                      .contains (PortChoices::tag.toString()));

    for (const auto c : { Case { "never connected", false }, Case { "connected by hand", true } })
    {
        SCOPED_TRACE (c.name);
        PanelRig session ({ "Keyboard", "XERIL" }, "today-");

        if (c.connectedBefore)
        {
            auto& panel = session.openPanel();
            panel.outputBox.setSelectedId (1, juce::sendNotificationSync);
            session.panel.reset();
        }

        const auto attemptsBefore = session.openAttempts();
        session.restore (saved);
        session.processor->reconnectRestoredPorts();

        EXPECT_EQ (session.openAttempts(), attemptsBefore);
        EXPECT_EQ (session.whereHostNotesGo(), c.connectedBefore ? juce::StringArray ("today-Keyboard-out") : juce::StringArray());
        EXPECT_EQ (session.processor->ports.midiOutputName, c.connectedBefore ? "Keyboard" : "");

        if (! c.connectedBefore)
        {
            EXPECT_EQ (session.saveState(), saved);
        }
    }
}

// The chosen device is not plugged in today: nothing else opens in its place, the window says it
// is missing, and it opens once it is back.
TEST (ReconnectedSession, MissingDeviceOpensNothingAndShowsAsMissing)
{
    const auto saved = stateChoosingXeril();
    PanelRig reopened ({ "Keyboard" }, "today-");
    reopened.restore (saved);
    reopened.processor->reconnectRestoredPorts();

    EXPECT_FALSE (reopened.link().hasInput());
    EXPECT_FALSE (reopened.link().hasOutput());
    EXPECT_EQ (reopened.openAttempts(), 0);

    auto& panel = reopened.openPanel();
    EXPECT_EQ (shown (panel.inputBox), "[XERIL (missing)]");
    EXPECT_EQ (shown (panel.outputBox), "[XERIL (missing)]");

    reopened.tick();
    EXPECT_EQ (shown (panel.outputBox), "[XERIL (missing)]");
    EXPECT_EQ (reopened.openAttempts(), 0);
    EXPECT_TRUE (reopened.whereHostNotesGo().isEmpty());

    reopened.plug ("XERIL", "today-XERIL");
    reopened.tick();
    EXPECT_EQ (shown (panel.inputBox), "XERIL");
    EXPECT_EQ (reopened.openInputs(), juce::StringArray ("today-XERIL-in"));
    EXPECT_EQ (reopened.whereHostNotesGo(), juce::StringArray ("today-XERIL-out"));
}

// Presets travel between machines with other devices: a preset file holds no port choice, and
// loading one, even a file that holds a state's choices, changes neither the choices nor the ports.
TEST (ReconnectedSession, PresetsNeitherStoreNorChangePortChoices)
{
    PresetStore::defaultDirectory().deleteRecursively();
    PanelRig session ({ "Keyboard", "XERIL" }, "today-");
    session.restore (stateChoosingXeril());
    session.processor->reconnectRestoredPorts();
    ASSERT_EQ (session.openInputs(), juce::StringArray ("today-XERIL-in"));

    auto& presets = *session.processor->presetStore;
    ASSERT_TRUE (presets.savePreset ("Travelling"));
    const auto presetText = presets.presetFile ("Travelling").loadFileAsString();
    EXPECT_FALSE (presetText.contains (PortChoices::tag.toString()));
    EXPECT_FALSE (presetText.contains ("XERIL\""));

    // A state blob's XML put in the preset folder by hand.
    const auto blob = session.saveState();
    const auto stateText = juce::String::fromUTF8 (static_cast<const char*> (blob.getData()) + 8, static_cast<int> (blob.getSize()) - 9);
    ASSERT_TRUE (stateText.contains (PortChoices::tag.toString()));
    ASSERT_TRUE (presets.presetFile ("FromAState").replaceWithText (stateText));

    auto& panel = session.openPanel();
    panel.outputBox.setSelectedId (1, juce::sendNotificationSync);
    panel.inputBox.setSelectedId (1, juce::sendNotificationSync);
    panel.channelBox.setSelectedId (3, juce::sendNotificationSync);
    session.panel.reset();
    const PortChoices chosen { "Keyboard", "Keyboard", 3 };
    const auto attempts = session.openAttempts();

    for (const auto* name : { "Travelling", "FromAState" })
    {
        SCOPED_TRACE (name);
        ASSERT_TRUE (presets.loadPreset (name));
        session.processor->reconnectRestoredPorts();

        EXPECT_EQ (session.processor->ports.saved(), chosen);
        EXPECT_EQ (session.openAttempts(), attempts);
        EXPECT_EQ (session.openInputs(), juce::StringArray ("today-Keyboard-in"));
        EXPECT_EQ (session.whereHostNotesGo(), juce::StringArray ("today-Keyboard-out"));
    }
}
