/*
 * Builds a XerilProcessor from a Setup and wires its editor to the hardware link. The constructor
 * makes the hardware link first, with a sender that either runs on its own thread or is driven
 * manually by the owner. It then sets the working values and makes the preset store, which shares
 * the sound, edits and state lock. createPluginFilter does all this with the standard setup.
 * processBlock clears the audio, records whether the host is playing and forwards the host's MIDI
 * to the link. createEditor registers each new editor with the link as its view.
 */
#include "plugin/PluginFactory.h"

#include "editor/FileDialogs.h"
#include "editor/XerilEditor.h"
#include "link/HardwareLink.h"
#include "link/PortDirection.h"
#include "link/StandardMidiDevices.h"
#include "plugin/HostParameterLayout.h"
#include "presets/PresetStore.h"

XerilProcessor::XerilProcessor (Setup setup)
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameterTree (*this, nullptr, "Parameters", HostParameterLayout::create())
{
    const auto driver = setup.senderPumpedByOwner ? LinkOutput::Driver::manual : LinkOutput::Driver::ownThread;
    hardwareLink = std::make_unique<HardwareLink> (linkParts(),
                                                      HardwareLink::Setup { std::move (setup.devices), std::move (setup.clock), driver });
    applyWorkingValues();
    presetStore = std::make_unique<PresetStore> (PresetStore::Parts { sound, edits, stateLock }, setup.presetFolder);
    presetBar.currentPresetName = PresetStore::defaultPresetName;
}

XerilProcessor::~XerilProcessor()
{
    // Reset in the body, so the link ends before any other member of the processor is destroyed.
    hardwareLink.reset();
}

void XerilProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // The plug-in makes no sound: the output always leaves silent.
    if (! buffer.hasBeenCleared())
        buffer.clear();

    bool playing = false;
    // Without a play head or a position, the host counts as stopped.
    if (auto* head = getPlayHead())
        if (const auto position = head->getPosition())
            playing = position->getIsPlaying();
    hostIsPlaying.store (playing, std::memory_order_relaxed);

    // The host gets its MIDI back untouched, so the buffer is only read here.
    hardwareLink->forwardHostMidi (midi);
}

void XerilProcessor::reconnect (const PortChoices& choices)
{
    ports.setMidiChannel (choices.channel);

    for (const auto kind : { PortDirection::Kind::input, PortDirection::Kind::output })
    {
        PortDirection direction (kind, *hardwareLink, ports);
        direction.choose (kind == PortDirection::Kind::input ? choices.inputName : choices.outputName);
        direction.connect (direction.available());

        // Forgotten, so that an open port panel lists the devices again at its next tick and shows
        // the restored choice; what is open already stays open.
        direction.seen().devices.clear();
    }
}

EditorParts XerilProcessor::editorParts() noexcept
{
    return { *this, sound, edits, stateLock, *hardwareLink, *presetStore, presetBar, ports, linkStatus, captions, tooltipWindow };
}

juce::AudioProcessorEditor* XerilProcessor::createEditor()
{
    return PluginFactory::createEditor (*this, FileDialogs::native()).release();
}

namespace PluginFactory
{
    XerilProcessor::Setup standardSetup()
    {
        return { standardMidiDevices(), std::make_shared<SystemLinkClock>(), false, PresetStore::defaultDirectory() };
    }

    std::unique_ptr<XerilEditor> createEditor (XerilProcessor& processor,
                                                                std::shared_ptr<FileDialogs> dialogs)
    {
        auto editor = std::make_unique<XerilEditor> (processor.editorParts(), std::move (dialogs));
        // The link is given the editor as its view before the caller takes ownership of it.
        processor.hardwareLink->setView (editor.get());
        return editor;
    }
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return std::make_unique<XerilProcessor> (PluginFactory::standardSetup()).release();
}
