#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Mouse events made by hand and handed straight to a component, as the framework would deliver
// them: the tests need no window and no real pointer.
namespace mouse
{
// A left-button event at a position in the component's coordinates; a drag keeps the position at
// which its button went down.
inline juce::MouseEvent at (juce::Component& component, juce::Point<float> position, bool buttonDown,
                            juce::Point<float> downPosition, juce::ModifierKeys extra = {}, int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    const auto mods = buttonDown ? extra.withFlags (juce::ModifierKeys::leftButtonModifier) : extra;

    return { juce::Desktop::getInstance().getMainMouseSource(), position, mods,
             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY, &component, &component, now, downPosition, now, clicks, false };
}

inline juce::MouseEvent onCentre (juce::Component& component, bool buttonDown)
{
    const auto centre = component.getLocalBounds().getCentre().toFloat();
    return at (component, centre, buttonDown, centre);
}

inline void click (juce::Component& component)
{
    component.mouseDown (onCentre (component, true));
    component.mouseUp (onCentre (component, false));
}

// Presses at the centre, moves by each offset in turn with the button held, and lets go.
inline void drag (juce::Component& component, std::initializer_list<juce::Point<float>> offsets)
{
    const auto start = component.getLocalBounds().getCentre().toFloat();
    component.mouseDown (at (component, start, true, start));

    auto last = start;

    for (const auto offset : offsets)
    {
        last = start + offset;
        component.mouseDrag (at (component, last, true, start));
    }

    component.mouseUp (at (component, last, false, start));
}
} // namespace mouse
