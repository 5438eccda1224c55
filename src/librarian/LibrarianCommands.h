#pragma once

#include "link/MidiDevices.h"

#include <juce_core/juce_core.h>

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

// The librarian's commands, as the `xeril` tool runs them: sounds between the preset folder,
// .syx files and the instrument, without a DAW. The tool's main only passes its arguments here,
// so tests run every command end to end in one process, against the simulator that lives in it.
namespace LibrarianCommands
{
    struct Environment
    {
        // The system's MIDI devices followed by the simulator, unless a test brings its own.
        std::shared_ptr<MidiDeviceLayer> devices;

        // The preset folder; the user's, unless a test brings its own.
        juce::File presetFolder;

        // How long the instrument has to answer a link check or finish a dump.
        int answerTimeoutMs = 3000;

        // What the tool prints, and where its single line of error goes.
        std::ostream& out;
        std::ostream& err;
    };

    // The standard environment: the system's devices with the simulator, the user's preset folder,
    // the process's standard output and error.
    Environment standardEnvironment();

    // Runs one command line (the arguments after the program's name). Returns the exit status: 0
    // on success; otherwise one line on the error stream says what went wrong.
    int run (const juce::StringArray& arguments, Environment&);

    // The same for the arguments as the operating system gives them, as bytes: an argument that
    // is not valid UTF-8 is refused, since a preset's name or a file's path made of it would not
    // be the one given.
    int run (const std::vector<std::string>& arguments, Environment&);
}
