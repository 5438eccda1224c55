/*
 * Draws a button's icon by swapping its black for a colour, scaling it to fit the button and
 * centring it. flash stores a colour, sets the pending flag and starts the timer.
 * drawButtonBackground uses up the flag on an enabled paint. timerCallback then queues a white
 * flash and repaints the target. Drawings are kept through CachedPictures only when iconKey is
 * non-zero.
 */
#include "ui/SVGButton.h"

#include "ui/StyleSheet.h"

namespace
{
// The icons are drawn in solid black and recoloured for each drawing.
const juce::Colour iconBlack { 0xFF000000 };
const juce::Colour iconWhite { 0xFFFFFFFF };
const juce::Colour iconGrey { 0xFF808080 };
} // namespace

void SVGButtonStyle::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                           bool isHighlighted, bool isDown)
{
    if (icon == nullptr)
        return;

    const auto area = iconArea();

    if (area.isEmpty())
        return;

    const auto bw = static_cast<float> (button.getWidth());
    const auto bh = static_cast<float> (button.getHeight());
    const auto fit = juce::jmin (bw / area.getWidth(), bh / area.getHeight());

    const auto enabled = button.isEnabled();
    const auto enlarged = enabled && (isHighlighted || isDown);
    // Example: a 256-unit view box in a 48 x 48 button gives a fit of 0.1875; at rest the scale is
    // 0.15625, so the icon is 40 pixels wide with 4 pixels on each side.
    const auto scale = enlarged ? fit : fit / 1.2f;
    iconTransform = juce::AffineTransform::translation (-area.getX(), -area.getY())
                        .scaled (scale)
                        .translated ((bw - area.getWidth() * scale) * 0.5f, (bh - area.getHeight() * scale) * 0.5f);

    // A flash waits while the button is disabled.
    const auto flashing = enabled && flashPending;

    if (enabled)
        flashPending = false;

    const auto paint = [&] (juce::Graphics& picture, int, int)
    {
        if (! enabled)
        {
            drawIcon (picture, iconGrey);
            return;
        }

        drawIcon (picture, iconWhite);

        // The flash colour is drawn over the white icon, so a translucent flash colour blends with
        // the white.
        if (flashing)
            drawIcon (picture, flashColour);
    };

    if (iconKey == 0)
    {
        paint (g, button.getWidth(), button.getHeight());
        return;
    }

    // The flash colour is part of the key only while flashing, with -1 otherwise, so a flashed
    // drawing never stands in for the plain one.
    const auto key = CachedPictures::key ({ 0x49434F4E, iconKey, button.getWidth(), button.getHeight(), enabled ? 1 : 0,
                                            enlarged ? 1 : 0, flashing ? static_cast<juce::int64> (flashColour.getARGB()) : -1 });
    CachedPictures::drawOnBackdrop (g, button, key, 0, 0, button.getWidth(), button.getHeight(), paint);
}

// An SVG document is framed by its view box, so every icon keeps the margins it was drawn with
// and sits centred; the bounds of its shapes alone would shift each icon differently.
juce::Rectangle<float> SVGButtonStyle::iconArea() const
{
    if (auto* document = dynamic_cast<juce::DrawableComposite*> (icon))
        return document->getContentArea();

    return icon->getDrawableBounds();
}

void SVGButtonStyle::drawIcon (juce::Graphics& g, juce::Colour colour)
{
    // Black is swapped back after drawing, so the shared drawable is black again for the next
    // call's replaceColour to find.
    icon->replaceColour (iconBlack, colour);
    icon->draw (g, 1.0f, iconTransform);
    icon->replaceColour (colour, iconBlack);
}

void SVGButtonStyle::timerCallback()
{
    // The timer queues a white drawing and repaints the target, which replaces the coloured one;
    // the SafePointer skips a target that has been deleted.
    flashColour = iconWhite;
    flashPending = true;

    if (target != nullptr)
        target->sendLookAndFeelChange();

    stopTimer();
}

void SVGButtonStyle::flash (juce::Button& button, juce::Colour colour)
{
    flashColour = colour;
    flashPending = true;
    button.sendLookAndFeelChange();
    target = &button;
    stopTimer();
    startTimer (flashDurationMs);
}

void SVGButtonStyle::attachTo (juce::Button& button, const juce::String& actionTitle)
{
    button.setLookAndFeel (this);
    button.setTitle (actionTitle);
}
