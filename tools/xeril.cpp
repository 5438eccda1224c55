// The librarian on the command line: sounds between the preset folder, .syx files and the
// instrument, without a DAW. `xeril --help` lists the commands.
#include "plugin/LibrarianCommands.h"

#include <juce_events/juce_events.h>

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;

    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    auto environment = LibrarianCommands::standardEnvironment();
    return LibrarianCommands::run (arguments, environment);
}
