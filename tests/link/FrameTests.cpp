/*
 * Unit tests for the link's wire format and parameter map. TSysexFrame turns an address, a type
 * and a 14-bit value into an 8-byte SysEx frame, and parses one back while rejecting anything
 * else. XerilVersion packs a version into one 14-bit word. SysexMap finds the entry for an address
 * and type, and converts plain values to wire values and back for each WireKind. The conversion
 * tests pin the edge cases, including out-of-range and non-numeric input.
 */
#include "link/SysexFrame.h"
#include "link/SysexMap.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace
{
    using Bytes = std::vector<std::uint8_t>;

    // Copies the frame's bytes into a vector so they compare directly with the expected byte
    // lists.
    Bytes encode (std::uint8_t address, std::uint8_t type, std::uint16_t value)
    {
        const auto bytes = TSysexFrame { address, type, value }.toBytes();
        return { bytes.begin(), bytes.end() };
    }

    std::optional<TSysexFrame> parse (const Bytes& bytes)
    {
        return TSysexFrame::parse (bytes.data(), static_cast<int> (bytes.size()));
    }
}

TEST (SysexFrame, EncodesTheValueInTwoSevenBitBytes)
{
    // The value is split into high and low 7 bits: 1000 = 7 × 128 + 104 gives 0x07 and 0x68, and
    // 16383 gives 0x7F twice.
    const struct { std::uint16_t value; std::uint8_t high, low; } cases[] = {
        { 1000, 0x07, 0x68 }, { 16383, 0x7F, 0x7F }, { 0, 0x00, 0x00 }, { 1023, 0x07, 0x7F }, { 128, 0x01, 0x00 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (encode (0x20, 0, c.value), (Bytes { 0xF0, 0x7D, 0x00, 0x20, 0x00, c.high, c.low, 0xF7 })) << c.value;
}

TEST (SysexFrame, ParsesWhatItEncodes)
{
    // The middle frame uses every bit of type and value, 0x55 and 0x3FFF.
    for (const TSysexFrame frame : { TSysexFrame { 0x43, 6, 7 }, TSysexFrame { 0x0F, 0x55, 0x3FFF }, TSysexFrame { 0x01, 2, 1 } })
    {
        const auto parsed = parse (encode (frame.address, frame.type, frame.value));
        ASSERT_TRUE (parsed.has_value());
        EXPECT_EQ (*parsed, frame);
    }
}

TEST (SysexFrame, RejectsEverythingButAWellFormedFrameOfThisProtocol)
{
    // Each entry breaks one rule: the maker byte, the third byte, the length, the end byte, a data
    // byte above 0x7F or the status byte; the empty list must fail too.
    const Bytes rejected[] = {
        { 0xF0, 0x41, 0x00, 0x20, 0x00, 0x04, 0x00, 0xF7 },        // another maker's SysEx with a filter address
        { 0xF0, 0x43, 0x10, 0x0F, 0x00, 0x08, 0x11, 0xF7 },        // another maker's SysEx that looks like a link answer
        { 0xF0, 0x7D, 0x01, 0x20, 0x00, 0x04, 0x00, 0xF7 },        // wrong third byte
        { 0xF0, 0x7D, 0x00, 0x20, 0x00, 0x04, 0x00 },              // seven bytes
        { 0xF0, 0x7D, 0x00, 0x20, 0x00, 0x04, 0x00, 0x00, 0xF7 },  // nine bytes
        { 0xF0, 0x7D, 0x00, 0x20, 0x00, 0x04, 0x00, 0xF0 },        // no end byte
        { 0xF0, 0x7D, 0x00, 0xA0, 0x00, 0x04, 0x00, 0xF7 },        // address with its top bit set
        { 0xF0, 0x7D, 0x00, 0x20, 0x00, 0x84, 0x00, 0xF7 },        // value byte with its top bit set
        { 0x90, 0x7D, 0x00, 0x20, 0x00, 0x04, 0x00, 0xF7 },        // not SysEx
        {},
    };

    for (const auto& bytes : rejected)
        EXPECT_FALSE (parse (bytes).has_value()) << juce::String::toHexString (bytes.data(), static_cast<int> (bytes.size()));

    // A null pointer must be rejected even with a length that matches a frame.
    EXPECT_FALSE (TSysexFrame::parse (nullptr, 8).has_value());
}

TEST (SysexFrame, ControlRequestsHaveTheirFixedBytes)
{
    const auto link = TSysexFrame::linkRequest().toBytes();
    const auto dump = TSysexFrame::dumpRequest().toBytes();
    // Both requests have zero type and value and differ only in the address: 0x0F to link, 0x0D to
    // dump.
    EXPECT_EQ (Bytes (link.begin(), link.end()), (Bytes { 0xF0, 0x7D, 0x00, 0x0F, 0x00, 0x00, 0x00, 0xF7 }));
    EXPECT_EQ (Bytes (dump.begin(), dump.end()), (Bytes { 0xF0, 0x7D, 0x00, 0x0D, 0x00, 0x00, 0x00, 0xF7 }));
}

TEST (XerilVersion, ShowsTheVersionWordAsText)
{
    // The word holds fields of 3, 4, 3 and 4 bits: 0x0891 sets bits 11, 7, 4 and 0, one in each
    // field, giving HW:1.1 SW:1.1; 0x0411 sets the top bit of the second field, giving 8.
    const struct { std::uint16_t word; const char* text; } cases[] = {
        { 0x0891, "HW:1.1 SW:1.1" }, { 0x0000, "HW:0.0 SW:0.0" }, { 0x3FFF, "HW:7.15 SW:7.15" }, { 0x0411, "HW:0.8 SW:1.1" },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (XerilVersion::fromWord (c.word).toText(), juce::String (c.text));
        // toWord must return the original word, so all 14 bits survive the round trip.
        EXPECT_EQ (XerilVersion::fromWord (c.word).toWord(), c.word);
    }

    EXPECT_EQ ((XerilVersion { 1, 1, 1, 1 }.toWord()), 0x0891);
}

TEST (SysexMap, EveryEntryIsFoundAtItsOwnAddressAndType)
{
    const auto& entries = SysexMap::entries();

    // find returns the entry's index, so each entry's own address and type must lead back to it;
    // two entries sharing a pair would fail here.
    for (int i = 0; i < SysexMap::numEntries; ++i)
        EXPECT_EQ (SysexMap::find (entries[static_cast<size_t> (i)].address, entries[static_cast<size_t> (i)].type), i)
            << entries[static_cast<size_t> (i)].parameterID;
}

TEST (SysexMap, AppliesTheIndexRulesOfReceivedFrames)
{
    // Rows with nullptr are pairs the map must not resolve; find then returns a negative index,
    // shown as an empty ID.
    const struct { std::uint8_t address, type; const char* id; } cases[] = {
        { 0x15, 3, "OSCS_PBRANGE" },   { 0x13, 0, "KBD_MODE" },      { 0x11, 11, "OSC2_WAVESHAPE" }, { 0x12, 14, "OSC3_FMDEPTH" },
        { 0x2F, 7, "AMP_DRIVE" },      { 0x61, 5, "LFO_SYNC" },      { 0x43, 4, "MOD4_SRC" },        { 0x51, 6, "EG2_CYCLE" },
        { 0x15, 8, nullptr },          { 0x11, 14, nullptr },        { 0x13, 17, nullptr },          { 0x20, 4, nullptr },
        { 0x20, 8, nullptr },          { 0x30, 0, nullptr },         { 0x44, 0, nullptr },           { 0x40, 2, nullptr },
        { 0x40, 7, nullptr },          { 0x52, 0, nullptr },         { 0x50, 7, nullptr },           { 0x62, 0, nullptr },
        { 0x60, 6, nullptr },          { 0x70, 0, nullptr },         { 0x7F, 0x7F, nullptr },        { 0x01, 0, nullptr },
    };

    for (const auto& c : cases)
    {
        const auto entry = SysexMap::find (c.address, c.type);
        const juce::String expected (c.id == nullptr ? "" : c.id);
        const juce::String found (entry < 0 ? "" : SysexMap::entries()[static_cast<size_t> (entry)].parameterID);
        EXPECT_EQ (found, expected) << std::hex << int (c.address) << " type " << std::dec << int (c.type);
    }
}

TEST (SysexMap, AmpVolumeAndVibratoRateNeverTravel)
{
    for (const auto& entry : SysexMap::entries())
    {
        EXPECT_STRNE (entry.parameterID, "AMP_VOLUME");
        EXPECT_STRNE (entry.parameterID, "VIBR_RATE");
    }
}

TEST (SysexMap, RotatesTheNoConnectionEntryToTheEndOfTheList)
{
    // Plug-in index to wire value, with the list length minus one as rotation.
    const struct { float index; int rotation, wire; } cases[] = {
        { 0, 7, 7 }, { 1, 7, 0 }, { 7, 7, 6 }, { 0, 12, 12 }, { 12, 12, 11 }, { 3, 12, 2 },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (SysexMap::toWire (WireKind::rotatedChoice, c.index, c.rotation), c.wire);
        // toNormalised undoes the rotation and gives the index as a fraction of the rotation, for
        // example wire 7 with rotation 7 back to 0 / 7.
        EXPECT_FLOAT_EQ (SysexMap::toNormalised (WireKind::rotatedChoice, c.wire, c.rotation + 1, 1.0f),
                         c.index / static_cast<float> (c.rotation));
    }
}

TEST (SysexMap, ConvertsEveryWireKind)
{
    // Plain values are truncated, not rounded: 511.9 gives 511.
    EXPECT_EQ (SysexMap::toWire (WireKind::integer, 511.9f, 0), 511);
    EXPECT_EQ (SysexMap::toWire (WireKind::choice, 2.0f, 0), 2);
    EXPECT_EQ (SysexMap::toWire (WireKind::toggle, 1.0f, 0), 1);
    // Normalising divides by the range: an integer by its given top, and a choice by its count
    // minus one, so 2 of 4 gives 2 / 3.
    EXPECT_FLOAT_EQ (SysexMap::toNormalised (WireKind::integer, 512, 0, 1023.0f), 512.0f / 1023.0f);
    EXPECT_FLOAT_EQ (SysexMap::toNormalised (WireKind::choice, 2, 4, 1.0f), 2.0f / 3.0f);
    EXPECT_FLOAT_EQ (SysexMap::toNormalised (WireKind::toggle, 1, 0, 1.0f), 1.0f);
}

// Every float has a wire value: values beyond a kind's range give its end, and a value that is
// not a number gives 0, so that no change ever reaches a conversion that is undefined.
TEST (SysexMap, EveryFloatHasAWireValue)
{
    constexpr auto nan = std::numeric_limits<float>::quiet_NaN();
    constexpr auto inf = std::numeric_limits<float>::infinity();

    // Integers and choices clamp to 0 and 16383, and toggles to 0 and 1; for the rotated kind a
    // too-large value gives rotation − 1, the wire value of the last index, while NaN and
    // negatives give 0.
    const struct { WireKind kind; float plain; int rotation, wire; } cases[] = {
        { WireKind::integer, nan, 0, 0 },          { WireKind::integer, -nan, 0, 0 },
        { WireKind::integer, inf, 0, 16383 },      { WireKind::integer, -inf, 0, 0 },
        { WireKind::integer, 20000.0f, 0, 16383 }, { WireKind::integer, 3e9f, 0, 16383 },
        { WireKind::integer, -5.0f, 0, 0 },        { WireKind::integer, -3e9f, 0, 0 },
        { WireKind::integer, 16383.9f, 0, 16383 }, { WireKind::integer, 1023.0f, 0, 1023 },
        { WireKind::choice, nan, 0, 0 },           { WireKind::choice, inf, 0, 16383 },
        { WireKind::choice, -1.0f, 0, 0 },         { WireKind::choice, 3.0f, 0, 3 },
        { WireKind::toggle, nan, 0, 0 },           { WireKind::toggle, inf, 0, 1 },
        { WireKind::toggle, 5.0f, 0, 1 },          { WireKind::toggle, -1.0f, 0, 0 },
        { WireKind::rotatedChoice, nan, 7, 0 },    { WireKind::rotatedChoice, inf, 7, 6 },
        { WireKind::rotatedChoice, 40.0f, 12, 11 }, { WireKind::rotatedChoice, -inf, 7, 0 },
        { WireKind::rotatedChoice, -3.0f, 12, 0 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (SysexMap::toWire (c.kind, c.plain, c.rotation), c.wire)
            << "kind " << static_cast<int> (c.kind) << ", plain " << c.plain;
}
