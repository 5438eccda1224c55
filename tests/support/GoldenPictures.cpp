/*
 * Compares a render with its reference pixel by pixel and reports the result as a message. compare
 * takes each pixel's largest channel difference, counts the pixels above the tolerance and builds
 * a picture marking them. check loads the reference and stops early if it is missing or a
 * different size. Otherwise it calls compare and, on any difference, writes the render and the
 * difference picture to the failures folder.
 */
#include "GoldenPictures.h"

#include "WidgetGallery.h"

namespace GoldenPictures
{
Comparison compare (const juce::Image& actual, const juce::Image& expected)
{
    Comparison result;
    result.difference = juce::Image (juce::Image::ARGB, actual.getWidth(), actual.getHeight(), true, juce::SoftwareImageType());

    for (int y = 0; y < actual.getHeight(); ++y)
    {
        for (int x = 0; x < actual.getWidth(); ++x)
        {
            const auto a = actual.getPixelAt (x, y);
            const auto e = expected.getPixelAt (x, y);
            // The worst of the four channels decides. Red off by 7 with the others equal gives 7,
            // above the tolerance of 6, so the pixel counts as differing.
            const auto worst = juce::jmax (std::abs (a.getRed() - e.getRed()), std::abs (a.getGreen() - e.getGreen()),
                                           std::abs (a.getBlue() - e.getBlue()), std::abs (a.getAlpha() - e.getAlpha()));

            if (worst > channelTolerance)
            {
                ++result.differingPixels;
                result.difference.setPixelAt (x, y, juce::Colours::red);
            }
            else
            {
                // Matching pixels are kept faint at a quarter of their alpha so the red ones stand
                // out.
                result.difference.setPixelAt (x, y, a.withMultipliedAlpha (0.25f));
            }
        }
    }

    return result;
}

juce::String check (const juce::Image& actual, const juce::File& reference)
{
    const auto name = reference.getFileNameWithoutExtension();
    const auto folder = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory().getChildFile ("golden-failures");
    // Writes only when called, so a matching render leaves the folder untouched.
    const auto keepActual = [&]
    {
        folder.createDirectory();
        WidgetGallery::writePng (actual, folder.getChildFile (name + ".png"));
        return folder.getChildFile (name + ".png").getFullPathName();
    };

    const auto expected = juce::ImageFileFormat::loadFrom (reference);

    if (! expected.isValid())
        return "no reference " + reference.getFullPathName() + "; this render was written to " + keepActual();

    // compare reads the reference at the render's coordinates, so the sizes must agree before it
    // runs.
    if (actual.getBounds() != expected.getBounds())
        return "the render's size differs from the reference's; render written to " + keepActual();

    const auto result = compare (actual, expected);

    if (result.differingPixels == 0)
        return {};

    keepActual();
    WidgetGallery::writePng (result.difference, folder.getChildFile (name + "-difference.png"));
    return juce::String (result.differingPixels) + " pixels differ; render and difference (differing pixels in red) written to "
         + folder.getFullPathName();
}
} // namespace GoldenPictures
