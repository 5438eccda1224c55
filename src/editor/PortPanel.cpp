#include "editor/PortPanel.h"

#include "core/ParameterRecords.h"
#include "link/HardwareLink.h"
#include "link/PortDirection.h"
#include "ui/Icons.h"

#include <algorithm>

namespace
{
    // ALSA's "Midi Through" ports echo everything back: a link request would come back as an
    // answer and fake an instrument that is not there.
    bool isLoopBack (const MidiPortInfo& device) { return device.name.containsIgnoreCase ("Midi Through"); }

    template <typename Predicate>
    int indexWhere (const juce::Array<MidiPortInfo>& devices, Predicate predicate)
    {
        const auto found = std::find_if (devices.begin(), devices.end(), predicate);
        return found == devices.end() ? -1 : static_cast<int> (found - devices.begin());
    }

    int indexOfName (const juce::Array<MidiPortInfo>& devices, const juce::String& name)
    {
        if (name.isEmpty())
            return -1;

        return indexWhere (devices, [&] (const MidiPortInfo& d) { return d.name == name; });
    }

    void setUpDeviceBox (juce::ComboBox& box, const juce::String& title, const juce::String& textWhenEmpty)
    {
        box.setTitle (title);
        box.setTextWhenNoChoicesAvailable (textWhenEmpty);
    }
}

// One direction of the link as the panel shows it: its box and the devices the box lists, over the
// link's port of that direction and the user's choice.
class PortPanel::Direction
{
public:
    Direction (PortDirection::Kind kind, const EditorParts& owner, juce::ComboBox& b, juce::Array<MidiPortInfo>& i)
        : port (kind, owner.link, owner.ports), box (b), items (i)
    {
    }

    // Lists the devices as they are now and shows the choice; opens and closes nothing.
    void list()
    {
        fill (port.available());
        show();
    }

    // A list that differs from the one seen last refills the box and opens the chosen device,
    // wherever it now is; a chosen device that is gone leaves the direction closed, so that
    // nothing meant for it reaches another device. An unchanged list touches nothing.
    void refresh()
    {
        const auto devices = port.available();
        auto& seen = port.seen();

        if (devices == seen.devices)
            return;

        seen.devices = devices;
        fill (devices);

        if (port.chosenName().isEmpty())
            chooseAutomatically();

        port.connect (items);
        show();
    }

    // The user picked an item: its device becomes the choice and opens at once.
    void choose (int itemId)
    {
        if (! juce::isPositiveAndBelow (itemId - 1, items.size()))
            return;

        port.chooseAt (items, itemId - 1);
        show();
    }

private:
    void fill (const juce::Array<MidiPortInfo>& devices)
    {
        items = devices;
        box.clear (juce::dontSendNotification);

        for (int i = 0; i < items.size(); ++i)
            box.addItem (items.getReference (i).name, i + 1);
    }

    // Only when nothing was ever chosen in this direction; the choice then stays, as if the user
    // had made it.
    void chooseAutomatically()
    {
        const auto index = indexWhere (items, [] (const MidiPortInfo& d) { return ! isLoopBack (d); });

        if (index >= 0)
            port.choose (items.getReference (index).name);
    }

    // The box names a device only while that device's port is open; otherwise it selects nothing
    // and says why the chosen device is not open.
    void show()
    {
        const auto openIndex = port.indexOfOpen (items);

        if (openIndex >= 0)
        {
            box.setSelectedId (openIndex + 1, juce::dontSendNotification);
            box.setTextWhenNothingSelected ({});
            return;
        }

        box.setSelectedId (0, juce::dontSendNotification);
        const auto& chosenName = port.chosenName();

        if (chosenName.isEmpty())
            box.setTextWhenNothingSelected ({});
        else
            box.setTextWhenNothingSelected (chosenName + (indexOfName (items, chosenName) >= 0 ? " (unavailable)" : " (missing)"));
    }

    PortDirection port;
    juce::ComboBox& box;
    juce::Array<MidiPortInfo>& items;
};

PortPanel::PortPanel (const EditorParts& p)
    : sendIcon (createIcon (IconId::midiSend)),
      receiveIcon (createIcon (IconId::midiReceive)),
      parts (p),
      monitor (p.linkStatus, [&link = p.link] { link.sendLinkRequest(); })
{
    sendStyle.icon = sendIcon.get();
    sendStyle.iconKey = static_cast<juce::int64> (IconId::midiSend) + 1;
    receiveStyle.icon = receiveIcon.get();
    receiveStyle.iconKey = static_cast<juce::int64> (IconId::midiReceive) + 1;

    outputCaption.setText ("Midi Output:", juce::dontSendNotification);
    inputCaption.setText ("Midi Input:", juce::dontSendNotification);
    channelCaption.setText ("Channel:", juce::dontSendNotification);

    setUpDeviceBox (outputBox, "MIDI output", "No MIDI Outputs Enabled");
    outputDirection().list();
    setUpDeviceBox (inputBox, "MIDI input", "No MIDI Inputs Enabled");
    inputDirection().list();

    channelBox.setTitle ("MIDI channel");

    for (int channel = 1; channel <= 16; ++channel)
        channelBox.addItem (juce::String (channel), channel);

    channelBox.setSelectedId (parts.ports.midiChannel, juce::dontSendNotification);

    for (auto* box : { &outputBox, &inputBox, &channelBox })
    {
        box->setWantsKeyboardFocus (false);
        box->setMouseClickGrabsKeyboardFocus (false);
        box->setMouseCursor (juce::MouseCursor::PointingHandCursor);
        box->addListener (this);
    }

    receiveStyle.attachTo (receiveButton, iconActionTitle (IconId::midiReceive));
    receiveButton.onClick = [this] { parts.link.sendDumpRequest(); };
    sendStyle.attachTo (sendButton, iconActionTitle (IconId::midiSend));
    sendButton.onClick = [this] { sendAllParameters(); };

    for (auto* button : { &receiveButton, &sendButton })
    {
        button->setWantsKeyboardFocus (false);
        button->setMouseClickGrabsKeyboardFocus (false);
    }

    showLinkState();

    for (auto* child : std::initializer_list<juce::Component*> { &outputCaption, &outputBox, &inputCaption, &inputBox,
                                                                 &channelCaption, &channelBox, &linkLabel,
                                                                 &receiveButton, &sendButton })
        addAndMakeVisible (child);

    startTimer (monitor.millisecondsToNextCheck());
}

PortPanel::~PortPanel()
{
    stopTimer();
    sendButton.onClick = nullptr;
    receiveButton.onClick = nullptr;

    for (auto* box : { &inputBox, &outputBox, &channelBox })
        box->removeListener (this);

    sendButton.setLookAndFeel (nullptr);
    receiveButton.setLookAndFeel (nullptr);
}

PortPanel::Direction PortPanel::inputDirection()
{
    return { PortDirection::Kind::input, parts, inputBox, inputItems };
}

PortPanel::Direction PortPanel::outputDirection()
{
    return { PortDirection::Kind::output, parts, outputBox, outputItems };
}

void PortPanel::paint (juce::Graphics&) {}

void PortPanel::resized()
{
    inputCaption.setBounds (20, 0, 55, 20);
    inputBox.setBounds (75, 0, 100, 20);
    outputCaption.setBounds (190, 0, 60, 20);
    outputBox.setBounds (250, 0, 100, 20);
    channelCaption.setBounds (370, 0, 50, 20);
    channelBox.setBounds (420, 0, 50, 20);
    linkLabel.setBounds (480, 0, 100, 20);
    sendButton.setBounds (590, 0, 25, 20);
    receiveButton.setBounds (615, 0, 40, 20);
}

void PortPanel::comboBoxChanged (juce::ComboBox* box)
{
    if (box == &channelBox)
        parts.ports.setMidiChannel (channelBox.getSelectedId());
    else if (box == &inputBox)
        inputDirection().choose (inputBox.getSelectedId());
    else if (box == &outputBox)
        outputDirection().choose (outputBox.getSelectedId());
}

void PortPanel::timerCallback()
{
    updateMidiDevices();
    checkLinkStatus();
}

void PortPanel::updateMidiDevices()
{
    inputDirection().refresh();
    outputDirection().refresh();

    // A restored state may have brought another channel.
    channelBox.setSelectedId (parts.ports.midiChannel, juce::dontSendNotification);
}

void PortPanel::checkLinkStatus()
{
    if (monitor.check())
        showLinkState();

    startTimer (monitor.millisecondsToNextCheck());
}

void PortPanel::showLinkState()
{
    const auto isLinked = monitor.isLinked();

    linkLabel.setColour (juce::Label::textColourId, isLinked ? panelLnf->linkedColour : panelLnf->unlinkedColour);
    linkLabel.setText (monitor.statusText(), juce::dontSendNotification);

    for (auto* button : { &sendButton, &receiveButton })
    {
        button->setEnabled (isLinked);
        button->setToggleState (isLinked, juce::dontSendNotification);
        button->setMouseCursor (isLinked ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    }
}

void PortPanel::sendAllParameters()
{
    // In the state's order; a host may restore another state on its own thread meanwhile.
    const auto lock = parts.stateLock.hold();

    for (const auto& child : parts.sound.state())
        if (const auto row = parameterRecords.rowOf (child.getProperty ("id").toString()); row >= 0)
            parts.edits.announce (row, EditOrigin::send);
}

void PortPanel::flashSend() { sendStyle.flash (sendButton, panelLnf->accentColour); }

void PortPanel::flashReceive() { receiveStyle.flash (receiveButton, panelLnf->accentColour); }
