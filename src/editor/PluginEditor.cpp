#include "editor/PluginEditor.h"

#include "core/ControllerRows.h"
#include "editor/ModulationCaptions.h"
#include "link/MidiProcessor.h"
#include "presets/PresetManager.h"

namespace
{
    constexpr int viewUpdateIntervalMs = 15;
}

void MyPluginAudioProcessorEditor::LinkViewUpdates::timerCallback()
{
    owner.midiProcessor->deliverViewUpdates();
}

MyPluginAudioProcessorEditor::MyPluginAudioProcessorEditor (MyPluginAudioProcessor& p, std::shared_ptr<FileDialogs> dialogs)
    : juce::AudioProcessorEditor (p),
      presetPanel (*p.presetManager, p.presetBar, std::move (dialogs)),
      controlPanel (p),
      pluginProcessor (p)
{
    setLookAndFeel (&lnf);
    pluginProcessor.tooltipWindow.setLookAndFeel (&lnf);

    for (int slot = 0; slot < Rows::Mod::numSlots; ++slot)
        modTabNames[static_cast<size_t> (slot)] = ModulationCaptions::update (pluginProcessor, slot);

    addAndMakeVisible (presetPanel);
    addAndMakeVisible (controlPanel);

    setSize (width, height);
    linkViewUpdates.startTimer (viewUpdateIntervalMs);
}

MyPluginAudioProcessorEditor::~MyPluginAudioProcessorEditor()
{
    pluginProcessor.midiProcessor->setView (nullptr);
    linkViewUpdates.stopTimer();

    pluginProcessor.tooltipWindow.setLookAndFeel (nullptr);
    setLookAndFeel (nullptr);
}

void MyPluginAudioProcessorEditor::paint (juce::Graphics& g)
{
    const auto centre = getLocalBounds().toFloat().getCentre();
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF505050), centre, juce::Colour (0xFF160B0B), {}, true));
    g.fillAll();
}

void MyPluginAudioProcessorEditor::resized()
{
    controlPanel.setBounds (0, 20, 650, 20);
    presetPanel.setBounds (660, 20, 400, 20);
}

juce::String MyPluginAudioProcessorEditor::getTooltip() { return "New"; }

void MyPluginAudioProcessorEditor::flashSendIcon()
{
    if (controlPanel.isShowing())
        controlPanel.flashSend();
}

void MyPluginAudioProcessorEditor::flashReceiveIcon()
{
    if (controlPanel.isShowing())
        controlPanel.flashReceive();
}

void MyPluginAudioProcessorEditor::refreshControl (int, float)
{
    // The window has no parameter controls of its own: the top strip shows ports and presets.
}

void MyPluginAudioProcessorEditor::markPresetModified() { presetPanel.markPresetModified(); }

void MyPluginAudioProcessorEditor::refreshModulationCaption (int slot)
{
    modTabNames[static_cast<size_t> (slot)] = ModulationCaptions::update (pluginProcessor, slot);
}
