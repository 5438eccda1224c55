/*
 * Guards the port choices with one mutex so that a state saved on any thread reads a consistent
 * set. A restored state's choices wait here until the message thread applies and settles them.
 */
#include "link/PortSelection.h"

void PortSelection::setMidiInputName (const juce::String& deviceName)
{
    const std::lock_guard<std::mutex> guard (lock);
    midiInputName = deviceName;
}

void PortSelection::setMidiOutputName (const juce::String& deviceName)
{
    const std::lock_guard<std::mutex> guard (lock);
    midiOutputName = deviceName;
}

void PortSelection::setMidiChannel (int channel)
{
    const std::lock_guard<std::mutex> guard (lock);
    midiChannel = channel;
}

PortChoices PortSelection::saved() const
{
    const std::lock_guard<std::mutex> guard (lock);
    // While a restore is pending its choices win, so a save made right after a restore returns
    // what was restored.
    return restoredChoices.value_or (PortChoices { midiInputName, midiOutputName, midiChannel });
}

void PortSelection::keepRestored (const PortChoices& choices)
{
    const std::lock_guard<std::mutex> guard (lock);
    restoredChoices = choices;
}

std::optional<PortChoices> PortSelection::restored() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return restoredChoices;
}

void PortSelection::settleRestored (const PortChoices& choices)
{
    const std::lock_guard<std::mutex> guard (lock);

    // Only an identical pending set is dropped; a newer restore stays to be applied.
    if (restoredChoices == choices)
        restoredChoices.reset();
}
