/*
 * Forwards each button click, list choice and dialog answer to a PresetBrowser, then redraws the
 * list from what the browser holds. Each action's Outcome becomes the list's items and text in
 * show(), or a red message with the reason as tooltip on failure. failureShown records that
 * message so the next action clears it. One file dialog runs at a time, and its answer calls
 * saveAs or importFrom through a member-function pointer.
 */
#include "editor/PresetBar.h"

#include "presets/PresetStore.h"

namespace
{
    const juce::String saveTitle { "Please enter the name of the preset to save" };
    const juce::String importTitle { "Please select the preset to load" };
}

PresetBar::PresetBar (PresetStore& manager, PresetBarState& barState, std::shared_ptr<FileDialogs> d)
    : saveIcon (createIcon (IconId::save)),
      nextIcon (createIcon (IconId::next)),
      loadIcon (createIcon (IconId::load)),
      previousIcon (createIcon (IconId::previous)),
      deleteIcon (createIcon (IconId::bin)),
      presetStore (manager),
      browser (manager, barState),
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

    // Opening the editor shows the current preset and loads nothing.
    show();

    addAndMakeVisible (presetList);
    // Listening starts only after the first show(), which fills the list without notification.
    presetList.addListener (this);
}

PresetBar::~PresetBar()
{
    // The open dialog is closed first, which drops its pending completion before the buttons are
    // torn down.
    fileChooser.reset();

    for (auto* button : { &saveButton, &deleteButton, &previousButton, &nextButton, &loadButton })
        button->setLookAndFeel (nullptr);
}

void PresetBar::configureButton (juce::Button& button, SVGButtonStyle& style, juce::Drawable* icon, IconId iconId)
{
    button.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    style.icon = icon;
    // The key is the IconId plus one, so an id of 0 gets key 1.
    style.iconKey = static_cast<juce::int64> (iconId) + 1;
    style.attachTo (button, iconActionTitle (iconId));
    button.setWantsKeyboardFocus (false);
    button.setMouseClickGrabsKeyboardFocus (false);
    addAndMakeVisible (button);
    button.addListener (this);
}

void PresetBar::paint (juce::Graphics&) {}

void PresetBar::resized()
{
    previousButton.setBounds (0, 0, 40, 20);
    presetList.setBounds (40, 0, 150, 20);
    nextButton.setBounds (190, 0, 40, 20);
    saveButton.setBounds (240, 0, 20, 20);
    loadButton.setBounds (270, 0, 20, 20);
    deleteButton.setBounds (300, 0, 20, 20);
}

void PresetBar::buttonClicked (juce::Button* button)
{
    // A failure left by the last action is cleared and the current preset shown again before this
    // action. A save or import that only opens a dialog therefore leaves the preset's name
    // visible, not the old failure.
    if (failureShown)
    {
        clearFailure();
        showCurrentPreset();
    }

    // Previous, next and delete act at once and show the browser's outcome. Save and import only
    // open a dialog, and its answer acts later.
    if (button == &previousButton)
        show (browser.stepBack());
    else if (button == &nextButton)
        show (browser.stepForward());
    else if (button == &saveButton)
        askForSaveName();
    else if (button == &loadButton)
        askForImport();
    else if (button == &deleteButton)
        show (browser.deleteCurrent());
}

void PresetBar::comboBoxChanged (juce::ComboBox* box)
{
    if (box != &presetList)
        return;

    const auto index = presetList.getSelectedItemIndex();

    // With no selected item the index is -1, which chooses nothing.
    if (index < 0)
        return;

    // The list already shows the chosen entry; only the failure's colour and tooltip go.
    clearFailure();
    show (browser.choose (index));
}

void PresetBar::loadPresetList() { show (browser.loadNewest()); }

void PresetBar::markPresetModified()
{
    if (! isShowing())
    {
        browser.declineMark();
        return;
    }

    // Only a taken mark changes the text, and a shown failure keeps its message.
    if (browser.markModified() && ! failureShown)
        presetList.setText (browser.currentName(), juce::dontSendNotification);
}

void PresetBar::askForSaveName()
{
    // Save opens in the preset folder with the browser's suggested file name. Import starts on the
    // desktop with no name. Both filter on the preset extension.
    launchDialog ({ FileDialogs::Mode::save, saveTitle, presetStore.folder(), "*." + PresetStore::extension,
                    browser.suggestedFileName() },
                  &PresetBar::saveAs);
}

void PresetBar::askForImport()
{
    launchDialog ({ FileDialogs::Mode::openExisting, importTitle,
                    juce::File::getSpecialLocation (juce::File::userDesktopDirectory), "*." + PresetStore::extension },
                  &PresetBar::importFrom);
}

void PresetBar::launchDialog (const FileDialogs::Request& request, DialogAnswer answer)
{
    // One dialog at a time: the one still open closes first, and its answer is no longer wanted.
    fileChooser.reset();

    // Closing the dialog drops this completion; the check covers a platform that answers anyway.
    fileChooser = dialogs->launch (request, [panel = juce::Component::SafePointer<PresetBar> (this), answer] (const juce::File& chosen)
    {
        // A cancelled dialog changes nothing, unsaved edits and the modified mark included.
        if (panel != nullptr && chosen != juce::File())
            (panel.getComponent()->*answer) (chosen);
    });
}

void PresetBar::saveAs (const juce::File& chosen)
{
    // The old failure goes before the browser acts, so a new failure replaces it and a success
    // shows the saved preset.
    clearFailure();
    show (browser.saveAs (chosen));
}

void PresetBar::importFrom (const juce::File& source)
{
    clearFailure();
    show (browser.importFrom (source));
}

void PresetBar::show (const PresetBrowser::Outcome& outcome)
{
    const auto& entries = browser.entries();
    // Items are compared text by text and rebuilt only on a difference, so stepping through an
    // unchanged folder only sets the text. Item IDs start at 1, so entry 0 has ID 1.
    auto sameItems = presetList.getNumItems() == entries.size();

    for (int i = 0; sameItems && i < entries.size(); ++i)
        sameItems = presetList.getItemText (i) == entries[i];

    if (! sameItems)
    {
        presetList.clear (juce::dontSendNotification);
        presetList.addItemList (entries, 1);
    }

    // The current text is set before the failure so that the failure's message overwrites it.
    showCurrentPreset();

    if (outcome.failed())
        showFailure (outcome.failure, outcome.reason);
}

void PresetBar::showCurrentPreset() { presetList.setText (browser.shownText(), juce::dontSendNotification); }

void PresetBar::showFailure (const juce::String& message, const juce::String& reason)
{
    failureShown = true;
    presetList.setColour (juce::ComboBox::textColourId, look->unlinkedColour);
    presetList.setTooltip (reason);
    presetList.setText (message, juce::dontSendNotification);
}

// Clearing restores only the colour and tooltip. Callers set the text again themselves, as
// buttonClicked does with showCurrentPreset.
void PresetBar::clearFailure()
{
    if (! failureShown)
        return;

    failureShown = false;
    presetList.removeColour (juce::ComboBox::textColourId);
    presetList.setTooltip ({});
}
