#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <optional>
#include <string>

// Everything the plug-in and the xeril tool read from outside (a host's state blob, preset and
// import files, .syx files, the standalone app's settings) is held to the limits below, checked
// before and while it is read, so that a damaged or hostile input is refused at once with a
// reason instead of blocking or exhausting the host. Every limit lies far above anything this
// program writes itself: a state or preset is about 6 KB and 97 elements, a sound as .syx 744
// bytes.
struct InputLimits
{
    std::size_t maxBytes;
    int maxElements;
    int maxAttributesPerElement;
    int maxDepth;
};

namespace InputLimit
{
    constexpr std::size_t kilobyte = 1024, megabyte = 1024 * kilobyte;

    constexpr InputLimits stateBlob   { 1 * megabyte, 4096, 64, 32 };
    constexpr InputLimits preset      { 1 * megabyte, 4096, 64, 32 };
    constexpr InputLimits settings    { 1 * megabyte, 4096, 64, 32 };
    // Room for a thousand sounds of 744 bytes among other makers' dumps.
    constexpr InputLimits syx         { 4 * megabyte, 0, 0, 0 };
    // Banks and favourites hold many sounds: up to a thousand presets' worth.
    constexpr InputLimits bank        { 16 * megabyte, 131072, 64, 32 };
    constexpr InputLimits favourites  { 1 * megabyte, 16384, 16, 8 };
}

// The bytes of a file from outside, or why they were refused.
struct OutsideBytes
{
    std::optional<juce::MemoryBlock> bytes;
    juce::String whyRefused;

    bool ok() const noexcept { return bytes.has_value(); }
};

namespace OutsideInput
{
    // Reads the file at the path (the operating system's bytes) whole. Only a regular file is
    // read, as the open descriptor says, so a link to one is followed but a named pipe, a device
    // or a folder is refused without blocking; a file longer than the limit is refused, also one
    // that grows past it while it is read.
    OutsideBytes readFile (const std::string& path, const InputLimits& limits);
    OutsideBytes readFile (const juce::File& file, const InputLimits& limits);

    // A size as a reason states it: "1 MB", "64 KB", "200 bytes".
    juce::String sizeText (std::size_t bytes);
}
