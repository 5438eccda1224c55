#pragma once

#include "core/ParameterTable.h"

#include <juce_core/juce_core.h>

#include <optional>

// How a value is shown as text and how text is read back as a value: one pair of functions per
// readout form, used by the host's text of every parameter, by the window's readouts and by
// anything the user types. Values are plain values (the instrument's own: 0 to highest).
namespace ReadoutText
{
    // The lowest and highest number a numeric form shows.
    int lowestNumber (Readout) noexcept;
    int highestNumber (Readout) noexcept;

    // The number a numeric form shows for a plain value of a parameter whose values run from 0 to
    // highest, for every double: a value beyond the range, or one that is not a number, shows as
    // one of the form's own numbers.
    int numberOf (Readout, double plain, int highest) noexcept;

    // Its text. The texts are made once, so that showing one allocates nothing.
    const juce::String& numberText (Readout, double plain, int highest);

    // The whole plain value in the middle of those that show the number n (limited to the form's
    // numbers), so that a typed number sets what shows as that number.
    int plainShowing (Readout, int number, int highest) noexcept;

    // A parameter's text: its number, its choice's name, or On and Off.
    const juce::String& textOf (const ParameterRow&, double plain);

    // The plain value that text typed for a parameter stands for: a number as the readout shows
    // it, a choice's name (in any case) or its index, On or Off (yes, true, or any number but 0).
    // Nothing when the text names no value.
    std::optional<int> plainOfText (const ParameterRow&, const juce::String& text);
}
