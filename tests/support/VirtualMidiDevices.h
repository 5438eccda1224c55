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

    // Hands a message to every started input port open on this device, on the calling thread.
    void deliver (const juce::String& identifier, const juce::MidiMessage& message);

    // Everything any port of this output device was sent, in order.
    std::vector<juce::MidiMessage> received (const juce::String& identifier) const;
    void clearReceived (const juce::String& identifier);

    int openInputCount (const juce::String& identifier) const;

    juce::Array<MidiPortInfo> inputs() const override;
    juce::Array<MidiPortInfo> outputs() const override;
    std::unique_ptr<MidiInputPort> openInput (const juce::String& identifier, juce::MidiInputCallback& callback) override;
    std::unique_ptr<MidiOutputPort> openOutput (const juce::String& identifier) override;

    struct State;

private:
    std::shared_ptr<State> state;
};
