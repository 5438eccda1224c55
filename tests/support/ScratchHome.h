#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>

// Points HOME at a fresh temporary folder for as long as it lives, so that preset files, the trash
// and anything else per-user land there and never in the real user's folders.
class ScratchHome
{
public:
    explicit ScratchHome (const char* name)
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile (name, {}, false))
    {
        folder.createDirectory();
        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
        unsetenv ("XDG_CONFIG_HOME");
        unsetenv ("XDG_DATA_HOME");
    }

    ~ScratchHome() { folder.deleteRecursively(); }

    ScratchHome (const ScratchHome&) = delete;
    ScratchHome& operator= (const ScratchHome&) = delete;

    const juce::File folder;
};
