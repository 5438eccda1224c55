// Renders the whole plug-in window to a PNG without a display, as a user first sees it: a fresh
// instance (presets in a scratch home folder) whose port panel has connected to the first MIDI
// ports (the XERIL Simulator on a machine without MIDI hardware) and shows the link.
//   render_editor OUT.png
#include "ScratchHome.h"
#include "WidgetGallery.h"

#include "editor/FileDialogs.h"
#include "editor/XerilEditor.h"
#include "plugin/PluginFactory.h"

#include <iostream>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: render_editor OUT.png\n";
        return 2;
    }

    const auto out = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    const ScratchHome home ("xeril-render-home");
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;

    auto processor = std::make_unique<XerilProcessor> (PluginFactory::standardSetup());
    auto editor = PluginFactory::createEditor (*processor, FileDialogs::native());

    // The port panel's timers run as in a host: the ports open at the first tick, a second later
    // the link check has its answer.
    const auto linked = [&] { return editor->portPanel.linkLabel.getText().startsWith ("Linked"); };

    for (int waited = 0; waited < 5000 && ! linked(); waited += 50)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

    const auto wasLinked = linked();

    if (! wasLinked)
        std::cerr << "the port panel did not link: " << editor->portPanel.linkLabel.getText() << "\n";

    const auto image = WidgetGallery::renderComponent (*editor);
    editor.reset();
    processor.reset();

    if (! WidgetGallery::writePng (image, out))
    {
        std::cerr << "cannot write " << out.getFullPathName() << "\n";
        return 1;
    }

    return wasLinked ? 0 : 1;
}
