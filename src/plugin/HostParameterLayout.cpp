#include "plugin/HostParameterLayout.h"

#include "core/ParameterRecords.h"
#include "core/ReadoutText.h"

#include <atomic>
#include <cmath>
#include <type_traits>

namespace
{
    // A parameter of JUCE's kind Base (its range, steps and default) that refuses a value that is
    // not a number, from a host, a state or anywhere else: it keeps the value it held. A switch
    // takes only off or on, whatever fraction it is sent, so that a host reads back what a saved
    // state keeps. JUCE's own parameters store whatever they are sent and let no subclass check it
    // first, so this one holds its value itself; JUCE's get() and getIndex() of the base are not
    // used. Its text is what the window shows, and text typed in a host is read the same way.
    template <typename Base>
    class Kept final : public Base
    {
    public:
        template <typename... Args>
        explicit Kept (const ParameterRow& r, Args&&... args) : Base (std::forward<Args> (args)...), row (r)
        {
            held.store (self().getDefaultValue());
        }

    private:
        const juce::AudioProcessorParameter& self() const noexcept { return *this; }

        float getValue() const override { return held.load(); }

        void setValue (float newValue) override
        {
            if (! std::isfinite (newValue))
                return;

            if constexpr (std::is_same_v<Base, juce::AudioParameterBool>)
                held.store (newValue >= 0.5f ? 1.0f : 0.0f);
            else
                held.store (this->convertTo0to1 (this->convertFrom0to1 (newValue)));
        }

        juce::String getText (float normalised, int maximumLength) const override
        {
            const auto& text = ReadoutText::textOf (row, static_cast<double> (this->convertFrom0to1 (normalised)));
            return maximumLength > 0 ? text.substring (0, maximumLength) : text;
        }

        // Text a user typed into the host; a text that names nothing keeps the value.
        float getValueForText (const juce::String& text) const override
        {
            const auto plain = ReadoutText::plainOfText (row, text);
            return plain.has_value() ? this->convertTo0to1 (static_cast<float> (*plain)) : getValue();
        }

        const ParameterRow& row;
        std::atomic<float> held { 0.0f };
    };

    // The host parameter of the parameter table's row at index. Its texts are the controller
    // record's, shared rather than copied.
    std::unique_ptr<juce::RangedAudioParameter> makeParameter (int index)
    {
        const auto& row = ParameterTable::row (index);
        const auto& record = parameterRecords[index];
        const juce::ParameterID id { record.ID, 1 };

        switch (row.kind)
        {
            case ParameterKind::continuous:
                return std::make_unique<Kept<juce::AudioParameterFloat>> (row, id, record.name, record.range,
                                                                          static_cast<float> (row.defaultValue));
            case ParameterKind::list:
                return std::make_unique<Kept<juce::AudioParameterChoice>> (row, id, record.name, record.choices, row.defaultValue);
            case ParameterKind::toggle:
            default:
                return std::make_unique<Kept<juce::AudioParameterBool>> (row, id, record.name, row.defaultValue != 0);
        }
    }
}

namespace HostParameterLayout
{
    juce::AudioProcessorValueTreeState::ParameterLayout create()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout layout;
        std::unique_ptr<juce::AudioProcessorParameterGroup> open;
        int openGroup = -1;

        // The table lists each group's parameters together, in the order the host sees them.
        for (int i = 0; i < ParameterTable::count; ++i)
        {
            const auto groupIndex = ParameterTable::row (i).group;

            if (groupIndex != openGroup)
            {
                if (open != nullptr)
                    layout.add (std::move (open));

                const auto& group = ParameterTable::group (groupIndex);
                open = std::make_unique<juce::AudioProcessorParameterGroup> (group.id, group.name, "New");
                openGroup = groupIndex;
            }

            open->addChild (makeParameter (i));
        }

        if (open != nullptr)
            layout.add (std::move (open));

        return layout;
    }
}
