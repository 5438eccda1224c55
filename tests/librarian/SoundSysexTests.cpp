/*
 * Tests SoundSysex, the conversion between a plug-in state tree and a sound dump of frames. The
 * tests cover the dump's layout, a full round trip, reading a stream mixed with foreign or broken
 * bytes, applying a reading to a state, and writing back a partial reading. stateWith builds a
 * state tree whose every value comes from a callback, and frame builds raw frames through
 * TSysexFrame, so values the product would never write can be fed in. The tests repeatedly check
 * that AMP_VOLUME and VIBR_RATE never appear in a dump.
 */
#include "core/ParameterRecords.h"
#include "librarian/SoundSysex.h"
#include "link/SysexFrame.h"
#include "link/SysexMap.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
    // A state tree as the plug-in saves it, every parameter at the given plain value.
    juce::ValueTree stateWith (const std::function<float (const ParameterRecord&)>& valueOf)
    {
        juce::ValueTree state ("Parameters");

        for (int row = 0; row < ParameterRecords::numRows; ++row)
        {
            juce::ValueTree param ("PARAM");
            param.setProperty ("id", parameterRecords[row].ID, nullptr);
            param.setProperty ("value", valueOf (parameterRecords[row]), nullptr);
            state.appendChild (param, nullptr);
        }

        return state;
    }

    float plainIn (const juce::ValueTree& state, const juce::String& id)
    {
        return static_cast<float> (state.getChildWithProperty ("id", id).getProperty ("value"));
    }

    // Top of the plain range: 1023 for a continuous parameter, the last choice index for a list,
    // and 1 for anything else.
    int highest (const ParameterRecord& record)
    {
        return record.kind == ParameterRecord::continuous ? 1023 : (record.kind == ParameterRecord::list ? record.choices.size() - 1 : 1);
    }

    std::vector<std::uint8_t> bytesOf (const juce::MemoryBlock& block)
    {
        const auto* data = static_cast<const std::uint8_t*> (block.getData());
        return { data, data + block.getSize() };
    }

    // The value is passed as a raw 16-bit number, so tests can build out-of-range values such as
    // 16383.
    std::vector<std::uint8_t> frame (int address, int type, int value)
    {
        const auto bytes = TSysexFrame { static_cast<std::uint8_t> (address), static_cast<std::uint8_t> (type),
                                         static_cast<std::uint16_t> (value) }.toBytes();
        return { bytes.begin(), bytes.end() };
    }

    SoundSysex::Reading readBytes (const std::vector<std::uint8_t>& bytes) { return SoundSysex::read (bytes.data(), bytes.size()); }
}

// A dump of default values must be exactly numEntries frames, each of which parses and maps to a
// SysexMap entry. The frames must come in strictly increasing (address, type) order, with no
// parameter twice.
TEST (SoundSysex, ASoundIsOneFrameForEveryParameterThatTravelsInAddressOrder)
{
    const auto bytes = bytesOf (SoundSysex::fromState (stateWith ([] (const ParameterRecord& r) { return r.defaultValue; })));
    ASSERT_EQ (bytes.size(), static_cast<size_t> (SysexMap::numEntries * TSysexFrame::size));

    std::set<juce::String> ids;
    // The pairs compare address first, then type, so (0x10, 7) < (0x10, 8) < (0x11, 8); starting
    // at (-1, -1) lets the first frame pass.
    auto previous = std::make_pair (-1, -1);

    for (size_t at = 0; at < bytes.size(); at += TSysexFrame::size)
    {
        const auto parsed = TSysexFrame::parse (bytes.data() + at, TSysexFrame::size);
        ASSERT_TRUE (parsed.has_value()) << "frame at byte " << at;

        const auto entry = SysexMap::find (parsed->address, parsed->type);
        ASSERT_GE (entry, 0);
        ids.insert (SysexMap::entries()[static_cast<size_t> (entry)].parameterID);

        const auto here = std::make_pair (static_cast<int> (parsed->address), static_cast<int> (parsed->type));
        EXPECT_LT (previous, here) << "frames out of address order at byte " << at;
        previous = here;
    }

    // As many distinct IDs as frames means no parameter appears twice and every entry is present.
    EXPECT_EQ (ids.size(), static_cast<size_t> (SysexMap::numEntries));
    EXPECT_EQ (ids.count ("AMP_VOLUME") + ids.count ("VIBR_RATE"), 0u);
}

TEST (SoundSysex, ASoundWrittenAndReadBackGivesEveryValueThatTravels)
{
    // Both ends of every range, the middle, random values; the rotated lists' first and last
    // choices are the values whose wire numbers swap places.
    std::mt19937 random (3);
    // The middle filling uses integer division: 1023 gives 511, a 13-choice list gives 6, and a
    // switch (1 / 2) gives 0.
    const std::function<float (const ParameterRecord&)> fillings[] = {
        [] (const ParameterRecord&) { return 0.0f; },
        [] (const ParameterRecord& r) { return static_cast<float> (highest (r)); },
        [] (const ParameterRecord& r) { return static_cast<float> (highest (r) / 2); },
        [&] (const ParameterRecord& r) { return static_cast<float> (std::uniform_int_distribution<int> (0, highest (r)) (random)); },
        [&] (const ParameterRecord& r) { return static_cast<float> (std::uniform_int_distribution<int> (0, highest (r)) (random)); },
    };

    for (const auto& fill : fillings)
    {
        const auto original = stateWith (fill);
        const auto sound = SoundSysex::fromState (original);
        const auto reading = SoundSysex::read (sound.getData(), sound.getSize());
        // Every travelling parameter must be set, and no frame of the product's own dump may be
        // skipped.
        EXPECT_EQ (reading.parametersSet(), SysexMap::numEntries);
        EXPECT_EQ (reading.messagesSkipped, 0);

        // Into a state whose every value differs: the two that never travel keep theirs.
        auto target = stateWith ([&] (const ParameterRecord& r) { return plainIn (original, r.ID) == 0.0f ? 1.0f : 0.0f; });
        SoundSysex::apply (reading, target);

        for (int row = 0; row < ParameterRecords::numRows; ++row)
        {
            const auto& id = parameterRecords[row].ID;
            const auto travels = id != "AMP_VOLUME" && id != "VIBR_RATE";
            // Parameters that never travel keep the target's flipped value; all others must equal
            // the original.
            EXPECT_EQ (plainIn (target, id), travels ? plainIn (original, id) : (plainIn (original, id) == 0.0f ? 1.0f : 0.0f)) << id;
        }

        // And the file written from the result is the same file, byte for byte.
        EXPECT_EQ (bytesOf (SoundSysex::fromState (target)), bytesOf (sound));
    }
}

// Each case gives raw bytes, the plain values the reading must hold, and how many messages it must
// count as skipped.
TEST (SoundSysex, ReadingTakesTheValidFramesAndSkipsEverythingElse)
{
    const auto cutoff = frame (0x20, 0x00, 700);       // FLT_CUTOFF
    const auto egCycle = frame (0x51, 0x06, 1);        // EG2_CYCLE
    const std::vector<std::uint8_t> note { 0x90, 0x40, 0x7F };
    const std::vector<std::uint8_t> foreign { 0xF0, 0x41, 0x10, 0x42, 0x12, 0xF7 };
    const auto linkRequest = frame (TSysexFrame::linkAddress, 0, 0);
    // A frame's opening bytes with no value and no end byte; the cases place it both before a
    // valid frame and at the end of the stream.
    const std::vector<std::uint8_t> cut { 0xF0, 0x7D, 0x00, 0x20 };

    const auto join = [] (std::initializer_list<std::vector<std::uint8_t>> parts)
    {
        std::vector<std::uint8_t> all;
        for (const auto& part : parts)
            all.insert (all.end(), part.begin(), part.end());
        return all;
    };

    const struct
    {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::map<juce::String, float> values;
        int skipped;
    } cases[] = {
        { "empty", {}, {}, 0 },
        { "garbage", { 0x01, 0x02, 0x03 }, {}, 1 },
        { "another maker's SysEx", foreign, {}, 1 },
        { "a link request", linkRequest, {}, 1 },
        { "notes around frames", join ({ note, cutoff, note, egCycle, note }), { { "FLT_CUTOFF", 700.0f }, { "EG2_CYCLE", 1.0f } }, 3 },
        { "a frame cut short by the next", join ({ cut, egCycle }), { { "EG2_CYCLE", 1.0f } }, 1 },
        { "a frame cut short at the end", join ({ egCycle, cut }), { { "EG2_CYCLE", 1.0f } }, 1 },
        { "the later frame of a parameter wins", join ({ cutoff, frame (0x20, 0x00, 3) }), { { "FLT_CUTOFF", 3.0f } }, 0 },
        // Beyond the range, as the plug-in takes a value from the instrument: the end of the range,
        // the last choice, a switch on.
        { "values beyond the range", join ({ frame (0x20, 0x00, 16383), frame (0x51, 0x06, 5), frame (0x60, 0x01, 9) }),
          { { "FLT_CUTOFF", 1023.0f }, { "EG2_CYCLE", 1.0f }, { "LFO_FORM", 3.0f } }, 0 },
        { "a frame with a data byte above 7 bits", join ({ std::vector<std::uint8_t> { 0xF0, 0x7D, 0x00, 0x20, 0x00, 0x07, 0x80, 0xF7 } }), {}, 2 },
    };

    // Values and skipped counts are checked per case, so a reading that drops a frame it should
    // have kept fails even when its count is right.
    for (const auto& c : cases)
    {
        const auto reading = readBytes (c.bytes);
        EXPECT_EQ (reading.plainValues, c.values) << c.name;
        EXPECT_EQ (reading.messagesSkipped, c.skipped) << c.name;
    }
}

// Every value starts at its top, and a reading with only FLT_CUTOFF = 5 is applied. The other
// values must stay where they were: FLT_RESONANCE at 1023 and MOD1_SRC at 12, the last index of
// its 13-choice list.
TEST (SoundSysex, AParameterTheFileDoesNotSetKeepsItsValue)
{
    auto state = stateWith ([] (const ParameterRecord& r) { return static_cast<float> (highest (r)); });
    SoundSysex::apply (readBytes (frame (0x20, 0x00, 5)), state);

    EXPECT_EQ (plainIn (state, "FLT_CUTOFF"), 5.0f);
    EXPECT_EQ (plainIn (state, "FLT_RESONANCE"), 1023.0f);
    EXPECT_EQ (plainIn (state, "MOD1_SRC"), 12.0f);
}

// A reading holds LFO_FORM at 0x60 before FLT_CUTOFF at 0x20. fromReading must write just those
// two frames, reordered so that 0x20 comes first.
TEST (SoundSysex, APartialSoundIsWrittenBackAsOnlyItsOwnFramesInAddressOrder)
{
    // Read in the opposite order of their addresses.
    auto bytes = frame (0x60, 0x01, 2);               // LFO_FORM
    const auto cutoff = frame (0x20, 0x00, 700);      // FLT_CUTOFF
    bytes.insert (bytes.end(), cutoff.begin(), cutoff.end());

    const auto written = bytesOf (SoundSysex::fromReading (readBytes (bytes)));

    auto expected = cutoff;
    const auto form = frame (0x60, 0x01, 2);
    expected.insert (expected.end(), form.begin(), form.end());
    EXPECT_EQ (written, expected);
}
