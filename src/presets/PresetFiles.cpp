#include "presets/PresetFiles.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace PresetFiles
{
    namespace
    {
        bool writeAll (int descriptor, const char* data, size_t size)
        {
            // A write may take fewer bytes than it was given, as when the disk fills up: the
            // rest is written again, and only an error or no progress ends the file short.
            while (size > 0)
            {
                const auto written = ::write (descriptor, data, size);

                if (written < 0 && errno == EINTR)
                    continue;

                if (written <= 0)
                    return false;

                data += written;
                size -= static_cast<size_t> (written);
            }

            return true;
        }
    }

    size_t maxFileNameBytes (const juce::File& folder)
    {
        const auto limit = ::pathconf (folder.getFullPathName().toRawUTF8(), _PC_NAME_MAX);
        return limit > 0 ? static_cast<size_t> (limit) : static_cast<size_t> (NAME_MAX);
    }

    bool writeAtomically (const juce::XmlElement& xml, const juce::File& target)
    {
        return writeAtomically (xml, std::string (target.getFullPathName().toRawUTF8()));
    }

    bool writeAtomically (const juce::XmlElement& xml, const std::string& targetPath)
    {
        juce::MemoryOutputStream text;
        xml.writeTo (text, juce::XmlElement::TextFormat());
        return writeAtomically (text.getData(), text.getDataSize(), targetPath);
    }

    bool writeAtomically (const void* data, size_t size, const std::string& targetPath)
    {
        // The temporary name does not grow with the target's, so that any name that fits the
        // file system can be saved.
        const auto folder = targetPath.substr (0, targetPath.find_last_of ('/') + 1);
        const auto temp = folder + ".xeril-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()).toStdString() + ".tmp";

        const auto descriptor = ::open (temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);

        if (descriptor < 0)
            return false;

        const auto written = writeAll (descriptor, static_cast<const char*> (data), size) && ::fsync (descriptor) == 0;

        // Some file systems report a failed write only when the file is closed.
        const auto closed = ::close (descriptor) == 0;

        // rename(2) replaces the target in one step; juce::File::moveFileTo deletes the target
        // first, which would leave no preset at all if the process died in between.
        if (written && closed && std::rename (temp.c_str(), targetPath.c_str()) == 0)
            return true;

        ::unlink (temp.c_str());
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

        std::string pathOf (const juce::File& file)
        {
            return file.getFullPathName().toRawUTF8();
        }

        // The trash record's Path is a URL path: every byte but the unreserved ones and the
        // separators is percent-encoded, whatever the encoding of the name.
        std::string encodedPath (const std::string& path)
        {
            static const char* const hex = "0123456789ABCDEF";
            std::string encoded;

            for (const auto c : path)
            {
                const auto byte = static_cast<unsigned char> (c);

                if (std::isalnum (byte) != 0 && byte < 0x80)
                    encoded += c;
                else if (std::strchr ("/-_.~", c) != nullptr && c != 0)
                    encoded += c;
                else
                    encoded += { '%', hex[byte >> 4], hex[byte & 15] };
            }

            return encoded;
        }

        // The name a file gets in Trash/files: its own, then with a number when taken. The
        // record in Trash/info is that name plus ".trashinfo", and both must fit the file
        // system, so a long name is cut (its original stays in the record's Path).
        std::string trashName (const std::string& fileName, int attempt, size_t limit)
        {
            const auto dot = fileName.find_last_of ('.');
            const auto extension = dot == std::string::npos || dot == 0 ? std::string() : fileName.substr (dot);
            auto stem = fileName.substr (0, fileName.size() - extension.size());
            const auto suffix = attempt == 0 ? std::string() : " " + std::to_string (attempt + 1);
            const auto room = limit > extension.size() + suffix.size() + 1 ? limit - extension.size() - suffix.size() : 1;

            if (stem.size() > room)
            {
                stem.resize (room);

                // Cut at a character's start, so that a UTF-8 name stays UTF-8.
                while (stem.size() > 1 && (static_cast<unsigned char> (stem.back()) & 0xC0) == 0x80)
                    stem.pop_back();

                if (stem.size() > 1 && static_cast<unsigned char> (stem.back()) >= 0xC0)
                    stem.pop_back();
            }

            return stem + suffix + extension;
        }

        bool writeRecord (const std::string& path, const std::string& text)
        {
            // O_EXCL claims the name, so two deletions at once never share a record.
            const auto descriptor = ::open (path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);

            if (descriptor < 0)
                return false;

            const auto written = writeAll (descriptor, text.data(), text.size());

            if (::close (descriptor) == 0 && written)
                return true;

            ::unlink (path.c_str());
            return false;
        }

        // The freedesktop.org trash: the file goes to Trash/files and a Trash/info record says
        // where it came from and when, so file managers can restore it.
        bool moveToFreedesktopTrash (const std::string& path)
        {
            const auto trash = xdgDataHome().getChildFile ("Trash");
            const auto files = trash.getChildFile ("files");
            const auto info = trash.getChildFile ("info");

            if (! files.createDirectory() || ! info.createDirectory())
                return false;

            const std::string recordExtension = ".trashinfo";
            const auto limit = juce::jmin (maxFileNameBytes (files), maxFileNameBytes (info) - recordExtension.size());
            const auto fileName = path.substr (path.find_last_of ('/') + 1);
            const auto deletionDate = juce::Time::getCurrentTime().formatted ("%Y-%m-%dT%H:%M:%S");
            const auto record = "[Trash Info]\nPath=" + encodedPath (path) + "\nDeletionDate=" + deletionDate.toStdString() + "\n";

            for (int attempt = 0; attempt < 1000; ++attempt)
            {
                const auto name = trashName (fileName, attempt, limit);
                const auto destination = pathOf (files) + "/" + name;
                const auto recordPath = pathOf (info) + "/" + name + recordExtension;
                struct stat existing;

                if (::lstat (destination.c_str(), &existing) == 0 || ! writeRecord (recordPath, record))
                    continue;

                if (std::rename (path.c_str(), destination.c_str()) == 0)
                    return true;

                ::unlink (recordPath.c_str());
                return false;
            }

            return false;
        }
    }

    bool isFile (const std::string& path)
    {
        struct stat status;
        return ::stat (path.c_str(), &status) == 0 && S_ISREG (status.st_mode);
    }

    bool moveToTrash (const juce::File& file)
    {
        return moveToTrash (pathOf (file));
    }

    bool moveToTrash (const std::string& path)
    {
        return isFile (path) && moveToFreedesktopTrash (path);
    }
}
