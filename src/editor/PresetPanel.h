#pragma once

#include "core/PresetBarState.h"
#include "editor/FileDialogs.h"
#include "ui/SVGButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class PresetManager;

// The preset bar: the list of the preset folder with previous and next, and save, import and
// delete. It keeps no preset state of its own: what it shows lives in the processor's
// PresetBarState, so a reopened editor shows the same preset.
class PresetPanel : public juce::Component,
                    public juce::Button::Listener,
                    public juce::ComboBox::Listener
{
public:
    PresetPanel (PresetManager& presetManager, PresetBarState& barState, std::shared_ptr<FileDialogs> dialogs);
    ~PresetPanel() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (juce::ComboBox*) override;

    void loadPresetList();

    // A parameter change took the armed modified mark: the current entry's name is shown with
    // " *". A bar that is not showing leaves the mark for the next change.
    void markPresetModified();

private:
    void configureButton (juce::Button& button, const juce::String& text);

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
    PresetManager& presetManager;
    PresetBarState& bar;
    std::shared_ptr<FileDialogs> dialogs;

public:
    juce::TextButton saveButton, deleteButton, previousButton, nextButton, loadButton;
    juce::ComboBox presetList { {} };

private:
    // The dialog last opened; destroyed with the bar, so its completion never reaches a bar
    // that is gone.
    std::unique_ptr<FileDialog> fileChooser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetPanel)
};
