#include "FuzzSupport.h"

#include "standalone/SettingsFile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace
{
    // JUCE's MemoryBlock comparison hands memcmp the null data of two empty blocks.
    bool sameBytes (const juce::MemoryBlock& a, const juce::MemoryBlock& b)
    {
        return a.getSize() == b.getSize() && (a.isEmpty() || a.matches (b.getData(), b.getSize()));
    }
}

// Arbitrary bytes as the standalone app's settings file. Whatever they hold, reading gives
// settings (the defaults at worst) or a reason, at once; and the settings it gives, written as
// the app writes them, read back whole.
int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto read = SettingsFile::parse (data, size);
    SettingsFile::describeProblem (read, juce::File ("/settings"));

    const auto text = SettingsFile::toXml (read.settings)->toString();
    const auto again = SettingsFile::parse (text.toRawUTF8(), text.getNumBytesAsUTF8());

    if (SettingsFile::describeProblem (again, {}).isNotEmpty() || ! sameBytes (again.settings.pluginState, read.settings.pluginState)
        || again.settings.forwardedInputs != read.settings.forwardedInputs
        || again.settings.windowPosition != read.settings.windowPosition)
    {
        std::fprintf (stderr, "settings written from a read do not read back whole:\n%s\n", text.toRawUTF8());
        std::abort();
    }

    return 0;
}
