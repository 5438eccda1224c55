#pragma once

#include <cmath>

// Whole numbers of floating-point values, defined for every value: a plain cast is undefined for
// a value that is not a number or lies beyond int, and values reach the instrument and the window
// from hosts and files. A value beyond either end gives that end; one that is not a number gives
// the lower end.
namespace WholeNumber
{
    // Toward zero, as a cast does within range.
    constexpr int truncated (double value, int lowest, int highest) noexcept
    {
        if (! (value > static_cast<double> (lowest)))
            return lowest;

        if (value >= static_cast<double> (highest))
            return highest;

        return static_cast<int> (value);
    }

    // To the nearest, halves to even, as printf's "%.0f" does.
    inline int rounded (double value, int lowest, int highest) noexcept
    {
        return truncated (std::nearbyint (value), lowest, highest);
    }
}
