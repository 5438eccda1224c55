/*
 * Builds the program's look. The embedded regular and bold faces are loaded once into a
 * SharedFonts singleton and copied into each CustomLNF, which overrides drawing for text buttons,
 * toggles, popup menu items, combo boxes, labels, knobs, tooltips and vertical tabs. Several
 * overrides build a 64-bit key from everything that changes their drawing and pass a painting
 * lambda and an area to CachedPictures. createTypeface falls back to a platform font when the
 * embedded data cannot be opened. RotaryKnobGeometry supplies the knob measurements shared by both
 * rotary looks.
 */
#include "ui/StyleSheet.h"

#include <BinaryData.h>

#include <cmath>

#if JUCE_LINUX || JUCE_BSD
 #include <ft2build.h>
 #include FT_FREETYPE_H
#endif

namespace
{
// The embedded faces are parsed once per process; every CustomLNF copies these reference-counted
// objects instead of parsing the font files again.
class SharedFonts : public juce::DeletedAtShutdown
{
public:
    // The fonts are built from regular and bold, which are declared before them and so are
    // initialised first.
    SharedFonts()
        : regular (CustomLNF::createTypeface (BinaryData::RobotoCondensedRegular_ttf,
                                              static_cast<size_t> (BinaryData::RobotoCondensedRegular_ttfSize), false)),
          bold (CustomLNF::createTypeface (BinaryData::RobotoCondensedBold_ttf,
                                           static_cast<size_t> (BinaryData::RobotoCondensedBold_ttfSize), true)),
          text (juce::Font (regular).withHeight (12.0f)),
          title (juce::Font (bold).withHeight (12.0f)),
          list (juce::Font (regular).withHeight (11.0f)),
          listSelected (juce::Font (bold).withHeight (11.0f)),
          tab (juce::Font (regular).withHeight (13.0f))
    {
    }

    ~SharedFonts() override { clearSingletonInstance(); }

    const juce::Typeface::Ptr regular;
    const juce::Typeface::Ptr bold;
    const juce::Font text;
    const juce::Font title;
    const juce::Font list;
    const juce::Font listSelected;
    const juce::Font tab;

    // The false argument lets getInstance create the fonts again if they are asked for after
    // shutdown has deleted them.
    JUCE_DECLARE_SINGLETON (SharedFonts, false)
};

JUCE_IMPLEMENT_SINGLETON (SharedFonts)

// The framework's Linux font loader dereferences a face that FreeType failed to open, so data
// is handed to it only after FreeType itself has opened it.
bool canBeOpened (const void* data, size_t size)
{
    if (data == nullptr || size == 0)
        return false;

   #if JUCE_LINUX || JUCE_BSD
    // A separate FreeType library is initialised and freed for each check, so nothing stays loaded
    // after it.
    FT_Library library = nullptr;

    if (FT_Init_FreeType (&library) != 0)
        return false;

    FT_Face face = nullptr;
    // Face index 0 is the file's first face, and only a zero return counts as success.
    const auto opened = FT_New_Memory_Face (library, static_cast<const FT_Byte*> (data), static_cast<FT_Long> (size), 0, &face) == 0;

    // Only a face that opened is released; the library is freed in both cases.
    if (opened)
        FT_Done_Face (face);

    FT_Done_FreeType (library);
    return opened;
   #else
    // Other platforms pass any non-empty data on; createTypeface still checks the name of the
    // typeface it gets back.
    return true;
   #endif
}

const SharedFonts& sharedFonts()
{
    // The first call parses both embedded faces, and later calls return the same instance.
    return *SharedFonts::getInstance();
}
} // namespace

// The first CustomLNF that is constructed triggers the parsing through sharedFonts().
CustomLNF::CustomLNF()
    : regularTypeface (sharedFonts().regular),
      boldTypeface (sharedFonts().bold),
      textFont (sharedFonts().text),
      titleFont (sharedFonts().title),
      listFont (sharedFonts().list),
      listSelectedFont (sharedFonts().listSelected),
      tabFont (sharedFonts().tab)
{
}

juce::Typeface::Ptr CustomLNF::createTypeface (const void* data, size_t size, bool bold)
{
    // Some platforms hand back a typeface object even for unreadable data; it has no name then.
    if (canBeOpened (data, size))
        if (auto typeface = juce::Typeface::createSystemTypefaceFor (data, size))
            if (typeface->getName().isNotEmpty())
                return typeface;

    // The fallback is the default font at height 12, plain or bold as asked, so the caller gets
    // the platform's default face instead of none.
    return juce::Font (12.0f, bold ? juce::Font::bold : juce::Font::plain).getTypefacePtr();
}

juce::Font CustomLNF::getTextButtonFont (juce::TextButton&, int)
{
    return textFont;
}

void CustomLNF::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    g.setFont (textFont);
    g.setColour (button.findColour (button.getToggleState() ? juce::TextButton::textColourOnId
                                                            : juce::TextButton::textColourOffId)
                       .withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f));

    const auto text = button.getButtonText();
    // The text is measured in the same font it is drawn in, so the centring matches what appears.
    const auto textWidth = static_cast<int> (std::ceil (textFont.getStringWidthFloat (text)));

    // A text wider than the button starts at its left edge, so the ellipsis cuts its end
    // rather than its beginning.
    const auto x = juce::jmax (0, (button.getWidth() - textWidth) / 2);
    // Example: a 24-pixel-high button with a 12-pixel font gives 6 + 1.5 = 7.5, truncated to 7, a
    // pixel below exact centre.
    const auto y = static_cast<int> ((static_cast<float> (button.getHeight()) - textFont.getHeight()) * 0.5f + 1.5f);

    // With x at 0 for a wide text, the box's right edge is the button's, and the ellipsis falls
    // there.
    g.drawText (text, x, y, button.getWidth(), button.getHeight(), juce::Justification::topLeft, true);
}

void CustomLNF::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool isDown)
{
    const auto on = button.getToggleState();
    const auto track = on ? toggleOnColour : offColour;
    // The key covers size, state, press and both colours; the hover flag is ignored, so a hovered
    // toggle shares the picture of an idle one.
    const auto key = CachedPictures::key ({ 0x53574348, button.getWidth(), button.getHeight(), on ? 1 : 0, isDown ? 1 : 0,
                                            static_cast<juce::int64> (track.getARGB()),
                                            static_cast<juce::int64> (toggleKnobColour.getARGB()) });

    CachedPictures::drawOnBackdrop (g, button, key, 0, 0, button.getWidth(), button.getHeight(), [&] (juce::Graphics& picture, int width, int height)
    {
        const auto w = static_cast<float> (width);
        const auto h = static_cast<float> (height);

        picture.setColour (track);
        // A corner radius of half the height makes the track a pill. The knob is 0.9 of the height
        // wide: a 40 x 20 toggle gets an 18-pixel knob at x 22 when on and at x 0 when off.
        picture.fillRoundedRectangle (0.0f, 0.0f, w, h, h * 0.5f);

        const auto knobWidth = 0.9f * h;
        picture.setColour (toggleKnobColour);
        picture.fillEllipse (on ? w - knobWidth : 0.0f, 0.0f, knobWidth, h);

        // Pressing also fills a knob at the left end; when the toggle is off, this is the same
        // ellipse drawn a second time.
        if (isDown)
            picture.fillEllipse (0.0f, 0.0f, knobWidth, h);
    });
}

// Left empty, so text editors draw no background of their own; the outline override below is empty
// too.
void CustomLNF::fillTextEditorBackground (juce::Graphics&, int, int, juce::TextEditor&)
{
}

void CustomLNF::drawTextEditorOutline (juce::Graphics&, int, int, juce::TextEditor&)
{
}

void CustomLNF::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                   bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                   const juce::String& text, const juce::String& shortcutKeyText,
                                   const juce::Drawable* icon, const juce::Colour* textColour)
{
    if (isSeparator)
    {
        auto r = area.reduced (5, 0);
        // The separator is a one-pixel line near the middle: a 9-pixel-high item gives round(4.5 -
        // 0.5) = 4 rows removed above it.
        r.removeFromTop (juce::roundToInt (static_cast<float> (r.getHeight()) * 0.5f - 0.5f));

        g.setColour (findColour (juce::PopupMenu::textColourId).withAlpha (0.3f));
        g.fillRect (r.removeFromTop (1));
        return;
    }

    auto r = area.reduced (1);

    // Only active items show the highlight; inactive items are drawn at half alpha.
    if (isHighlighted && isActive)
    {
        g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect (r);
        g.setColour (findColour (juce::PopupMenu::highlightedTextColourId));
    }
    else
    {
        const auto colour = textColour != nullptr ? *textColour : findColour (juce::PopupMenu::textColourId);
        g.setColour (colour.withMultipliedAlpha (isActive ? 1.0f : 0.5f));
    }

    // The inset is 5 pixels, or a twentieth of the width when the item is narrower than 100
    // pixels.
    r.reduce (juce::jmin (5, area.getWidth() / 20), 0);

    auto font = getPopupMenuFont();
    // The menu font is capped so that its height times 1.3 fits the row, and the icon column is as
    // wide as that capped height.
    const auto maxFontHeight = static_cast<float> (r.getHeight()) / 1.3f;

    if (font.getHeight() > maxFontHeight)
        font.setHeight (maxFontHeight);

    auto iconArea = r.removeFromLeft (juce::roundToInt (maxFontHeight)).toFloat();

    if (icon != nullptr)
    {
        icon->drawWithin (g, iconArea, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);
        // With an icon, a further half of the column's width separates the icon from the text; a
        // tick leaves only the column.
        r.removeFromLeft (juce::roundToInt (maxFontHeight * 0.5f));
    }
    else if (isTicked)
    {
        const auto tick = getTickShape (1.0f);
        g.fillPath (tick, tick.getTransformToScaleToFit (iconArea.reduced (iconArea.getWidth() / 5, 0), true));
    }

    if (hasSubMenu)
    {
        // The arrow is sized from the uncapped menu font's ascent, and its width is taken from the
        // right of the text area.
        const auto arrowH = 0.6f * getPopupMenuFont().getAscent();
        const auto x = static_cast<float> (r.removeFromRight (static_cast<int> (arrowH)).getX());
        const auto halfH = static_cast<float> (r.getCentreY());

        juce::Path path;
        path.startNewSubPath (x, halfH - arrowH * 0.5f);
        path.lineTo (x + arrowH * 0.6f, halfH);
        path.lineTo (x, halfH + arrowH * 0.5f);
        g.strokePath (path, juce::PathStrokeType (2.0f));
    }

    r.removeFromRight (3);
    // The item text uses textFont on one line, left-justified, while the shortcut uses the capped
    // menu font at three quarters height, right-justified in the same area.
    g.setFont (textFont);
    g.drawFittedText (text, r, juce::Justification::centredLeft, 1);

    if (shortcutKeyText.isNotEmpty())
    {
        auto shortcutFont = font;
        shortcutFont.setHeight (font.getHeight() * 0.75f);
        shortcutFont.setHorizontalScale (0.95f);
        g.setFont (shortcutFont);
        g.drawText (shortcutKeyText, r, juce::Justification::centredRight, true);
    }
}

void CustomLNF::drawComboBox (juce::Graphics& g, int width, int height, bool isDown,
                              int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox& box)
{
    // Colours enter the key as ARGB values, so a colour change gives a new picture; isDown and the
    // button rectangle are not part of the key.
    const auto colour = [&box] (int id) { return static_cast<juce::int64> (box.findColour (id).getARGB()); };
    const auto key = CachedPictures::key ({ 0x43424F58, width, height, box.isEnabled() ? 1 : 0,
                                            colour (juce::ComboBox::backgroundColourId), colour (juce::ComboBox::outlineColourId),
                                            colour (juce::ComboBox::arrowColourId) });

    CachedPictures::drawOnBackdrop (g, box, key, 0, 0, width, height, [&] (juce::Graphics& picture, int w, int h)
    {
        picture.setFont (textFont);
        LookAndFeel_V4::drawComboBox (picture, w, h, isDown, buttonX, buttonY, buttonW, buttonH, box);
    });
}

juce::Font CustomLNF::getComboBoxFont (juce::ComboBox&)
{
    return textFont;
}

void CustomLNF::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // While the label is being edited, its editor shows the text, so only the background and the
    // outline are drawn, straight to g.
    if (label.isBeingEdited())
    {
        g.fillAll (label.findColour (juce::Label::backgroundColourId));

        if (label.isEnabled())
        {
            g.setColour (label.findColour (juce::Label::outlineColourId));
            g.drawRect (label.getLocalBounds());
        }

        return;
    }

    const auto alpha = label.isEnabled() ? 1.0f : 0.5f;
    const auto background = label.findColour (juce::Label::backgroundColourId);
    const auto textColour = label.findColour (juce::Label::textColourId).withMultipliedAlpha (alpha);
    const auto outline = label.findColour (juce::Label::outlineColourId).withMultipliedAlpha (alpha);
    const auto& text = label.getText();
    const auto textArea = label.getBorderSize().subtractedFrom (label.getLocalBounds());
    const auto justification = label.getJustificationType();
    const auto minimumScale = label.getMinimumHorizontalScale();

    // An empty label with no background and no outline shows nothing: no picture for it.
    if (text.isEmpty() && background.isTransparent() && outline.isTransparent())
        return;

    // Every input of the drawing is in the key, with the scale and the font height as rounded
    // thousandths; for example 0.7 becomes 700 and a 12-pixel font 12000.
    const auto key = CachedPictures::key ({ 0x4C41424C, text.hashCode64(), static_cast<juce::int64> (background.getARGB()),
                                            static_cast<juce::int64> (textColour.getARGB()), static_cast<juce::int64> (outline.getARGB()),
                                            label.getWidth(), label.getHeight(), textArea.getX(), textArea.getY(),
                                            textArea.getWidth(), textArea.getHeight(), justification.getFlags(),
                                            juce::roundToInt (minimumScale * 1000.0f), juce::roundToInt (textFont.getHeight() * 1000.0f),
                                            textFont.getStyleFlags() });

    CachedPictures::drawOnBackdrop (g, label, key, 0, 0, label.getWidth(), label.getHeight(), [&] (juce::Graphics& picture, int width, int height)
    {
        picture.fillAll (background);
        picture.setColour (textColour);
        picture.setFont (textFont);

        // As many lines as fit: a 30-pixel-high text area with a 12-pixel font gives 2, and an
        // area shorter than the font still gets 1.
        const auto maxLines = juce::jmax (1, static_cast<int> (static_cast<float> (textArea.getHeight()) / textFont.getHeight()));
        picture.drawFittedText (text, textArea, justification, maxLines, minimumScale);

        picture.setColour (outline);
        // The outline is drawn last, over the text; a transparent outline leaves no mark.
        picture.drawRect (0, 0, width, height);
    });
}

void CustomLNF::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                  float startAngle, float endAngle, juce::Slider& slider)
{
    const auto enabled = slider.isEnabled();

    const auto paintKnob = [&] (juce::Graphics& knobGraphics, int w, int h)
    {
        const RotaryKnobGeometry knob (0, 0, w, h);

        const auto track = knob.arc (startAngle, endAngle);
        knobGraphics.setColour (rotaryTrackColour);
        knobGraphics.strokePath (track, knob.stroke());

        // The value arc runs from the start angle to the pointer, whereas the bipolar look starts
        // its arc at the top.
        const auto toAngle = startAngle + sliderPos * (endAngle - startAngle);

        if (enabled)
        {
            knobGraphics.setColour (rotaryValueColour);
            knobGraphics.strokePath (knob.arc (startAngle, toAngle), knob.stroke());
        }

        knobGraphics.setColour (rotaryPointerColour);
        knobGraphics.drawLine (knob.pointer (track, toAngle), knob.lineWidth);
    };

    // KnobPictures::plain enters the knob key, keeping these pictures apart from bipolar ones of
    // the same size and position.
    KnobPictures::draw (g, slider, KnobPictures::plain, x, y, width, height, sliderPos, startAngle, endAngle, paintKnob);
}

juce::Rectangle<int> CustomLNF::getTooltipBounds (const juce::String& text, juce::Point<int> screenPos,
                                                  juce::Rectangle<int> parentArea)
{
    // A plain font at tooltipFontHeight measures the text; the 10 extra pixels are the 5-pixel
    // margins that drawTooltip removes on each side, and 20 is added to the height.
    const juce::Font font (tooltipFontHeight);
    const auto width = static_cast<int> (std::ceil (font.getStringWidthFloat (text))) + 10;
    const auto height = juce::roundToInt (font.getHeight()) + 20;

    auto x = screenPos.x;
    auto y = screenPos.y;

    // Example: a 120-wide tip with the mouse at x 900 on a screen ending at 1000 would end at
    // 1020, so it moves to x 780, left of the mouse.
    if (x + width > parentArea.getRight())
        x = screenPos.x - width;

    if (y + height > parentArea.getBottom())
        y = screenPos.y - height;

    // A tip too wide to fit on either side of the mouse keeps its beginning on screen.
    return { juce::jmax (x, parentArea.getX()), juce::jmax (y, parentArea.getY()), width, height };
}

void CustomLNF::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    g.setColour (juce::Colours::black);
    g.fillRect (0, 0, width, height);

    // The box was measured in this font; any other would cut the text short.
    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (tooltipFontHeight));
    g.drawText (text, juce::Rectangle<int> (width, height).reduced (5, 0), juce::Justification::centredLeft, true);
}

int CustomLNF::getTabButtonBestWidth (juce::TabBarButton&, int)
{
    // Every tab asks for the same best width of 200, whatever its text.
    return 200;
}

void CustomLNF::drawTabButton (juce::TabBarButton& button, juce::Graphics& g, bool, bool)
{
    const auto inFront = button.getToggleState();
    const auto background = inFront ? button.getTabBackgroundColour() : offColour;
    const auto textColour = inFront ? tabFrontTextColour : tabTextColour;
    const auto focused = button.hasKeyboardFocus (false);
    // The button size is left out of the key because the picture is tabDepth by tabLength; focus
    // is included, since it underlines the text.
    const auto key = CachedPictures::key ({ 0x54414253, button.getButtonText().hashCode64(), static_cast<juce::int64> (background.getARGB()),
                                            static_cast<juce::int64> (textColour.getARGB()), focused ? 1 : 0,
                                            juce::roundToInt (tabFont.getHeight() * 1000.0f) });

    // The picture is RGB when the background is opaque and ARGB otherwise, which keeps a
    // translucent background's transparency.
    CachedPictures::draw (g, key, 0, 0, tabDepth, tabLength, [&] (juce::Graphics& picture, int, int)
    {
        picture.setColour (background);
        picture.fillRect (0, 0, tabDepth, tabLength);

        juce::TextLayout layout;
        createTabTextLayout (button, static_cast<float> (tabLength), static_cast<float> (tabDepth), textColour, layout);

        // A quarter turn anticlockwise, then a shift down by the length, lays the horizontal
        // layout (length wide, depth high) along the tall picture, so the text reads from bottom
        // to top.
        picture.addTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi)
                                  .translated (0.0f, static_cast<float> (tabLength)));
        layout.draw (picture, { static_cast<float> (tabLength), static_cast<float> (tabDepth) });
    }, background.isOpaque() ? juce::Image::RGB : juce::Image::ARGB);
}

// Left empty, so nothing is painted behind the front tab.
void CustomLNF::drawTabAreaBehindFrontButton (juce::TabbedButtonBar&, juce::Graphics&, int, int)
{
}

void CustomLNF::createTabTextLayout (const juce::TabBarButton& button, float length, float depth,
                                     juce::Colour colour, juce::TextLayout& layout) const
{
    auto font = tabFont;
    // Keyboard focus underlines the tab's text, which is why focus is part of the tab's picture
    // key.
    font.setUnderline (button.hasKeyboardFocus (false));

    juce::AttributedString text;
    text.setJustification (juce::Justification::horizontallyCentred | juce::Justification::top);
    text.setWordWrap (juce::AttributedString::byWord);
    text.append (button.getButtonText().trim(), font, colour);

    layout.createLayout (text, length, depth);
}

bool CachedPictures::cacheable (juce::Graphics& g, int width, int height)
{
    // Pictures are kept only at a physical scale of 1 and for areas of at most 65,536 pixels, such
    // as 256 x 256 or 512 x 128; a zero or negative side is refused.
    return juce::approximatelyEqual (g.getInternalContext().getPhysicalPixelScaleFactor(), 1.0f)
        && width > 0 && height > 0 && width * height <= 256 * 256;
}

juce::int64 CachedPictures::key (std::initializer_list<juce::int64> parts) noexcept
{
    // FNV-1a over the parts' bytes, then mixed once more: a collision among the few thousand
    // pictures a process draws is far less likely than any other failure.
    auto hash = static_cast<juce::uint64> (0xcbf29ce484222325ULL);

    for (const auto part : parts)
    {
        // Each part adds its eight bytes from low to high, and the parts are hashed in the order
        // given, so order matters.
        auto bits = static_cast<juce::uint64> (part);

        for (int i = 0; i < 8; ++i, bits >>= 8)
            hash = (hash ^ (bits & 0xff)) * 0x100000001b3ULL;
    }

    // The closing xor-shift and multiply steps mix the upper half of the hash into the lower half
    // and back.
    hash ^= hash >> 33;
    hash *= 0xff51afd7ed558ccdULL;
    hash ^= hash >> 33;
    return static_cast<juce::int64> (hash);
}

bool KnobPictures::hasDefaultAngles (float startAngle, float endAngle)
{
    // The angles tested, 1.2 pi and 2.8 pi, are the framework's default rotary start and end.
    return juce::approximatelyEqual (startAngle, juce::MathConstants<float>::pi * 1.2f)
        && juce::approximatelyEqual (endAngle, juce::MathConstants<float>::pi * 2.8f);
}

juce::int64 KnobPictures::key (Style style, int width, int height, float sliderPos, bool enabled)
{
    // A position is a multiple of 1/1023 in this program, far coarser than 1/65536.
    const auto position = juce::roundToInt (juce::jlimit (0.0f, 1.0f, sliderPos) * 65535.0f);
    return CachedPictures::key ({ 0x4B4E4F42, style, enabled ? 1 : 0, width, height, position });
}

RotaryKnobGeometry::RotaryKnobGeometry (int x, int y, int width, int height)
    : radius (static_cast<float> (juce::jmin (width, height)) * 0.5f),
      lineWidth (juce::jmin (8.0f, radius * 0.2f)),
      arcRadius (radius - lineWidth * 0.5f),
      centre (juce::Rectangle<int> (x, y, width, height).toFloat().getCentre())
{
}

juce::Path RotaryKnobGeometry::arc (float fromAngle, float toAngle) const
{
    juce::Path path;
    // The arc is centred on the stroke, so the stroke's outer edge touches the knob's circle; the
    // final true starts a new subpath.
    path.addCentredArc (centre.x, centre.y, arcRadius, arcRadius, 0.0f, fromAngle, toAngle, true);
    return path;
}

juce::PathStrokeType RotaryKnobGeometry::stroke() const
{
    return { lineWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded };
}

juce::Line<float> RotaryKnobGeometry::pointer (const juce::Path& track, float angle) const
{
    // Angles count clockwise from straight up, so a quarter turn is subtracted before cos and sin;
    // the tip is then moved down by half a line width.
    const auto tip = juce::Point<float> (centre.x + arcRadius * std::cos (angle - juce::MathConstants<float>::halfPi),
                                         centre.y + arcRadius * std::sin (angle - juce::MathConstants<float>::halfPi)
                                             + lineWidth * 0.5f);
    // The line starts at the centre of the track path's bounding box rather than at the knob's
    // centre.
    return { track.getBounds().getCentre(), tip };
}
