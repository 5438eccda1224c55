#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A button look that draws one embedded icon instead of a button body: white when idle, 1.2
// times larger while hovered or pressed, small and grey when disabled. A flash request draws the
// icon once in a colour to show activity; 300 ms after the last request it is drawn white again.
class SVGButtonStyle : public juce::LookAndFeel_V4,
                       public juce::Timer
{
public:
    SVGButtonStyle() = default;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& background,
                               bool isHighlighted, bool isDown) override;
    void timerCallback() override;

    // Draws the icon of the button in the colour at its next repaint. Message thread only.
    void flash (juce::Button& button, juce::Colour colour);

    // Gives the button this style and names its action for screen readers, since an icon
    // button has no text of its own.
    void attachTo (juce::Button& button, const juce::String& actionTitle);

    static constexpr int flashDurationMs = 300;

    juce::Component::SafePointer<juce::Component> target;
    juce::Drawable* icon = nullptr;

    // Tells the icon apart from the program's other icons, so that its drawings are kept as
    // pictures; 0 draws it afresh at every paint.
    juce::int64 iconKey = 0;
    juce::Colour flashColour { 0x00000000 };
    bool flashPending = false;
    juce::AffineTransform iconTransform;

private:
    juce::Rectangle<float> iconArea() const;
    void drawIcon (juce::Graphics&, juce::Colour colour);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SVGButtonStyle)
};
