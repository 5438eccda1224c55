/*
 * Adapts the operating system's MIDI devices, through JUCE, to the plug-in's device interfaces,
 * and joins two device layers into one. SystemMidiDevices lists devices as name and identifier
 * pairs and wraps each juce::MidiInput or juce::MidiOutput it opens in a port object that owns it.
 * CombinedMidiDevices concatenates the lists of its two layers and sends each open call to the
 * first layer when that layer lists the identifier, otherwise to the second.
 */
#include "link/MidiDevices.h"

namespace
{
    juce::Array<MidiPortInfo> toPortInfos (const juce::Array<juce::MidiDeviceInfo>& devices)
    {
        juce::Array<MidiPortInfo> result;

        for (const auto& device : devices)
            result.add ({ device.name, device.identifier });

        return result;
    }

    // Matches on the identifier alone, so two devices that share a name stay apart.
    bool lists (const juce::Array<MidiPortInfo>& ports, const juce::String& identifier)
    {
        for (const auto& port : ports)
            if (port.identifier == identifier)
                return true;

        return false;
    }

    class SystemInputPort final : public MidiInputPort
    {
    public:
        explicit SystemInputPort (std::unique_ptr<juce::MidiInput> inputToUse) : input (std::move (inputToUse)) {}
        // Stops delivery before the owned juce::MidiInput goes with this port, even when stop()
        // was already called.
        ~SystemInputPort() override { input->stop(); }

        void start() override { input->start(); }
        void stop() override { input->stop(); }

    private:
        std::unique_ptr<juce::MidiInput> input;
    };

    class SystemOutputPort final : public MidiOutputPort
    {
    public:
        explicit SystemOutputPort (std::unique_ptr<juce::MidiOutput> outputToUse) : output (std::move (outputToUse)) {}

        void sendMessageNow (const juce::MidiMessage& message) override { output->sendMessageNow (message); }

    private:
        std::unique_ptr<juce::MidiOutput> output;
    };
}

juce::Array<MidiPortInfo> SystemMidiDevices::inputs() const
{
    return toPortInfos (juce::MidiInput::getAvailableDevices());
}

juce::Array<MidiPortInfo> SystemMidiDevices::outputs() const
{
    return toPortInfos (juce::MidiOutput::getAvailableDevices());
}

std::unique_ptr<MidiInputPort> SystemMidiDevices::openInput (const juce::String& identifier, juce::MidiInputCallback& callback)
{
    // When openDevice gives nothing back, the result is a null port rather than a wrapper around
    // nothing.
    if (auto input = juce::MidiInput::openDevice (identifier, &callback))
        return std::make_unique<SystemInputPort> (std::move (input));

    return nullptr;
}

std::unique_ptr<MidiOutputPort> SystemMidiDevices::openOutput (const juce::String& identifier)
{
    if (auto output = juce::MidiOutput::openDevice (identifier))
        return std::make_unique<SystemOutputPort> (std::move (output));

    return nullptr;
}

CombinedMidiDevices::CombinedMidiDevices (std::shared_ptr<MidiDeviceLayer> firstLayer, std::shared_ptr<MidiDeviceLayer> secondLayer)
    : first (std::move (firstLayer)), second (std::move (secondLayer))
{
}

juce::Array<MidiPortInfo> CombinedMidiDevices::inputs() const
{
    auto result = first->inputs();
    result.addArray (second->inputs());
    return result;
}

juce::Array<MidiPortInfo> CombinedMidiDevices::outputs() const
{
    auto result = first->outputs();
    result.addArray (second->outputs());
    return result;
}

std::unique_ptr<MidiInputPort> CombinedMidiDevices::openInput (const juce::String& identifier, juce::MidiInputCallback& callback)
{
    // Each call asks the first layer for its list again. An identifier listed by both layers opens
    // through the first; one listed by neither goes to the second, whose own open then decides the
    // result.
    if (lists (first->inputs(), identifier))
        return first->openInput (identifier, callback);

    return second->openInput (identifier, callback);
}

std::unique_ptr<MidiOutputPort> CombinedMidiDevices::openOutput (const juce::String& identifier)
{
    if (lists (first->outputs(), identifier))
        return first->openOutput (identifier);

    return second->openOutput (identifier);
}
