#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// Numbers written as text by somebody else (a preset file, a host's saved state, an imported
// file). JUCE's own number reading has no way to say that text is not a number and overflows a
// signed int on a long exponent, so such text is read here instead, by a reader that reports
// failure. Accepted: a decimal number as C++ writes it (sign, digits, fraction, exponent), with
// whitespace around it. Refused: anything else (empty text, words, hexadecimal, trailing
// characters) and whatever is not a finite number of the type asked for ("nan", "inf", an
// exponent beyond its range).
namespace OutsideNumber
{
    std::optional<float> readFloat (const juce::String& text);
    std::optional<int> readInt (const juce::String& text);
}
