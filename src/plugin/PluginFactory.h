#pragma once

#include "plugin/XerilProcessor.h"

#include <memory>

class FileDialogs;
class XerilEditor;

// How the plug-in is put together, for the programs that build instances themselves (tests,
// tools, benchmarks). A host goes through createPluginFilter and createEditor instead.
namespace PluginFactory
{
    // What an instance that a host creates uses: the system's MIDI devices followed by the
    // simulator, the system clock, a sender thread, and the user's preset folder.
    XerilProcessor::Setup standardSetup();

    // The processor's editor, registered with its hardware link, asking for files through
    // these dialogs.
    std::unique_ptr<XerilEditor> createEditor (XerilProcessor&, std::shared_ptr<FileDialogs>);
}
