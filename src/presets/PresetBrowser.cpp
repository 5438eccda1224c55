#include "presets/PresetBrowser.h"

#include "presets/PresetStore.h"

const juce::String PresetBrowser::modifiedSuffix { " *" };

namespace
{
    // A preset load's own changes never mark the preset (their origin says so); while the browser
    // loads, the mark is held back from changes that other threads make meanwhile too, since they
    // belong to the preset being replaced. A preset that was loaded is unmodified, so the mark is
    // armed afterwards; a load that did not take place leaves the mark as it was.
    class MarkDisarmed
    {
    public:
        explicit MarkDisarmed (PresetBarState& s) : state (s), before (s.modifiedMarkArmed.exchange (0)) {}
        ~MarkDisarmed() { state.modifiedMarkArmed.store (loaded ? 1 : before); }

        MarkDisarmed (const MarkDisarmed&) = delete;
        MarkDisarmed& operator= (const MarkDisarmed&) = delete;

        bool loaded = false;

    private:
        PresetBarState& state;
        const int before;
    };

    juce::String withName (const juce::String& message, const juce::String& name)
    {
        return name.isEmpty() ? message : message + ": " + name;
    }
}

PresetBrowser::PresetBrowser (PresetStore& manager, PresetBarState& barState)
    : presetStore (manager), bar (barState), names (presetStore.getAllPresets())
{
    // The store knows which preset is loaded, wherever the folder's order puts it (a restored
    // project names its own).
    const auto count = names.size();
    const auto current = indexOfEntry (presetStore.getCurrentPreset());

    if (current >= 0)
        bar.currentPresetIndex = current;
    else if (count == 0)
        bar.currentPresetIndex = 0;
    else
        bar.currentPresetIndex = juce::jlimit (-1, count - 1, bar.currentPresetIndex.load());
}

// A name left over from before a load is not a mark: only a taken mark shows.
juce::String PresetBrowser::shownText() const
{
    const auto index = currentIndex();

    if (index < 0)
        return bar.currentPresetName;

    const auto entry = entryAt (index);
    const auto marked = entry.isNotEmpty() && bar.modifiedMarkArmed.load() == 0
                        && bar.currentPresetName == entry + modifiedSuffix;

    return marked ? bar.currentPresetName : entry;
}

juce::String PresetBrowser::suggestedFileName() const
{
    const auto current = entryAt (currentIndex());
    return current.isEmpty() ? juce::String() : current + "." + PresetStore::extension;
}

PresetBrowser::Outcome PresetBrowser::stepBack()
{
    const auto count = names.size();

    if (count == 0)
        return {};

    const auto index = juce::jlimit (0, count - 1, currentIndex());

    if (bar.currentPresetName != entryAt (index))
        return stepTo (index);

    if (index > 0)
        return stepTo (index - 1);

    return {};
}

PresetBrowser::Outcome PresetBrowser::stepForward()
{
    const auto count = names.size();

    if (count == 0)
        return {};

    const auto index = currentIndex();

    // No wrap-around, and the last entry is not reloaded: edits made to it are kept and stay
    // marked.
    if (index >= count - 1)
    {
        bar.currentPresetIndex = count - 1;
        return {};
    }

    const auto from = juce::jmax (0, index);

    if (bar.currentPresetName != entryAt (from))
        return stepTo (from);

    return stepTo (from + 1);
}

PresetBrowser::Outcome PresetBrowser::choose (int index)
{
    if (index < 0)
        return {};

    return loadEntryAt (index);
}

PresetBrowser::Outcome PresetBrowser::stepTo (int index)
{
    Outcome outcome;

    if (loadEntry (index, outcome))
        bar.currentPresetName = entryAt (index);

    return outcome;
}

PresetBrowser::Outcome PresetBrowser::saveAs (const juce::File& chosen)
{
    const auto name = chosen.getFileNameWithoutExtension();

    if (! presetStore.savePreset (name))
    {
        const auto refused = presetStore.whySaveIsRefused (name);
        return { withName ("Not saved", PresetStore::shownName (name)),
                 refused.isNotEmpty() ? refused : "Could not write " + presetStore.presetFile (name).getFullPathName() + "." };
    }

    refreshList();
    return loadEntryAt (indexOfEntry (name));
}

PresetBrowser::Outcome PresetBrowser::importFrom (const juce::File& source)
{
    const auto name = source.getFileNameWithoutExtension();

    if (const auto imported = presetStore.importPreset (source); imported.failed())
        return { withName ("Not imported", PresetStore::shownName (source.getFileName())),
                 source.getFullPathName() + ": " + imported.getErrorMessage() };

    refreshList();
    return loadEntryAt (indexOfEntry (name));
}

// No confirmation: the file goes to the desktop's trash, where it can be restored.
PresetBrowser::Outcome PresetBrowser::deleteCurrent()
{
    const auto name = presetStore.getCurrentPreset();

    if (presetStore.deletePreset (name))
        return loadNewest();

    if (name.isEmpty())
        return { "Nothing to delete", "No preset is loaded." };

    if (! presetStore.presetExists (name))
    {
        refreshList();
        return { withName ("Not deleted", name), name + " is no longer in the preset folder." };
    }

    return { withName ("Not deleted", name),
             "Could not move it from " + presetStore.folder().getFullPathName() + " to the trash." };
}

PresetBrowser::Outcome PresetBrowser::loadNewest()
{
    refreshList();

    if (! names.isEmpty())
        return loadEntryAt (names.size() - 1);

    bar.currentPresetIndex = 0;
    return {};
}

bool PresetBrowser::markModified()
{
    const auto entry = entryAt (currentIndex());

    // Without a current entry (an empty folder, a file that is gone) there is no name to mark.
    if (entry.isEmpty())
        return false;

    bar.currentPresetName = entry + modifiedSuffix;
    return true;
}

void PresetBrowser::declineMark() { bar.modifiedMarkArmed.store (1); }

// Loads the preset that the entry names and makes it the current entry. A file that another
// program removed since the folder was listed loads nothing: the listing catches up with the
// folder, and the preset that was loaded stays current.
bool PresetBrowser::loadEntry (int index, Outcome& outcome)
{
    const auto name = entryAt (index);

    // A file name that is not UTF-8 is listed with stand-ins that a juce::File cannot resolve:
    // only the store knows whether the file is there.
    if (! presetStore.presetExists (name))
    {
        refreshList();
        return false;
    }

    MarkDisarmed mark (bar);

    if (const auto loaded = presetStore.loadPreset (name); loaded.failed())
    {
        const auto shown = PresetStore::shownName (name);
        outcome = { withName ("Not loaded", shown),
                    shown + " in " + presetStore.folder().getFullPathName() + ": " + loaded.getErrorMessage() };
        return false;
    }

    mark.loaded = true;
    bar.currentPresetIndex = index;
    return true;
}

PresetBrowser::Outcome PresetBrowser::loadEntryAt (int index)
{
    Outcome outcome;
    loadEntry (index, outcome);
    return outcome;
}

// Lists the folder again without loading anything. The current entry is found again by its
// name, since other entries may have come or gone before it; when its own file is gone, no entry
// is current (index -1) and the browser goes on showing the preset's name.
void PresetBrowser::refreshList()
{
    const auto current = entryAt (currentIndex());

    names = presetStore.getAllPresets();

    if (current.isNotEmpty())
        bar.currentPresetIndex = indexOfEntry (current);
}

int PresetBrowser::indexOfEntry (const juce::String& name) const
{
    if (name.isEmpty())
        return -1;

    return names.indexOf (name);
}
