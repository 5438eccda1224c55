/*
 * Builds a modulation slot's tab caption from its three routing list parameters. Each row's
 * normalised value is turned back into a choice index and that choice's text. The three texts are
 * stored per slot in the instance's caption texts and then joined.
 */
#include "editor/ModulationCaptions.h"

#include "core/ParameterRows.h"
#include "core/ParameterRecords.h"

namespace ModulationCaptions
{
    namespace
    {
        // The choice text of a list parameter. The index is read back exactly: scaling the
        // normalised value and truncating would turn 7/12 into 6.
        juce::String choiceText (const SoundParameters& sound, int row)
        {
            const auto& record = parameterRecords[row];
            const auto index = juce::roundToInt (sound.normalisedValue (row) * static_cast<float> (record.choices.size() - 1));
            // An index outside the list gives an empty text rather than reading out of range. A
            // record with no choices scales by -1, rounds to 0 and fails the check.
            return juce::isPositiveAndBelow (index, record.choices.size()) ? record.choices[index] : juce::String();
        }
    }

    juce::String update (const EditorParts& parts, int slot)
    {
        const auto index = static_cast<size_t> (slot);
        auto& texts = parts.captions;
        texts.modSourceNames[index] = choiceText (parts.sound, Rows::Mod::source[slot]);
        texts.modModulatorNames[index] = choiceText (parts.sound, Rows::Mod::modulator[slot]);
        texts.modDestNames[index] = choiceText (parts.sound, Rows::Mod::destination[slot]);

        // The source and modulator share the first line, and the destination follows the line
        // break.
        return texts.modSourceNames[index] + " & " + texts.modModulatorNames[index] + " \n " + texts.modDestNames[index];
    }
}
