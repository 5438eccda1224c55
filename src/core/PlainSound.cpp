/*
 * Keeps a sound's values in a bare state tree. The constructor builds one "PARAM" child per table
 * row, each holding its row's default, and hands the tree to WorkingValues::setInitial. Reads find
 * a row's child by its id property, and they fall back to the row's default when that child has no
 * value. Writes snap a normalised value to a whole step before storing it. Plain and normalised
 * values convert by multiplying or dividing by the row's highest value.
 */
#include "core/PlainSound.h"

#include "core/ParameterTable.h"
#include "core/WorkingValues.h"

#include <algorithm>
#include <cmath>

namespace
{
    const juce::Identifier idProperty { "id" }, valueProperty { "value" };

    // The largest plain value of a row: its last step, choice or the switch's on.
    float largest (int row) noexcept { return static_cast<float> (ParameterTable::row (row).highest); }

    juce::String idOf (int row) { return ParameterTable::row (row).id; }
}

PlainSound::PlainSound() : tree ("Parameters")
{
    std::vector<int> rows;

    for (int row = 0; row < ParameterTable::count; ++row)
        rows.push_back (row);

    // In the order a host's parameter tree keeps them.
    std::sort (rows.begin(), rows.end(), [] (int a, int b) { return idOf (a).compare (idOf (b)) < 0; });

    for (const auto row : rows)
    {
        juce::ValueTree child ("PARAM");
        child.setProperty (idProperty, idOf (row), nullptr);
        child.setProperty (valueProperty, static_cast<float> (ParameterTable::row (row).defaultValue), nullptr);
        tree.appendChild (child, nullptr);
    }

    WorkingValues::setInitial (tree);
}

juce::ValueTree PlainSound::childOf (int row) const
{
    return tree.getChildWithProperty (idProperty, idOf (row));
}

float PlainSound::plainValue (int row) const noexcept
{
    return static_cast<float> (childOf (row).getProperty (valueProperty, static_cast<float> (ParameterTable::row (row).defaultValue)));
}

float PlainSound::normalisedValue (int row) const noexcept { return normalisedOf (row, plainValue (row)); }

float PlainSound::heldPlainValue (int row, float normalisedValue) const noexcept
{
    // The value is limited to 0 to 1 and then rounded, so the result is always a whole step from 0
    // to highest. Example for highest 1023: 0.5 gives round (511.5), which is 512.
    return std::round (juce::jlimit (0.0f, 1.0f, normalisedValue) * largest (row));
}

float PlainSound::normalisedOf (int row, float plainValue) noexcept
{
    return juce::jlimit (0.0f, 1.0f, plainValue / largest (row));
}

void PlainSound::setNotifyingHost (int row, float normalisedValue)
{
    childOf (row).setProperty (valueProperty, heldPlainValue (row, normalisedValue), nullptr);
}
