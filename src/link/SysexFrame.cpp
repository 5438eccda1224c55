/*
 * Converts protocol frames to and from their eight bytes, and packs the instrument version into a
 * 14-bit word.
 */
#include "link/SysexFrame.h"

std::array<std::uint8_t, TSysexFrame::size> TSysexFrame::toBytes() const noexcept
{
    return { 0xF0,
             manufacturer,
             0x00,
             static_cast<std::uint8_t> (address & 0x7F),
             static_cast<std::uint8_t> (type & 0x7F),
             static_cast<std::uint8_t> ((value >> 7) & 0x7F),
             static_cast<std::uint8_t> (value & 0x7F),
             0xF7 };
}

std::optional<TSysexFrame> TSysexFrame::parse (const std::uint8_t* data, int numBytes) noexcept
{
    if (data == nullptr || numBytes != size)
        return std::nullopt;

    if (data[0] != 0xF0 || data[1] != manufacturer || data[2] != 0x00 || data[7] != 0xF7)
        return std::nullopt;

    // A data byte with its top bit set would be a status byte, so such a frame is rejected.
    for (int i = 3; i < 7; ++i)
        if ((data[i] & 0x80) != 0)
            return std::nullopt;

    // Reverses toBytes: high * 128 + low, at most 16383.
    return TSysexFrame { data[3], data[4], static_cast<std::uint16_t> (data[5] * 128 + data[6]) };
}

XerilVersion XerilVersion::fromWord (std::uint16_t word) noexcept
{
    // Bits from high to low: hardware major 3, hardware minor 4, software major 3, software minor
    // 4. Example: 0x0891 gives HW:1.1 SW:1.1.
    return { (word >> 11) & 0x07, (word >> 7) & 0x0F, (word >> 4) & 0x07, word & 0x0F };
}

std::uint16_t XerilVersion::toWord() const noexcept
{
    // Fields out of range are masked, so they wrap instead of spilling into their neighbours.
    return static_cast<std::uint16_t> (((hardwareMajor & 0x07) << 11) | ((hardwareMinor & 0x0F) << 7)
                                       | ((softwareMajor & 0x07) << 4) | (softwareMinor & 0x0F));
}

juce::String XerilVersion::toText() const
{
    return "HW:" + juce::String (hardwareMajor) + "." + juce::String (hardwareMinor)
         + " SW:" + juce::String (softwareMajor) + "." + juce::String (softwareMinor);
}
