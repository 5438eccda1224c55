#include "core/WireCodec.h"

#include "core/WholeNumber.h"

#include <algorithm>

namespace WireCodec
{
    int toWire (WireKind kind, float plainValue, int rotation) noexcept
    {
        const auto plain = static_cast<double> (plainValue);

        switch (kind)
        {
            case WireKind::rotatedChoice:
                return plainValue == 0.0f ? rotation : WholeNumber::truncated (plain - 1.0, 0, rotation - 1);

            case WireKind::toggle:
                return WholeNumber::truncated (plain, 0, 1);

            case WireKind::none:
            case WireKind::integer:
            case WireKind::choice:
            default:
                return WholeNumber::truncated (plain, 0, maxWireValue);
        }
    }

    int toPlain (WireKind kind, int wireValue, int highest) noexcept
    {
        // A value beyond the range is taken as the range's end, so that the host is told what the
        // parameter and the editor will hold; the next change made here tells the instrument again.
        const auto top = std::max (1, highest);

        switch (kind)
        {
            case WireKind::rotatedChoice:
                return wireValue == top ? 0 : std::clamp (wireValue + 1, 0, top);

            case WireKind::toggle:
                return wireValue != 0 ? 1 : 0;

            case WireKind::none:
            case WireKind::integer:
            case WireKind::choice:
            default:
                return std::clamp (wireValue, 0, top);
        }
    }

    float toNormalised (WireKind kind, int wireValue, int choiceCount, float rangeEnd) noexcept
    {
        const auto highest = kind == WireKind::integer ? WholeNumber::truncated (rangeEnd, 1, maxWireValue)
                                                       : std::max (1, choiceCount - 1);
        return static_cast<float> (toPlain (kind, wireValue, highest)) / static_cast<float> (highest);
    }
}
