// A small command-line host: loads the installed XERIL Control bundle through JUCE's VST3
// hosting, as a DAW would, and prints what a host sees of it.
#include "presets/PresetStore.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

namespace
{
    // Picks the bundle: a path given after the program name is read relative to the working
    // directory and any further arguments are ignored; with no path, the default install location
    // in the user's .vst3 folder is used.
    juce::File bundleFromArguments (const juce::StringArray& args)
    {
        if (args.size() > 1)
            return juce::File::getCurrentWorkingDirectory().getChildFile (args[1]);

        return juce::File ("~/.vst3/XERIL Control.vst3");
    }

    int run (const juce::File& bundle)
    {
        // Every failure prints one line to standard error and returns 1; only a full listing
        // returns 0.
        if (! bundle.exists())
        {
            std::cerr << "No plug-in bundle at " << bundle.getFullPathName() << "\n";
            return 1;
        }

        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> types;
        // Fills types with one description for each plug-in class the bundle exposes; only the
        // first one is loaded below.
        format.findAllTypesForFile (types, bundle.getFullPathName());

        if (types.isEmpty())
        {
            std::cerr << "The bundle holds no VST3 plug-in: " << bundle.getFullPathName() << "\n";
            return 1;
        }

        const auto& description = *types.getFirst();
        juce::String error;
        // 48 kHz and 512-sample blocks are the initial playback settings the host prepares the
        // instance with; on failure the instance is null and error holds the reason.
        const auto instance = format.createInstanceFromDescription (description, 48000.0, 512, error);

        if (instance == nullptr)
        {
            std::cerr << "The plug-in could not be created: " << error << "\n";
            return 1;
        }

        // Name, vendor, version, category and channel counts come from the scanned description,
        // while MIDI in and out are asked of the live instance.
        std::cout << "Plug-in:        " << description.name << "\n"
                  << "Vendor:         " << description.manufacturerName << "\n"
                  << "Version:        " << description.version << "\n"
                  << "Category:       " << description.category << "\n"
                  << "Instrument:     " << (description.isInstrument ? "yes" : "no") << "\n"
                  << "Audio in/out:   " << description.numInputChannels << "/" << description.numOutputChannels << "\n"
                  << "MIDI in/out:    " << (instance->acceptsMidi() ? "yes" : "no") << "/"
                  << (instance->producesMidi() ? "yes" : "no") << "\n"
                  << "Bundle:         " << bundle.getFullPathName() << "\n\n";

        // A host lists the automatable parameters. The others carry the MIDI controllers, pitch
        // bend and channel pressure that VST3 delivers as parameter values, and hosts keep them
        // out of their lists.
        const auto& parameters = instance->getParameters();
        auto* bypass = instance->getBypassParameter();
        juce::Array<juce::AudioProcessorParameter*> automatable;

        for (auto* parameter : parameters)
            if (parameter->isAutomatable())
                automatable.add (parameter);

        // The bypass pointer may be null, and then contains finds nothing. If it is listed, it is
        // left out of the plug-in's own count: 9 automatable parameters with bypass among them
        // print as "8 of the plug-in, then the host's bypass".
        const auto listsBypass = automatable.contains (bypass);
        std::cout << "Parameters (" << (automatable.size() - (listsBypass ? 1 : 0)) << " of the plug-in"
                  << (listsBypass ? ", then the host's bypass" : "") << "):\n";

        for (auto* parameter : automatable)
            std::cout << juce::String (parameter->getParameterIndex()).paddedLeft (' ', 4) << "  "
                      << parameter->getName (64).paddedRight (' ', 20) << "  "
                      << parameter->getCurrentValueAsText().paddedRight (' ', 12) << "  ("
                      << juce::String (parameter->getValue(), 6) << ")\n";

        std::cout << "\nNot automatable: " << (parameters.size() - automatable.size())
                  << " parameters (the MIDI mapping: controllers, pitch bend, channel pressure)\n";

        // Only the path where the default preset is expected is printed; it is not checked for
        // existence.
        std::cout << "\nDefault preset: "
                  << PresetStore::defaultDirectory().getChildFile (PresetStore::defaultPresetName + "." + PresetStore::extension)
                         .getFullPathName()
                  << "\n";
        return 0;
    }
}

int main (int argc, char* argv[])
{
    // Declared before the plug-in is created in run, so it outlives the instance, which is
    // destroyed when run returns.
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    return run (bundleFromArguments (juce::StringArray (argv, argc)));
}
