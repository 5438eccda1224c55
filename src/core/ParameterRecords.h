#pragma once

#include "core/ParameterTable.h"

#include <juce_core/juce_core.h>

#include <array>

// One record per instrument control, made from its row of the parameter table in the JUCE types
// the panels use: what the host sees (ID, name, choices, range, default) plus the caption that
// the editor shows, the kind of control and how its value is shown.
struct ParameterRecord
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
    Readout readout = Readout::choice;
};

// The process-wide records of every instrument control, addressed by the parameter's index in the
// parameter table (its host index). The one instance is filled from the table when the program
// starts, before any code can read it; after that every reader on every thread sees the same
// immutable records.
class ParameterRecords
{
public:
    static constexpr int numRows = ParameterTable::count;

    ParameterRecords();

    const ParameterRecord& operator[] (int row) const { return rows[static_cast<size_t> (row)]; }

    // Row of the record with this ID, or -1.
    int rowOf (const juce::String& parameterID) const;

private:
    std::array<ParameterRecord, numRows> rows;
};

extern const ParameterRecords parameterRecords;
