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

namespace
{
    // A radial gradient costs the software renderer a few hundred instructions a pixel, most of
    // the cost of opening the window. It is drawn once and kept in JUCE's image cache while any
    // window shows it (and for a few seconds after), so reopening and repainting only copy it.
    juce::Image backgroundImage (int width, int height)
    {
        const auto hash = static_cast<juce::int64> (0x5845524942470000LL) + width * 10000 + height;
        auto image = juce::ImageCache::getFromHashCode (hash);

        if (image.isValid())
            return image;

        image = juce::Image (juce::Image::RGB, width, height, false);
        juce::Graphics g (image);
        const auto centre = image.getBounds().toFloat().getCentre();
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF505050), centre, juce::Colour (0xFF160B0B), {}, true));
        g.fillAll();

        juce::ImageCache::addImageToCache (image, hash);
        return image;
    }
}

void MyPluginAudioProcessorEditor::paint (juce::Graphics& g)
{
    if (background.getBounds() != getLocalBounds())
        background = backgroundImage (getWidth(), getHeight());

    g.drawImageAt (background, 0, 0);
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
