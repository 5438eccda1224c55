#pragma once

#include "core/ParameterTable.h"
#include "core/SoundParameters.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>
#include <vector>

// The sound's parameters as the plug-in keeps them: the host parameters of the parameter tree,
// by parameter row, and the tree's state.
class HostParameters final : public SoundParameters
{
public:
    static constexpr int numRows = ParameterTable::count;

    // Message thread: the tree's parameters, one for each row of the parameter table.
    explicit HostParameters (juce::AudioProcessorValueTreeState& tree);
    ~HostParameters() override;

    // Any thread, lock-free.
    float normalisedValue (int row) const noexcept override;
    float plainValue (int row) const noexcept override;
    float heldPlainValue (int row, float normalisedValue) const noexcept override;

    // Any thread: in the host's terms, through the parameter.
    void beginHostGesture (int row) override;
    void setNotifyingHost (int row, float normalisedValue) override;
    void endHostGesture (int row) override;

    // Message thread.
    void announce (int row) override;
    void addListener (Listener&) override;
    void removeListener (Listener&) override;

    // Under the state lock.
    juce::ValueTree& state() noexcept override { return parameterTree.state; }
    juce::ValueTree copyState() override { return parameterTree.copyState(); }

    // The host parameter of a row.
    juce::RangedAudioParameter& parameter (int row) const noexcept { return *parameters[static_cast<size_t> (row)]; }

private:
    // One parameter's listener for one listener of these: the tree calls it on the changing
    // thread, under the parameter's listener lock, so that removing it waits for a call under way.
    class Tap;

    juce::AudioProcessorValueTreeState& parameterTree;
    std::array<juce::RangedAudioParameter*, numRows> parameters {};
    std::vector<std::unique_ptr<Tap>> taps;

    JUCE_DECLARE_NON_COPYABLE (HostParameters)
};
