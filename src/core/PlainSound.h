#pragma once

#include "core/SoundParameters.h"

#include <vector>

// A sound without a plug-in instance or a host: its state tree alone holds the values, as the
// plug-in's state does (the same working values, one "PARAM" child per parameter in ascending ID
// order, each parameter's default until something sets it). What the librarian works on. The
// tree and the values are the calling thread's; there are no listeners to tell and no host.
class PlainSound final : public SoundParameters
{
public:
    PlainSound();

    float normalisedValue (int row) const noexcept override;
    float plainValue (int row) const noexcept override;
    float heldPlainValue (int row, float normalisedValue) const noexcept override;

    // There is no host: only the value changes.
    void beginHostGesture (int) override {}
    void setNotifyingHost (int row, float normalisedValue) override;
    void endHostGesture (int) override {}

    // Nobody listens.
    void announce (int) override {}
    void addListener (Listener&) override {}
    void removeListener (Listener&) override {}

    juce::ValueTree& state() noexcept override { return tree; }
    juce::ValueTree copyState() override { return tree.createCopy(); }

    // The normalised value (0 to 1) that holds this plain value of the row, limited to its range.
    static float normalisedOf (int row, float plainValue) noexcept;

private:
    juce::ValueTree childOf (int row) const;

    juce::ValueTree tree;
};
