#pragma once

#include "core/ParameterTable.h"

#include <array>

// A whole sound as the instrument's own values, one per parameter by its index: plain values,
// choice indices, 0 or 1.
struct Sound
{
    std::array<float, ParameterTable::count> values {};

    float& operator[] (int index) noexcept { return values[static_cast<size_t> (index)]; }
    float operator[] (int index) const noexcept { return values[static_cast<size_t> (index)]; }

    // Every parameter at its default.
    static constexpr Sound defaults() noexcept
    {
        Sound sound;

        for (int i = 0; i < ParameterTable::count; ++i)
            sound.values[static_cast<size_t> (i)] = static_cast<float> (ParameterTable::row (i).defaultValue);

        return sound;
    }

    // The sound a first start writes as the default preset.
    static Sound factory() noexcept;

    // The normalised value (0 to 1) of a parameter's plain value, as the host holds it.
    static float normalised (int index, float plain) noexcept
    {
        return plain / static_cast<float> (ParameterTable::row (index).highest);
    }
};
