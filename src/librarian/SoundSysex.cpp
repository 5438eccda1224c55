#include "librarian/SoundSysex.h"

#include "core/Params.h"
#include "link/SysexFrame.h"
#include "link/SysexMap.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace SoundSysex
{
    namespace
    {
        const juce::Identifier paramType { "PARAM" }, idProperty { "id" }, valueProperty { "value" };

        // The map's entries in the order the instrument numbers them: by address, then type.
        const std::vector<int>& entriesInAddressOrder()
        {
            static const auto order = []
            {
                std::vector<int> entries (SysexMap::numEntries);

                for (int i = 0; i < SysexMap::numEntries; ++i)
                    entries[static_cast<size_t> (i)] = i;

                std::sort (entries.begin(), entries.end(), [] (int a, int b)
                {
                    const auto& x = SysexMap::entries()[static_cast<size_t> (a)];
                    const auto& y = SysexMap::entries()[static_cast<size_t> (b)];
                    return x.address != y.address ? x.address < y.address : x.type < y.type;
                });

                return entries;
            }();

            return order;
        }

        // The parameter the plug-in makes of a record, for its range and snapping.
        const juce::RangedAudioParameter& parameterOf (int row)
        {
            static const auto parameters = []
            {
                PrepareControllers();
                std::vector<std::unique_ptr<juce::RangedAudioParameter>> made;

                for (int r = 0; r < TControllers::numRows; ++r)
                    made.push_back (Params::makeParameter (Controllers[r]));

                return made;
            }();

            return *parameters[static_cast<size_t> (row)];
        }

        float plainValueIn (const juce::ValueTree& state, const TController& record)
        {
            const auto param = state.getChildWithProperty (idProperty, record.ID);
            return param.isValid() ? static_cast<float> (param.getProperty (valueProperty, record.defaultValue)) : record.defaultValue;
        }

        // A frame, in address order, for every parameter that travels and has a plain value.
        template <typename PlainValueOf>
        juce::MemoryBlock framesOf (PlainValueOf&& plainValueOf)
        {
            PrepareControllers();
            juce::MemoryBlock bytes;

            for (const auto index : entriesInAddressOrder())
            {
                const auto& entry = SysexMap::entries()[static_cast<size_t> (index)];
                const auto& record = Controllers[Controllers.rowOf (entry.parameterID)];

                if (const auto plain = plainValueOf (record))
                {
                    const auto wire = SysexMap::toWire (entry.kind, *plain, record.choices.size() - 1);
                    const auto frame = TSysexFrame { entry.address, entry.type, static_cast<std::uint16_t> (wire) }.toBytes();
                    bytes.append (frame.data(), frame.size());
                }
            }

            return bytes;
        }

        void readMessage (const std::uint8_t* message, int size, Reading& reading)
        {
            const auto frame = TSysexFrame::parse (message, size);
            const auto entryIndex = frame.has_value() ? SysexMap::find (frame->address, frame->type) : -1;

            if (entryIndex < 0)
            {
                ++reading.messagesSkipped;
                return;
            }

            const auto& entry = SysexMap::entries()[static_cast<size_t> (entryIndex)];
            const auto row = Controllers.rowOf (entry.parameterID);
            const auto& record = Controllers[row];
            const auto& parameter = parameterOf (row);
            const auto normalised = SysexMap::toNormalised (entry.kind, frame->value, record.choices.size(),
                                                            juce::jmax (record.range.start, record.range.end));
            reading.plainValues[record.ID] = parameter.convertFrom0to1 (normalised);
        }
    }

    juce::MemoryBlock fromState (const juce::ValueTree& state)
    {
        return framesOf ([&] (const TController& record) -> std::optional<float> { return plainValueIn (state, record); });
    }

    juce::MemoryBlock fromReading (const Reading& reading)
    {
        return framesOf ([&] (const TController& record) -> std::optional<float>
        {
            const auto found = reading.plainValues.find (record.ID);
            return found != reading.plainValues.end() ? std::optional<float> (found->second) : std::nullopt;
        });
    }

    Reading read (const void* data, size_t numBytes)
    {
        PrepareControllers();
        Reading reading;
        const auto* bytes = static_cast<const std::uint8_t*> (data);
        size_t i = 0;

        while (i < numBytes)
        {
            if (bytes[i] != 0xF0)
            {
                // Other MIDI, or bytes outside any message: one skipped run up to the next SysEx.
                while (i < numBytes && bytes[i] != 0xF0)
                    ++i;

                ++reading.messagesSkipped;
                continue;
            }

            // A SysEx message ends at its F7; any other status byte before it cuts it short.
            auto end = i + 1;

            while (end < numBytes && bytes[end] < 0x80)
                ++end;

            if (end < numBytes && bytes[end] == 0xF7)
            {
                readMessage (bytes + i, static_cast<int> (end + 1 - i), reading);
                i = end + 1;
            }
            else
            {
                ++reading.messagesSkipped;
                i = end;
            }
        }

        return reading;
    }

    void apply (const Reading& reading, juce::ValueTree& state)
    {
        for (const auto& [id, plain] : reading.plainValues)
        {
            auto param = state.getChildWithProperty (idProperty, id);

            if (! param.isValid())
            {
                param = juce::ValueTree (paramType);
                param.setProperty (idProperty, id, nullptr);
                state.appendChild (param, nullptr);
            }

            param.setProperty (valueProperty, plain, nullptr);
        }
    }
}
