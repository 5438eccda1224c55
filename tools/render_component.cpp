// Renders one widget scene to a PNG without a display, with the software renderer.
//   render_component --list             lists the scene names
//   render_component SCENE OUT.png      renders the scene
//   render_component SCENE OUT.png N    the same, each pixel enlarged N times, for inspection
// The picture tests compare renders of the same scenes with the PNGs in tests/ui/data, so this
// is also how those reference pictures are made.
#include "WidgetGallery.h"

#include <iostream>

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;

    if (argc == 2 && juce::String (argv[1]) == "--list")
    {
        for (const auto& name : WidgetGallery::sceneNames())
            std::cout << name << "\n";

        return 0;
    }

    const auto zoom = argc == 4 ? juce::String (argv[3]).getIntValue() : 1;

    if ((argc != 3 && argc != 4) || zoom < 1)
    {
        std::cerr << "usage: render_component --list | render_component SCENE OUT.png [ZOOM]\n";
        return 2;
    }

    const auto scene = WidgetGallery::createScene (argv[1]);

    if (scene == nullptr)
    {
        std::cerr << "unknown scene: " << argv[1] << " (see --list)\n";
        return 2;
    }

    const auto out = juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]);

    auto image = WidgetGallery::renderComponent (*scene);

    if (zoom > 1)
        image = image.rescaled (image.getWidth() * zoom, image.getHeight() * zoom, juce::Graphics::lowResamplingQuality);

    if (! WidgetGallery::writePng (image, out))
    {
        std::cerr << "cannot write " << out.getFullPathName() << "\n";
        return 1;
    }

    return 0;
}
