#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>

// The MIDI devices the user chose for the link, by name, and the channel: what the host saves
// with an instance's state, so that a reopened session reconnects by itself. Never part of a
// preset, since presets travel between machines with other devices.
struct PortChoices
{
    static constexpr int defaultChannel = 1;

    juce::String inputName, outputName;
    int channel = defaultChannel;

    // Nothing chosen: such a state carries no choices, as states saved before choices were kept.
    bool isEmpty() const noexcept { return inputName.isEmpty() && outputName.isEmpty() && channel == defaultChannel; }

    bool operator== (const PortChoices& other) const noexcept
    {
        return inputName == other.inputName && outputName == other.outputName && channel == other.channel;
    }

    // The element that holds the choices in a saved state's XML, a child of its root.
    static const juce::Identifier tag;

    std::unique_ptr<juce::XmlElement> toXml() const;

    // Takes the choices out of a saved state's root, which is left as a state without them would
    // be; nothing when it holds none. A channel that is not one of the 16, written as a whole
    // number, reads as the default.
    static std::optional<PortChoices> takeFrom (juce::XmlElement& stateRoot);
};
