#pragma once

#include "ui/KeptBackdrop.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The editor's drawing style: Roboto Condensed fonts, a fixed palette that panels and widgets
// also read for their own painting, and the drawing of the standard controls.
//
// Editors hold dozens of instances (every panel, list and knob style owns one), so an instance
// only copies the process-wide typefaces and font prototypes, which are reference-counted.
class CustomLNF : public juce::LookAndFeel_V4
{
public:
    CustomLNF();

    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool isHighlighted, bool isDown) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool isHighlighted, bool isDown) override;
    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area,
                            bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                            const juce::String& text, const juce::String& shortcutKeyText,
                            const juce::Drawable* icon, const juce::Colour* textColour) override;
    void drawComboBox (juce::Graphics&, int width, int height, bool isDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void drawLabel (juce::Graphics&, juce::Label&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float startAngle, float endAngle, juce::Slider&) override;
    juce::Rectangle<int> getTooltipBounds (const juce::String& text, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;
    int getTabButtonBestWidth (juce::TabBarButton&, int tabDepth) override;
    void drawTabButton (juce::TabBarButton&, juce::Graphics&, bool isMouseOver, bool isMouseDown) override;
    void drawTabAreaBehindFrontButton (juce::TabbedButtonBar&, juce::Graphics&, int width, int height) override;

    void createTabTextLayout (const juce::TabBarButton&, float length, float depth,
                              juce::Colour, juce::TextLayout&) const;

    // The typeface held in the data, or the framework's default one when the data holds no
    // usable face.
    static juce::Typeface::Ptr createTypeface (const void* data, size_t size, bool bold);

    // Tab buttons lie along the left edge and are drawn into this box, text rotated upwards.
    static constexpr int tabLength = 150;
    static constexpr int tabDepth = 25;

    // Tooltips are measured and drawn in the framework's default typeface at this height.
    static constexpr float tooltipFontHeight = 12.0f;

    juce::Typeface::Ptr regularTypeface;
    juce::Typeface::Ptr boldTypeface;

    juce::Font textFont;
    juce::Font titleFont;
    juce::Font listFont;
    juce::Font listSelectedFont;
    juce::Font tabFont;

    juce::Colour padBackgroundColour { 0x00000000 };
    juce::Colour padOutlineColour { 0xFFFFFFFF };
    juce::Colour padCurveColour { 0xFFFFFFFF };
    juce::Colour accentColour { 0xFFEB460A };
    juce::Colour panelBackgroundColour { 0x00000000 };
    juce::Colour panelOutlineColour { 0xFFEB460A };
    juce::Colour textEditorTextColour { 0xFFFFFFFF };
    juce::Colour panelTextColour { 0xFFFFFFFF };
    juce::Colour listSelectedTextColour { 0xFFEB460A };
    juce::Colour listBackgroundColour { 0x00000000 };
    juce::Colour listFrameColour { 0xFFFFFFFF };
    juce::Colour tabTextColour { 0xFF000000 };
    juce::Colour tabFrontTextColour { 0xFFFFFFFF };
    juce::Colour unlinkedColour { 0xFFFF1423 };
    juce::Colour linkedColour { 0xFF7DF00A };
    juce::Colour modSlotColour1 { 0xFFEB460A };
    juce::Colour modSlotColour2 { 0xFFEB460A };
    juce::Colour modSlotColour3 { 0xFFEB460A };
    juce::Colour modSlotColour4 { 0xFFEB460A };
    juce::Colour offColour { 0xFFD3D3D3 };
    juce::Colour toggleOnColour { 0xFFEB460A };
    juce::Colour toggleKnobColour { 0xFFFFFFFF };
    juce::Colour rotaryPointerColour { 0xFFEB460A };
    juce::Colour rotaryValueColour { 0xFFEB460A };
    juce::Colour rotaryTrackColour { 0xFFD3D3D3 };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CustomLNF)
};

// The one look that every panel and widget of every open window reads its palette and fonts
// from: building a look costs more than all of a panel's controls, so the windows share one
// while any of them is open.
class SharedLook
{
public:
    const CustomLNF& operator*() const noexcept { return shared.getObject(); }
    const CustomLNF* operator->() const noexcept { return &shared.getObject(); }

private:
    juce::SharedResourcePointer<CustomLNF> shared;
};

// Draws what `paint (g, width, height)` draws into a box of that size at (x, y), through a
// process-wide cache of such pictures, one per key. Opening the window paints dozens of knobs and
// a few hundred short texts, each of which the renderer would otherwise lay out, stroke or fill
// anew, though a knob shows one of only 1024 positions and a text one of a few hundred. The key
// must tell apart everything the picture depends on. A context that scales paints directly.
class CachedPictures
{
public:
    template <typename Paint>
    static void draw (juce::Graphics& g, juce::int64 key, int x, int y, int width, int height, Paint&& paint,
                      juce::Image::PixelFormat format = juce::Image::ARGB)
    {
        if (! cacheable (g, width, height))
        {
            const juce::Graphics::ScopedSaveState state (g);
            g.setOrigin (x, y);
            paint (g, width, height);
            return;
        }

        auto picture = juce::ImageCache::getFromHashCode (key);

        if (! picture.isValid())
        {
            picture = juce::Image (format, width, height, true, juce::SoftwareImageType());
            juce::Graphics pictureGraphics (picture);
            paint (pictureGraphics, width, height);
            juce::ImageCache::addImageToCache (picture, key);
        }

        g.drawImageAt (picture, x, y);
    }

    // The same for a picture painted over an opaque colour that fills its whole box: the
    // picture is then opaque too, and copying it costs a fraction of blending a transparent one.
    template <typename Paint>
    static void drawOnColour (juce::Graphics& g, juce::int64 key, juce::Colour backdrop, int x, int y, int width,
                              int height, Paint&& paint)
    {
        if (! backdrop.isOpaque())
        {
            draw (g, key, x, y, width, height, std::forward<Paint> (paint));
            return;
        }

        draw (g, CachedPictures::key ({ key, static_cast<juce::int64> (backdrop.getARGB()) }), x, y, width, height,
              [&] (juce::Graphics& picture, int w, int h)
              {
                  picture.fillAll (backdrop);
                  paint (picture, w, h);
              },
              juce::Image::RGB);
    }

    // The same for a picture of what a component paints, in the component's coordinates. When
    // the component lies straight on its window's kept backdrop, the picture has that part of
    // the backdrop in it and is opaque, so it belongs to that place and that backdrop alone.
    template <typename Paint>
    static void drawOnBackdrop (juce::Graphics& g, const juce::Component& component, juce::int64 key, int x, int y,
                                int width, int height, Paint&& paint)
    {
        if (cacheable (g, width, height))
        {
            const auto behind = KeptBackdrop::behind (component);
            const auto area = juce::Rectangle<int> (x, y, width, height) + behind.origin;

            if (behind.picture.isValid() && behind.picture.getBounds().contains (area))
            {
                draw (g, CachedPictures::key ({ key, behind.key, area.getX(), area.getY() }), x, y, width, height,
                      [&] (juce::Graphics& picture, int w, int h)
                      {
                          picture.drawImageAt (behind.picture, -area.getX(), -area.getY());
                          paint (picture, w, h);
                      },
                      juce::Image::RGB);
                return;
            }
        }

        draw (g, key, x, y, width, height, std::forward<Paint> (paint));
    }

    // One key from the things a picture depends on.
    static juce::int64 key (std::initializer_list<juce::int64> parts) noexcept;

private:
    static bool cacheable (juce::Graphics&, int width, int height);
};

// The knobs of the program's styles, drawn through the cached pictures. A knob with other than a
// slider's default angles is painted directly, since the key leaves the angles out.
struct KnobPictures
{
    enum Style
    {
        plain = 1,
        bipolar = 2
    };

    template <typename Paint>
    static void draw (juce::Graphics& g, const juce::Slider& slider, Style style, int x, int y, int width, int height,
                      float sliderPos, float startAngle, float endAngle, Paint&& paint)
    {
        if (hasDefaultAngles (startAngle, endAngle))
        {
            CachedPictures::drawOnBackdrop (g, slider, key (style, width, height, sliderPos, slider.isEnabled()), x, y,
                                            width, height, paint);
            return;
        }

        const juce::Graphics::ScopedSaveState state (g);
        g.setOrigin (x, y);
        paint (g, width, height);
    }

    static bool hasDefaultAngles (float startAngle, float endAngle);
    static juce::int64 key (Style, int width, int height, float sliderPos, bool enabled);
};

// The geometry that every rotary knob style of the program shares: a track arc inside the
// knob area with no margin, and a pointer from the track's centre to the value angle.
struct RotaryKnobGeometry
{
    RotaryKnobGeometry (int x, int y, int width, int height);

    juce::Path arc (float fromAngle, float toAngle) const;
    juce::PathStrokeType stroke() const;
    juce::Line<float> pointer (const juce::Path& track, float angle) const;

    float radius;
    float lineWidth;
    float arcRadius;
    juce::Point<float> centre;
};
