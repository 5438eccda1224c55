#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>

// A device as the port lists show it: a name for people, an identifier to open it by.
struct MidiPortInfo
{
    juce::String name;
    juce::String identifier;

    bool operator== (const MidiPortInfo& other) const noexcept
    {
        return name == other.name && identifier == other.identifier;
    }
};

// An open input. Delivers every complete incoming message to the callback it was opened with,
// on a thread of its own, from start() until stop() or destruction; once the destructor has
// returned, the callback is never called again.
class MidiInputPort
{
public:
    virtual ~MidiInputPort() = default;
    virtual void start() = 0;
    virtual void stop() = 0;
};

// An open output. Callers serialise their sends; the port writes each message whole.
class MidiOutputPort
{
public:
    virtual ~MidiOutputPort() = default;
    virtual void sendMessageNow (const juce::MidiMessage& message) = 0;
};

// The MIDI devices the plug-in can reach: lists of inputs and outputs, and opening one by
// identifier. Opening fails (returns null) for an identifier that is not listed.
class MidiDeviceLayer
{
public:
    virtual ~MidiDeviceLayer() = default;

    virtual juce::Array<MidiPortInfo> inputs() const = 0;
    virtual juce::Array<MidiPortInfo> outputs() const = 0;

    virtual std::unique_ptr<MidiInputPort> openInput (const juce::String& identifier, juce::MidiInputCallback& callback) = 0;
    virtual std::unique_ptr<MidiOutputPort> openOutput (const juce::String& identifier) = 0;
};

// The operating system's devices, through juce::MidiInput and juce::MidiOutput.
class SystemMidiDevices final : public MidiDeviceLayer
{
public:
    juce::Array<MidiPortInfo> inputs() const override;
    juce::Array<MidiPortInfo> outputs() const override;
    std::unique_ptr<MidiInputPort> openInput (const juce::String& identifier, juce::MidiInputCallback& callback) override;
    std::unique_ptr<MidiOutputPort> openOutput (const juce::String& identifier) override;
};

// The devices of a first layer, followed by those of a second one; each device opens through the
// layer that lists it.
class CombinedMidiDevices final : public MidiDeviceLayer
{
public:
    CombinedMidiDevices (std::shared_ptr<MidiDeviceLayer> first, std::shared_ptr<MidiDeviceLayer> second);

    juce::Array<MidiPortInfo> inputs() const override;
    juce::Array<MidiPortInfo> outputs() const override;
    std::unique_ptr<MidiInputPort> openInput (const juce::String& identifier, juce::MidiInputCallback& callback) override;
    std::unique_ptr<MidiOutputPort> openOutput (const juce::String& identifier) override;

private:
    std::shared_ptr<MidiDeviceLayer> first, second;
};
