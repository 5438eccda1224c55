#pragma once

#include "core/WireCodec.h"

#include <array>
#include <cstdint>

struct SysexMapEntry
{
    const char* parameterID;
    std::uint8_t address;
    std::uint8_t type;
    WireKind kind;
    int row;  // the parameter's index in the parameter table
};

// The instrument's address map, made from the parameter table: every parameter that travels, with
// its address, type and wire kind. AMP_VOLUME and VIBR_RATE are absent: they never travel.
namespace SysexMap
{
    constexpr int numEntries = ParameterTable::numTravelling;

    // Ordered as the instrument lists its parameters: by group, then type, then index.
    const std::array<SysexMapEntry, numEntries>& entries() noexcept;

    // The entry a received frame addresses, applying the instrument's index rules (the common
    // oscillator settings at any oscillator index, the LFO at index 0 or 1, ...); -1 when the frame
    // addresses no parameter.
    int find (std::uint8_t address, std::uint8_t type) noexcept;

    // A modulation-slot frame of type 2 sets nothing; it only asks for the slot's caption. Returns
    // the slot (0-3) of any accepted modulation-slot frame, or -1.
    int modulationSlotOf (std::uint8_t address, std::uint8_t type) noexcept;

    using WireCodec::maxWireValue;
    using WireCodec::toNormalised;
    using WireCodec::toWire;
}
