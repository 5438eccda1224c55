/*
 * Keeps the user's chosen inputs in choice and the ports actually open in openInputs. Each open
 * port is tied to the chosen input it was opened for and the identifier of the device it opened.
 * refresh reconciles the two against the system's listing, matching a chosen input to a device by
 * identifier first and by name second, and entries merges that listing with the choice for a menu.
 * Incoming messages arrive on the ports' own threads and are only posted to the pump.
 */
#include "standalone/ForwardedInputs.h"

#include <algorithm>

ForwardedInputs::ForwardedInputs (std::shared_ptr<MidiDeviceLayer> d, ProcessorPump& p)
    : devices (std::move (d)), pump (p)
{
}

ForwardedInputs::~ForwardedInputs()
{
    // Every port's thread is finished before the pump it posts to can go.
    openInputs.clear();
}

juce::Array<MidiPortInfo> ForwardedInputs::available() const
{
    return devices->inputs();
}

void ForwardedInputs::choose (const MidiPortInfo& input, bool forward)
{
    if (forward)
    {
        choice.addIfNotAlreadyThere (input);
        refresh();
    }
    else
    {
        choice.removeAllInstancesOf (input);
        close (input);
    }
}

void ForwardedInputs::chooseOnly (const juce::Array<MidiPortInfo>& inputs)
{
    // Loops over a copy, because choose with false removes the input from choice during the loop.
    for (const auto& input : juce::Array<MidiPortInfo> (choice))
        if (! inputs.contains (input))
            choose (input, false);

    for (const auto& input : inputs)
        choice.addIfNotAlreadyThere (input);

    refresh();
}

void ForwardedInputs::refresh()
{
    // Listing the system's devices costs a round trip to the sound system: only done when there is
    // something to look for.
    if (choice.isEmpty())
        return;

    const auto listed = available();

    for (const auto& input : choice)
    {
        const auto device = findListed (input, listed);
        const auto current = std::find_if (openInputs.begin(), openInputs.end(),
                                           [&input] (const OpenInput& o) { return o.chosen == input; });

        // A port stays open only while its matched device still has the same identifier. A device
        // that came back under a new identifier, now found by name, is closed and opened again
        // under the new one.
        if (current != openInputs.end() && device.has_value() && current->identifier == device->identifier)
            continue;

        close (input);

        if (device.has_value())
            open (input, *device);
    }
}

bool ForwardedInputs::isOpen (const MidiPortInfo& input) const
{
    return std::any_of (openInputs.begin(), openInputs.end(), [&input] (const OpenInput& o) { return o.chosen == input; });
}

std::vector<ForwardedInputs::Entry> ForwardedInputs::entries() const
{
    const auto listed = available();
    std::vector<Entry> result;
    juce::Array<MidiPortInfo> shown;

    for (const auto& device : listed)
    {
        const auto standsFor = std::find_if (choice.begin(), choice.end(), [&] (const MidiPortInfo& input)
        {
            // The shown check keeps one device from standing for two chosen inputs. When two
            // chosen inputs match the same device, the first takes it and the second is listed
            // after the devices as not listed.
            return ! shown.contains (input) && findListed (input, listed) == device;
        });

        if (standsFor != choice.end())
        {
            shown.add (*standsFor);
            result.push_back ({ *standsFor, true, true });
        }
        else
        {
            result.push_back ({ device, false, true });
        }
    }

    for (const auto& input : choice)
        if (! shown.contains (input))
            result.push_back ({ input, true, false });

    return result;
}

void ForwardedInputs::handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message)
{
    pump.post (message);
}

std::optional<MidiPortInfo> ForwardedInputs::findListed (const MidiPortInfo& input, const juce::Array<MidiPortInfo>& listed)
{
    for (const auto& device : listed)
        if (device.identifier == input.identifier)
            return device;

    for (const auto& device : listed)
        if (device.name == input.name)
            return device;

    return std::nullopt;
}

void ForwardedInputs::open (const MidiPortInfo& input, const MidiPortInfo& device)
{
    auto port = devices->openInput (device.identifier, *this);

    // A port that fails to open leaves its input chosen but not open, and the next refresh tries
    // again.
    if (port == nullptr)
        return;

    port->start();
    openInputs.push_back ({ input, device.identifier, std::move (port) });
}

void ForwardedInputs::close (const MidiPortInfo& input)
{
    openInputs.erase (std::remove_if (openInputs.begin(), openInputs.end(),
                                      [&input] (const OpenInput& o) { return o.chosen == input; }),
                      openInputs.end());
}
