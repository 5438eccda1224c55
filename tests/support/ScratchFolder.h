#pragma once

#include <juce_core/juce_core.h>

// A folder of the test's own in the system's temporary folder, removed with everything in it when
// the test ends. The test works three levels below it (work), so that a file name that climbs out
// with up to three ".." still lands in a folder the test owns: a broken name guard then fails the
// test's own checks instead of leaving a file behind that a later run trips over.
class ScratchFolder
{
public:
    explicit ScratchFolder (const juce::String& name)
        : owned (juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile (name, {}, false)),
          work (owned.getChildFile ("level-1").getChildFile ("level-2").getChildFile ("level-3"))
    {
        work.createDirectory();
    }

    ~ScratchFolder() { owned.deleteRecursively(); }

    ScratchFolder (const ScratchFolder&) = delete;
    ScratchFolder& operator= (const ScratchFolder&) = delete;

    // Every file the test owns that is not inside work, as paths relative to the owned folder.
    juce::StringArray filesOutsideWork() const
    {
        juce::StringArray outside;

        for (const auto& file : owned.findChildFiles (juce::File::findFiles, true, "*"))
            if (! file.isAChildOf (work))
                outside.add (file.getRelativePathFrom (owned));

        return outside;
    }

    const juce::File owned;
    const juce::File work;
};
