#pragma once

#include "core/PresetBarState.h"

#include <juce_core/juce_core.h>

class PresetStore;

// Stepping through the preset folder as the preset bar offers it: the list of presets, the
// current entry and its modified mark, with previous and next, save, import and delete. It
// draws nothing; the bar shows what it holds and hands it the user's clicks. What outlives the
// bar (the current entry, its name, the mark) lives in the PresetBarState, so a browser made for
// a reopened editor takes up where the last one stopped. Message thread.
class PresetBrowser
{
public:
    // What an action came to: nothing to report, or a failure in a few words for the list
    // ("Not saved: Bass") with the reason for its tooltip. A failed action changes nothing but
    // the listing, which may catch up with the folder.
    struct Outcome
    {
        juce::String failure;
        juce::String reason;

        bool failed() const noexcept { return failure.isNotEmpty(); }
    };

    static const juce::String modifiedSuffix;

    // Lists the folder and finds the store's current preset in it; loads nothing.
    PresetBrowser (PresetStore& presetStore, PresetBarState& barState);

    // The presets, oldest first, as the folder held them when last listed.
    const juce::StringArray& entries() const noexcept { return names; }

    // The current entry's index, -1 while the current preset's file is not listed.
    int currentIndex() const noexcept { return bar.currentPresetIndex.load(); }

    // The current preset's name as the bar last showed it: the clean name, or the name with " *"
    // once a change marked it as modified.
    const juce::String& currentName() const noexcept { return bar.currentPresetName; }

    // What the list shows: the current entry, its name with " *" while the mark is taken, or the
    // name of a preset whose file is gone.
    juce::String shownText() const;

    // The file name a save proposes: the current entry's, so that saving over it is one
    // keystroke; empty without a current entry.
    juce::String suggestedFileName() const;

    // A name that differs from the current entry's text means the preset was modified, or that
    // it was chosen from the list: either way the first step goes back to the entry itself.
    Outcome stepBack();
    Outcome stepForward();

    // The user picked the entry at this index: it loads, and the name stays as it was, so that
    // the next step reloads the chosen entry before it moves.
    Outcome choose (int index);

    // Saves the current state under the chosen file's name (its folder does not count: presets
    // live in the preset folder), then lists the folder again and loads the saved preset.
    Outcome saveAs (const juce::File& chosen);

    // Copies the file into the folder under its own name, lists the folder and loads it.
    Outcome importFrom (const juce::File& source);

    // Moves the current preset's file to the trash, without asking, and loads the newest preset.
    Outcome deleteCurrent();

    // Lists the folder again and loads its newest preset.
    Outcome loadNewest();

    // A parameter change took the armed modified mark: the current entry's name takes " *", to be
    // shown at once. Returns false when there is no current entry to mark.
    bool markModified();

    // The mark was taken while no bar showed: it is left for the next change.
    void declineMark();

private:
    bool loadEntry (int index, Outcome& outcome);
    Outcome loadEntryAt (int index);
    Outcome stepTo (int index);
    void refreshList();
    int indexOfEntry (const juce::String& name) const;
    juce::String entryAt (int index) const { return names[index]; }

    PresetStore& presetStore;
    PresetBarState& bar;
    juce::StringArray names;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBrowser)
};
