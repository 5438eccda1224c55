#pragma once

#include <juce_core/juce_core.h>

namespace PresetFiles
{
    // Writes the XML as a preset file: declaration header, lines wrapped at 60 columns, CR LF.
    // The text goes to a hidden temporary file beside the target, is flushed to disk and then
    // renamed over the target, so a crash or a full disk never leaves a half-written preset in
    // place of a good one. Returns false when nothing was replaced.
    bool writeAtomically (const juce::XmlElement& xml, const juce::File& target);

    // Moves a file to the user's trash, so that a deleted preset can still be recovered.
    bool moveToTrash (const juce::File& file);
}
