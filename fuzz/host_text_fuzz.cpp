#include "FuzzSupport.h"

#include "core/ReadoutText.h"

#include <cstdint>
#include <cstdlib>

// Arbitrary bytes as text typed into a host for every parameter. Whatever the text, it sets
// nothing or a value within the parameter's range, and that value's own text reads back as the
// same value.
int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (data), static_cast<int> (size));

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
