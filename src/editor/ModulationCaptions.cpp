#include "editor/ModulationCaptions.h"

#include "core/ControllerRows.h"
#include "core/Params.h"

namespace ModulationCaptions
{
    namespace
    {
        // The choice text of a list parameter. The index is read back exactly: scaling the
        // normalised value and truncating would turn 7/12 into 6.
        juce::String choiceText (MyPluginAudioProcessor& processor, int row)
        {
            const auto& record = Controllers[row];
            const auto* parameter = processor.parameterTree.getParameter (record.ID);
            const auto index = juce::roundToInt (parameter->getValue() * static_cast<float> (record.choices.size() - 1));
            return juce::isPositiveAndBelow (index, record.choices.size()) ? record.choices[index] : juce::String();
        }
    }

    juce::String update (MyPluginAudioProcessor& processor, int slot)
    {
        const auto index = static_cast<size_t> (slot);
        processor.modSourceNames[index] = choiceText (processor, Rows::Mod::source[slot]);
        processor.modModulatorNames[index] = choiceText (processor, Rows::Mod::modulator[slot]);
        processor.modDestNames[index] = choiceText (processor, Rows::Mod::destination[slot]);

        return processor.modSourceNames[index] + " & " + processor.modModulatorNames[index] + " \n "
             + processor.modDestNames[index];
    }
}
