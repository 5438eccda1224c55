#pragma once

#include "ui/StyleSheet.h"

// A rotary knob look for controls centred on zero: the value arc grows from the top centre,
// clockwise above the midpoint 511.5 and anticlockwise below it. It expects a slider range of
// 0 to 1023 and the framework's default rotary angles.
class BipolarSlider : public juce::LookAndFeel_V4
{
public:
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float startAngle, float endAngle, juce::Slider&) override;

    // The angle at which the value arc ends; the arc starts straight up, at 2 pi.
    static float arcEndAngle (double value);

    static constexpr float topAngle = 6.2831855f;
    static constexpr float halfSweep = 2.5132742f;

    SharedLook look;
};
