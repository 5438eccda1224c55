#include "ui/SliderCustom.h"

float BipolarSlider::arcEndAngle (double value)
{
    const auto n = static_cast<float> (value / 1023.0);

    if (n > 0.5f)
        return topAngle + (n - 0.5f) * 2.0f * halfSweep;

    return topAngle - (1.0f - 2.0f * n) * halfSweep;
}

void BipolarSlider::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                      float startAngle, float endAngle, juce::Slider& slider)
{
    const RotaryKnobGeometry knob (x, y, width, height);

    const auto track = knob.arc (startAngle, endAngle);
    g.setColour (look.rotaryTrackColour);
    g.strokePath (track, knob.stroke());

    if (slider.isEnabled())
    {
        g.setColour (look.rotaryValueColour);
        g.strokePath (knob.arc (topAngle, arcEndAngle (slider.getValue())), knob.stroke());
    }

    g.setColour (look.rotaryPointerColour);
    g.drawLine (knob.pointer (track, startAngle + sliderPos * (endAngle - startAngle)), knob.lineWidth);
}
