/*
 * Converts between plain values and a readout's text, and reads typed text back. numberOf maps the
 * plain range 0 to highest linearly onto a form's own span. plainShowing inverts that with a
 * binary search, which relies on the shown number never falling as the value rises. The number
 * texts and every row's choice names are built once in function-local statics, so textOf returns
 * references and allocates nothing.
 */
#include "core/ReadoutText.h"

#include "core/OutsideNumber.h"
#include "core/WholeNumber.h"

#include <array>

namespace ReadoutText
{
    namespace
    {
        // This span covers every numeric form: -50 is the lowest of plusMinus50 and 99 the highest
        // of zeroTo99.
        constexpr int lowestShown = -50, highestShown = 99;

        const juce::String& textOfNumber (int number)
        {
            static const auto texts = []
            {
                std::array<juce::String, highestShown - lowestShown + 1> t;
                for (int n = lowestShown; n <= highestShown; ++n)
                    t[static_cast<size_t> (n - lowestShown)] = juce::String (n);
                return t;
            }();

            // A number outside the span shows as the nearest end, so the index stays within the
            // 150 entries.
            return texts[static_cast<size_t> (juce::jlimit (lowestShown, highestShown, number) - lowestShown)];
        }

        const juce::String& choiceName (int rowIndex, int choice)
        {
            static const auto names = []
            {
                std::array<juce::StringArray, ParameterTable::count> n;

                for (int r = 0; r < ParameterTable::count; ++r)
                {
                    const auto& choices = ParameterTable::row (r).choices;
                    n[static_cast<size_t> (r)] = juce::StringArray (choices.names, choices.count);
                }

                return n;
            }();

            return names[static_cast<size_t> (rowIndex)].getReference (choice);
        }

        const juce::String on { "On" }, off { "Off" };

        bool isNumeric (Readout form) noexcept { return form != Readout::choice && form != Readout::onOff; }

        std::optional<float> numberIn (const juce::String& text)
        {
            // Only the leading run of digits, signs, points and e counts, so "12 st" reads as 12.
            // Lower-casing first keeps an upper-case exponent E.
            return OutsideNumber::readFloat (text.trim().toLowerCase().initialSectionContainingOnly ("0123456789+-.e"));
        }
    }

    int lowestNumber (Readout form) noexcept
    {
        switch (form)
        {
            case Readout::semitones:      return -24;
            case Readout::plusMinus50:    return -50;
            case Readout::pitchBendRange:
            case Readout::zeroTo99:
            case Readout::envelopeStage:
            case Readout::choice:
            case Readout::onOff:
            default:                      return 0;
        }
    }

    int highestNumber (Readout form) noexcept
    {
        switch (form)
        {
            case Readout::semitones:      return 24;
            case Readout::plusMinus50:    return 50;
            case Readout::pitchBendRange: return 12;
            case Readout::zeroTo99:
            case Readout::envelopeStage:  return 99;
            case Readout::choice:
            case Readout::onOff:
            default:                      return 1;
        }
    }

    int numberOf (Readout form, double plain, int highest) noexcept
    {
        // Example for semitones with highest 1023: plain 512 gives a position of about 0.5005, and
        // 48 times that minus 24 is about 0.02, which shows as 0.
        const auto position = plain / static_cast<double> (highest);

        // Envelope stages use integer arithmetic. With highest 1023, plain 512 gives 512 × 99 /
        // 1023 = 50688 / 1023, which is 49.
        switch (form)
        {
            case Readout::semitones:      return WholeNumber::truncated (48.0 * position - 24.0, -24, 24);
            case Readout::plusMinus50:    return WholeNumber::truncated (100.0 * position - 50.0, -50, 50);
            case Readout::pitchBendRange: return WholeNumber::rounded (12.0 * position, 0, 12);
            case Readout::zeroTo99:       return WholeNumber::rounded (99.0 * position, 0, 99);

            // The fields hold whole steps, on which this also equals the truncated floating-point
            // quotient.
            case Readout::envelopeStage:  return (WholeNumber::truncated (plain, 0, highest) * 99) / highest;

            case Readout::choice:
            case Readout::onOff:
            default:                      return WholeNumber::rounded (plain, 0, highest);
        }
    }

    const juce::String& numberText (Readout form, double plain, int highest)
    {
        return textOfNumber (numberOf (form, plain, highest));
    }

    int plainShowing (Readout form, int number, int highest) noexcept
    {
        // n is limited first, so typing 30 semitones searches for 24.
        const auto n = juce::jlimit (lowestNumber (form), highestNumber (form), number);

        // The numbers shown never fall as the value rises: the values that show n are one run.
        const auto firstWhere = [&] (auto&& isTrue)
        {
            // Finds the first whole value from 0 to highest at which the test holds, or highest +
            // 1 when none does.
            int low = 0, high = highest + 1;

            while (low < high)
            {
                const auto middle = low + (high - low) / 2;

                if (isTrue (middle))
                    high = middle;
                else
                    low = middle + 1;
            }

            return low;
        };

        // first is the lowest value that shows at least n, and last the highest that shows at most
        // n. Example for zeroTo99 with highest 1023 and n = 50: first is 512 (49.55 rounds to 50)
        // and last is 521 (50.42), so the result is 512 + 9 / 2 = 516.
        const auto first = firstWhere ([&] (int v) { return numberOf (form, v, highest) >= n; });
        const auto last = firstWhere ([&] (int v) { return numberOf (form, v, highest) > n; }) - 1;
        // When no value shows n, last falls below first and jmax keeps first.
        return juce::jlimit (0, highest, first + (juce::jmax (first, last) - first) / 2);
    }

    const juce::String& textOf (const ParameterRow& row, double plain)
    {
        if (row.readout == Readout::choice)
            return choiceName (static_cast<int> (&row - ParameterTable::begin()), WholeNumber::rounded (plain, 0, row.highest));

        if (row.readout == Readout::onOff)
            return plain >= 0.5 ? on : off;

        return numberText (row.readout, plain, row.highest);
    }

    std::optional<int> plainOfText (const ParameterRow& row, const juce::String& text)
    {
        if (row.readout == Readout::choice)
        {
            for (int i = 0; i < row.choices.count; ++i)
                if (text.trim().equalsIgnoreCase (row.choices.names[i]))
                    return i;
        }
        else if (row.readout == Readout::onOff)
        {
            const auto word = text.trim().toLowerCase();

            if (word == "on" || word == "yes" || word == "true")
                return 1;

            if (word == "off" || word == "no" || word == "false")
                return 0;
        }

        // Names are tried first. Text that matches none, such as "2" for a choice row, falls
        // through and is read as a number.
        const auto number = numberIn (text);

        if (! number.has_value())
            return std::nullopt;

        if (row.readout == Readout::onOff)
            return *number != 0.0f ? 1 : 0;

        if (! isNumeric (row.readout))
            return WholeNumber::rounded (*number, 0, row.highest);

        // A typed number is taken as a shown number and mapped back to the middle plain value that
        // shows it.
        const auto shown = WholeNumber::rounded (*number, lowestNumber (row.readout), highestNumber (row.readout));
        return plainShowing (row.readout, shown, row.highest);
    }
}
