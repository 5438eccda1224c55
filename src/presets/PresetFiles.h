#pragma once

#include <juce_core/juce_core.h>

#include <string>

namespace PresetFiles
{
    // Writes the XML as a preset file: declaration header, lines wrapped at 60 columns, CR LF.
    // The text goes to a hidden temporary file beside the target, is flushed to disk and then
    // renamed over the target, so a crash or a full disk never leaves a half-written preset in
    // place of a good one. Returns false when nothing was replaced.
    bool writeAtomically (const juce::XmlElement& xml, const juce::File& target);

    // The same, for a target given as the operating system's bytes for its path, which need not
    // be UTF-8.
    bool writeAtomically (const juce::XmlElement& xml, const std::string& targetPath);

    // The same for any bytes: a file is either replaced whole or left as it was.
    bool writeAtomically (const void* data, size_t size, const std::string& targetPath);

    // The longest file name, in bytes, that the file system holding the folder accepts.
    size_t maxFileNameBytes (const juce::File& folder);

    // Moves a file to the user's trash, so that a deleted preset can still be recovered.
    bool moveToTrash (const juce::File& file);
    bool moveToTrash (const std::string& path);

    // Whether the path names a file, or a link to one.
    bool isFile (const std::string& path);
}
