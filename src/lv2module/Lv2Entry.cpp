#include <lv2/core/lv2.h>
#include <lv2/ui/ui.h>

#include <cstring>

// JUCE's LV2 wrapper, built under these names so that the module exports only lv2_descriptor: LV2
// wants a plug-in binary that shows nothing else, and the window's descriptor lives in a module of
// its own (Lv2UiEntry.cpp), which reaches JUCE's through the extension below.
extern "C" const LV2_Descriptor* juce_lv2_descriptor (uint32_t index);
extern "C" const LV2UI_Descriptor* juce_lv2ui_descriptor (uint32_t index);

namespace
{
    const void* extensionData (const char* uri)
    {
        if (std::strcmp (uri, XERIL_LV2_UI_EXTENSION) == 0)
            return reinterpret_cast<const void*> (&juce_lv2ui_descriptor);

        return juce_lv2_descriptor (0)->extension_data (uri);
    }
}

extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (uint32_t index)
{
    if (juce_lv2_descriptor (index) == nullptr)
        return nullptr;

    static const LV2_Descriptor descriptor = []
    {
        auto result = *juce_lv2_descriptor (0);
        result.extension_data = extensionData;
        return result;
    }();

    return &descriptor;
}
