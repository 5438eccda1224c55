#include "FuzzSupport.h"

#include "ScratchHome.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

// Runs once before the first input: gives every fuzz target a private HOME (so preset files are
// written to a scratch folder) and the JUCE message manager the plug-in's objects expect.
int LLVMFuzzerInitialize (int*, char***)
{
    static const ScratchHome home ("xeril-fuzz-home");

    // JUCE keeps the list of objects it deletes at shutdown in a function-local static. Creating
    // it before the initialiser makes it outlive the initialiser at exit, which empties it.
    {
        struct FirstDeletedAtShutdown : juce::DeletedAtShutdown {};
        const FirstDeletedAtShutdown first;
    }

    static juce::ScopedJuceInitialiser_GUI juceInitialiser;
    return 0;
}

void requireFiniteParameters (const juce::AudioProcessor& processor)
{
    for (const auto* parameter : processor.getParameters())
    {
        if (! std::isfinite (parameter->getValue()))
        {
            std::fprintf (stderr, "parameter %s holds a value that is not a finite number\n",
                          parameter->getName (64).toRawUTF8());
            std::abort();
        }
    }
}
