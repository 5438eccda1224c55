#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <map>

// One record per instrument control: what the host sees (ID, name, choices, range, default) plus
// the caption that the editor shows and the kind of control.
struct TController
{
    enum Kind : int
    {
        list = 0,
        continuous = 1,
        toggle = 2
    };

    juce::String ID;
    juce::String name;
    juce::StringArray choices;
    juce::NormalisableRange<float> range;
    juce::String label;
    float defaultValue = 0.0f;
    int kind = list;
};

// The process-wide table of the 95 instrument controls, addressed by fixed row numbers.
// It is filled once per process; after that every reader on every thread sees the same
// immutable records.
class TControllers
{
public:
    static constexpr int numRows = 95;

    const TController& operator[] (int row) const { return rows[static_cast<size_t> (row)]; }

    // Row of the record with this ID, or -1.
    int rowOf (const juce::String& parameterID) const;

private:
    friend void PrepareControllers();

    TController& row (int r) { return rows[static_cast<size_t> (r)]; }

    std::array<TController, numRows> rows;
    std::map<juce::String, int> rowByID;
};

extern TControllers Controllers;

// Fills every row of Controllers. Safe to call from any number of processors on any thread:
// only the first call writes.
void PrepareControllers();

namespace Params
{
    // A host parameter group: its ID, its name and its controller rows in host order.
    struct Group
    {
        const char* id;
        const char* name;
        std::vector<int> rows;
    };

    // The eight parameter groups, in the order the host sees them.
    const std::vector<Group>& hostGroups();

    // Every controller row in host order (95 entries).
    const std::vector<int>& hostOrder();

    std::unique_ptr<juce::RangedAudioParameter> makeParameter (const TController& record);

    // The host parameters of every row, in their groups and host order (fills the table first).
    juce::AudioProcessorValueTreeState::ParameterLayout createLayout();
}
