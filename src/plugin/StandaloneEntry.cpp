#include "editor/FileDialogs.h"
#include "link/MidiDevices.h"
#include "standalone/SettingsFile.h"
#include "standalone/StandaloneApplication.h"

namespace
{
    // As JUCE's own standalone wrapper creates the plug-in, so that it knows how it is run.
    std::unique_ptr<juce::AudioProcessor> createStandaloneProcessor()
    {
        constexpr auto standalone = juce::AudioProcessor::wrapperType_Standalone;
        juce::PluginHostType::jucePlugInClientCurrentWrapperType = standalone;
        juce::AudioProcessor::setTypeOfNextNewPlugin (standalone);
        auto processor = std::unique_ptr<juce::AudioProcessor> (createPluginFilter());
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        return processor;
    }

    StandaloneSession::Parts standaloneParts()
    {
        // Only the computer's own MIDI inputs are offered for forwarding: the simulator stands for
        // the instrument, which the plug-in reaches by itself.
        return { createStandaloneProcessor, std::make_shared<SystemMidiDevices>(), FileDialogs::native(),
                 SettingsFile::defaultLocation(), {} };
    }
}

// The standalone app's entry point, called by JUCE's main().
juce::JUCEApplicationBase* juce_CreateApplication();

juce::JUCEApplicationBase* juce_CreateApplication()
{
    return std::make_unique<StandaloneApplication> (standaloneParts).release();
}
