/*
 * Writes the chosen ports and channel as one XML element, and takes them back out of a saved
 * state's root, removing every such element from it.
 */
#include "core/PortChoices.h"

#include "core/OutsideNumber.h"

const juce::Identifier PortChoices::tag { "MIDI_PORTS" };

namespace
{
    const juce::Identifier inputAttribute { "input" }, outputAttribute { "output" }, channelAttribute { "channel" };
}

std::unique_ptr<juce::XmlElement> PortChoices::toXml() const
{
    auto element = std::make_unique<juce::XmlElement> (tag);
    element->setAttribute (inputAttribute, inputName);
    element->setAttribute (outputAttribute, outputName);
    element->setAttribute (channelAttribute, channel);
    return element;
}

std::optional<PortChoices> PortChoices::takeFrom (juce::XmlElement& stateRoot)
{
    std::optional<PortChoices> choices;

    // Every such element goes, so that none reaches the parameters' tree; the first one counts.
    while (auto* element = stateRoot.getChildByName (tag))
    {
        if (! choices.has_value())
        {
            // A channel attribute that is missing or unreadable falls back to defaultChannel
            // through value_or. A readable one outside 1 to 16, such as 17, is replaced as well.
            const auto channel = OutsideNumber::readInt (element->getStringAttribute (channelAttribute)).value_or (defaultChannel);
            choices = PortChoices { element->getStringAttribute (inputAttribute), element->getStringAttribute (outputAttribute),
                                    channel >= 1 && channel <= 16 ? channel : defaultChannel };
        }

        // Removing the element lets the next getChildByName find the following one, so the loop
        // ends once none is left.
        stateRoot.removeChildElement (element, true);
    }

    return choices;
}
