#pragma once

#include "core/ParameterTable.h"

// The one translation between a parameter's value and the value its frame carries, used by the
// link and by the .syx code alike.
namespace WireCodec
{
    // The largest value a frame carries: 14 bits.
    constexpr int maxWireValue = 0x3FFF;

    // Wire value of a plain parameter value, truncated toward zero, for every float: a value below
    // the range gives 0, one above it the largest value that the kind carries (a frame's 14 bits, a
    // switch's 1, a rotated list's last choice), and a value that is not a number gives 0.
    // rotation is the list length minus one for a rotated choice and unused otherwise.
    int toWire (WireKind kind, float plainValue, int rotation) noexcept;

    // The plain value (a whole number from 0 to highest) that a wire value sets. highest is the
    // parameter's largest value: its range's end, its last choice, 1 for a switch. A value beyond
    // the range gives its end: the largest plain value, the list's last choice (as the plug-in
    // numbers a rotated list), a switch on for anything but 0.
    int toPlain (WireKind kind, int wireValue, int highest) noexcept;

    // The same as a normalised value, within 0 to 1. choiceCount is the list length of a choice
    // parameter, rangeEnd the largest plain value of an integer parameter.
    float toNormalised (WireKind kind, int wireValue, int choiceCount, float rangeEnd) noexcept;

    // A parameter's own wire value and plain value, by its row.
    inline int toWire (const ParameterRow& row, float plainValue) noexcept { return toWire (row.wire, plainValue, row.highest); }
    inline int toPlain (const ParameterRow& row, int wireValue) noexcept { return toPlain (row.wire, wireValue, row.highest); }
}
