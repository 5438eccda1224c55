/*
 * Keeps one direction of the hardware link in step with the user's choice. The chosen name lives
 * in the shared PortSelection, the identifier of the opened device in the link's seen-device
 * record, and the link's port opens or closes to match. connect reconciles a fresh device list
 * with the choice, while chooseAt applies a pick from the panel.
 */
#include "link/PortDirection.h"

#include <algorithm>

namespace
{
    template <typename Predicate>
    int indexWhere (const juce::Array<MidiPortInfo>& devices, Predicate predicate)
    {
        const auto found = std::find_if (devices.begin(), devices.end(), predicate);
        // Gives -1 when nothing matches, otherwise the position within devices.
        return found == devices.end() ? -1 : static_cast<int> (found - devices.begin());
    }
}

PortDirection::PortDirection (Kind kind, HardwareLink& l, PortSelection& c)
    : direction (kind),
      link (l),
      choices (c),
      seenDevices (kind == Kind::input ? link.seenInputs : link.seenOutputs)
{
}

juce::Array<MidiPortInfo> PortDirection::available() const
{
    return direction == Kind::input ? link.devices().inputs() : link.devices().outputs();
}

const juce::String& PortDirection::chosenName() const noexcept
{
    return direction == Kind::input ? choices.midiInputName : choices.midiOutputName;
}

void PortDirection::choose (const juce::String& deviceName)
{
    if (direction == Kind::input)
        choices.setMidiInputName (deviceName);
    else
        choices.setMidiOutputName (deviceName);
}

bool PortDirection::isOpen() const
{
    const auto portOpen = direction == Kind::input ? link.hasInput() : link.hasOutput();
    // A port the link reports open counts only if an identifier was recorded by a successful open.
    return portOpen && seenDevices.openIdentifier.isNotEmpty();
}

bool PortDirection::isOpenOn (const MidiPortInfo& device) const
{
    return isOpen() && seenDevices.openIdentifier == device.identifier;
}

int PortDirection::indexOfOpen (const juce::Array<MidiPortInfo>& devices) const
{
    if (! isOpen())
        return -1;

    const auto index = indexWhere (devices, [this] (const MidiPortInfo& d) { return d.identifier == seenDevices.openIdentifier; });
    // A listed open device whose name no longer matches the choice counts as not open, so connect
    // falls back to searching by name.
    return index >= 0 && devices.getReference (index).name == chosenName() ? index : -1;
}

void PortDirection::connect (const juce::Array<MidiPortInfo>& devices)
{
    const auto& name = chosenName();
    auto index = indexOfOpen (devices);

    // Example: with devices named A, B, B, B chosen and the second B open, index stays 2; with
    // nothing open, the name search gives 1.
    if (index < 0 && name.isNotEmpty())
        index = indexWhere (devices, [&name] (const MidiPortInfo& d) { return d.name == name; });

    // Stored even when nothing is found, so a missing device leaves item ID 0.
    rememberPosition (index);

    if (index < 0)
        close();
    else if (! isOpenOn (devices.getReference (index)))
        open (devices.getReference (index));
}

void PortDirection::chooseAt (const juce::Array<MidiPortInfo>& devices, int index)
{
    // index must lie within devices.
    const auto& device = devices.getReference (index);
    choose (device.name);
    rememberPosition (index);

    if (! isOpenOn (device))
        open (device);
}

void PortDirection::rememberPosition (int index)
{
    (direction == Kind::input ? choices.midiInputId : choices.midiOutputId) = index + 1;
}

void PortDirection::open (const MidiPortInfo& device)
{
    const auto opened = direction == Kind::input ? link.openInput (device.identifier) : link.openOutput (device.identifier);
    // A failed open records no identifier, so isOpen then reports closed.
    seenDevices.openIdentifier = opened ? device.identifier : juce::String();
}

void PortDirection::close()
{
    if (direction == Kind::input)
        link.closeInput();
    else
        link.closeOutput();

    seenDevices.openIdentifier = {};
}
