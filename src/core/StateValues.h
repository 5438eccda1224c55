#pragma once

#include <juce_core/juce_core.h>

// Settles the parameter values of a state read from outside (a host's blob, a preset file, a
// file to import) before anything applies or keeps it: every child of the root that carries a
// value gets that value written again as the number it was read as, so that no later reading
// of the text can go astray; a child whose value is not a finite number (see OutsideNumber),
// or is binary data, is taken out, so that its parameter keeps its value as when the state does
// not mention it. Returns how many children were taken out.
namespace StateValues
{
    int settle (juce::XmlElement& stateRoot);
}
