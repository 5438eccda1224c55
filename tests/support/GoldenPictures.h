#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Renders compared with reference pictures. A reference is a PNG kept beside the tests; when a
// render differs (or the reference is missing) the render and a picture of the differing pixels
// are written to "golden-failures" beside the test program, from where a reviewed render becomes
// the new reference.
namespace GoldenPictures
{
// Per channel, out of 255: enough for rounding differences in anti-aliased edges, far too little
// for a changed colour, shape or text.
constexpr int channelTolerance = 6;

struct Comparison
{
    int differingPixels = 0;
    juce::Image difference;
};

Comparison compare (const juce::Image& actual, const juce::Image& expected);

// Empty when the render matches the reference; otherwise what is wrong and where the render went.
juce::String check (const juce::Image& actual, const juce::File& reference);
} // namespace GoldenPictures
