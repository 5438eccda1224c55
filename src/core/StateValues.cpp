/*
 * Cleans the children of a saved state's XML root before it is read as a value tree, and returns
 * how many children it removed.
 */
#include "core/StateValues.h"

#include "core/OutsideNumber.h"

namespace StateValues
{
    namespace
    {
        const juce::Identifier valueAttribute { "value" };

        // A value tree reads an attribute of this name as the value, in binary.
        const juce::Identifier binaryValueAttribute { "base64:value" };
    }

    int settle (juce::XmlElement& stateRoot)
    {
        int removed = 0;

        for (auto* child = stateRoot.getFirstChildElement(); child != nullptr;)
        {
            // The next sibling is taken before the child may be removed, so the walk survives the
            // removal.
            auto* const next = child->getNextElement();
            const auto hasValue = child->hasAttribute (valueAttribute.toString());
            const auto number = hasValue ? OutsideNumber::readFloat (child->getStringAttribute (valueAttribute)) : std::nullopt;

            // A child goes when its value does not read as a number, or when it carries the binary
            // form. A readable value is rewritten as a double. A child with no value attribute
            // stays as it is.
            if ((hasValue && ! number.has_value()) || child->hasAttribute (binaryValueAttribute.toString()))
            {
                stateRoot.removeChildElement (child, true);
                ++removed;
            }
            else if (number.has_value())
            {
                child->setAttribute (valueAttribute, static_cast<double> (*number));
            }

            child = next;
        }

        return removed;
    }
}
