// The numbers each readout form shows and the values typed numbers set, worked out by hand from
// the forms' rules over the whole numbers 0 to 1023:
//   semitones      the whole part, toward zero, of 48 v / 1023 - 24
//   plusMinus50    the whole part, toward zero, of 100 v / 1023 - 50
//   pitchBendRange 12 v / 1023 to the nearest
//   zeroTo99       99 v / 1023 to the nearest
//   envelopeStage  99 v / 1023 rounded down
#include "core/ReadoutText.h"

#include <gtest/gtest.h>

namespace
{
    constexpr int top = 1023;
}

TEST (ReadoutText, ShowsEachFormsNumberAtItsEndsItsMiddleAndBetweenSteps)
{
    struct Case { Readout form; double value; const char* text; };
    const Case cases[] = {
        // 269: 12.62 - 24 = -11.38; 255 and 256 sit either side of -12; 1022: 23.95.
        { Readout::semitones, 0, "-24" },        { Readout::semitones, 269, "-11" },     { Readout::semitones, 255, "-12" },
        { Readout::semitones, 256, "-11" },      { Readout::semitones, 277, "-11" },     { Readout::semitones, 278, "-10" },
        { Readout::semitones, 511, "0" },        { Readout::semitones, 512, "0" },       { Readout::semitones, 1022, "23" },
        { Readout::semitones, 1023, "24" },

        // 300: 29.33 - 50 = -20.67; 10: -49.02; 511: -0.05; 1013: 49.02.
        { Readout::plusMinus50, 0, "-50" },      { Readout::plusMinus50, 10, "-49" },    { Readout::plusMinus50, 300, "-20" },
        { Readout::plusMinus50, 511, "0" },      { Readout::plusMinus50, 512, "0" },     { Readout::plusMinus50, 1013, "49" },
        { Readout::plusMinus50, 1023, "50" },

        // 42: 0.49; 43: 0.50; 511: 5.99.
        { Readout::pitchBendRange, 0, "0" },     { Readout::pitchBendRange, 42, "0" },   { Readout::pitchBendRange, 43, "1" },
        { Readout::pitchBendRange, 511, "6" },   { Readout::pitchBendRange, 1023, "12" },

        // 5: 0.48; 6: 0.58; 511: 49.45; 512: 49.55; 1017: 98.42; 1018: 98.52.
        { Readout::zeroTo99, 0, "0" },           { Readout::zeroTo99, 5, "0" },          { Readout::zeroTo99, 6, "1" },
        { Readout::zeroTo99, 511, "49" },        { Readout::zeroTo99, 512, "50" },       { Readout::zeroTo99, 1017, "98" },
        { Readout::zeroTo99, 1018, "99" },       { Readout::zeroTo99, 1023, "99" },

        // 31: exactly 3; 30: 2.90; 512: 49.55; 1022: 98.90.
        { Readout::envelopeStage, 0, "0" },      { Readout::envelopeStage, 30, "2" },    { Readout::envelopeStage, 31, "3" },
        { Readout::envelopeStage, 512, "49" },   { Readout::envelopeStage, 1022, "98" }, { Readout::envelopeStage, 1023, "99" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (ReadoutText::numberText (c.form, c.value, top), c.text) << static_cast<int> (c.form) << " at " << c.value;
}

TEST (ReadoutText, ATypedNumberSetsTheMiddleOfTheValuesThatShowIt)
{
    struct Case { Readout form; int number; int value; };
    const Case cases[] = {
        // -11 shows for 256 to 277; 0 for 491 to 532; only 0 shows -24 and only 1023 shows 24.
        { Readout::semitones, -11, 266 },        { Readout::semitones, 0, 511 },         { Readout::semitones, -24, 0 },
        { Readout::semitones, 24, 1023 },        { Readout::semitones, -30, 0 },          { Readout::semitones, 99, 1023 },

        // -20 shows for 297 to 306; 0 for 502 to 521.
        { Readout::plusMinus50, -20, 301 },      { Readout::plusMinus50, 0, 511 },        { Readout::plusMinus50, -50, 0 },
        { Readout::plusMinus50, 50, 1023 },

        // 0 shows for 0 to 42; 6 for 469 to 554; 12 for 981 to 1023.
        { Readout::pitchBendRange, 0, 21 },      { Readout::pitchBendRange, 6, 511 },     { Readout::pitchBendRange, 12, 1002 },
        { Readout::pitchBendRange, 13, 1002 },

        // 0 shows for 0 to 5; 50 for 512 to 521; 99 for 1018 to 1023.
        { Readout::zeroTo99, 0, 2 },             { Readout::zeroTo99, 50, 516 },          { Readout::zeroTo99, 99, 1020 },
        { Readout::zeroTo99, -1, 2 },

        // 0 shows for 0 to 10; 49 for 507 to 516; only 1023 shows 99.
        { Readout::envelopeStage, 0, 5 },        { Readout::envelopeStage, 49, 511 },     { Readout::envelopeStage, 99, 1023 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (ReadoutText::plainShowing (c.form, c.number, top), c.value) << static_cast<int> (c.form) << " typed " << c.number;
}

TEST (ReadoutText, EveryValueReadsBackAsAValueThatShowsTheSameNumber)
{
    for (const auto form : { Readout::semitones, Readout::plusMinus50, Readout::pitchBendRange, Readout::zeroTo99, Readout::envelopeStage })
    {
        for (int value = 0; value <= top; ++value)
        {
            const auto shown = ReadoutText::numberOf (form, value, top);
            EXPECT_EQ (ReadoutText::numberOf (form, ReadoutText::plainShowing (form, shown, top), top), shown)
                << static_cast<int> (form) << " at " << value;
        }
    }
}
