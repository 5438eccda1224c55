/*
 * Returns a shared text for a whole number, clamped into -50 to 99; all 150 texts are built on the
 * first call.
 */
#include "editor/NumberText.h"

#include <array>

const juce::String& numberText (int number)
{
    constexpr int lowest = -50, highest = 99;

    static const auto texts = []
    {
        std::array<juce::String, highest - lowest + 1> t;
        for (int n = lowest; n <= highest; ++n)
            t[static_cast<size_t> (n - lowest)] = juce::String (n);
        return t;
    }();

    // For example, 120 clamps to 99, which is slot 149, the last of the 150.
    return texts[static_cast<size_t> (juce::jlimit (lowest, highest, number) - lowest)];
}
