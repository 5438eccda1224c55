#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Files that are no plain files, put where the program reads one: a named pipe (opening it to read
// waits for a writer), a link to /dev/zero (endless bytes), a folder, and a sparse file just longer
// than a size cap (no disk used).
namespace HostileFiles
{
    enum class Kind { namedPipe, linkToDevZero, folder, sparseOverCap };

    struct Case
    {
        const char* name;
        Kind kind;
        const char* reason; // what the refusal says
    };

    inline const Case cases[] = {
        { "a named pipe", Kind::namedPipe, "not a regular file" },
        { "a link to /dev/zero", Kind::linkToDevZero, "not a regular file" },
        { "a folder", Kind::folder, "folder" },
        { "a file just over the cap", Kind::sparseOverCap, "larger than" },
    };

    // Puts the kind of file at the path; cap is the size the sparse file goes one byte beyond.
    inline bool make (Kind kind, const std::string& path, size_t cap)
    {
        switch (kind)
        {
            case Kind::namedPipe:     return ::mkfifo (path.c_str(), 0644) == 0;
            case Kind::linkToDevZero: return ::symlink ("/dev/zero", path.c_str()) == 0;
            case Kind::folder:        return ::mkdir (path.c_str(), 0755) == 0;
            case Kind::sparseOverCap:
            {
                const auto descriptor = ::open (path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
                const auto sized = descriptor >= 0 && ::ftruncate (descriptor, static_cast<off_t> (cap + 1)) == 0;
                return descriptor >= 0 && ::close (descriptor) == 0 && sized;
            }
        }

        return false;
    }

    inline bool make (Kind kind, const juce::File& file, size_t cap)
    {
        return make (kind, file.getFullPathName().toStdString(), cap);
    }

    // Runs the work and says whether it finished within the time. If it has not, whatever it
    // is waiting for on the named pipes is given a writer that at once goes away (the reader
    // sees the end of the pipe), so that a test of code that blocks fails instead of hanging.
    template <typename Work>
    bool finishesWithin (std::chrono::milliseconds time, const std::vector<juce::File>& pipes, Work&& work)
    {
        std::atomic<bool> done { false };
        std::atomic<bool> released { false };

        std::thread watchdog ([&]
        {
            const auto deadline = std::chrono::steady_clock::now() + time;

            while (! done && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for (std::chrono::milliseconds (5));

            while (! done)
            {
                released = true;

                for (const auto& pipe : pipes)
                {
                    const auto descriptor = ::open (pipe.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                    if (descriptor >= 0)
                        ::close (descriptor);
                }

                std::this_thread::sleep_for (std::chrono::milliseconds (5));
            }
        });

        work();
        done = true;
        watchdog.join();
        return ! released;
    }
}
