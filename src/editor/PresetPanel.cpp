#include "editor/PresetPanel.h"

#include "presets/PresetManager.h"

PresetPanel::PresetPanel (PresetManager& manager, PresetBarState& barState, std::shared_ptr<FileDialogs> d)
    : presetManager (manager), bar (barState), dialogs (std::move (d))
{
}

PresetPanel::~PresetPanel() = default;

void PresetPanel::paint (juce::Graphics&) {}
void PresetPanel::resized() {}
void PresetPanel::buttonClicked (juce::Button*) {}
void PresetPanel::comboBoxChanged (juce::ComboBox*) {}
void PresetPanel::loadPresetList() {}
void PresetPanel::markPresetModified() {}
void PresetPanel::configureButton (juce::Button&, const juce::String&) {}
