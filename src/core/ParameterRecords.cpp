/*
 * Fills the process-wide records from the parameter table once, during static initialisation. An
 * ID is mapped back to its row through the table's own lookup.
 */
#include "core/ParameterRecords.h"

const ParameterRecords parameterRecords;

ParameterRecords::ParameterRecords()
{
    for (int r = 0; r < numRows; ++r)
    {
        const auto& row = ParameterTable::row (r);
        auto& record = rows[static_cast<size_t> (r)];
        record.ID = row.id;
        record.name = row.name;
        record.label = row.caption;
        record.kind = static_cast<int> (row.kind);
        record.defaultValue = static_cast<float> (row.defaultValue);
        record.readout = row.readout;

        if (row.kind == ParameterKind::list)
            record.choices = juce::StringArray (row.choices.names, row.choices.count);

        // A continuous range runs from 0 to the row's highest value in steps of 1. Lists and
        // toggles keep the default-constructed range.
        if (row.kind == ParameterKind::continuous)
            record.range = juce::NormalisableRange<float> (0.0f, static_cast<float> (row.highest), 1.0f);
    }
}

int ParameterRecords::rowOf (const juce::String& parameterID) const
{
    return ParameterTable::indexOf (parameterID.toRawUTF8());
}
