#pragma once

#include "editor/FileDialogs.h"
#include "presets/PresetBrowser.h"
#include "ui/Icons.h"
#include "ui/SVGButton.h"
#include "ui/StyleSheet.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class PresetStore;

// The preset bar: the list of the preset folder with previous and next, and save, import and
// delete. It shows a PresetBrowser and hands it the clicks and the dialogs' answers; what it
// shows outlives it in the processor's PresetBarState, so a reopened editor shows the same preset.
//
// The list shows the current entry, or its name with " *" once a change marked it as modified.
// An action that fails shows its failure in the list instead, in red with the reason as the
// tooltip, until the next action; the state behind it stays as it was.
class PresetBar : public juce::Component,
                    public juce::Button::Listener,
                    public juce::ComboBox::Listener
{
public:
    PresetBar (PresetStore& presetStore, PresetBarState& barState, std::shared_ptr<FileDialogs> dialogs);
    ~PresetBar() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (juce::ComboBox*) override;

    // Fills the list from the folder and loads its newest preset.
    void loadPresetList();

    // A parameter change took the armed modified mark: the current entry's name is shown with
    // " *". A bar that is not showing leaves the mark for the next change.
    void markPresetModified();

private:
    using DialogAnswer = void (PresetBar::*) (const juce::File&);

    void configureButton (juce::Button& button, SVGButtonStyle& style, juce::Drawable* icon, IconId iconId);

    void askForSaveName();
    void askForImport();
    void launchDialog (const FileDialogs::Request& request, DialogAnswer answer);
    void saveAs (const juce::File& chosen);
    void importFrom (const juce::File& source);

    // Shows what the browser holds, and the outcome's failure if the action failed.
    void show (const PresetBrowser::Outcome& outcome = {});
    void showCurrentPreset();
    void showFailure (const juce::String& message, const juce::String& reason);
    void clearFailure();

    // Read for its colours only; the editor's look draws the bar.
    SharedLook look;

    // The icons and their styles come first, so that no button outlives its look.
    std::unique_ptr<juce::Drawable> saveIcon;
    SVGButtonStyle saveStyle;
    std::unique_ptr<juce::Drawable> nextIcon;
    SVGButtonStyle nextStyle;
    std::unique_ptr<juce::Drawable> loadIcon;
    SVGButtonStyle loadStyle;
    std::unique_ptr<juce::Drawable> previousIcon;
    SVGButtonStyle previousStyle;
    std::unique_ptr<juce::Drawable> deleteIcon;
    SVGButtonStyle deleteStyle;
    PresetStore& presetStore;
    PresetBrowser browser;
    std::shared_ptr<FileDialogs> dialogs;
    bool failureShown = false;

public:
    juce::TextButton saveButton, deleteButton, previousButton, nextButton, loadButton;
    juce::ComboBox presetList { {} };

private:
    // The dialog last opened; destroyed with the bar, so its completion never reaches a bar
    // that is gone.
    std::unique_ptr<FileDialog> fileChooser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBar)
};
