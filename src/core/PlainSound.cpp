#include "core/PlainSound.h"

#include "core/Params.h"
#include "core/WorkingValues.h"

#include <algorithm>
#include <cmath>

namespace
{
    const juce::Identifier idProperty { "id" }, valueProperty { "value" };

    // The largest plain value of a row: its last step, choice or the switch's on.
    float largest (int row) noexcept
    {
        const auto& record = Controllers[row];

        switch (record.kind)
        {
            case TController::continuous: return record.range.end;
            case TController::list:       return static_cast<float> (record.choices.size() - 1);
            default:                      return 1.0f;
        }
    }
}

PlainSound::PlainSound() : tree ("Parameters")
{
    PrepareControllers();

    std::vector<int> rows;

    for (int row = 0; row < TControllers::numRows; ++row)
        rows.push_back (row);

    // In the order a host's parameter tree keeps them.
    std::sort (rows.begin(), rows.end(), [] (int a, int b) { return Controllers[a].ID.compare (Controllers[b].ID) < 0; });

    for (const auto row : rows)
    {
        juce::ValueTree child ("PARAM");
        child.setProperty (idProperty, Controllers[row].ID, nullptr);
        child.setProperty (valueProperty, Controllers[row].defaultValue, nullptr);
        tree.appendChild (child, nullptr);
    }

    WorkingValues::setInitial (tree);
}

juce::ValueTree PlainSound::childOf (int row) const
{
    return tree.getChildWithProperty (idProperty, Controllers[row].ID);
}

float PlainSound::plainValue (int row) const noexcept
{
    return static_cast<float> (childOf (row).getProperty (valueProperty, Controllers[row].defaultValue));
}

float PlainSound::normalisedValue (int row) const noexcept { return normalisedOf (row, plainValue (row)); }

float PlainSound::heldPlainValue (int row, float normalisedValue) const noexcept
{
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
