#pragma once

#include "link/MidiDevices.h"
#include "link/HardwareLink.h"
#include "link/PortSelection.h"

// One direction of the link as the user chose it: the chosen device's name, kept with the choices,
// what the link remembers of the device list, and the link's port of that direction. The port
// panel shows and changes it; a restored state reconnects through it with no panel at all.
// Message thread.
class PortDirection
{
public:
    enum class Kind
    {
        input,
        output
    };

    PortDirection (Kind kind, HardwareLink& link, PortSelection& choices);

    // The devices of this direction as they are now.
    juce::Array<MidiPortInfo> available() const;

    const juce::String& chosenName() const noexcept;
    void choose (const juce::String& deviceName);

    // What the link remembers of the device list it last acted on.
    HardwareLink::SeenDevices& seen() noexcept { return seenDevices; }

    // Where, among these devices, the open port's device is listed, if it is the chosen one.
    int indexOfOpen (const juce::Array<MidiPortInfo>& devices) const;

    // Opens the chosen device where these devices list it: the open device stays open among others
    // of the same name, otherwise the first of the name opens. A chosen device that is not listed
    // leaves the direction closed, so that nothing meant for it reaches another device.
    void connect (const juce::Array<MidiPortInfo>& devices);

    // The user picked the device at this position: it becomes the choice and opens at once.
    void chooseAt (const juce::Array<MidiPortInfo>& devices, int index);

private:
    bool isOpen() const;
    bool isOpenOn (const MidiPortInfo& device) const;
    void open (const MidiPortInfo& device);
    void close();
    void rememberPosition (int index);

    const Kind direction;
    HardwareLink& link;
    PortSelection& choices;
    HardwareLink::SeenDevices& seenDevices;
};
