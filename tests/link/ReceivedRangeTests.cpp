/*
 * Checks that values received from the instrument come out within 0 to 1 on every path. ToldValues
 * listens to the processor for its lifetime and keeps each parameter's last reported value plus
 * the lowest and highest values ever reported. The first test handles each case in three steps: it
 * sets the parameter to the opposite end, receives a wire value through the simulator, then
 * compares what the host, the parameter and the view saw. The second test sweeps every 14-bit wire
 * value through SysexMap::toNormalised and round-trips each in-range plain value through toWire.
 */
#include "LinkTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <map>

namespace
{
    // The last value the host was told for each parameter index, and the extremes of everything
    // it was told.
    class ToldValues final : public juce::AudioProcessorListener
    {
    public:
        // The listener keeps a reference to the processor and removes itself in the destructor, so
        // the processor must outlive it.
        explicit ToldValues (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
        ~ToldValues() override { processor.removeListener (this); }

        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
        {
            last[index] = value;
            lowest = std::min (lowest, value);
            highest = std::max (highest, value);
        }

        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

        std::map<int, float> last;
        // Starting at the float extremes lets the first reported value set both bounds; if nothing
        // is reported, lowest stays above highest.
        float lowest = std::numeric_limits<float>::max(), highest = std::numeric_limits<float>::lowest();

    private:
        juce::AudioProcessor& processor;
    };

    const SysexMapEntry& entryOf (const juce::String& parameterID)
    {
        for (const auto& entry : SysexMap::entries())
            if (parameterID == entry.parameterID)
                return entry;

        // Reports the failure but still returns a valid reference (the first entry), so the test
        // carries on to its own checks instead of crashing.
        ADD_FAILURE() << parameterID << " is not in the address map";
        return SysexMap::entries().front();
    }

    int indexOf (const juce::AudioProcessor& processor, const juce::String& parameterID)
    {
        const auto& parameters = processor.getParameters();

        for (int i = 0; i < parameters.size(); ++i)
            if (dynamic_cast<const juce::RangedAudioParameter*> (parameters[i])->paramID == parameterID)
                return i;

        // No parameter ever has index -1, so for an unknown ID host.last.find returns end() and
        // the ASSERT_NE on that lookup fails.
        return -1;
    }
}

// A value the instrument sends beyond a parameter's range is taken as the range's end: a
// continuous parameter at 1023, a list at its last choice (for a modulation list, the last one as
// the plug-in numbers them), a switch on for anything but 0. The host, the parameter and the
// editor all hear the same value, within 0 to 1.
TEST (ReceivedRange, AValueBeyondTheRangeIsTakenAsItsEndByHostParameterAndEditor)
{
    const struct
    {
        const char* kind;
        const char* id;
        int wireValue;
        float normalised;
    } cases[] = {
        { "continuous, in range", "FLT_CUTOFF", 1023, 1.0f },
        { "continuous, one beyond", "FLT_CUTOFF", 1024, 1.0f },
        { "continuous, largest", "EG2_RELEASE", 16383, 1.0f },
        { "continuous, low", "OSC3_DETUNE", 0, 0.0f },
        { "choice, last", "OSC2_WAVEMODE", 3, 1.0f },
        { "choice, one beyond", "OSC2_WAVEMODE", 4, 1.0f },
        { "choice of two, beyond", "FLT_EGSOURCE", 2, 1.0f },
        { "choice, largest", "LFO_RETRIG", 16383, 1.0f },
        { "rotated, no connection", "MOD1_SRC", 12, 0.0f },
        { "rotated, last", "MOD1_SRC", 11, 1.0f },
        { "rotated, one beyond", "MOD1_SRC", 13, 1.0f },
        { "rotated destination, beyond", "MOD3_DEST", 8, 1.0f },
        { "rotated, largest", "MOD4_CTRL", 16383, 1.0f },
        { "switch, on", "LFO_SYNC", 1, 1.0f },
        { "switch, two", "OSC1_RETRIG", 2, 1.0f },
        { "switch, five", "EG2_CYCLE", 5, 1.0f },
        { "switch, largest", "MOD2_BIPOLAR", 16383, 1.0f },
        { "switch, off", "OSCS_LEGATOEN", 0, 0.0f },
    };

    LinkedPlugin plugin;
    plugin.connect();
    RecordingView view;
    plugin.link().setView (&view);
    const ToldValues host (*plugin.processor);

    for (const auto& c : cases)
    {
        auto& parameter = plugin.parameter (c.id);
        // The parameter starts at the opposite end of c.normalised, for example 0 for a case
        // expecting 1, so the received value is a real change that must reach the host, the
        // parameter and the view.
        plugin.processor->edits.apply (parameterRecords.rowOf (c.id), c.normalised > 0.5f ? 0.0f : 1.0f, EditOrigin::instrumentFrame);
        plugin.link().deliverViewUpdates();
        // Clears the refresh caused by the setup edit, so the single refresh checked below comes
        // from the received frame alone.
        view.refreshes.clear();

        const auto& entry = entryOf (c.id);
        plugin.simulator->select (entry.address, entry.type, static_cast<std::uint16_t> (c.wireValue));
        plugin.receiveAll();
        plugin.link().deliverViewUpdates();

        const auto told = host.last.find (indexOf (*plugin.processor, c.id));
        ASSERT_NE (told, host.last.end()) << c.kind;
        EXPECT_FLOAT_EQ (told->second, c.normalised) << c.kind << ": what the host was told";
        EXPECT_FLOAT_EQ (parameter.getValue(), c.normalised) << c.kind << ": the parameter";

        ASSERT_EQ (view.refreshes.size(), 1u) << c.kind;
        EXPECT_EQ (view.refreshes.front().row, parameterRecords.rowOf (c.id)) << c.kind;
        EXPECT_FLOAT_EQ (view.refreshes.front().value, parameter.convertFrom0to1 (c.normalised)) << c.kind << ": the editor";
    }

    // Taken over all cases, every value reported to the host stayed within 0 to 1, not just the
    // last value per parameter.
    EXPECT_GE (host.lowest, 0.0f);
    EXPECT_LE (host.highest, 1.0f);

    // Pending writes are flushed first, so an empty arrival list means nothing was even queued for
    // the instrument.
    plugin.drainOutput();
    EXPECT_TRUE (plugin.simulator->arrivals().empty()) << "nothing received is sent back, limited or not";
    plugin.link().setView (nullptr);
}

// Every value a frame can carry, for every parameter of the map, gives a normalised value within
// 0 to 1; one within the parameter's range comes back as the value the plug-in sent.
TEST (ReceivedRange, EveryWireValueOfEveryParameterNormalisesWithinTheRange)
{
    for (const auto& entry : SysexMap::entries())
    {
        const auto& record = parameterRecords[parameterRecords.rowOf (entry.parameterID)];
        const auto choiceCount = record.choices.size();
        const auto rangeEnd = record.range.end;
        // This is the largest plain value, which normalises to 1. A list of four choices gives top
        // 3, so plain 2 should come back as 2/3. A switch gives top 1.
        const auto top = record.kind == ParameterRecord::continuous ? 1023 : (record.kind == ParameterRecord::list ? choiceCount - 1 : 1);

        // 0x3FFF (16383) is the largest 14-bit value, so this loop covers every value a frame can
        // carry, including those beyond the range.
        for (int wireValue = 0; wireValue <= 0x3FFF; ++wireValue)
        {
            const auto normalised = SysexMap::toNormalised (entry.kind, wireValue, choiceCount, rangeEnd);
            ASSERT_GE (normalised, 0.0f) << entry.parameterID << " at " << wireValue;
            ASSERT_LE (normalised, 1.0f) << entry.parameterID << " at " << wireValue;
        }

        for (int plain = 0; plain <= top; ++plain)
        {
            // toWire takes the last choice index, which is choiceCount - 1, while toNormalised
            // below takes the count itself.
            const auto wireValue = SysexMap::toWire (entry.kind, static_cast<float> (plain), choiceCount - 1);
            const auto expected = static_cast<float> (plain) / static_cast<float> (top);
            EXPECT_FLOAT_EQ (SysexMap::toNormalised (entry.kind, wireValue, choiceCount, rangeEnd), expected)
                << entry.parameterID << " at " << plain;
        }
    }
}
