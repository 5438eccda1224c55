#pragma once

#include "LinkTestSupport.h"
#include "ScratchFolder.h"
#include "VirtualMidiDevices.h"

#include "editor/PortPanel.h"

#include <memory>

// A preset folder of the test's own, gone when the test ends.
struct ScratchPresetFolder
{
    const ScratchFolder scratch { "xeril-panel-presets" };
    const juce::File folder = scratch.work.getChildFile ("Presets");
};

// A plug-in instance on in-memory devices, followed by the simulator when a test wants the
// instrument, on a manual clock with a sender that writes only when the test lets it. The
// test ticks the panel itself and never runs the message loop, so the panel's timer never
// fires on its own.
struct PanelRig
{
    enum class Instrument
    {
        none,
        simulator
    };

    explicit PanelRig (Instrument instrument = Instrument::none)
    {
        std::shared_ptr<MidiDeviceLayer> layer = devices;

        if (instrument == Instrument::simulator)
        {
            simulator = std::make_shared<TestSimulator> (*clock);
            layer = std::make_shared<CombinedMidiDevices> (devices, simulator);
        }

        processor = std::make_unique<XerilProcessor> (
            XerilProcessor::Setup { layer, clock, true, presets.folder });
    }

    // The devices of one machine, each an input and an output with identifiers prefix + name +
    // "-in" and "-out": the same device may have other identifiers on another machine or day.
    PanelRig (const juce::StringArray& deviceNames, const juce::String& identifierPrefix) : PanelRig()
    {
        for (const auto& name : deviceNames)
            plug (name, identifierPrefix + name);
    }

    HardwareLink& link() { return *processor->hardwareLink; }

    juce::MemoryBlock saveState()
    {
        juce::MemoryBlock block;
        processor->getStateInformation (block);
        return block;
    }

    void restore (const juce::MemoryBlock& block)
    {
        processor->setStateInformation (block.getData(), static_cast<int> (block.getSize()));
    }

    PortPanel& openPanel()
    {
        panel = std::make_unique<PortPanel> (processor->editorParts());
        panel->setSize (650, 20);
        return *panel;
    }

    // An input and an output of that name, with identifiers id + "-in" and id + "-out".
    void plug (const juce::String& name, const juce::String& id)
    {
        devices->addInput (name, id + "-in");
        devices->addOutput (name, id + "-out");
        outputIds.addIfNotAlreadyThere (id + "-out");
        inputIds.addIfNotAlreadyThere (id + "-in");
    }

    // A pair whose output comes back on its input, as ALSA's "Midi Through" does. A link
    // request comes back too and reads as an answer with version 0.
    void plugLoopBack (const juce::String& name, const juce::String& id)
    {
        plug (name, id);
        devices->loopBack (id + "-out", id + "-in");
    }

    void unplug (const juce::String& id)
    {
        devices->remove (id + "-in");
        devices->remove (id + "-out");
    }

    // One tick of the panel's timer, 300 ms after the previous one. When it returns, what the
    // panel sent is written and what the instrument answered has arrived.
    void tick()
    {
        clock->advance (300000);
        panel->timerCallback();
        drainOutput();

        if (simulator != nullptr)
            simulator->waitUntilDelivered();
    }

    void ticks (int count)
    {
        for (int i = 0; i < count; ++i)
            tick();
    }

    void drainOutput()
    {
        for (auto due = link().sender().pump(); due >= 0; due = link().sender().pump())
            clock->set (due);
    }

    // The in-memory outputs that a note from the host reaches.
    juce::StringArray whereHostNotesGo()
    {
        for (const auto& id : outputIds)
            devices->clearReceived (id);

        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, static_cast<juce::uint8> (100)), 0);
        link().forwardHostMidi (midi);
        drainOutput();
        return receivingOutputs();
    }

    // The in-memory outputs that a parameter change reaches.
    juce::StringArray whereFramesGo()
    {
        for (const auto& id : outputIds)
            devices->clearReceived (id);

        auto& cutoff = *processor->parameterTree.getParameter ("FLT_CUTOFF");
        cutoff.setValueNotifyingHost (cutoff.getValue() > 0.5f ? 0.25f : 0.75f);
        drainOutput();
        return receivingOutputs();
    }

    juce::StringArray receivingOutputs() const
    {
        juce::StringArray result;

        for (const auto& id : outputIds)
            if (! devices->received (id).empty())
                result.add (id);

        return result;
    }

    juce::StringArray openInputs() const
    {
        juce::StringArray result;

        for (const auto& id : inputIds)
            if (devices->openInputCount (id) > 0)
                result.add (id);

        return result;
    }

    // How often any of the devices was asked to open.
    int openAttempts() const
    {
        auto total = 0;

        for (const auto& id : inputIds)
            total += devices->openAttempts (id);

        for (const auto& id : outputIds)
            total += devices->openAttempts (id);

        return total;
    }

    ScratchPresetFolder presets;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<VirtualMidiDevices> devices = std::make_shared<VirtualMidiDevices>();
    std::shared_ptr<TestSimulator> simulator;
    std::unique_ptr<XerilProcessor> processor;
    std::unique_ptr<PortPanel> panel;
    juce::StringArray inputIds, outputIds;
};
