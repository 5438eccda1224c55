#include "editor/PresetPanel.h"

#include "presets/PresetManager.h"

namespace
{
    const juce::String modifiedSuffix { " *" };
    const juce::String saveTitle { "Please enter the name of the preset to save" };
    const juce::String importTitle { "Please select the preset to load" };

    // The changes that a preset load makes are not edits, so the modified mark is disarmed while
    // the bar loads. A preset that was loaded is unmodified, so the mark is armed afterwards; a
    // load that did not take place leaves the mark as it was.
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

PresetPanel::PresetPanel (PresetManager& manager, PresetBarState& barState, std::shared_ptr<FileDialogs> d)
    : saveIcon (createIcon (IconId::save)),
      nextIcon (createIcon (IconId::next)),
      loadIcon (createIcon (IconId::load)),
      previousIcon (createIcon (IconId::previous)),
      deleteIcon (createIcon (IconId::bin)),
      presetManager (manager),
      bar (barState),
      dialogs (std::move (d))
{
    // The bar is worked with the mouse; keyboard focus stays wherever the host put it.
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);

    configureButton (saveButton, saveStyle, saveIcon.get(), IconId::save);
    configureButton (deleteButton, deleteStyle, deleteIcon.get(), IconId::bin);
    configureButton (previousButton, previousStyle, previousIcon.get(), IconId::previous);
    configureButton (nextButton, nextStyle, nextIcon.get(), IconId::next);
    configureButton (loadButton, loadStyle, loadIcon.get(), IconId::load);

    presetList.setTextWhenNothingSelected ("No Preset Selected");
    presetList.setTitle ("Preset");
    presetList.setWantsKeyboardFocus (false);
    presetList.setMouseClickGrabsKeyboardFocus (false);
    presetList.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    presetList.addItemList (presetManager.getAllPresets(), 1);

    // The store knows which preset is loaded, wherever the folder's order puts it (a restored
    // project names its own). Opening the editor shows it and loads nothing.
    const auto count = presetList.getNumItems();
    const auto current = indexOfEntry (presetManager.getCurrentPreset());

    if (current >= 0)
        bar.currentPresetIndex = current;
    else if (count == 0)
        bar.currentPresetIndex = 0;
    else
        bar.currentPresetIndex = juce::jlimit (-1, count - 1, bar.currentPresetIndex.load());

    showCurrentPreset();

    addAndMakeVisible (presetList);
    presetList.addListener (this);
}

PresetPanel::~PresetPanel()
{
    fileChooser.reset();

    for (auto* button : { &saveButton, &deleteButton, &previousButton, &nextButton, &loadButton })
        button->setLookAndFeel (nullptr);
}

void PresetPanel::configureButton (juce::Button& button, SVGButtonStyle& style, juce::Drawable* icon, IconId iconId)
{
    button.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    style.icon = icon;
    style.iconKey = static_cast<juce::int64> (iconId) + 1;
    style.attachTo (button, iconActionTitle (iconId));
    button.setWantsKeyboardFocus (false);
    button.setMouseClickGrabsKeyboardFocus (false);
    addAndMakeVisible (button);
    button.addListener (this);
}

void PresetPanel::paint (juce::Graphics&) {}

void PresetPanel::resized()
{
    previousButton.setBounds (0, 0, 40, 20);
    presetList.setBounds (40, 0, 150, 20);
    nextButton.setBounds (190, 0, 40, 20);
    saveButton.setBounds (240, 0, 20, 20);
    loadButton.setBounds (270, 0, 20, 20);
    deleteButton.setBounds (300, 0, 20, 20);
}

void PresetPanel::buttonClicked (juce::Button* button)
{
    if (failureShown)
    {
        clearFailure();
        showCurrentPreset();
    }

    if (button == &previousButton)
        stepBack();
    else if (button == &nextButton)
        stepForward();
    else if (button == &saveButton)
        askForSaveName();
    else if (button == &loadButton)
        askForImport();
    else if (button == &deleteButton)
        deleteCurrentPreset();
}

void PresetPanel::comboBoxChanged (juce::ComboBox* box)
{
    if (box != &presetList)
        return;

    const auto index = presetList.getSelectedItemIndex();

    if (index < 0)
        return;

    // The list already shows the chosen entry; only the failure's colour and tooltip go.
    clearFailure();

    // The name stays as it was, so that the next step reloads the chosen entry before it moves.
    loadEntryAndShow (index);
}

void PresetPanel::loadPresetList()
{
    refreshList();

    if (presetList.getNumItems() > 0)
    {
        loadEntryAndShow (presetList.getNumItems() - 1);
        return;
    }

    bar.currentPresetIndex = 0;
    showCurrentPreset();
}

void PresetPanel::markPresetModified()
{
    if (! isShowing())
    {
        bar.modifiedMarkArmed.store (1);
        return;
    }

    const auto entry = presetList.getItemText (bar.currentPresetIndex);

    // Without a current entry (an empty folder, a file that is gone) there is no name to mark.
    if (entry.isEmpty())
        return;

    bar.currentPresetName = entry + modifiedSuffix;

    if (! failureShown)
        presetList.setText (bar.currentPresetName, juce::dontSendNotification);
}

// A name that differs from the current entry's text means the preset was modified, or that it
// was chosen from the list: either way the first step goes back to the entry itself.
void PresetPanel::stepBack()
{
    const auto count = presetList.getNumItems();

    if (count == 0)
        return;

    const auto index = juce::jlimit (0, count - 1, bar.currentPresetIndex.load());

    if (bar.currentPresetName != presetList.getItemText (index))
        stepTo (index);
    else if (index > 0)
        stepTo (index - 1);
}

void PresetPanel::stepForward()
{
    const auto count = presetList.getNumItems();

    if (count == 0)
        return;

    const auto index = bar.currentPresetIndex.load();

    // No wrap-around, and the last entry is not reloaded: edits made to it are kept and stay
    // marked.
    if (index >= count - 1)
    {
        bar.currentPresetIndex = count - 1;
        showCurrentPreset();
        return;
    }

    const auto from = juce::jmax (0, index);

    if (bar.currentPresetName != presetList.getItemText (from))
        stepTo (from);
    else
        stepTo (from + 1);
}

void PresetPanel::stepTo (int index)
{
    if (! loadEntry (index))
        return;

    bar.currentPresetName = presetList.getItemText (index);
    showCurrentPreset();
}

void PresetPanel::askForSaveName()
{
    // The current preset's own name is proposed, so saving over it is one keystroke.
    const auto current = presetList.getItemText (bar.currentPresetIndex.load());
    const auto suggestion = current.isEmpty() ? juce::String() : current + "." + PresetManager::extension;

    launchDialog ({ FileDialogs::Mode::save, saveTitle, presetManager.folder(), "*." + PresetManager::extension, suggestion },
                  &PresetPanel::saveAs);
}

void PresetPanel::askForImport()
{
    launchDialog ({ FileDialogs::Mode::openExisting, importTitle,
                    juce::File::getSpecialLocation (juce::File::userDesktopDirectory), "*." + PresetManager::extension },
                  &PresetPanel::importFrom);
}

void PresetPanel::launchDialog (const FileDialogs::Request& request, DialogAnswer answer)
{
    // One dialog at a time: the one still open closes first, and its answer is no longer wanted.
    fileChooser.reset();

    // Closing the dialog drops this completion; the check covers a platform that answers anyway.
    fileChooser = dialogs->launch (request, [panel = juce::Component::SafePointer<PresetPanel> (this), answer] (const juce::File& chosen)
    {
        // A cancelled dialog changes nothing, unsaved edits and the modified mark included.
        if (panel != nullptr && chosen != juce::File())
            (panel.getComponent()->*answer) (chosen);
    });
}

void PresetPanel::saveAs (const juce::File& chosen)
{
    clearFailure();

    // Only the name counts: presets always live in the preset folder.
    const auto name = chosen.getFileNameWithoutExtension();

    if (! presetManager.savePreset (name))
    {
        const auto refused = presetManager.whySaveIsRefused (name);
        showFailure (withName ("Not saved", PresetManager::shownName (name)),
                     refused.isNotEmpty() ? refused
                                          : "Could not write " + presetManager.presetFile (name).getFullPathName() + ".");
        return;
    }

    refreshList();
    loadEntryAndShow (indexOfEntry (name));
}

void PresetPanel::importFrom (const juce::File& source)
{
    clearFailure();

    const auto name = source.getFileNameWithoutExtension();

    if (const auto imported = presetManager.importPreset (source); imported.failed())
    {
        showFailure (withName ("Not imported", PresetManager::shownName (source.getFileName())),
                     source.getFullPathName() + ": " + imported.getErrorMessage());
        return;
    }

    refreshList();
    loadEntryAndShow (indexOfEntry (name));
}

// No confirmation: the file goes to the desktop's trash, where it can be restored.
void PresetPanel::deleteCurrentPreset()
{
    const auto name = presetManager.getCurrentPreset();

    if (presetManager.deletePreset (name))
    {
        loadPresetList();
        return;
    }

    if (name.isEmpty())
    {
        showFailure ("Nothing to delete", "No preset is loaded.");
    }
    else if (! presetManager.presetExists (name))
    {
        refreshList();
        showFailure (withName ("Not deleted", name), name + " is no longer in the preset folder.");
    }
    else
    {
        showFailure (withName ("Not deleted", name), "Could not move it from " + presetManager.folder().getFullPathName()
                                                         + " to the trash.");
    }
}

// Loads the preset that the entry names and makes it the current entry. A file that another
// program removed since the list was filled loads nothing: the list catches up with the folder,
// and the preset that was loaded stays current.
bool PresetPanel::loadEntry (int index)
{
    const auto name = presetList.getItemText (index);

    // A file name that is not UTF-8 is listed with stand-ins that a juce::File cannot resolve:
    // only the store knows whether the file is there.
    if (! presetManager.presetExists (name))
    {
        refreshList();
        return false;
    }

    MarkDisarmed mark (bar);

    if (const auto loaded = presetManager.loadPreset (name); loaded.failed())
    {
        showFailure (withName ("Not loaded", PresetManager::shownName (name)),
                     PresetManager::shownName (name) + " in " + presetManager.folder().getFullPathName() + ": "
                         + loaded.getErrorMessage());
        return false;
    }

    mark.loaded = true;
    bar.currentPresetIndex = index;
    return true;
}

void PresetPanel::loadEntryAndShow (int index)
{
    if (loadEntry (index))
        showCurrentPreset();
}

// Fills the list from the folder again without loading anything. The current entry is found
// again by its name, since other entries may have come or gone before it; when its own file is
// gone, no entry is current (index -1) and the list goes on showing the preset's name.
void PresetPanel::refreshList()
{
    const auto current = presetList.getItemText (bar.currentPresetIndex);

    presetList.clear (juce::dontSendNotification);
    presetList.addItemList (presetManager.getAllPresets(), 1);

    if (current.isNotEmpty())
        bar.currentPresetIndex = indexOfEntry (current);

    showCurrentPreset();
}

int PresetPanel::indexOfEntry (const juce::String& name) const
{
    if (name.isEmpty())
        return -1;

    for (int i = 0; i < presetList.getNumItems(); ++i)
        if (presetList.getItemText (i) == name)
            return i;

    return -1;
}

// The current entry, or its marked name while the mark is taken (a name left over from before
// a load is not a mark). A preset whose file is gone has no entry, only its name.
void PresetPanel::showCurrentPreset()
{
    const auto index = bar.currentPresetIndex.load();

    if (index < 0)
    {
        presetList.setText (bar.currentPresetName, juce::dontSendNotification);
        return;
    }

    const auto entry = presetList.getItemText (index);
    const auto marked = entry.isNotEmpty() && bar.modifiedMarkArmed.load() == 0
                        && bar.currentPresetName == entry + modifiedSuffix;

    presetList.setText (marked ? bar.currentPresetName : entry, juce::dontSendNotification);
}

void PresetPanel::showFailure (const juce::String& message, const juce::String& reason)
{
    failureShown = true;
    presetList.setColour (juce::ComboBox::textColourId, look->unlinkedColour);
    presetList.setTooltip (reason);
    presetList.setText (message, juce::dontSendNotification);
}

void PresetPanel::clearFailure()
{
    if (! failureShown)
        return;

    failureShown = false;
    presetList.removeColour (juce::ComboBox::textColourId);
    presetList.setTooltip ({});
}
