// The librarian on the command line: sounds between the preset folder, .syx files and the
// instrument, without a DAW. `xeril --help` lists the commands.
#include "librarian/LibrarianCommands.h"

#include <alsa/asoundlib.h>
#include <juce_events/juce_events.h>

namespace
{
    // On a machine without ALSA's sequencer every device listing makes ALSA print a line to
    // standard error; the tool keeps that stream for its own one line of error.
    void quietAlsa (const char*, int, const char*, int, const char*, ...) {}
}

int main (int argc, char** argv)
{
    snd_lib_error_set_handler (quietAlsa);
    const juce::ScopedJuceInitialiser_GUI juce;

    const std::vector<std::string> arguments (argv + 1, argv + argc);

    auto environment = LibrarianCommands::standardEnvironment();
    return LibrarianCommands::run (arguments, environment);
}
