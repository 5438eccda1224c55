#pragma once

#include "core/PortChoices.h"

#include <mutex>
#include <optional>

// The devices chosen for the link, by name, and the channel: the port panel's choices, or a
// restored state's, kept with the plug-in instance so that they outlive the editor.
class PortSelection
{
public:
    // Read freely on the message thread; changed only there and only through the setters below,
    // which hold a lock while they write, so that a host may save the state on another thread.
    juce::String midiInputName;
    juce::String midiOutputName;
    int midiChannel = PortChoices::defaultChannel;
    void setMidiInputName (const juce::String& deviceName);
    void setMidiOutputName (const juce::String& deviceName);
    void setMidiChannel (int channel);

    // Where the port panel last found each chosen device in its list (item ID, position + 1).
    // Message thread.
    int midiInputId = 1;
    int midiOutputId = 1;

    // Any thread: the choices a saved state keeps, those of a restored state still on its way to
    // the message thread included.
    PortChoices saved() const;

    // Any thread: a restored state's choices, kept until the message thread makes them the
    // current ones.
    void keepRestored (const PortChoices&);

    // Message thread: the restored choices still waiting, if any.
    std::optional<PortChoices> restored() const;

    // Message thread: these restored choices are now the current ones; a state restored meanwhile
    // is still to come.
    void settleRestored (const PortChoices&);

private:
    mutable std::mutex lock;
    std::optional<PortChoices> restoredChoices;
};
