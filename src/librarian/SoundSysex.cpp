/*
 * Converts a sound between its state tree and the instrument's SysEx frames. fromState and
 * fromReading both go through framesOf, which walks the map once in address order and appends one
 * frame for each parameter that has a value. read scans raw bytes, counts every message that is
 * not a known frame as skipped, and keeps the plain value of each known frame by parameter id.
 * apply writes those values back into a state tree.
 */
#include "librarian/SoundSysex.h"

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
            // Built once, on first use, and kept for the life of the process; sorting a list of
            // indices leaves the map's own order untouched.
            static const auto order = []
            {
                std::vector<int> entries (SysexMap::numEntries);

                for (int i = 0; i < SysexMap::numEntries; ++i)
                    entries[static_cast<size_t> (i)] = i;

                std::sort (entries.begin(), entries.end(), [] (int a, int b)
                {
                    const auto& x = SysexMap::entries()[static_cast<size_t> (a)];
                    const auto& y = SysexMap::entries()[static_cast<size_t> (b)];
                    // Ties on address are broken by type, so entries that share an address keep a
                    // fixed order.
                    return x.address != y.address ? x.address < y.address : x.type < y.type;
                });

                return entries;
            }();

            return order;
        }

        float plainValueIn (const juce::ValueTree& state, const ParameterRow& row)
        {
            const auto defaultValue = static_cast<float> (row.defaultValue);
            const auto param = state.getChildWithProperty (idProperty, juce::String (row.id));
            // A parameter with no child in the state, or a child without a value, gets the row's
            // default, so fromState yields a value for every row.
            return param.isValid() ? static_cast<float> (param.getProperty (valueProperty, defaultValue)) : defaultValue;
        }

        // A frame, in address order, for every parameter that travels and has a plain value.
        template <typename PlainValueOf>
        juce::MemoryBlock framesOf (PlainValueOf&& plainValueOf)
        {
            juce::MemoryBlock bytes;

            for (const auto index : entriesInAddressOrder())
            {
                const auto& entry = SysexMap::entries()[static_cast<size_t> (index)];
                const auto& row = ParameterTable::row (entry.row);

                // An empty value skips the parameter; this is how fromReading leaves out what was
                // not read.
                if (const auto plain = plainValueOf (row))
                {
                    const auto wire = WireCodec::toWire (row, *plain);
                    const auto frame = TSysexFrame { entry.address, entry.type, static_cast<std::uint16_t> (wire) }.toBytes();
                    bytes.append (frame.data(), frame.size());
                }
            }

            return bytes;
        }

        void readMessage (const std::uint8_t* message, int size, Reading& reading)
        {
            const auto frame = TSysexFrame::parse (message, size);
            // A message that does not parse as a frame, or whose address and type the map does not
            // hold, counts as one skipped message.
            const auto entryIndex = frame.has_value() ? SysexMap::find (frame->address, frame->type) : -1;

            if (entryIndex < 0)
            {
                ++reading.messagesSkipped;
                return;
            }

            const auto& entry = SysexMap::entries()[static_cast<size_t> (entryIndex)];
            const auto& row = ParameterTable::row (entry.row);
            // Values are keyed by parameter id, so a parameter sent twice keeps the later value.
            reading.plainValues[row.id] = static_cast<float> (WireCodec::toPlain (row, frame->value));
        }
    }

    juce::MemoryBlock fromState (const juce::ValueTree& state)
    {
        return framesOf ([&] (const ParameterRow& row) -> std::optional<float> { return plainValueIn (state, row); });
    }

    juce::MemoryBlock fromReading (const Reading& reading)
    {
        return framesOf ([&] (const ParameterRow& row) -> std::optional<float>
        {
            const auto found = reading.plainValues.find (row.id);
            return found != reading.plainValues.end() ? std::optional<float> (found->second) : std::nullopt;
        });
    }

    Reading read (const void* data, size_t numBytes)
    {
        Reading reading;
        const auto* bytes = static_cast<const std::uint8_t*> (data);
        size_t i = 0;

        // For example, 90 3C 40 F0 … F7 counts the three note bytes as one skipped run and then
        // reads the frame.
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

            // Data bytes are below 0x80, so this stops at the first status byte.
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
                // A message cut short, or one that runs off the end of the bytes, counts as one
                // skip. Scanning resumes at the interrupting status byte, which the next pass
                // reads again.
                i = end;
            }
        }

        return reading;
    }

    void apply (const Reading& reading, juce::ValueTree& state)
    {
        for (const auto& [id, plain] : reading.plainValues)
        {
            // A parameter missing from the state is added as a new PARAM child; none of these
            // changes go through an undo manager.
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
