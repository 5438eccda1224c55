#pragma once

#include <juce_core/juce_core.h>

// The text of a whole number from -50 to 99, the range of every number the window shows; a
// number beyond shows as the nearest end. The texts are made once, so that showing one allocates
// nothing.
const juce::String& numberText (int number);
