/*
 * Builds the tabbed component with the given orientation and paints nothing of its own.
 */
#include "ui/CustomTabbedComponent.h"

CustomTabbedComponent::CustomTabbedComponent (juce::TabbedButtonBar::Orientation orientation)
    : juce::TabbedComponent (orientation)
{
}

void CustomTabbedComponent::paint (juce::Graphics&)
{
}
