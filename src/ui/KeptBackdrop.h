#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A window that paints its whole background from one kept picture, fixed in place. A component
// that the window marks as lying straight on that picture (no component between them paints)
// can keep its own pictures with what lies behind it already in them: opaque pictures, which
// the renderer copies instead of blending.
class KeptBackdrop
{
public:
    virtual ~KeptBackdrop() = default;

    // The picture the window shows behind its marked components; invalid while it has none.
    virtual juce::Image keptBackdrop() const = 0;

    // Tells the picture's contents apart from every other such picture's.
    virtual juce::int64 keptBackdropKey() const = 0;

    // For the window: the component lies straight on the picture, wherever it is placed.
    static void markLyingOnIt (juce::Component&);

    struct Behind
    {
        juce::Image picture;          // invalid when nothing is known of what lies behind
        juce::int64 key = 0;
        juce::Point<int> origin;      // where the component's top left corner is in the picture
    };

    // What lies behind a marked component inside a window that keeps its backdrop.
    static Behind behind (const juce::Component&);
};
