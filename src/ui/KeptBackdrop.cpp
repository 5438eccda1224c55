/*
 * Marks a component with a property and, for a marked one, finds the enclosing KeptBackdrop window
 * and reports its picture, key and where the component sits in it.
 */
#include "ui/KeptBackdrop.h"

namespace
{
    const juce::Identifier lyingOnKeptBackdrop { "lyingOnKeptBackdrop" };
}

void KeptBackdrop::markLyingOnIt (juce::Component& component)
{
    component.getProperties().set (lyingOnKeptBackdrop, true);
}

KeptBackdrop::Behind KeptBackdrop::behind (const juce::Component& component)
{
    if (! component.getProperties().contains (lyingOnKeptBackdrop))
        return {};

    auto* backdrop = component.findParentComponentOfClass<KeptBackdrop>();
    // KeptBackdrop is not a Component, so the window is reached by a cast; no such ancestor gives
    // null and an empty Behind.
    auto* window = dynamic_cast<juce::Component*> (backdrop);

    if (window == nullptr)
        return {};

    // The component's own origin, mapped into window coordinates, is its top left corner in the
    // picture.
    return { backdrop->keptBackdrop(), backdrop->keptBackdropKey(), window->getLocalPoint (&component, juce::Point<int>()) };
}
