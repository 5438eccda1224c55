#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <optional>

// One message of the instrument's protocol: F0 7D 00 address type value-high value-low F7.
// Pure value code: bytes in, values out; nothing here knows about ports or threads.
struct TSysexFrame
{
    static constexpr int size = 8;
    static constexpr std::uint8_t manufacturer = 0x7D;

    static constexpr std::uint8_t linkAddress = 0x0F;
    static constexpr std::uint8_t dumpAddress = 0x0D;
    static constexpr std::uint8_t slotSelectionAddress = 0x01;
    static constexpr std::uint8_t parameterSelectionAddress = 0x02;

    std::uint8_t address = 0;
    std::uint8_t type = 0;
    std::uint16_t value = 0;

    // Only the low 7 bits of address and type and the low 14 bits of value travel.
    std::array<std::uint8_t, size> toBytes() const noexcept;

    // Accepts only a well-formed frame of this protocol: exactly eight bytes, F0 7D 00, an address
    // and a type below 0x80, two 7-bit value bytes, F7. SysEx of other makers' devices on the same
    // port is rejected, so it can neither move a parameter nor fake a link answer.
    static std::optional<TSysexFrame> parse (const std::uint8_t* data, int numBytes) noexcept;

    static TSysexFrame linkRequest() noexcept { return { linkAddress, 0, 0 }; }
    static TSysexFrame dumpRequest() noexcept { return { dumpAddress, 0, 0 }; }

    bool operator== (const TSysexFrame& other) const noexcept
    {
        return address == other.address && type == other.type && value == other.value;
    }
};

// The instrument's version word, carried by its link answer.
struct XerilVersion
{
    int hardwareMajor = 0;
    int hardwareMinor = 0;
    int softwareMajor = 0;
    int softwareMinor = 0;

    static XerilVersion fromWord (std::uint16_t word) noexcept;
    std::uint16_t toWord() const noexcept;

    // "HW:1.1 SW:1.1"
    juce::String toText() const;
};
