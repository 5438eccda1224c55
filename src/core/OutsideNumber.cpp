/*
 * Turns text from outside into a float or an int through one template: the text is trimmed, a
 * single leading plus is let through, std::from_chars parses it, and anything not used up to the
 * last character or not finite is refused.
 */
#include "core/OutsideNumber.h"

#include <charconv>
#include <type_traits>
#include <cmath>
#include <string>

namespace OutsideNumber
{
    namespace
    {
        template <typename Number>
        std::optional<Number> read (const juce::String& text)
        {
            const std::string bytes = text.trim().toStdString();
            const auto* first = bytes.data();
            const auto* last = first + bytes.size();

            // from_chars takes a minus sign only; a plus sign is how many writers mark a positive
            // exponent and some a positive number.
            if (first != last && *first == '+' && last - first > 1 && first[1] != '-')
                ++first;

            Number value {};
            const auto [end, error] = std::from_chars (first, last, value);

            // Example: " +12 " trims to "+12", the plus is skipped, and from_chars reads 12 up to
            // the end. "12a" stops at 'a' and is refused. A lone "+" is not skipped, so it fails
            // to parse.
            if (error != std::errc() || end != last || first == last)
                return std::nullopt;

            if constexpr (std::is_floating_point_v<Number>)
                if (! std::isfinite (value))
                    return std::nullopt;

            return value;
        }
    }

    std::optional<float> readFloat (const juce::String& text) { return read<float> (text); }
    std::optional<int> readInt (const juce::String& text) { return read<int> (text); }
}
