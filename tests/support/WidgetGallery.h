#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// Offscreen pictures of the program's widgets in their states, drawn by the software renderer
// without a display. The gallery tools and the picture tests share these scenes, so a reference
// picture made with the tools is exactly what the tests render.
namespace WidgetGallery
{
// Paints the component and its children into a new ARGB image of its size.
juce::Image renderComponent (juce::Component&);

// The names of the single-widget scenes, e.g. "knob-bipolar-1023-enabled" or "icon-save-hovered".
juce::StringArray sceneNames();

// The scene with that name, sized and ready to render; null for an unknown name.
std::unique_ptr<juce::Component> createScene (const juce::String& name);

// The sheet that shows every widget in every state, with captions, on the editor's background.
std::unique_ptr<juce::Component> createSheet();

bool writePng (const juce::Image&, const juce::File&);
} // namespace WidgetGallery
