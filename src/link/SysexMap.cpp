#include "link/SysexMap.h"

#include "core/WholeNumber.h"

#include <algorithm>

namespace
{
    using K = WireKind;

    constexpr std::array<SysexMapEntry, SysexMap::numEntries> table { {
        { "KBD_MODE", 0x10, 0, K::choice },
        { "OSCS_PORTATIME", 0x10, 1, K::integer },
        { "OSCS_LEGATOEN", 0x10, 2, K::toggle },
        { "OSCS_PBRANGE", 0x10, 3, K::integer },
        { "OSCS_ENVA", 0x10, 4, K::integer },
        { "OSCS_ENVD", 0x10, 5, K::integer },
        { "OSCS_ENVSUSEN", 0x10, 6, K::toggle },
        { "OSCS_ENVRETRIG", 0x10, 7, K::choice },

        { "OSC1_SEMITONES", 0x10, 8, K::integer },  { "OSC2_SEMITONES", 0x11, 8, K::integer },
        { "OSC3_SEMITONES", 0x12, 8, K::integer },  { "OSC4_SEMITONES", 0x13, 8, K::integer },
        { "OSC1_DETUNE", 0x10, 9, K::integer },     { "OSC2_DETUNE", 0x11, 9, K::integer },
        { "OSC3_DETUNE", 0x12, 9, K::integer },     { "OSC4_DETUNE", 0x13, 9, K::integer },
        { "OSC1_WAVEMODE", 0x10, 10, K::choice },   { "OSC2_WAVEMODE", 0x11, 10, K::choice },
        { "OSC3_WAVEMODE", 0x12, 10, K::choice },   { "OSC4_WAVEMODE", 0x13, 10, K::choice },
        { "OSC1_WAVESHAPE", 0x10, 11, K::integer }, { "OSC2_WAVESHAPE", 0x11, 11, K::integer },
        { "OSC3_WAVESHAPE", 0x12, 11, K::integer }, { "OSC4_WAVESHAPE", 0x13, 11, K::integer },
        { "OSC1_PHASE", 0x10, 12, K::integer },     { "OSC2_PHASE", 0x11, 12, K::integer },
        { "OSC3_PHASE", 0x12, 12, K::integer },     { "OSC4_PHASE", 0x13, 12, K::integer },
        { "OSC1_RETRIG", 0x10, 13, K::toggle },     { "OSC2_RETRIG", 0x11, 13, K::toggle },
        { "OSC3_RETRIG", 0x12, 13, K::toggle },     { "OSC4_RETRIG", 0x13, 13, K::toggle },
        { "OSC1_FMDEPTH", 0x10, 14, K::integer },   { "OSC3_FMDEPTH", 0x12, 14, K::integer },
        { "OSC1_MODULATION", 0x10, 15, K::toggle }, { "OSC2_MODULATION", 0x11, 15, K::toggle },
        { "OSC3_MODULATION", 0x12, 15, K::toggle }, { "OSC4_MODULATION", 0x13, 15, K::toggle },
        { "MIX_LEVEL1", 0x10, 16, K::integer },     { "MIX_LEVEL2", 0x11, 16, K::integer },
        { "MIX_LEVEL3", 0x12, 16, K::integer },     { "MIX_LEVEL4", 0x13, 16, K::integer },

        { "FLT_CUTOFF", 0x20, 0, K::integer },
        { "FLT_RESONANCE", 0x20, 1, K::integer },
        { "FLT_EGSOURCE", 0x20, 2, K::choice },
        { "FLT_AMOUNT", 0x20, 3, K::integer },
        { "AMP_EGSOURCE", 0x20, 5, K::choice },
        { "AMP_AMOUNT", 0x20, 6, K::integer },
        { "AMP_DRIVE", 0x20, 7, K::integer },

        { "MOD1_COARSE", 0x40, 0, K::integer },     { "MOD2_COARSE", 0x41, 0, K::integer },
        { "MOD3_COARSE", 0x42, 0, K::integer },     { "MOD4_COARSE", 0x43, 0, K::integer },
        { "MOD1_FINE", 0x40, 1, K::integer },       { "MOD2_FINE", 0x41, 1, K::integer },
        { "MOD3_FINE", 0x42, 1, K::integer },       { "MOD4_FINE", 0x43, 1, K::integer },
        { "MOD1_BIPOLAR", 0x40, 3, K::toggle },     { "MOD2_BIPOLAR", 0x41, 3, K::toggle },
        { "MOD3_BIPOLAR", 0x42, 3, K::toggle },     { "MOD4_BIPOLAR", 0x43, 3, K::toggle },
        { "MOD1_SRC", 0x40, 4, K::rotatedChoice },  { "MOD2_SRC", 0x41, 4, K::rotatedChoice },
        { "MOD3_SRC", 0x42, 4, K::rotatedChoice },  { "MOD4_SRC", 0x43, 4, K::rotatedChoice },
        { "MOD1_CTRL", 0x40, 5, K::rotatedChoice }, { "MOD2_CTRL", 0x41, 5, K::rotatedChoice },
        { "MOD3_CTRL", 0x42, 5, K::rotatedChoice }, { "MOD4_CTRL", 0x43, 5, K::rotatedChoice },
        { "MOD1_DEST", 0x40, 6, K::rotatedChoice }, { "MOD2_DEST", 0x41, 6, K::rotatedChoice },
        { "MOD3_DEST", 0x42, 6, K::rotatedChoice }, { "MOD4_DEST", 0x43, 6, K::rotatedChoice },

        { "EG1_HOLD", 0x50, 0, K::integer },        { "EG2_HOLD", 0x51, 0, K::integer },
        { "EG1_ATTACK", 0x50, 1, K::integer },      { "EG2_ATTACK", 0x51, 1, K::integer },
        { "EG1_DECAY", 0x50, 2, K::integer },       { "EG2_DECAY", 0x51, 2, K::integer },
        { "EG1_SUSTAIN", 0x50, 3, K::integer },     { "EG2_SUSTAIN", 0x51, 3, K::integer },
        { "EG1_RELEASE", 0x50, 4, K::integer },     { "EG2_RELEASE", 0x51, 4, K::integer },
        { "EG1_RETRIG", 0x50, 5, K::choice },       { "EG2_RETRIG", 0x51, 5, K::choice },
        { "EG1_CYCLE", 0x50, 6, K::toggle },        { "EG2_CYCLE", 0x51, 6, K::toggle },

        { "LFO_RATE", 0x60, 0, K::integer },
        { "LFO_FORM", 0x60, 1, K::choice },
        { "LFO_SLOPE", 0x60, 2, K::integer },
        { "LFO_PHASE", 0x60, 3, K::integer },
        { "LFO_RETRIG", 0x60, 4, K::choice },
        { "LFO_SYNC", 0x60, 5, K::toggle },
    } };

    constexpr int numTypes = 17;

    // Entry number by exact (address, type), built once from the table.
    const std::array<std::int8_t, 128 * numTypes>& exactLookup() noexcept
    {
        static const auto lookup = []
        {
            std::array<std::int8_t, 128 * numTypes> result {};
            result.fill (-1);

            for (int i = 0; i < SysexMap::numEntries; ++i)
                result[static_cast<size_t> (table[static_cast<size_t> (i)].address * numTypes
                                            + table[static_cast<size_t> (i)].type)] = static_cast<std::int8_t> (i);

            return result;
        }();

        return lookup;
    }

    // The address at which the map lists a received (address, type), or -1.
    int canonicalAddress (int address, int type) noexcept
    {
        const auto group = address >> 4;
        const auto index = address & 0x0F;

        switch (group)
        {
            case 1:
                if (type <= 7)
                    return 0x10;
                if (type == 14)
                    return (index == 0 || index == 2) ? address : -1;
                return (type <= 16 && index <= 3) ? address : -1;

            case 2:
                return (type == 4 || type > 7) ? -1 : 0x20;

            case 4:
                return (index <= 3 && type <= 6 && type != 2) ? address : -1;

            case 5:
                return (index <= 1 && type <= 6) ? address : -1;

            case 6:
                return (index <= 1 && type <= 5) ? 0x60 : -1;

            default:
                return -1;
        }
    }
}

namespace SysexMap
{
    const std::array<SysexMapEntry, numEntries>& entries() noexcept { return table; }

    int find (std::uint8_t address, std::uint8_t type) noexcept
    {
        if (address >= 0x80 || type >= numTypes)
            return -1;

        const auto canonical = canonicalAddress (address, type);

        if (canonical < 0)
            return -1;

        return exactLookup()[static_cast<size_t> (canonical * numTypes + type)];
    }

    int modulationSlotOf (std::uint8_t address, std::uint8_t type) noexcept
    {
        const auto isModulationGroup = (address >> 4) == 4;
        const auto slot = address & 0x0F;
        return (isModulationGroup && slot <= 3 && type <= 6) ? slot : -1;
    }

    int toWire (WireKind kind, float plainValue, int rotation) noexcept
    {
        const auto plain = static_cast<double> (plainValue);

        switch (kind)
        {
            case WireKind::rotatedChoice:
                return plainValue == 0.0f ? rotation : WholeNumber::truncated (plain - 1.0, 0, rotation - 1);

            case WireKind::toggle:
                return WholeNumber::truncated (plain, 0, 1);

            case WireKind::integer:
            case WireKind::choice:
            default:
                return WholeNumber::truncated (plain, 0, maxWireValue);
        }
    }

    float toNormalised (WireKind kind, int wireValue, int choiceCount, float rangeEnd) noexcept
    {
        // A value beyond the range is taken as the range's end, so that the host is told what the
        // parameter and the editor will hold; the next change made here tells the instrument again.
        const auto lastIndex = std::max (1, choiceCount - 1);

        switch (kind)
        {
            case WireKind::integer:
                return std::clamp (static_cast<float> (wireValue), 0.0f, rangeEnd) / rangeEnd;

            case WireKind::choice:
                return static_cast<float> (std::clamp (wireValue, 0, lastIndex)) / static_cast<float> (lastIndex);

            case WireKind::rotatedChoice:
            {
                const auto index = wireValue == lastIndex ? 0 : std::clamp (wireValue + 1, 0, lastIndex);
                return static_cast<float> (index) / static_cast<float> (lastIndex);
            }

            case WireKind::toggle:
            default:
                return wireValue != 0 ? 1.0f : 0.0f;
        }
    }
}
