#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The embedded icons of the program. Each is drawn in solid black on a 256 x 256 view box and
// is recoloured at draw time by SVGButtonStyle.
enum class IconId
{
    midiReceive,
    midiSend,
    bin,
    load,
    previous,
    save,
    next
};

constexpr IconId allIcons[] { IconId::midiReceive, IconId::midiSend, IconId::bin, IconId::load,
                              IconId::previous, IconId::save, IconId::next };

// A fresh drawable for the icon; every button owns its own, since drawing recolours it.
std::unique_ptr<juce::Drawable> createIcon (IconId);

// The action of the button that shows the icon, as a screen reader announces it.
juce::String iconActionTitle (IconId);

// The embedded SVG document's file name, e.g. "midisend.svg".
juce::String iconFileName (IconId);
