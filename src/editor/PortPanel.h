#pragma once

#include "editor/EditorParts.h"
#include "link/LinkMonitor.h"
#include "link/MidiDevices.h"
#include "ui/SVGButton.h"
#include "ui/StyleSheet.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The strip in which the user connects the plug-in to the instrument: MIDI input, output and
// channel, the link status, and the send and receive buttons. The ports it opens belong to the
// hardware link and the choices to the instance's port selection, so both outlive the editor. Its
// timer refreshes the device lists and ticks the link monitor, whose status it shows.
class PortPanel : public juce::Component,
                     public juce::ComboBox::Listener,
                     public juce::Timer
{
public:
    explicit PortPanel (const EditorParts& parts);
    ~PortPanel() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void comboBoxChanged (juce::ComboBox*) override;
    void timerCallback() override;

    void updateMidiDevices();
    void checkLinkStatus();

    // The activity flashes of the send and receive icons (message thread).
    void flashSend();
    void flashReceive();

    juce::ComboBox inputBox, outputBox, channelBox;
    juce::Label linkLabel;
    juce::TextButton receiveButton, sendButton;

private:
    std::unique_ptr<juce::Drawable> sendIcon;
    SVGButtonStyle sendStyle;
    std::unique_ptr<juce::Drawable> receiveIcon;
    SVGButtonStyle receiveStyle;
    const EditorParts parts;
    LinkMonitor monitor;
    SharedLook panelLnf;
    juce::Label inputCaption, outputCaption, channelCaption;

    // The devices that the input and output boxes list, item ID i + 1 for position i.
    juce::Array<MidiPortInfo> inputItems, outputItems;

    class Direction;
    Direction inputDirection();
    Direction outputDirection();
    void showLinkState();
    void sendAllParameters();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PortPanel)
};
