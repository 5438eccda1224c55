#include "core/OutsideInput.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace OutsideInput
{
    namespace
    {
        OutsideBytes refused (const juce::String& reason) { return { std::nullopt, reason }; }

        class Descriptor
        {
        public:
            explicit Descriptor (int d) noexcept : descriptor (d) {}
            ~Descriptor() { if (descriptor >= 0) ::close (descriptor); }
            Descriptor (const Descriptor&) = delete;
            Descriptor& operator= (const Descriptor&) = delete;

            int get() const noexcept { return descriptor; }

        private:
            const int descriptor;
        };
    }

    juce::String sizeText (std::size_t bytes)
    {
        if (bytes >= InputLimit::megabyte && bytes % InputLimit::megabyte == 0)
            return juce::String (bytes / InputLimit::megabyte) + " MB";

        if (bytes >= InputLimit::kilobyte && bytes % InputLimit::kilobyte == 0)
            return juce::String (bytes / InputLimit::kilobyte) + " KB";

        return juce::String (bytes) + " bytes";
    }

    OutsideBytes readFile (const std::string& path, const InputLimits& limits)
    {
        // O_NONBLOCK: opening a named pipe for reading would otherwise wait for a writer forever.
        // It is only the open that must not block; a regular file's reads never do.
        const Descriptor file { ::open (path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY) };

        if (file.get() < 0)
            return refused (errno == ENOENT ? juce::String ("The file does not exist.")
                                            : "The file cannot be opened: " + juce::String (std::strerror (errno)) + ".");

        struct stat status;

        // Checked on what was opened, not on the path, so that nothing can be swapped in between.
        if (::fstat (file.get(), &status) != 0)
            return refused ("The file cannot be read: " + juce::String (std::strerror (errno)) + ".");

        if (! S_ISREG (status.st_mode))
            return refused (S_ISDIR (status.st_mode) ? "It is a folder, not a file." : "It is not a regular file.");

        const auto tooLong = "The file is larger than " + sizeText (limits.maxBytes) + ".";

        if (static_cast<std::uintmax_t> (status.st_size) > limits.maxBytes)
            return refused (tooLong);

        // A file may grow after fstat, and some (in /proc) report no size at all: the read stops
        // one byte past the limit either way.
        juce::MemoryBlock bytes (static_cast<std::size_t> (status.st_size) + 1);
        std::size_t filled = 0;

        for (;;)
        {
            if (filled == bytes.getSize())
            {
                if (filled > limits.maxBytes)
                    return refused (tooLong);

                bytes.setSize (juce::jmin (filled * 2 + 4096, limits.maxBytes + 1));
            }

            const auto count = ::read (file.get(), static_cast<char*> (bytes.getData()) + filled, bytes.getSize() - filled);

            if (count < 0 && errno == EINTR)
                continue;

            if (count < 0)
                return refused ("The file cannot be read: " + juce::String (std::strerror (errno)) + ".");

            if (count == 0)
                break;

            filled += static_cast<std::size_t> (count);
        }

        if (filled > limits.maxBytes)
            return refused (tooLong);

        bytes.setSize (filled);
        return { std::move (bytes), {} };
    }

    OutsideBytes readFile (const juce::File& file, const InputLimits& limits)
    {
        return readFile (std::string (file.getFullPathName().toRawUTF8()), limits);
    }
}
