/*
 * Paints a bipolar rotary knob through KnobPictures: a track over the whole rotary range, a value
 * arc from the top when the knob is enabled, and a pointer at the slider position.
 */
#include "ui/SliderCustom.h"

float BipolarSlider::arcEndAngle (double value)
{
    const auto n = static_cast<float> (value / 1023.0);

    // Example: 1023 gives n = 1 and topAngle + halfSweep, and 0 gives topAngle - halfSweep. 511.5
    // gives n = 0.5, which takes the second branch and returns topAngle, so the arc is empty.
    if (n > 0.5f)
        return topAngle + (n - 0.5f) * 2.0f * halfSweep;

    return topAngle - (1.0f - 2.0f * n) * halfSweep;
}

void BipolarSlider::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                      float startAngle, float endAngle, juce::Slider& slider)
{
    const auto enabled = slider.isEnabled();
    const auto value = slider.getValue();

    KnobPictures::draw (g, slider, KnobPictures::bipolar, x, y, width, height, sliderPos, startAngle, endAngle,
                        [&] (juce::Graphics& knobGraphics, int w, int h)
    {
        const RotaryKnobGeometry knob (0, 0, w, h);

        const auto track = knob.arc (startAngle, endAngle);
        knobGraphics.setColour (look->rotaryTrackColour);
        knobGraphics.strokePath (track, knob.stroke());

        if (enabled)
        {
            knobGraphics.setColour (look->rotaryValueColour);
            knobGraphics.strokePath (knob.arc (topAngle, arcEndAngle (value)), knob.stroke());
        }

        knobGraphics.setColour (look->rotaryPointerColour);
        knobGraphics.drawLine (knob.pointer (track, startAngle + sliderPos * (endAngle - startAngle)), knob.lineWidth);
    });
}
