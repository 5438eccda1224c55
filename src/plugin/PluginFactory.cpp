#include "plugin/PluginFactory.h"

#include "editor/FileDialogs.h"
#include "editor/PluginEditor.h"
#include "link/MidiProcessor.h"
#include "link/PortDirection.h"
#include "link/StandardMidiDevices.h"
#include "presets/PresetManager.h"

MyPluginAudioProcessor::MyPluginAudioProcessor (Setup setup)
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameterTree (*this, nullptr, "Parameters", createParameterLayout())
{
    const auto driver = setup.senderPumpedByOwner ? LinkOutput::Driver::manual : LinkOutput::Driver::ownThread;
    midiProcessor = std::make_unique<TMidiProcessor> (linkParts(),
                                                      TMidiProcessor::Setup { std::move (setup.devices), std::move (setup.clock), driver });
    applyWorkingValues();
    presetManager = std::make_unique<PresetManager> (PresetManager::Parts { sound, edits, stateLock }, setup.presetFolder);
    presetBar.currentPresetName = PresetManager::defaultPresetName;
}

MyPluginAudioProcessor::~MyPluginAudioProcessor()
{
    midiProcessor.reset();
}

void MyPluginAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    if (! buffer.hasBeenCleared())
        buffer.clear();

    bool playing = false;
    if (auto* head = getPlayHead())
        if (const auto position = head->getPosition())
            playing = position->getIsPlaying();
    hostIsPlaying.store (playing, std::memory_order_relaxed);

    // The host gets its MIDI back untouched, so the buffer is only read here.
    midiProcessor->forwardHostMidi (midi);
}

void MyPluginAudioProcessor::reconnect (const PortChoices& choices)
{
    ports.setMidiChannel (choices.channel);

    for (const auto kind : { PortDirection::Kind::input, PortDirection::Kind::output })
    {
        PortDirection direction (kind, *midiProcessor, ports);
        direction.choose (kind == PortDirection::Kind::input ? choices.inputName : choices.outputName);
        direction.connect (direction.available());

        // Forgotten, so that an open port panel lists the devices again at its next tick and shows
        // the restored choice; what is open already stays open.
        direction.seen().devices.clear();
    }
}

EditorParts MyPluginAudioProcessor::editorParts() noexcept
{
    return { *this, sound, edits, stateLock, *midiProcessor, *presetManager, presetBar, ports, linkStatus, captions, tooltipWindow };
}

juce::AudioProcessorEditor* MyPluginAudioProcessor::createEditor()
{
    return PluginFactory::createEditor (*this, FileDialogs::native()).release();
}

namespace PluginFactory
{
    MyPluginAudioProcessor::Setup standardSetup()
    {
        return { standardMidiDevices(), std::make_shared<SystemLinkClock>(), false, PresetManager::defaultDirectory() };
    }

    std::unique_ptr<MyPluginAudioProcessorEditor> createEditor (MyPluginAudioProcessor& processor,
                                                                std::shared_ptr<FileDialogs> dialogs)
    {
        auto editor = std::make_unique<MyPluginAudioProcessorEditor> (processor.editorParts(), std::move (dialogs));
        processor.midiProcessor->setView (editor.get());
        return editor;
    }
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return std::make_unique<MyPluginAudioProcessor> (PluginFactory::standardSetup()).release();
}
