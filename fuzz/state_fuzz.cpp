#include "FuzzSupport.h"

#include "plugin/XerilProcessor.h"
#include "plugin/PluginFactory.h"

#include <cstdint>

// Arbitrary bytes as a host state blob: the processor must either restore them or ignore them,
// keep every parameter a finite number, and stay able to save its state afterwards.
int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static XerilProcessor processor { PluginFactory::standardSetup() };

    processor.setStateInformation (data, static_cast<int> (size));
    requireFiniteParameters (processor);

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    processor.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    requireFiniteParameters (processor);
    return 0;
}
