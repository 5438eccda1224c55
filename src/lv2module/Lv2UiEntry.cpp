#include <lv2/core/lv2.h>
#include <lv2/ui/ui.h>

#include <dlfcn.h>

#include <string>

// The LV2 window's module: it exports lv2ui_descriptor and nothing else, and hands the host the
// descriptor of JUCE's window, which lives in the plug-in's module beside it (the window reaches
// the plug-in's instance directly, so both must be the same code). The host has loaded that module
// already; this only finds it.
namespace
{
    const LV2UI_Descriptor* juceDescriptor (uint32_t index)
    {
        Dl_info self {};

        if (dladdr (reinterpret_cast<const void*> (&juceDescriptor), &self) == 0 || self.dli_fname == nullptr)
            return nullptr;

        const std::string path (self.dli_fname);
        const auto folder = path.substr (0, path.find_last_of ('/') + 1);
        static void* const plugin = dlopen ((folder + XERIL_LV2_DSP_BINARY).c_str(), RTLD_NOW | RTLD_LOCAL);

        if (plugin == nullptr)
            return nullptr;

        const auto pluginDescriptor = reinterpret_cast<const LV2_Descriptor* (*) (uint32_t)> (dlsym (plugin, "lv2_descriptor"));
        const auto* descriptor = pluginDescriptor != nullptr ? pluginDescriptor (0) : nullptr;

        if (descriptor == nullptr)
            return nullptr;

        const auto ui = reinterpret_cast<const LV2UI_Descriptor* (*) (uint32_t)> (descriptor->extension_data (XERIL_LV2_UI_EXTENSION));
        return ui != nullptr ? ui (index) : nullptr;
    }
}

extern "C" LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor (uint32_t index)
{
    return juceDescriptor (index);
}
