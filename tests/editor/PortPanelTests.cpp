/*
 * Drives the editor's MIDI port panel through PanelRig, which provides virtual MIDI devices, a
 * processor and, optionally, a simulated instrument. rig.tick() advances the panel by one timer
 * round. Tests cover which ports the first tick opens and how loop-back ports are skipped. They
 * cover how an unplugged, swapped, refused or same-named device is handled, and how the link label
 * and the send and receive buttons follow the link check. They also check that chosen ports and
 * channel outlive the panel. The helpers read what a box shows, recognise the link request and
 * list transferable parameters whose values differ from the simulator's.
 */
#include "LinkTestSupport.h"
#include "PortPanelRig.h"
#include "VirtualMidiDevices.h"
#include "WidgetGallery.h"

#include "core/ParameterRecords.h"
#include "editor/PortPanel.h"
#include "link/SysexMap.h"
#include "ui/Icons.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
    // The accent is the flash colour; the other two are the link label's text colours when linked
    // and unlinked.
    const juce::Colour accent { 0xFFEB460A };
    const juce::Colour linkedGreen { 0xFF7DF00A };
    const juce::Colour unlinkedRed { 0xFFFF1423 };
    // Label texts expected when linked to the simulator, and when a loop-back port answers in the
    // instrument's place.
    const juce::String simulatorLink { "Linked (HW:1.1 SW:1.1)" };
    const juce::String loopBackLink { "Linked (HW:0.0 SW:0.0)" };

    // What the user sees of one direction: the text in the box (a device name, or why the chosen
    // device is not open) and whether an item is selected.
    juce::String shown (const juce::ComboBox& box)
    {
        // A selected ID of 0 means nothing is selected. The text then comes from the
        // nothing-selected text and is bracketed here so it cannot be mistaken for a device name,
        // as in [Name (missing)].
        return box.getSelectedId() != 0 ? box.getText() : "[" + box.getTextWhenNothingSelected() + "]";
    }

    // The whole message must match the fixed request byte for byte.
    bool isLinkRequest (const juce::MidiMessage& message)
    {
        return bytesOf (message) == std::vector<juce::uint8> { 0xF0, 0x7D, 0x00, 0x0F, 0x00, 0x00, 0x00, 0xF7 };
    }

    // Checks the label and both buttons together. Linked means the text starts with "Linked (":
    // the text is then green, and each button is enabled, toggled on and shows the pointing-hand
    // cursor. Otherwise the text is red and each button is disabled, off and shows the normal
    // cursor.
    void expectLinkShown (PortPanel& panel, const juce::String& text, const juce::String& context)
    {
        const auto linked = text.startsWith ("Linked (");
        EXPECT_EQ (panel.linkLabel.getText(), text) << context;
        EXPECT_EQ (panel.linkLabel.findColour (juce::Label::textColourId), linked ? linkedGreen : unlinkedRed) << context;

        for (auto* button : { &panel.sendButton, &panel.receiveButton })
        {
            EXPECT_EQ (button->isEnabled(), linked) << context << ", " << button->getTitle();
            EXPECT_EQ (button->getToggleState(), linked) << context << ", " << button->getTitle();
            EXPECT_TRUE (button->getMouseCursor() == (linked ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor))
                << context << ", " << button->getTitle();
        }
    }

    // Draws a plain value by kind: 0 to 1023 for a continuous parameter, any index into the
    // choices for a list, and 0 or 1 for anything else.
    float randomPlain (const ParameterRecord& record, std::mt19937& random)
    {
        switch (record.kind)
        {
            case ParameterRecord::continuous: return static_cast<float> (std::uniform_int_distribution<int> (0, 1023) (random));
            case ParameterRecord::list: return static_cast<float> (std::uniform_int_distribution<int> (0, record.choices.size() - 1) (random));
            default: return static_cast<float> (std::uniform_int_distribution<int> (0, 1) (random));
        }
    }

    // Gives every parameter a random value without sending it, as values from the instrument are
    // applied.
    void scramble (XerilProcessor& processor)
    {
        // The fixed seed makes the scrambled values, and so any failure, repeat from run to run.
        std::mt19937 random (1234);

        for (int row = 0; row < ParameterRecords::numRows; ++row)
        {
            const auto& record = parameterRecords[row];
            auto& parameter = *processor.parameterTree.getParameter (record.ID);
            // convertTo0to1 turns the drawn plain value into the normalised form that edits.apply
            // takes.
            processor.edits.apply (row, parameter.convertTo0to1 (randomPlain (record, random)), EditOrigin::instrumentFrame);
        }
    }

    // Every parameter that travels, whose value on the instrument differs from the plug-in's.
    juce::StringArray differences (XerilProcessor& processor, const TestSimulator& simulator)
    {
        juce::StringArray result;

        // Walks the sysex map, so only parameters with a wire entry are compared.
        for (const auto& entry : SysexMap::entries())
        {
            const auto& record = parameterRecords[parameterRecords.rowOf (entry.parameterID)];
            auto& parameter = *processor.parameterTree.getParameter (entry.parameterID);
            // Each plug-in value goes back to plain, then to its wire form, with the highest
            // choice index as the list range. It is then compared with what the simulator holds.
            const auto wire = SysexMap::toWire (entry.kind, parameter.convertFrom0to1 (parameter.getValue()), record.choices.size() - 1);

            if (wire != simulator.valueOf (entry.parameterID))
                result.add (entry.parameterID);
        }

        return result;
    }
}

// Item IDs are 1-based list positions. In "loop-backs in any case", input 3 and output 1 are the
// only names that are not pass-through ports, whatever their letter case, so those are opened.
TEST (PortPanelPorts, FirstTickOpensTheFirstPairThatIsNotALoopBackAndShowsTheirNames)
{
    struct Case
    {
        const char* name;
        juce::StringArray inputs, outputs;
        int openedInput, openedOutput; // item IDs; 0: none
    };

    const Case cases[] = {
        { "one pair", { "XERIL" }, { "XERIL" }, 1, 1 },
        { "the first of several", { "Keyboard", "XERIL" }, { "XERIL", "Keyboard" }, 1, 1 },
        { "ALSA's loop-back listed first", { "Midi Through Port-0", "XERIL" }, { "Midi Through Port-0", "XERIL" }, 2, 2 },
        { "loop-backs in any case", { "MIDI THROUGH", "midi through 14:0", "USB MIDI" }, { "USB MIDI", "Midi Through Port-1" }, 3, 1 },
        { "nothing but loop-backs", { "Midi Through Port-0" }, { "Midi Through Port-0" }, 0, 0 },
        { "no devices", {}, {}, 0, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        PanelRig rig;

        for (int i = 0; i < c.inputs.size(); ++i)
            rig.devices->addInput (c.inputs[i], "in-" + juce::String (i + 1));

        for (int i = 0; i < c.outputs.size(); ++i)
            rig.devices->addOutput (c.outputs[i], "out-" + juce::String (i + 1));

        auto& panel = rig.openPanel();
        // Before the first tick the timer runs at 1000 ms and nothing is open. The first tick
        // drops the interval to 300 ms.
        EXPECT_EQ (panel.getTimerInterval(), 1000);
        EXPECT_FALSE (rig.link().hasInput());
        EXPECT_FALSE (rig.link().hasOutput());
        EXPECT_EQ (panel.inputBox.getNumItems(), c.inputs.size());
        EXPECT_EQ (panel.outputBox.getNumItems(), c.outputs.size());

        rig.tick();
        EXPECT_EQ (panel.getTimerInterval(), 300);

        const auto inputName = c.openedInput > 0 ? c.inputs[c.openedInput - 1] : juce::String();
        const auto outputName = c.openedOutput > 0 ? c.outputs[c.openedOutput - 1] : juce::String();
        EXPECT_EQ (shown (panel.inputBox), c.openedInput > 0 ? inputName : "[]");
        EXPECT_EQ (shown (panel.outputBox), c.openedOutput > 0 ? outputName : "[]");
        EXPECT_EQ (rig.processor->ports.midiInputName, inputName);
        EXPECT_EQ (rig.processor->ports.midiOutputName, outputName);
        // Stored port IDs are compared only when inputs exist; with no devices they are left
        // unchecked.
        if (! c.inputs.isEmpty())
        {
            EXPECT_EQ (rig.processor->ports.midiInputId, c.openedInput);
            EXPECT_EQ (rig.processor->ports.midiOutputId, c.openedOutput);
        }
        EXPECT_EQ (rig.link().hasInput(), c.openedInput > 0);
        EXPECT_EQ (rig.link().hasOutput(), c.openedOutput > 0);

        // Identifiers follow list position (in-1, in-2, ...). The chosen input must be opened
        // exactly once and every other input never.
        for (int i = 1; i <= c.inputs.size(); ++i)
            EXPECT_EQ (rig.devices->openInputCount ("in-" + juce::String (i)), i == c.openedInput ? 1 : 0) << i;

        // The tick that opens the output already asks for the link.
        for (int i = 1; i <= c.outputs.size(); ++i)
        {
            // Only the opened output receives anything, and that is one message, the link request.
            const auto received = rig.devices->received ("out-" + juce::String (i));
            EXPECT_EQ (received.size(), i == c.openedOutput ? 1u : 0u) << i;

            if (! received.empty())
            {
                EXPECT_TRUE (isLinkRequest (received.front()));
            }
        }
    }
}

// How the link check judges the answers is tested with the LinkMonitor itself; the panel ticks it
// on its timer and shows its status.
TEST (PortPanelLink, ShowsTheSimulatorLinkedAtTheSecondTick)
{
    PanelRig rig (PanelRig::Instrument::simulator);
    auto& panel = rig.openPanel();
    expectLinkShown (panel, "Unlinked", "opened");

    // At 1 s: the ports open and the first request goes out; its answer is judged at 1.3 s.
    rig.tick();
    EXPECT_EQ (shown (panel.inputBox), TestSimulator::deviceName);
    EXPECT_EQ (shown (panel.outputBox), TestSimulator::deviceName);
    EXPECT_EQ (rig.simulator->linkRequestsReceived(), 1);
    expectLinkShown (panel, "Unlinked", "first tick");
    // The label and the processor's linkStatus must change together, so both are checked after
    // each tick.
    EXPECT_FALSE (rig.processor->linkStatus.linked);

    rig.tick();
    expectLinkShown (panel, simulatorLink, "second tick");
    EXPECT_TRUE (rig.processor->linkStatus.linked);
    EXPECT_EQ (panel.getTimerInterval(), 300);
}

// Removing a device must close only its own direction and keep its name stored so it can be found
// again, with no other device tried in its place. The re-added device comes after Other in the
// list, so its item ID becomes 2 while an untouched direction keeps 1.
TEST (PortPanelPorts, UnpluggedDeviceClosesItsDirectionUntilItIsBack)
{
    struct Case
    {
        const char* name;
        bool input, output;
    };

    for (const auto c : { Case { "input", true, false }, Case { "output", false, true }, Case { "both", true, true } })
    {
        SCOPED_TRACE (c.name);
        PanelRig rig;
        rig.plugLoopBack ("XERIL", "xeril");
        rig.plug ("Other", "other");
        auto& panel = rig.openPanel();
        rig.ticks (2);
        expectLinkShown (panel, loopBackLink, "before");

        if (c.input)
            rig.devices->remove ("xeril-in");

        if (c.output)
            rig.devices->remove ("xeril-out");

        rig.tick();
        EXPECT_EQ (shown (panel.inputBox), c.input ? "[XERIL (missing)]" : "XERIL");
        EXPECT_EQ (shown (panel.outputBox), c.output ? "[XERIL (missing)]" : "XERIL");
        EXPECT_EQ (rig.link().hasInput(), ! c.input);
        EXPECT_EQ (rig.link().hasOutput(), ! c.output);
        EXPECT_EQ (rig.devices->openInputCount ("xeril-in"), c.input ? 0 : 1);
        EXPECT_EQ (rig.processor->ports.midiInputName, "XERIL");
        EXPECT_EQ (rig.processor->ports.midiOutputName, "XERIL");
        EXPECT_EQ (rig.devices->openAttempts ("other-in"), 0);
        EXPECT_EQ (rig.devices->openAttempts ("other-out"), 0);

        // The link drops at the check after the unplugging tick, not at that tick itself.
        rig.tick();
        expectLinkShown (panel, "Unlinked", "after the next check");

        if (c.input)
            rig.devices->addInput ("XERIL", "xeril-in");

        if (c.output)
            rig.devices->addOutput ("XERIL", "xeril-out");

        rig.tick();
        EXPECT_EQ (shown (panel.inputBox), "XERIL");
        EXPECT_EQ (shown (panel.outputBox), "XERIL");
        EXPECT_EQ (rig.processor->ports.midiInputId, c.input ? 2 : 1);
        EXPECT_EQ (rig.processor->ports.midiOutputId, c.output ? 2 : 1);
        EXPECT_EQ (rig.openInputs(), juce::StringArray ("xeril-in"));
        EXPECT_EQ (rig.whereHostNotesGo(), juce::StringArray ("xeril-out"));

        rig.tick();
        expectLinkShown (panel, loopBackLink, "plugged in again");
    }
}

// With no inputs the box shows its no-choices text. The tick after a device appears opens it
// without any choice by the user.
TEST (PortPanelPorts, NoInputsAtFirstThenOnePluggedInIsOpenedAtTheNextTick)
{
    PanelRig rig;
    rig.devices->addOutput ("XERIL", "xeril-out");
    auto& panel = rig.openPanel();
    rig.tick();
    EXPECT_EQ (panel.inputBox.getNumItems(), 0);
    EXPECT_EQ (panel.inputBox.getTextWhenNoChoicesAvailable(), "No MIDI Inputs Enabled");
    EXPECT_EQ (panel.outputBox.getTextWhenNoChoicesAvailable(), "No MIDI Outputs Enabled");

    rig.devices->addInput ("XERIL", "xeril-in");
    rig.tick();
    EXPECT_EQ (shown (panel.inputBox), "XERIL");
    EXPECT_EQ (rig.devices->openInputCount ("xeril-in"), 1);
    EXPECT_EQ (rig.processor->ports.midiInputName, "XERIL");
}

// A device is matched by name and identifier together. A different name, even under the freed
// identifier, counts as missing. The same name under new identifiers is followed and opened.
TEST (PortPanelPorts, DeviceSwappedForAnotherIsNoticedAtTheNextTick)
{
    struct Case
    {
        const char* name;
        const char* newName;
        const char* newId;
        const char* shownAfter;
        bool openOnNewDevice;
    };

    const Case cases[] = {
        { "another device in its place", "Keyboard", "keyboard", "[XERIL (missing)]", false },
        { "another device under the freed identifiers", "Keyboard", "xeril", "[XERIL (missing)]", false },
        { "the same device under new identifiers", "XERIL", "xeril-2", "XERIL", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        PanelRig rig;
        rig.plug ("Other", "other");
        rig.plug ("XERIL", "xeril");
        auto& panel = rig.openPanel();
        // Item 2 is the second device plugged; selecting it with a synchronous notification makes
        // it the chosen port before the first tick.
        panel.inputBox.setSelectedId (2, juce::sendNotificationSync);
        panel.outputBox.setSelectedId (2, juce::sendNotificationSync);
        rig.tick();
        EXPECT_EQ (rig.openInputs(), juce::StringArray ("xeril-in"));

        rig.devices->replace ("xeril-in", c.newName, juce::String (c.newId) + "-in");
        rig.devices->replace ("xeril-out", c.newName, juce::String (c.newId) + "-out");
        rig.inputIds.addIfNotAlreadyThere (juce::String (c.newId) + "-in");
        rig.outputIds.addIfNotAlreadyThere (juce::String (c.newId) + "-out");
        rig.tick();

        EXPECT_EQ (panel.inputBox.getNumItems(), 2);
        EXPECT_EQ (shown (panel.inputBox), c.shownAfter);
        EXPECT_EQ (shown (panel.outputBox), c.shownAfter);
        const auto expected = c.openOnNewDevice ? juce::StringArray (juce::String (c.newId) + "-in") : juce::StringArray();
        EXPECT_EQ (rig.openInputs(), expected);
        EXPECT_EQ (rig.whereFramesGo(), c.openOnNewDevice ? juce::StringArray (juce::String (c.newId) + "-out") : juce::StringArray());
    }
}

// While the chosen device is away, nothing goes to the other device, link requests stop, and a
// frame arriving from the other device changes no parameter. Once the device is back, the same
// frame is applied from it.
TEST (PortPanelPorts, NothingGoesElsewhereWhileTheChosenDeviceIsAway)
{
    PanelRig rig;
    rig.plug ("XERIL", "xeril");
    rig.plug ("Other", "other");
    rig.openPanel();
    rig.tick();
    rig.unplug ("xeril");
    rig.tick();

    EXPECT_TRUE (rig.whereHostNotesGo().isEmpty());
    EXPECT_TRUE (rig.whereFramesGo().isEmpty());
    rig.ticks (2);
    EXPECT_TRUE (rig.receivingOutputs().isEmpty()) << "link requests";

    auto& cutoff = *rig.processor->parameterTree.getParameter ("FLT_CUTOFF");
    const auto before = cutoff.getValue();
    const auto frame = frameMessage ({ 0xF0, 0x7D, 0x00, 0x20, 0x00, 0x01, 0x00, 0xF7 });
    rig.devices->deliver ("other-in", frame);
    rig.link().applyReceivedFrames();
    EXPECT_EQ (cutoff.getValue(), before);

    rig.plug ("XERIL", "xeril");
    rig.tick();
    EXPECT_EQ (rig.whereHostNotesGo(), juce::StringArray ("xeril-out"));
    EXPECT_EQ (rig.whereFramesGo(), juce::StringArray ("xeril-out"));
    rig.devices->deliver ("xeril-in", frame);
    rig.link().applyReceivedFrames();
    // The frame now applies, so the cutoff leaves its old value and reads 128 in plain terms.
    EXPECT_FLOAT_EQ (cutoff.convertFrom0to1 (cutoff.getValue()), 128.0f);
}

TEST (PortPanelPorts, LoopBackIsSkippedAutomaticallyButCanBeChosenByHand)
{
    PanelRig rig (PanelRig::Instrument::simulator);
    rig.plugLoopBack ("Midi Through Port-0", "through");
    auto& panel = rig.openPanel();
    rig.ticks (2);
    expectLinkShown (panel, simulatorLink, "chosen automatically");
    // Item 1 is the loop-back, so the automatic choice lands on item 2.
    EXPECT_EQ (rig.processor->ports.midiOutputId, 2);

    // Chosen by hand, a port opens at once, without waiting for a tick.
    panel.outputBox.setSelectedId (1, juce::sendNotificationSync);
    panel.inputBox.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (shown (panel.outputBox), "Midi Through Port-0");
    EXPECT_EQ (shown (panel.inputBox), "Midi Through Port-0");
    EXPECT_EQ (rig.processor->ports.midiOutputName, "Midi Through Port-0");
    EXPECT_EQ (rig.processor->ports.midiOutputId, 1);
    EXPECT_EQ (rig.whereHostNotesGo(), juce::StringArray ("through-out"));
    EXPECT_EQ (rig.openInputs(), juce::StringArray ("through-in"));

    // The loop-back answers for the instrument, and the choice outlives a change of the lists.
    rig.plug ("Keyboard", "keyboard");
    // Two ticks: one rereads the lists after Keyboard appears, one judges the loop-back's echoed
    // answer.
    rig.ticks (2);
    EXPECT_EQ (shown (panel.outputBox), "Midi Through Port-0");
    EXPECT_EQ (rig.whereHostNotesGo(), juce::StringArray ("through-out"));
    expectLinkShown (panel, loopBackLink, "chosen by hand");
}

// A device that refuses to open is shown as unavailable. It is tried again only when the device
// list changes, and no other device is opened instead. Once it can open, choosing it by hand opens
// it at once.
TEST (PortPanelPorts, DeviceThatCannotBeOpenedLeavesItsDirectionClosed)
{
    for (const auto input : { true, false })
    {
        SCOPED_TRACE (input ? "input" : "output");
        PanelRig rig;
        rig.plug ("XERIL", "xeril");
        const juce::String refused (input ? "xeril-in" : "xeril-out");
        rig.devices->setOpenable (refused, false);
        auto& panel = rig.openPanel();
        auto& refusedBox = input ? panel.inputBox : panel.outputBox;
        auto& otherBox = input ? panel.outputBox : panel.inputBox;

        rig.ticks (2);
        EXPECT_EQ (rig.devices->openAttempts (refused), 1) << "an unchanged list is not tried again";
        EXPECT_EQ (shown (refusedBox), "[XERIL (unavailable)]");
        EXPECT_EQ (shown (otherBox), "XERIL");
        EXPECT_FALSE (input ? rig.link().hasInput() : rig.link().hasOutput());
        EXPECT_TRUE (input ? rig.link().hasOutput() : rig.link().hasInput());
        // The refused device's name stays stored, so it remains the choice.
        EXPECT_EQ (input ? rig.processor->ports.midiInputName : rig.processor->ports.midiOutputName, "XERIL");

        // Another device in the list is not opened in its place.
        rig.plug ("Keyboard", "keyboard");
        rig.tick();
        EXPECT_EQ (shown (refusedBox), "[XERIL (unavailable)]");
        // Adding Keyboard changes the list, which is what triggers the second attempt.
        EXPECT_EQ (rig.devices->openAttempts (refused), 2) << "a changed list is tried again";
        EXPECT_EQ (rig.devices->openAttempts (input ? "keyboard-in" : "keyboard-out"), 0);

        rig.devices->setOpenable (refused, true);
        refusedBox.setSelectedId (1, juce::sendNotificationSync);
        EXPECT_EQ (shown (refusedBox), "XERIL");
        EXPECT_EQ (input ? rig.openInputs() : rig.whereFramesGo(), juce::StringArray (refused));
    }
}

// Two devices share a name and are told apart by identifier. After the second is chosen by hand
// and the list changes, the second stays open and is not opened again.
TEST (PortPanelPorts, OpenDeviceStaysOpenAmongDevicesOfTheSameName)
{
    PanelRig rig;
    rig.plug ("USB MIDI", "first");
    rig.plug ("USB MIDI", "second");
    auto& panel = rig.openPanel();
    rig.tick();
    EXPECT_EQ (rig.whereFramesGo(), juce::StringArray ("first-out"));

    panel.outputBox.setSelectedId (2, juce::sendNotificationSync);
    rig.plug ("Keyboard", "keyboard");
    rig.tick();

    EXPECT_EQ (rig.whereFramesGo(), juce::StringArray ("second-out"));
    EXPECT_EQ (panel.outputBox.getSelectedId(), 2);
    EXPECT_EQ (rig.devices->openAttempts ("second-out"), 1);
}

// Closing the panel leaves both ports open and the link standing. A new panel therefore shows the
// linked state at once with the 1000 ms interval, and five further ticks never show Unlinked.
TEST (PortPanelLink, ReopenedPanelShowsTheLinkAtOnceAndNeverUnlinkedWhileTheInstrumentAnswers)
{
    PanelRig rig (PanelRig::Instrument::simulator);
    rig.openPanel();
    rig.ticks (2);
    rig.panel.reset();

    EXPECT_TRUE (rig.link().hasInput());
    EXPECT_TRUE (rig.link().hasOutput());

    auto& panel = rig.openPanel();
    expectLinkShown (panel, simulatorLink, "reopened");
    EXPECT_EQ (shown (panel.inputBox), TestSimulator::deviceName);
    EXPECT_EQ (shown (panel.outputBox), TestSimulator::deviceName);
    EXPECT_EQ (panel.getTimerInterval(), 1000);

    for (int tick = 1; tick <= 5; ++tick)
    {
        rig.tick();
        expectLinkShown (panel, simulatorLink, "tick " + juce::String (tick));
    }
}

// A new panel must not open ports again: each stays at one open attempt through three more ticks.
TEST (PortPanelPorts, ReopenedPanelOpensNothingAgain)
{
    PanelRig rig;
    rig.plug ("XERIL", "xeril");
    rig.openPanel();
    rig.tick();
    rig.panel.reset();

    auto& panel = rig.openPanel();
    rig.ticks (3);
    EXPECT_EQ (rig.devices->openAttempts ("xeril-in"), 1);
    EXPECT_EQ (rig.devices->openAttempts ("xeril-out"), 1);
    EXPECT_EQ (shown (panel.outputBox), "XERIL");
    rig.panel.reset();

    // A device plugged in while the editor is closed shows in the next panel's lists; the open
    // ports stay as they are.
    rig.plug ("Keyboard", "keyboard");
    // The next panel lists the device plugged in while the editor was closed, but neither the tick
    // nor the new panel opens it.
    auto& third = rig.openPanel();
    EXPECT_EQ (third.inputBox.getNumItems(), 2);
    rig.tick();
    EXPECT_EQ (rig.devices->openAttempts ("xeril-in"), 1);
    EXPECT_EQ (rig.devices->openAttempts ("xeril-out"), 1);
    EXPECT_EQ (rig.devices->openAttempts ("keyboard-in"), 0);
    EXPECT_EQ (shown (third.inputBox), "XERIL");
    EXPECT_EQ (rig.whereFramesGo(), juce::StringArray ("xeril-out"));
}

// Choosing a channel stores it in the processor's ports and sends nothing at once.
TEST (PortPanelChannel, ChosenChannelIsKeptAndShownByTheNextPanelAndChangesNothingSent)
{
    PanelRig rig;
    rig.plug ("XERIL", "xeril");
    auto& panel = rig.openPanel();
    EXPECT_EQ (panel.channelBox.getText(), "1");
    rig.tick();
    // Clearing drops the link request the tick sent, so anything the channel change sends would
    // show.
    rig.devices->clearReceived ("xeril-out");

    panel.channelBox.setSelectedId (10, juce::sendNotificationSync);
    EXPECT_EQ (rig.processor->ports.midiChannel, 10);
    rig.drainOutput();
    EXPECT_TRUE (rig.devices->received ("xeril-out").empty());

    // whereHostNotesGo leaves one note on the output, and its bytes still carry channel 1 with
    // channel 10 chosen.
    EXPECT_EQ (rig.whereHostNotesGo(), juce::StringArray ("xeril-out"));
    const auto notes = rig.devices->received ("xeril-out");
    ASSERT_EQ (notes.size(), 1u);
    EXPECT_EQ (bytesOf (notes.front()), bytesOf (juce::MidiMessage::noteOn (1, 60, static_cast<juce::uint8> (100))));

    rig.panel.reset();
    auto& next = rig.openPanel();
    // The channel is kept in the processor, so the next panel selects item 10 and shows 10.
    EXPECT_EQ (next.channelBox.getSelectedId(), 10);
    EXPECT_EQ (next.channelBox.getText(), "10");
}

// Values are scrambled before the panel opens, so they differ from the simulator's once linked.
// One send must make every value agree, mark the preset modified exactly once and flash the send
// button at least once.
TEST (PortPanelButtons, SendPutsEveryValueOnTheInstrumentAndMarksThePresetOnce)
{
    PanelRig rig (PanelRig::Instrument::simulator);
    scramble (*rig.processor);
    auto& panel = rig.openPanel();
    rig.ticks (2);
    ASSERT_TRUE (panel.sendButton.isEnabled());
    ASSERT_FALSE (differences (*rig.processor, *rig.simulator).isEmpty());

    RecordingView view;
    rig.link().setView (&view);
    rig.processor->presetBar.modifiedMarkArmed = 1;

    panel.sendButton.onClick();
    rig.drainOutput();
    // deliverViewUpdates passes queued news to the RecordingView. Detaching it afterwards keeps
    // the local view from being reached after it is destroyed.
    rig.link().deliverViewUpdates();
    rig.link().setView (nullptr);

    EXPECT_EQ (differences (*rig.processor, *rig.simulator), juce::StringArray());
    EXPECT_EQ (view.presetMarks, 1);
    EXPECT_GE (view.sendFlashes, 1);
}

// Here scrambling follows the link, so the plug-in differs from the instrument. Receive must bring
// every value back while the simulator sees only one new arrival.
TEST (PortPanelButtons, ReceiveTakesEveryValueFromTheInstrumentAndSendsNothingBack)
{
    PanelRig rig (PanelRig::Instrument::simulator);
    auto& panel = rig.openPanel();
    rig.ticks (2);
    scramble (*rig.processor);
    ASSERT_TRUE (panel.receiveButton.isEnabled());
    ASSERT_FALSE (differences (*rig.processor, *rig.simulator).isEmpty());
    const auto arrivalsBefore = rig.simulator->arrivals().size();

    panel.receiveButton.onClick();
    rig.drainOutput();
    // waitUntilDelivered lets the simulator's answer arrive before applyReceivedFrames takes it
    // in. The drain after that pushes out anything that applying the frames tried to send, which
    // the arrival count would then catch.
    rig.simulator->waitUntilDelivered();
    rig.link().applyReceivedFrames();
    rig.drainOutput();

    EXPECT_EQ (differences (*rig.processor, *rig.simulator), juce::StringArray());
    EXPECT_EQ (rig.simulator->arrivals().size(), arrivalsBefore + 1) << "the dump request and nothing else";
}

TEST (PortPanelButtons, FlashesPaintTheirOwnIconInTheAccentColour)
{
    const auto isAccent = [] (juce::Colour c)
    {
        return std::abs (c.getRed() - accent.getRed()) < 8 && std::abs (c.getGreen() - accent.getGreen()) < 8
            && std::abs (c.getBlue() - accent.getBlue()) < 8 && c.getAlpha() > 200;
    };

    // Counts accent pixels in a rendered button. More than 20 after a flash, and none on the other
    // button, shows each flash paints only its own icon.
    const auto accentPixels = [&] (juce::Component& button)
    {
        const auto image = WidgetGallery::renderComponent (button);
        auto count = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                count += isAccent (image.getPixelAt (x, y)) ? 1 : 0;

        return count;
    };

    PanelRig rig;
    // The link is marked as established by hand, so the buttons are drawn in their linked state
    // without a link check.
    rig.processor->linkStatus.linked = true;
    auto& panel = rig.openPanel();
    EXPECT_EQ (accentPixels (panel.sendButton), 0);

    panel.flashSend();
    EXPECT_GT (accentPixels (panel.sendButton), 20);
    EXPECT_EQ (accentPixels (panel.receiveButton), 0);

    panel.flashReceive();
    EXPECT_GT (accentPixels (panel.receiveButton), 20);
}

TEST (PortPanelLayout, CaptionsAndControlsSitAtTheirPlaces)
{
    PanelRig rig;
    auto& panel = rig.openPanel();

    // Finds a caption among the panel's direct children by its label text; null if none matches.
    const auto caption = [&] (const juce::String& text) -> juce::Component*
    {
        for (auto* child : panel.getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && label->getText() == text)
                return label;

        return nullptr;
    };

    const struct
    {
        juce::Component* child;
        int x, width;
    } places[] = {
        { caption ("Midi Input:"), 20, 55 },   { &panel.inputBox, 75, 100 },   { caption ("Midi Output:"), 190, 60 },
        { &panel.outputBox, 250, 100 },        { caption ("Channel:"), 370, 50 }, { &panel.channelBox, 420, 50 },
        { &panel.linkLabel, 480, 100 },        { &panel.sendButton, 590, 25 }, { &panel.receiveButton, 615, 40 },
    };

    for (const auto& place : places)
    {
        ASSERT_NE (place.child, nullptr);
        EXPECT_EQ (place.child->getBounds(), juce::Rectangle<int> (place.x, 0, place.width, 20)) << place.x;
        EXPECT_TRUE (place.child->isVisible()) << place.x;
    }

    // Channel items 0 to 15 must read 1 to 16.
    for (int channel = 1; channel <= 16; ++channel)
        EXPECT_EQ (panel.channelBox.getItemText (channel - 1), juce::String (channel));
}

TEST (PortPanelAccess, ControlsAreNamedForScreenReadersAndTakeNoKeyboardFocus)
{
    PanelRig rig;
    rig.processor->linkStatus.linked = true;
    auto& panel = rig.openPanel();

    EXPECT_EQ (panel.inputBox.getTitle(), "MIDI input");
    EXPECT_EQ (panel.outputBox.getTitle(), "MIDI output");
    EXPECT_EQ (panel.channelBox.getTitle(), "MIDI channel");
    EXPECT_EQ (panel.sendButton.getTitle(), iconActionTitle (IconId::midiSend));
    EXPECT_EQ (panel.receiveButton.getTitle(), iconActionTitle (IconId::midiReceive));

    // No control in the panel takes keyboard focus, so the traverser finds nothing and has no
    // default component.
    juce::KeyboardFocusTraverser traverser;
    EXPECT_TRUE (traverser.getAllComponents (&panel).empty());
    EXPECT_EQ (traverser.getDefaultComponent (&panel), nullptr);
}

// Destroying the panel must close neither direction, and host notes still go to the chosen output.
TEST (PortPanelLifetime, PortsStayOpenWhenThePanelCloses)
{
    PanelRig rig;
    rig.plug ("XERIL", "xeril");
    rig.openPanel();
    rig.tick();
    rig.panel.reset();

    EXPECT_EQ (rig.openInputs(), juce::StringArray ("xeril-in"));
    EXPECT_EQ (rig.whereHostNotesGo(), juce::StringArray ("xeril-out"));
}
