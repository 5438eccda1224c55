// The instrument's address map written out here by hand, one row per parameter that travels, as
// the tests' own reference: the product's map and the frames the link really sends are checked
// against it, so that two parameters whose addresses are swapped cannot pass.
#include "core/EditOrigin.h"
#include "LinkTestSupport.h"

#include "VirtualMidiDevices.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
    // The hand map's own names for how a value travels; productKind maps each one to the product's
    // WireKind, so a wrong kind in SysexMap is caught.
    enum class Wire { integer, choice, onOff, rotated };

    // One parameter's place in the map: its id, its address and type bytes, and how its value is
    // encoded.
    struct HandRow
    {
        const char* id;
        int address, type;
        Wire wire;
    };

    using W = Wire;

    // Rows are grouped by address and run in ascending type order within each group. Some type
    // numbers are unused, for example 14 at 0x11 and 0x13, and 4 at 0x20.
    const HandRow handMap[] = {
        { "KBD_MODE", 0x10, 0, W::choice },          { "OSCS_PORTATIME", 0x10, 1, W::integer },
        { "OSCS_LEGATOEN", 0x10, 2, W::onOff },      { "OSCS_PBRANGE", 0x10, 3, W::integer },
        { "OSCS_ENVA", 0x10, 4, W::integer },        { "OSCS_ENVD", 0x10, 5, W::integer },
        { "OSCS_ENVSUSEN", 0x10, 6, W::onOff },      { "OSCS_ENVRETRIG", 0x10, 7, W::choice },

        { "OSC1_SEMITONES", 0x10, 8, W::integer },   { "OSC1_DETUNE", 0x10, 9, W::integer },
        { "OSC1_WAVEMODE", 0x10, 10, W::choice },    { "OSC1_WAVESHAPE", 0x10, 11, W::integer },
        { "OSC1_PHASE", 0x10, 12, W::integer },      { "OSC1_RETRIG", 0x10, 13, W::onOff },
        { "OSC1_FMDEPTH", 0x10, 14, W::integer },    { "OSC1_MODULATION", 0x10, 15, W::onOff },
        { "MIX_LEVEL1", 0x10, 16, W::integer },

        { "OSC2_SEMITONES", 0x11, 8, W::integer },   { "OSC2_DETUNE", 0x11, 9, W::integer },
        { "OSC2_WAVEMODE", 0x11, 10, W::choice },    { "OSC2_WAVESHAPE", 0x11, 11, W::integer },
        { "OSC2_PHASE", 0x11, 12, W::integer },      { "OSC2_RETRIG", 0x11, 13, W::onOff },
        { "OSC2_MODULATION", 0x11, 15, W::onOff },   { "MIX_LEVEL2", 0x11, 16, W::integer },

        { "OSC3_SEMITONES", 0x12, 8, W::integer },   { "OSC3_DETUNE", 0x12, 9, W::integer },
        { "OSC3_WAVEMODE", 0x12, 10, W::choice },    { "OSC3_WAVESHAPE", 0x12, 11, W::integer },
        { "OSC3_PHASE", 0x12, 12, W::integer },      { "OSC3_RETRIG", 0x12, 13, W::onOff },
        { "OSC3_FMDEPTH", 0x12, 14, W::integer },    { "OSC3_MODULATION", 0x12, 15, W::onOff },
        { "MIX_LEVEL3", 0x12, 16, W::integer },

        { "OSC4_SEMITONES", 0x13, 8, W::integer },   { "OSC4_DETUNE", 0x13, 9, W::integer },
        { "OSC4_WAVEMODE", 0x13, 10, W::choice },    { "OSC4_WAVESHAPE", 0x13, 11, W::integer },
        { "OSC4_PHASE", 0x13, 12, W::integer },      { "OSC4_RETRIG", 0x13, 13, W::onOff },
        { "OSC4_MODULATION", 0x13, 15, W::onOff },   { "MIX_LEVEL4", 0x13, 16, W::integer },

        { "FLT_CUTOFF", 0x20, 0, W::integer },       { "FLT_RESONANCE", 0x20, 1, W::integer },
        { "FLT_EGSOURCE", 0x20, 2, W::choice },      { "FLT_AMOUNT", 0x20, 3, W::integer },
        { "AMP_EGSOURCE", 0x20, 5, W::choice },      { "AMP_AMOUNT", 0x20, 6, W::integer },
        { "AMP_DRIVE", 0x20, 7, W::integer },

        { "MOD1_COARSE", 0x40, 0, W::integer },      { "MOD1_FINE", 0x40, 1, W::integer },
        { "MOD1_BIPOLAR", 0x40, 3, W::onOff },       { "MOD1_SRC", 0x40, 4, W::rotated },
        { "MOD1_CTRL", 0x40, 5, W::rotated },        { "MOD1_DEST", 0x40, 6, W::rotated },
        { "MOD2_COARSE", 0x41, 0, W::integer },      { "MOD2_FINE", 0x41, 1, W::integer },
        { "MOD2_BIPOLAR", 0x41, 3, W::onOff },       { "MOD2_SRC", 0x41, 4, W::rotated },
        { "MOD2_CTRL", 0x41, 5, W::rotated },        { "MOD2_DEST", 0x41, 6, W::rotated },
        { "MOD3_COARSE", 0x42, 0, W::integer },      { "MOD3_FINE", 0x42, 1, W::integer },
        { "MOD3_BIPOLAR", 0x42, 3, W::onOff },       { "MOD3_SRC", 0x42, 4, W::rotated },
        { "MOD3_CTRL", 0x42, 5, W::rotated },        { "MOD3_DEST", 0x42, 6, W::rotated },
        { "MOD4_COARSE", 0x43, 0, W::integer },      { "MOD4_FINE", 0x43, 1, W::integer },
        { "MOD4_BIPOLAR", 0x43, 3, W::onOff },       { "MOD4_SRC", 0x43, 4, W::rotated },
        { "MOD4_CTRL", 0x43, 5, W::rotated },        { "MOD4_DEST", 0x43, 6, W::rotated },

        { "EG1_HOLD", 0x50, 0, W::integer },         { "EG1_ATTACK", 0x50, 1, W::integer },
        { "EG1_DECAY", 0x50, 2, W::integer },        { "EG1_SUSTAIN", 0x50, 3, W::integer },
        { "EG1_RELEASE", 0x50, 4, W::integer },      { "EG1_RETRIG", 0x50, 5, W::choice },
        { "EG1_CYCLE", 0x50, 6, W::onOff },
        { "EG2_HOLD", 0x51, 0, W::integer },         { "EG2_ATTACK", 0x51, 1, W::integer },
        { "EG2_DECAY", 0x51, 2, W::integer },        { "EG2_SUSTAIN", 0x51, 3, W::integer },
        { "EG2_RELEASE", 0x51, 4, W::integer },      { "EG2_RETRIG", 0x51, 5, W::choice },
        { "EG2_CYCLE", 0x51, 6, W::onOff },

        { "LFO_RATE", 0x60, 0, W::integer },         { "LFO_FORM", 0x60, 1, W::choice },
        { "LFO_SLOPE", 0x60, 2, W::integer },        { "LFO_PHASE", 0x60, 3, W::integer },
        { "LFO_RETRIG", 0x60, 4, W::choice },        { "LFO_SYNC", 0x60, 5, W::onOff },
    };

    // The rotated case and any value outside the enum both map to rotatedChoice.
    WireKind productKind (Wire wire)
    {
        switch (wire)
        {
            case Wire::integer: return WireKind::integer;
            case Wire::choice:  return WireKind::choice;
            case Wire::onOff:   return WireKind::toggle;
            case Wire::rotated:
            default:            return WireKind::rotatedChoice;
        }
    }

    // One value of each parameter, as plain value and as the wire value the instrument expects:
    // 700 of a continuous parameter, the second entry of a list (which a rotated list numbers 0),
    // a switch on.
    struct Sample
    {
        float plain;
        int wire;
    };

    // For a rotated list the wire value (0) differs from the plain value (1), so a rotated
    // parameter treated as a plain choice would send 1 and fail the comparison.
    Sample sampleOf (Wire wire)
    {
        switch (wire)
        {
            case Wire::integer: return { 700.0f, 700 };
            case Wire::choice:  return { 1.0f, 1 };
            case Wire::onOff:   return { 1.0f, 1 };
            case Wire::rotated:
            default:            return { 1.0f, 0 };
        }
    }

    // Builds the expected 8-byte frame with the wire value split into two 7-bit bytes, high byte
    // first: 700 = 5 × 128 + 60 gives 0x05 then 0x3C.
    std::vector<juce::uint8> frameOf (const HandRow& row, int wire)
    {
        return { 0xF0, 0x7D, 0x00, static_cast<juce::uint8> (row.address), static_cast<juce::uint8> (row.type),
                 static_cast<juce::uint8> ((wire >> 7) & 0x7F), static_cast<juce::uint8> (wire & 0x7F), 0xF7 };
    }
}

// If a set holds fewer entries than the table has rows, then two rows share an id or an (address,
// type) place.
TEST (AddressMap, TheHandWrittenMapHasEveryParameterThatTravelsOnce)
{
    std::set<juce::String> ids;
    std::set<std::pair<int, int>> places;

    for (const auto& row : handMap)
    {
        ids.insert (row.id);
        places.insert ({ row.address, row.type });
    }

    EXPECT_EQ (ids.size(), std::size (handMap));
    EXPECT_EQ (places.size(), std::size (handMap));
}

// The sizes must be equal first, so that the product's map cannot hold extra entries that the hand
// map lacks; then each hand row's place must resolve to the same id, address, type and kind.
TEST (AddressMap, TheProductsMapIsTheHandWrittenOne)
{
    ASSERT_EQ (static_cast<size_t> (SysexMap::numEntries), std::size (handMap));

    for (const auto& row : handMap)
    {
        const auto entry = SysexMap::find (static_cast<std::uint8_t> (row.address), static_cast<std::uint8_t> (row.type));
        ASSERT_GE (entry, 0) << row.id;

        const auto& found = SysexMap::entries()[static_cast<size_t> (entry)];
        EXPECT_STREQ (found.parameterID, row.id);
        EXPECT_EQ (found.address, row.address) << row.id;
        EXPECT_EQ (found.type, row.type) << row.id;
        EXPECT_EQ (found.kind, productKind (row.wire)) << row.id;
    }
}

// For each row, the parameter is first brought to 0 and any output is drained and cleared. It is
// then set to its sample value, which must send exactly one frame, the one the hand map predicts.
TEST (AddressMap, TheLinkSendsEachParameterAtItsHandWrittenAddress)
{
    const juce::String wire { "wire" };
    const auto devices = std::make_shared<VirtualMidiDevices>();
    devices->addOutput ("XERIL", wire);
    LinkedPlugin plugin (devices);
    // Only the output is opened; the test reads what the link sends and never answers it.
    plugin.link().openOutput (wire);

    for (const auto& row : handMap)
    {
        const auto sample = sampleOf (row.wire);
        // Set to 0 as the instrument would, so that nothing is sent for it.
        plugin.processor->edits.apply (ParameterTable::indexOf (row.id), 0.0f, EditOrigin::instrumentFrame);
        plugin.drainOutput();
        devices->clearReceived (wire);

        plugin.setPlain (row.id, sample.plain);
        plugin.drainOutput();

        std::vector<std::vector<juce::uint8>> sent;
        for (const auto& message : devices->received (wire))
            sent.push_back (bytesOf (message));

        // Comparing the whole list means a second message, or a frame for another parameter, also
        // fails the row.
        EXPECT_EQ (sent, std::vector<std::vector<juce::uint8>> { frameOf (row, sample.wire) }) << row.id;
    }
}
