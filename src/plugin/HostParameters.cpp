/*
 * Adapts a JUCE parameter tree to SoundParameters by row. The constructor looks up each row's
 * parameter by its record ID, and values are then read and written through those parameters. Each
 * listener that is added gets one Tap per row, registered with the tree, which forwards a change
 * together with its row. announce lets the listeners of one row hear that row's current plain
 * value when nothing has changed. Any taps still left at destruction are unregistered then.
 */
#include "plugin/HostParameters.h"

#include "core/ParameterRecords.h"

class HostParameters::Tap final : public juce::AudioProcessorValueTreeState::Listener
{
public:
    Tap (SoundParameters::Listener& l, int r) : listener (l), row (r) {}

    // The tree's parameter ID is dropped; the row fixed at construction tells the listener which
    // parameter changed.
    void parameterChanged (const juce::String&, float newValue) override { listener.parameterChanged (row, newValue); }

    SoundParameters::Listener& listener;
    const int row;
};

HostParameters::HostParameters (juce::AudioProcessorValueTreeState& tree) : parameterTree (tree)
{
    for (int row = 0; row < numRows; ++row)
    {
        parameters[static_cast<size_t> (row)] = parameterTree.getParameter (parameterRecords[row].ID);
        jassert (parameters[static_cast<size_t> (row)] != nullptr);
    }
}

HostParameters::~HostParameters()
{
    for (const auto& tap : taps)
        parameterTree.removeParameterListener (parameterRecords[tap->row].ID, tap.get());
}

float HostParameters::normalisedValue (int row) const noexcept { return parameter (row).getValue(); }

float HostParameters::plainValue (int row) const noexcept
{
    const auto& p = parameter (row);
    return p.convertFrom0to1 (p.getValue());
}

float HostParameters::heldPlainValue (int row, float normalisedValue) const noexcept
{
    return parameter (row).convertFrom0to1 (normalisedValue);
}

void HostParameters::beginHostGesture (int row) { parameter (row).beginChangeGesture(); }

void HostParameters::setNotifyingHost (int row, float normalisedValue) { parameter (row).setValueNotifyingHost (normalisedValue); }

void HostParameters::endHostGesture (int row) { parameter (row).endChangeGesture(); }

void HostParameters::announce (int row)
{
    const auto value = plainValue (row);

    // Only the taps of that row are called, so each listener added hears the value once.
    for (const auto& tap : taps)
        if (tap->row == row)
            tap->listener.parameterChanged (row, value);
}

void HostParameters::addListener (Listener& listener)
{
    for (int row = 0; row < numRows; ++row)
    {
        taps.push_back (std::make_unique<Tap> (listener, row));
        parameterTree.addParameterListener (parameterRecords[row].ID, taps.back().get());
    }
}

void HostParameters::removeListener (Listener& listener)
{
    for (auto it = taps.begin(); it != taps.end();)
    {
        if (&(*it)->listener != &listener)
        {
            ++it;
            continue;
        }

        parameterTree.removeParameterListener (parameterRecords[(*it)->row].ID, it->get());
        // Erasing destroys the tap only after the tree has let it go.
        it = taps.erase (it);
    }
}
