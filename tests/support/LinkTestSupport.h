#pragma once

#include "core/ParameterRecords.h"
#include "plugin/XerilProcessor.h"
#include "link/LinkClock.h"
#include "link/HardwareLink.h"
#include "TestSimulator.h"
#include "presets/PresetStore.h"

#include <atomic>
#include <memory>
#include <vector>

// A clock that moves only when a test moves it.
class ManualClock final : public LinkClock
{
public:
    std::int64_t nowMicros() const noexcept override { return now.load(); }
    void set (std::int64_t micros) noexcept { now.store (micros); }
    void advance (std::int64_t micros) noexcept { now.fetch_add (micros); }

private:
    std::atomic<std::int64_t> now { 1000000 };
};

// A stand-in for the editor that records what the link tells it.
class RecordingView final : public LinkView
{
public:
    struct Refresh
    {
        int row;
        float value;
    };

    int sendFlashes = 0, receiveFlashes = 0, presetMarks = 0;
    std::vector<Refresh> refreshes;
    std::vector<int> captionSlots;

    void flashSendIcon() override { ++sendFlashes; }
    void flashReceiveIcon() override { ++receiveFlashes; }
    void refreshControl (int row, float value) override { refreshes.push_back ({ row, value }); }
    void markPresetModified() override { ++presetMarks; }
    void refreshModulationCaption (int slot) override { captionSlots.push_back (slot); }
};

// A plug-in instance whose link runs on a manual clock and a manually driven sender, wired to a
// simulator of its own (or the given devices): every step happens when the test says so.
struct LinkedPlugin
{
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<TestSimulator> simulator = std::make_shared<TestSimulator> (*clock);
    std::unique_ptr<XerilProcessor> processor;

    explicit LinkedPlugin (std::shared_ptr<MidiDeviceLayer> devices = nullptr)
        : processor (std::make_unique<XerilProcessor> (XerilProcessor::Setup {
              devices != nullptr ? devices : simulator, clock, true, PresetStore::defaultDirectory() }))
    {
    }

    ~LinkedPlugin() { processor.reset(); }

    HardwareLink& link() { return *processor->hardwareLink; }

    void connect()
    {
        link().openOutput (XerilSimulator::deviceIdentifier);
        link().openInput (XerilSimulator::deviceIdentifier);
    }

    // Lets the sender write everything, moving the clock as the pacing asks.
    void drainOutput()
    {
        for (auto due = link().sender().pump(); due >= 0; due = link().sender().pump())
            clock->set (due);
    }

    // Everything the instrument sent is delivered and applied.
    void receiveAll()
    {
        simulator->waitUntilDelivered();
        link().applyReceivedFrames();
    }

    juce::RangedAudioParameter& parameter (const juce::String& id) { return *processor->parameterTree.getParameter (id); }

    float plainValue (const juce::String& id)
    {
        auto& p = parameter (id);
        return p.convertFrom0to1 (p.getValue());
    }

    // A change as the host's automation or an editor control makes it.
    void setPlain (const juce::String& id, float plain)
    {
        auto& p = parameter (id);
        p.setValueNotifyingHost (p.convertTo0to1 (plain));
    }
};

inline juce::MidiMessage frameMessage (std::initializer_list<int> bytes)
{
    std::vector<juce::uint8> data;

    for (const auto b : bytes)
        data.push_back (static_cast<juce::uint8> (b));

    return juce::MidiMessage (data.data(), static_cast<int> (data.size()));
}

inline std::vector<juce::uint8> bytesOf (const juce::MidiMessage& message)
{
    return { message.getRawData(), message.getRawData() + message.getRawDataSize() };
}
