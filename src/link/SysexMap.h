#pragma once

#include <array>
#include <cstdint>

// How a parameter's value travels in a frame.
enum class WireKind
{
    integer,       // the plain value, truncated toward zero
    choice,        // the choice index
    toggle,        // 0 or 1
    rotatedChoice  // the choice index, with the no-connection entry 0 numbered last
};

struct SysexMapEntry
{
    const char* parameterID;
    std::uint8_t address;
    std::uint8_t type;
    WireKind kind;
};

// The instrument's address map: every parameter that travels, with its address, type and wire
// kind. AMP_VOLUME and VIBR_RATE are absent: they never travel.
namespace SysexMap
{
    constexpr int numEntries = 93;

    const std::array<SysexMapEntry, numEntries>& entries() noexcept;

    // The entry a received frame addresses, applying the instrument's index rules (the common
    // oscillator settings at any oscillator index, the LFO at index 0 or 1, ...); -1 when the frame
    // addresses no parameter.
    int find (std::uint8_t address, std::uint8_t type) noexcept;

    // A modulation-slot frame of type 2 sets nothing; it only asks for the slot's caption. Returns
    // the slot (0-3) of any accepted modulation-slot frame, or -1.
    int modulationSlotOf (std::uint8_t address, std::uint8_t type) noexcept;

    // The largest value a frame carries: 14 bits.
    constexpr int maxWireValue = 0x3FFF;

    // Wire value of a plain parameter value, truncated toward zero, for every float: a value below
    // the range gives 0, one above it the largest value that the kind carries (a frame's 14 bits, a
    // switch's 1, a rotated list's last choice), and a value that is not a number gives 0.
    // rotation is the list length minus one for a rotated choice and unused otherwise.
    int toWire (WireKind kind, float plainValue, int rotation) noexcept;

    // Normalised parameter value of a wire value, always within 0 to 1. choiceCount is the list
    // length of a choice parameter, rangeEnd the largest plain value of an integer parameter. A
    // value beyond the range gives its end: the largest plain value, the list's last choice (as the
    // plug-in numbers a rotated list), a switch on for anything but 0.
    float toNormalised (WireKind kind, int wireValue, int choiceCount, float rangeEnd) noexcept;
}
