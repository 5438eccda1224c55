#include "presets/PresetFiles.h"

#include <cstdio>

namespace PresetFiles
{
    namespace
    {
        // rename(2) replaces the target in one step; juce::File::moveFileTo deletes the target
        // first, which would leave no preset at all if the process died in between.
        bool replaceAtomically (const juce::File& source, const juce::File& target)
        {
           #if JUCE_WINDOWS
            return source.moveFileTo (target);
           #else
            return std::rename (source.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0;
           #endif
        }
    }

    bool writeAtomically (const juce::XmlElement& xml, const juce::File& target)
    {
        const auto temp = target.getSiblingFile ("." + target.getFileName() + "."
                                                 + juce::String::toHexString (juce::Random::getSystemRandom().nextInt())
                                                 + ".tmp");
        bool written = false;
        {
            juce::FileOutputStream out (temp);

            if (out.openedOk())
            {
                xml.writeTo (out, juce::XmlElement::TextFormat());
                out.flush();
                written = out.getStatus().wasOk();
            }
        }

        if (written && replaceAtomically (temp, target))
            return true;

        temp.deleteFile();
        return false;
    }

    namespace
    {
        juce::File xdgDataHome()
        {
            const auto fromEnvironment = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});

            if (juce::File::isAbsolutePath (fromEnvironment))
                return juce::File (fromEnvironment);

            return juce::File ("~/.local/share");
        }

        // The freedesktop.org trash: the file goes to Trash/files and a Trash/info record says
        // where it came from and when, so file managers can restore it.
        bool moveToFreedesktopTrash (const juce::File& file)
        {
            const auto trash = xdgDataHome().getChildFile ("Trash");
            const auto files = trash.getChildFile ("files");
            const auto info = trash.getChildFile ("info");

            if (! files.createDirectory() || ! info.createDirectory())
                return false;

            const auto destination = files.getNonexistentChildFile (file.getFileNameWithoutExtension(),
                                                                    file.getFileExtension(), false);
            const auto record = info.getChildFile (destination.getFileName() + ".trashinfo");

            const auto encodedPath = juce::URL::addEscapeChars (file.getFullPathName(), false)
                                         .replace ("%2F", "/").replace ("%2f", "/");
            const auto deletionDate = juce::Time::getCurrentTime().formatted ("%Y-%m-%dT%H:%M:%S");

            if (! record.replaceWithText ("[Trash Info]\nPath=" + encodedPath + "\nDeletionDate=" + deletionDate + "\n",
                                          false, false, "\n"))
                return false;

            if (file.moveFileTo (destination))
                return true;

            record.deleteFile();
            return false;
        }
    }

    bool moveToTrash (const juce::File& file)
    {
        if (! file.existsAsFile())
            return false;

       #if JUCE_LINUX || JUCE_BSD
        return moveToFreedesktopTrash (file);
       #else
        return file.moveToTrash();
       #endif
    }
}
