// The bare processor as a plug-in, built with the same wrapper settings as XERIL Control: the
// baseline of the instantiation benchmark.
#include "BareProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new BareProcessor();
}
