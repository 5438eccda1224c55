#include "FuzzSupport.h"

#include "core/ReadoutText.h"

#include <cstdint>
#include <cstdlib>

// Arbitrary bytes as text typed into a host for every parameter. Whatever the text, it sets
// nothing or a value within the parameter's range, and that value's own text reads back as the
// same value.
int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // A host's text reaches a parameter as a JUCE string made from the host's own (VST3 hands over
    // UTF-16): always valid text.
    const auto* bytes = reinterpret_cast<const char*> (data);

    if (! juce::CharPointer_UTF8::isValidString (bytes, static_cast<int> (size)))
        return 0;

    const auto text = juce::String::fromUTF8 (bytes, static_cast<int> (size));

    for (int i = 0; i < ParameterTable::count; ++i)
    {
        const auto& row = ParameterTable::row (i);
        const auto plain = ReadoutText::plainOfText (row, text);

        if (! plain.has_value())
            continue;

        if (*plain < 0 || *plain > row.highest)
            std::abort();

        if (ReadoutText::plainOfText (row, ReadoutText::textOf (row, *plain)) != plain)
            std::abort();
    }

    return 0;
}
