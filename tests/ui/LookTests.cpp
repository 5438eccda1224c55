/*
 * Checks the CustomLNF look-and-feel by calling its font members, tooltip geometry and drawing
 * methods, then inspecting the result through the uitest helpers, which render into software
 * images and measure ink. Font tests compare typeface name, style and height. Tooltip tests trace
 * box placement against the screen edges. Drawing tests sample pixels at points computed from
 * RotaryKnobGeometry, or count rows of ink. Every test here that installs the look on a widget
 * clears it with setLookAndFeel (nullptr) while the look is still alive.
 */
#include "UiTestSupport.h"

#include "ui/StyleSheet.h"

#include <gtest/gtest.h>

namespace
{
// Each face the look exposes must be Roboto Condensed in the listed style and height, and must
// give sample text a non-zero width, which shows that real glyphs were loaded.
TEST (CustomLNFFonts, ComeFromTheEmbeddedRobotoCondensedFaces)
{
    const CustomLNF look;

    struct Case
    {
        // Held by reference because the cases read the look's own Font members, which live as long
        // as look.
        const juce::Font& font;
        float height;
        const char* style;
    };

    const Case cases[] { { look.textFont, 12.0f, "Regular" },
                         { look.titleFont, 12.0f, "Bold" },
                         { look.listFont, 11.0f, "Regular" },
                         { look.listSelectedFont, 11.0f, "Bold" },
                         { look.tabFont, 13.0f, "Regular" } };

    for (const auto& c : cases)
    {
        // Two cases are Regular and two are Bold, so on a failure the height tells which font it
        // was: 12, 11 or 13.
        SCOPED_TRACE (c.style);
        EXPECT_EQ (c.font.getTypefaceName(), "Roboto Condensed");
        EXPECT_EQ (c.font.getTypefaceStyle(), c.style);
        EXPECT_FLOAT_EQ (c.font.getHeight(), c.height);
        EXPECT_GT (c.font.getStringWidthFloat ("SAW"), 0.0f);
    }
}

// Pointer equality shows that each face is one object shared by every CustomLNF instance rather
// than one made per look, while regular and bold must still be different objects.
TEST (CustomLNFFonts, InstancesShareOneParsedTypefacePerFace)
{
    const CustomLNF first;
    const CustomLNF second;

    EXPECT_EQ (first.regularTypeface.get(), second.regularTypeface.get());
    EXPECT_EQ (first.boldTypeface.get(), second.boldTypeface.get());
    EXPECT_NE (first.regularTypeface.get(), first.boldTypeface.get());
}

// createTypeface must never return null for unreadable data. Plain text, a short byte array that
// is no whole font, and a null pointer with size zero must each give a usable default face, in
// both regular and bold. That face has a non-empty name, is not the embedded face, and still
// measures text.
TEST (CustomLNFFonts, UnreadableFontDataFallsBackToTheDefaultTypeface)
{
    // sizeof counts the terminating null, so 28 bytes are passed.
    const char garbage[] = "this is not a TrueType font";
    const char truncated[] { 0, 1, 0, 0, 0, 18, 1, 0, 0, 4, 0, 32, 'G', 'D', 'E', 'F' };

    struct Case
    {
        const char* name;
        const void* data;
        size_t size;
    };

    for (const auto& c : { Case { "text", garbage, sizeof (garbage) },
                           Case { "truncated font", truncated, sizeof (truncated) },
                           Case { "nothing", nullptr, 0 } })
    {
        for (const auto bold : { false, true })
        {
            SCOPED_TRACE (juce::String (c.name) + (bold ? ", bold" : ""));
            const auto typeface = CustomLNF::createTypeface (c.data, c.size, bold);
            // ASSERT ends the test on null, so the dereferences below never touch a null pointer.
            ASSERT_NE (typeface, nullptr);
            EXPECT_TRUE (typeface->getName().isNotEmpty());
            // Shows the fallback was taken: a bad buffer must not come back named as the embedded
            // face.
            EXPECT_NE (typeface->getName(), "Roboto Condensed");
            EXPECT_GT (juce::Font (typeface).withHeight (12.0f).getStringWidthFloat ("SAW"), 0.0f);
        }
    }
}

// The box's top-left sits at the mouse when the box fits. When it would cross the right or bottom
// edge, it moves a full width left or a full height up. Every case must keep the same size and
// stay inside the screen.
TEST (CustomLNFTooltip, BoxSitsAtTheMouseAndFlipsAtTheScreenEdges)
{
    CustomLNF look;
    const juce::Rectangle<int> screen (0, 0, 1000, 600);
    const juce::String text ("Sends every value");
    const auto size = look.getTooltipBounds (text, { 100, 100 }, screen);

    // The box is 32 pixels tall.
    ASSERT_EQ (size.getHeight(), 32);
    // Requires width >= 10 + the truncated 12-point text width, e.g. text measuring 95.6 needs a
    // box at least 105 wide.
    ASSERT_GT (size.getWidth(), 10 + static_cast<int> (juce::Font (12.0f).getStringWidthFloat (text)) - 1);

    struct Case
    {
        const char* name;
        juce::Point<int> mouse;
        juce::Point<int> expectedTopLeft;
    };

    const auto w = size.getWidth();
    const auto h = size.getHeight();
    // If w were 120, mouse x 880 ends exactly at 1000 and stays, while x 881 would reach 1001 and
    // flips to 761. Bottom edge: 590 + 32 passes 600, so the top becomes 558. The corner case
    // flips on both axes.
    const Case cases[] { { "middle", { 400, 300 }, { 400, 300 } },
                         { "exactly fits right", { 1000 - w, 300 }, { 1000 - w, 300 } },
                         { "right edge", { 1000 - w + 1, 300 }, { 1000 - w + 1 - w, 300 } },
                         { "exactly fits bottom", { 400, 600 - h }, { 400, 600 - h } },
                         { "bottom edge", { 400, 590 }, { 400, 590 - h } },
                         { "bottom right corner", { 995, 595 }, { 995 - w, 595 - h } } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto box = look.getTooltipBounds (text, c.mouse, screen);
        EXPECT_EQ (box.getTopLeft(), c.expectedTopLeft);
        EXPECT_EQ (box.getWidth(), w);
        EXPECT_EQ (box.getHeight(), h);
        // Also checks that no flip pushes the box past the top or left edge.
        EXPECT_TRUE (screen.contains (box));
    }
}

// When the text is wider than the screen, the box is pinned to the screen's left edge so the start
// of the text stays visible. Vertically it flips above the mouse, ending at 210, because the
// screen's bottom is at 220.
TEST (CustomLNFTooltip, TipWiderThanEitherSideKeepsItsBeginningOnScreen)
{
    CustomLNF look;
    const juce::Rectangle<int> screen (50, 20, 300, 200);
    const auto box = look.getTooltipBounds (juce::String::repeatedString ("wide ", 20), { 120, 210 }, screen);

    EXPECT_GT (box.getWidth(), screen.getWidth());
    EXPECT_EQ (box.getX(), screen.getX());
    EXPECT_EQ (box.getBottom(), 210);
}

// drawTooltip must fill the box black and draw white text that starts at least 4 pixels in and
// spans about the measured width of 12-point text, so nothing is clipped.
TEST (CustomLNFTooltip, TextIsDrawnWholeInsideTheBox)
{
    CustomLNF look;
    const juce::String text ("Request all values");
    const auto box = look.getTooltipBounds (text, {}, { 0, 0, 1000, 1000 });

    juce::Image image (juce::Image::ARGB, box.getWidth(), box.getHeight(), true, juce::SoftwareImageType());
    {
        juce::Graphics g (image);
        look.drawTooltip (g, text, box.getWidth(), box.getHeight());
    }

    // Tolerance 0: the corner pixel must be exactly opaque black, so the fill reaches the box's
    // edge.
    EXPECT_TRUE (uitest::near (image.getPixelAt (0, 0), juce::Colours::black, 0));

    // White ink spans the whole text: from the left inset to within a pixel of the right one.
    auto inkRight = 0;
    // Starting the minimum at the width and the maximum at 0 lets the first bright pixel set both.
    auto inkLeft = box.getWidth();

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getBrightness() > 0.3f)
            {
                inkLeft = juce::jmin (inkLeft, x);
                inkRight = juce::jmax (inkRight, x);
            }

    const auto textWidth = juce::Font (12.0f).getStringWidthFloat (text);
    EXPECT_GE (inkLeft, 4);
    // The 3-pixel margin absorbs anti-aliased glyph edges at both ends.
    EXPECT_NEAR (inkRight - inkLeft, textWidth, 3.0f);
}

// Whatever the label's own font, the look draws at 12 points and fits one line per full 12 pixels
// of height, with at least one line. So 23 gives one line, 24 gives two, 40 gives three and 48
// gives four.
TEST (CustomLNFLabel, DrawsAtTwelvePointsWithOneLinePerTwelvePixels)
{
    const auto text = juce::String::repeatedString ("OSCILLATOR ", 30).trim();

    struct Case
    {
        int height;
        int lines;
    };

    for (const auto c : { Case { 11, 1 }, Case { 12, 1 }, Case { 23, 1 }, Case { 24, 2 }, Case { 40, 3 }, Case { 48, 4 } })
    {
        SCOPED_TRACE (c.height);
        CustomLNF look;
        juce::Label label ({}, text);
        label.setLookAndFeel (&look);
        // A 30-point font that the look must override; kept, it would give bands taller than 12.
        label.setFont (juce::Font (30.0f));
        // No border, so the label's whole height is available for lines.
        label.setBorderSize ({});
        label.setColour (juce::Label::textColourId, juce::Colours::white);
        label.setSize (300, c.height);

        const auto bands = uitest::inkRowBands (uitest::render (label));
        EXPECT_EQ (bands.size(), c.lines);

        for (const auto& band : bands)
            EXPECT_LE (band.getLength(), 12);

        label.setLookAndFeel (nullptr);
    }
}

// Pixels at the centres of the knob's two possible positions.
struct SwitchPixels
{
    juce::Colour left;
    juce::Colour right;
};

// Builds a 40 by 20 toggle in the given on and pressed states, renders it with the look, and
// samples x 9 and x 31 on the middle row.
SwitchPixels renderSwitch (bool on, bool down)
{
    CustomLNF look;
    juce::ToggleButton toggle;
    toggle.setLookAndFeel (&look);
    toggle.setSize (40, 20);
    toggle.setToggleState (on, juce::dontSendNotification);
    toggle.setState (down ? juce::Button::buttonDown : juce::Button::buttonNormal);

    const auto image = uitest::render (toggle);
    toggle.setLookAndFeel (nullptr);
    return { image.getPixelAt (9, 10), image.getPixelAt (31, 10) };
}

// Unpressed, the knob is at the left when off and at the right when on, and the uncovered end
// shows offColour or toggleOnColour. Held down, the knob is at the left in both states. Held and
// on, both samples read the knob colour.
TEST (CustomLNFSwitch, KnobSitsAtTheEndOfItsStateAndAtTheLeftWhileHeld)
{
    // Only its colour members are read; renderSwitch builds its own look for each render.
    const CustomLNF look;

    struct Case
    {
        bool on;
        bool down;
        juce::Colour left;
        juce::Colour right;
    };

    const Case cases[] { { false, false, look.toggleKnobColour, look.offColour },
                         { true, false, look.toggleOnColour, look.toggleKnobColour },
                         { false, true, look.toggleKnobColour, look.offColour },
                         { true, true, look.toggleKnobColour, look.toggleKnobColour } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("on ") + (c.on ? "yes" : "no") + ", down " + (c.down ? "yes" : "no"));
        const auto pixels = renderSwitch (c.on, c.down);
        // Tolerance 2 allows for blending. The streamed string shows the actual pixel when a check
        // fails.
        EXPECT_TRUE (uitest::near (pixels.left, c.left, 2)) << pixels.left.toDisplayString (true);
        EXPECT_TRUE (uitest::near (pixels.right, c.right, 2)) << pixels.right.toDisplayString (true);
    }
}

// Disabling hides the value arc but not the pointer. At full scale, a track point covered by the
// arc reads the value colour when enabled and the track colour when disabled.
TEST (CustomLNFKnob, DisabledKnobShowsTrackAndPointerButNoValueArc)
{
    CustomLNF look;
    juce::Slider slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    slider.setLookAndFeel (&look);
    slider.setRange (0.0, 1023.0);
    slider.setValue (1023.0);
    slider.setSize (60, 60);

    // A point on the track a quarter turn after its start, at the upper left of the knob.
    const auto angle = juce::MathConstants<float>::pi * 1.2f + juce::MathConstants<float>::halfPi;
    // Same bounds as the 60 by 60 slider; the sampled points rely on its centre and arcRadius
    // matching the drawn knob.
    const RotaryKnobGeometry knob (0, 0, 60, 60);
    const auto onTrack = knob.centre.getPointOnCircumference (knob.arcRadius, angle).roundToInt();

    const auto enabled = uitest::render (slider);
    slider.setEnabled (false);
    const auto disabled = uitest::render (slider);
    slider.setLookAndFeel (nullptr);

    EXPECT_TRUE (uitest::near (enabled.getPixelAt (onTrack.x, onTrack.y), look.rotaryValueColour, 2));
    EXPECT_TRUE (uitest::near (disabled.getPixelAt (onTrack.x, onTrack.y), look.rotaryTrackColour, 2));

    // The pointer remains: at value 1023 it ends at the track's end, down to the right.
    const auto track = knob.arc (juce::MathConstants<float>::pi * 1.2f, juce::MathConstants<float>::pi * 2.8f);
    const auto end = knob.pointer (track, juce::MathConstants<float>::pi * 2.8f);
    // Samples 70% of the way along the pointer rather than at an end, where edges blend with other
    // colours.
    const auto nearEnd = end.getPointAlongLineProportionally (0.7f).roundToInt();
    EXPECT_TRUE (uitest::near (disabled.getPixelAt (nearEnd.x, nearEnd.y), look.rotaryPointerColour, 2));
}

// Item text must have the same ink height in a 20-pixel row and a 44-pixel row, at most 12, so
// tall rows do not enlarge the font.
TEST (CustomLNFPopupMenu, ItemTextStaysAtTwelveInTallRows)
{
    CustomLNF look;
    juce::Array<int> inkHeights;

    for (const auto rowHeight : { 20, 44 })
    {
        juce::Image image (juce::Image::ARGB, 200, rowHeight, true, juce::SoftwareImageType());
        {
            juce::Graphics g (image);
            const juce::Colour white (juce::Colours::white);
            // The flags give an active item that is not a separator, not highlighted, not ticked
            // and has no submenu, with an explicit white text colour.
            look.drawPopupMenuItem (g, { 0, 0, 200, rowHeight }, false, true, false, false, false,
                                    "Oscillator", {}, nullptr, &white);
        }

        const auto bands = uitest::inkRowBands (image);
        // One band only: the item draws a single line of text and nothing in other rows.
        ASSERT_EQ (bands.size(), 1);
        inkHeights.add (bands.getFirst().getLength());
    }

    EXPECT_EQ (inkHeights[0], inkHeights[1]);
    EXPECT_LE (inkHeights[0], 12);
}
} // namespace
