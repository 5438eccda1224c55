#include "FuzzSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

// Runs once before the first input: gives every fuzz target a private HOME (so preset files are
// written to a scratch folder) and the JUCE message manager the plug-in's objects expect.
int LLVMFuzzerInitialize (int*, char***)
{
    static const auto home = []
    {
        auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getNonexistentChildFile ("xeril-fuzz-home", {}, false);
        folder.createDirectory();
        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
        unsetenv ("XDG_CONFIG_HOME");
        unsetenv ("XDG_DATA_HOME");
        return folder;
    }();

    // JUCE keeps the list of objects it deletes at shutdown in a function-local static. Creating
    // it before the initialiser makes it outlive the initialiser at exit, which empties it.
    {
        struct FirstDeletedAtShutdown : juce::DeletedAtShutdown {};
        const FirstDeletedAtShutdown first;
    }

    static juce::ScopedJuceInitialiser_GUI juceInitialiser;
    juce::ignoreUnused (home);
    return 0;
}
