#pragma once

#include "link/MidiDevices.h"

#include <map>
#include <mutex>
#include <vector>

// Devices that exist only in memory, for tests: they can appear and disappear at any time, what an
// output receives is recorded, and a test delivers incoming messages to an input on its own thread.
class VirtualMidiDevices final : public MidiDeviceLayer
{
public:
    VirtualMidiDevices();

    void addInput (const juce::String& name, const juce::String& identifier);
    void addOutput (const juce::String& name, const juce::String& identifier);

    // Removes the device from the lists; ports already open stay open but carry nothing.
    void remove (const juce::String& identifier);

    // Puts another device in the place of this one in the lists, as when one device is unplugged
    // and another plugged in between two looks at the lists. The new identifier may be the old
    // one, as the system may hand a freed identifier to the next device. Ports already open on the
    // old identifier stay open.
    void replace (const juce::String& identifier, const juce::String& newName, const juce::String& newIdentifier);

    // Opening a listed device fails while it is not openable, as when another program holds it.
    void setOpenable (const juce::String& identifier, bool canOpen);

    // Everything sent to the output comes back at once on the input, as through a loop-back port
    // or a cable looped from an output to an input.
    void loopBack (const juce::String& outputIdentifier, const juce::String& inputIdentifier);

    // Hands a message to every started input port open on this device, on the calling thread.
    void deliver (const juce::String& identifier, const juce::MidiMessage& message);

    // Everything any port of this output device was sent, in order.
    std::vector<juce::MidiMessage> received (const juce::String& identifier) const;
    void clearReceived (const juce::String& identifier);

    int openInputCount (const juce::String& identifier) const;

    // While an output is stalled, a message sent to it waits inside the port until the stall
    // ends, as a device whose driver blocks a write; the message then arrives as usual.
    void setStalled (const juce::String& identifier, bool shouldStall);
    bool isStalled (const juce::String& identifier) const;

    // Waits until a write to this output waits in its stall (true) or the stall ends (false).
    bool waitForStalledWrite (const juce::String& identifier) const;

    // How many times opening this identifier was asked for so far, inputs and outputs together,
    // whether or not it succeeded.
    int openAttempts (const juce::String& identifier) const;

    juce::Array<MidiPortInfo> inputs() const override;
    juce::Array<MidiPortInfo> outputs() const override;
    std::unique_ptr<MidiInputPort> openInput (const juce::String& identifier, juce::MidiInputCallback& callback) override;
    std::unique_ptr<MidiOutputPort> openOutput (const juce::String& identifier) override;

    struct State;

private:
    std::shared_ptr<State> state;
};
