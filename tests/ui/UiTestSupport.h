#pragma once

#include "MouseEvents.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// Helpers that read rendered pictures for the look and widget tests.
namespace uitest
{
inline juce::Image render (juce::Component& component)
{
    juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    component.paintEntireComponent (g, true);
    return image;
}

// Anti-aliasing blends edges, so colours are compared per channel with a tolerance.
inline bool near (juce::Colour a, juce::Colour b, int tolerance = 24)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance
        && std::abs (a.getGreen() - b.getGreen()) <= tolerance
        && std::abs (a.getBlue() - b.getBlue()) <= tolerance
        && std::abs (a.getAlpha() - b.getAlpha()) <= tolerance;
}

inline int countPixels (const juce::Image& image, const std::function<bool (juce::Colour)>& match)
{
    auto count = 0;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (match (image.getPixelAt (x, y)))
                ++count;

    return count;
}

inline int countColour (const juce::Image& image, juce::Colour colour, int tolerance = 24)
{
    return countPixels (image, [=] (juce::Colour c) { return near (c, colour, tolerance); });
}

// The smallest rectangle holding every pixel that is not fully transparent.
inline juce::Rectangle<int> inkBounds (const juce::Image& image)
{
    juce::Rectangle<int> bounds;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 0)
                bounds = bounds.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1)
                                          : bounds.getUnion ({ x, y, 1, 1 });

    return bounds;
}

// Runs of pixel rows that hold ink, separated by empty rows: the lines of a text.
inline juce::Array<juce::Range<int>> inkRowBands (const juce::Image& image)
{
    juce::Array<juce::Range<int>> bands;
    auto start = -1;

    for (int y = 0; y <= image.getHeight(); ++y)
    {
        auto inked = false;

        for (int x = 0; y < image.getHeight() && x < image.getWidth() && ! inked; ++x)
            inked = image.getPixelAt (x, y).getAlpha() > 40;

        if (inked && start < 0)
            start = y;

        if (! inked && start >= 0)
        {
            bands.add ({ start, y });
            start = -1;
        }
    }

    return bands;
}

inline void click (juce::Component& component) { mouse::click (component); }
} // namespace uitest
