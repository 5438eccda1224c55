#include "FuzzSupport.h"

#include "plugin/PluginProcessor.h"
#include "plugin/PluginFactory.h"
#include "presets/PresetManager.h"

#include <cstdint>

// Arbitrary bytes as a preset file in the preset folder and as a file chosen for import; every
// parameter stays a finite number.
int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static MyPluginAudioProcessor processor { PluginFactory::standardSetup() };
    auto& presets = *processor.presetManager;

    const auto& folder = presets.folder();
    folder.getChildFile ("Fuzzed.preset").replaceWithData (data, size);
    presets.loadPreset ("Fuzzed");
    requireFiniteParameters (processor);

    const auto source = folder.getSiblingFile ("import source.xml");
    source.replaceWithData (data, size);
    presets.importPreset (source);
    presets.loadPreset ("import source");
    requireFiniteParameters (processor);
    presets.getAllPresets();
    return 0;
}
