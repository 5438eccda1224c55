#pragma once

#include "core/ParameterEdits.h"
#include "core/SoundParameters.h"
#include "core/StateLock.h"

#include <juce_data_structures/juce_data_structures.h>

// Named snapshots of the whole plug-in state, as XML files in one per-user folder. Loads, saves,
// deletes and the current name are used on the message thread (the main thread in the librarian)
// while a host may save and restore the state on its own thread: each holds the state lock while
// it touches the state or the current name, and none is called with it held.
class PresetStore : public juce::ValueTree::Listener
{
public:
    // The standard preset folder: "Audio/Presets/Quenthal/XERIL Control" under the user's
    // application-data folder. Worked out on each call, so it follows the user's folders as they
    // are when the plug-in runs.
    static juce::File defaultDirectory();
    static const juce::String extension;
    static const juce::String presetNameProperty;
    static const juce::String defaultPresetName;

    // What the store works with, all of which outlive it: the sound whose state it keeps and
    // loads, the edit path through which the default sound is set, and the state's lock.
    struct Parts
    {
        SoundParameters& sound;
        ParameterEdits& edits;
        const StateLock& stateLock;
    };

    // Keeps its presets in folder (normally defaultDirectory()). Writes the default preset if the
    // folder has none, and loads it.
    PresetStore (Parts parts, const juce::File& folder);
    ~PresetStore() override;

    const juce::File& folder() const noexcept { return presetFolder; }

    // Whether the preset was applied, and why not when it was not: a file that is missing, is not
    // a regular file, is beyond the limits of a preset or is not XML changes nothing, and the
    // preset bar and the xeril tool say why.
    juce::Result loadPreset (const juce::String& presetName);
    juce::StringArray getAllPresets() const;

    // Each returns whether the file was written or moved to the trash, so that the preset bar can
    // say when it was not. A save that fails leaves the current preset as it was.
    bool savePreset (const juce::String& presetName);
    bool deletePreset (const juce::String& presetName);

    // Copies a preset file from outside into the folder, under its own name; says why when it
    // does not.
    juce::Result importPreset (const juce::File& source);

    // Any thread but the audio thread.
    juce::String getCurrentPreset() const;

    // Called by the restore that replaces the state, inside its state lock: binds the current name
    // to the new state's and takes no lock.
    void valueTreeRedirected (juce::ValueTree& newTree) override;

    // The preset file that a name stands for, or an invalid File when the name cannot be one
    // (see whyNameIsRefused).
    juce::File presetFile (const juce::String& presetName) const;

    // Why a name cannot stand for a file in the preset folder, in a sentence the user can read, or
    // an empty string when it can: an empty name, one that would reach outside the folder (it
    // holds a slash), one that no file name gives back, and one whose file name is longer than
    // the file system allows. Every name that the listing gives passes.
    juce::String whyNameIsRefused (const juce::String& presetName) const;

    // Why a preset cannot be saved or imported under the name: as above, and a name that is not
    // yet a file in the folder must be one line of UTF-8 text, so that it lists as one preset
    // and as itself. A file already there can be saved over, whatever its name.
    juce::String whySaveIsRefused (const juce::String& presetName) const;

    // The name on one line, as a failure shows it: line breaks and other control characters as
    // backslash escapes.
    static juce::String shownName (const juce::String& presetName);

    // Whether the preset folder holds a file for the name. Every name in the listing has one, even
    // a file name that is not UTF-8, which a juce::File cannot name.
    bool presetExists (const juce::String& presetName) const;

private:
    // The path of the preset's file as the operating system's bytes, or an empty string.
    std::string presetPath (const juce::String& presetName) const;

    void buildDefaultPreset (const juce::File& file);

    const Parts parts;
    const juce::File presetFolder;
    // Both under the state lock: a restore re-points the name to its new tree.
    juce::Value currentPreset;
    bool nameIsInState = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetStore)
};
