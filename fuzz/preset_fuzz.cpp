#include "FuzzSupport.h"

#include "plugin/XerilProcessor.h"
#include "plugin/PluginFactory.h"
#include "presets/PresetStore.h"

#include <cstdint>

// Arbitrary bytes as a preset file in the preset folder and as a file chosen for import; every
// parameter stays a finite number.
int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static XerilProcessor processor { PluginFactory::standardSetup() };
    auto& presets = *processor.presetStore;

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
