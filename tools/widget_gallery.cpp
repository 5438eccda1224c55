// Renders the sheet of every widget in every state to a PNG without a display.
//   widget_gallery OUT.png
#include "WidgetGallery.h"

#include <iostream>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: widget_gallery OUT.png\n";
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const auto sheet = WidgetGallery::createSheet();
    const auto out = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);

    if (! WidgetGallery::writePng (WidgetGallery::renderComponent (*sheet), out))
    {
        std::cerr << "cannot write " << out.getFullPathName() << "\n";
        return 1;
    }

    return 0;
}
