#include "WidgetGallery.h"

#include <gtest/gtest.h>

// Renders of gallery scenes compared with the reference pictures in tests/ui/data. A reference is
// made with the tool that renders the same scene: render_component SCENE tests/ui/data/SCENE.png.
namespace
{
// Per channel, out of 255: enough for rounding differences in anti-aliased edges, far too
// little for a changed colour, shape or text.
constexpr int channelTolerance = 6;

juce::File outputFolder()
{
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile)
        .getParentDirectory()
        .getChildFile ("golden-failures");
}

struct Comparison
{
    int differingPixels = 0;
    juce::Image difference;
};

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
            const auto worst = juce::jmax (std::abs (a.getRed() - e.getRed()), std::abs (a.getGreen() - e.getGreen()),
                                           std::abs (a.getBlue() - e.getBlue()), std::abs (a.getAlpha() - e.getAlpha()));

            if (worst > channelTolerance)
            {
                ++result.differingPixels;
                result.difference.setPixelAt (x, y, juce::Colours::red);
            }
            else
            {
                result.difference.setPixelAt (x, y, a.withMultipliedAlpha (0.25f));
            }
        }
    }

    return result;
}

class GoldenImage : public ::testing::TestWithParam<const char*>
{
};

TEST_P (GoldenImage, RenderMatchesTheReferencePicture)
{
    const juce::String scene (GetParam());
    const auto component = WidgetGallery::createScene (scene);
    ASSERT_NE (component, nullptr) << "unknown scene " << scene;

    const auto actual = WidgetGallery::renderComponent (*component);
    const auto reference = juce::File (XERIL_TEST_DATA_DIR).getChildFile (scene + ".png");
    const auto expected = juce::ImageFileFormat::loadFrom (reference);

    const auto folder = outputFolder();
    const auto keepActual = [&]
    {
        folder.createDirectory();
        WidgetGallery::writePng (actual, folder.getChildFile (scene + ".png"));
        return folder.getChildFile (scene + ".png").getFullPathName();
    };

    ASSERT_TRUE (expected.isValid()) << "no reference " << reference.getFullPathName()
                                     << "; this render was written to " << keepActual();
    ASSERT_EQ (actual.getBounds(), expected.getBounds()) << "render written to " << keepActual();

    const auto result = compare (actual, expected);

    if (result.differingPixels > 0)
    {
        keepActual();
        WidgetGallery::writePng (result.difference, folder.getChildFile (scene + "-difference.png"));
    }

    EXPECT_EQ (result.differingPixels, 0) << "render and difference (differing pixels in red) written to "
                                          << folder.getFullPathName();
}

INSTANTIATE_TEST_SUITE_P (Scenes, GoldenImage,
                          ::testing::Values ("knob-plain-511.5-enabled", "knob-bipolar-1023-enabled",
                                             "knob-bipolar-0-disabled", "switch-on-held", "icon-midisend-flashing",
                                             "icon-save-hovered", "icon-bin-disabled", "list-selected", "list-shrunk",
                                             "tabs", "label", "tooltip"),
                          [] (const ::testing::TestParamInfo<const char*>& testInfo)
                          {
                              return juce::String (testInfo.param).replaceCharacters ("-.", "__").toStdString();
                          });

TEST (GoldenImageComparison, ChangedPixelBeyondTheToleranceIsCaught)
{
    const auto scene = WidgetGallery::createScene ("switch-on");
    ASSERT_NE (scene, nullptr);

    const auto original = WidgetGallery::renderComponent (*scene);
    auto changed = original.createCopy();
    changed.setPixelAt (10, 10, original.getPixelAt (10, 10).withRotatedHue (0.5f).withBrightness (0.1f));
    auto slightlyChanged = original.createCopy();
    const auto p = original.getPixelAt (12, 12);
    slightlyChanged.setPixelAt (12, 12, juce::Colour::fromRGBA (static_cast<juce::uint8> (juce::jmax (0, p.getRed() - channelTolerance)),
                                                                p.getGreen(), p.getBlue(), p.getAlpha()));

    EXPECT_EQ (compare (original, original).differingPixels, 0);
    EXPECT_EQ (compare (changed, original).differingPixels, 1);
    EXPECT_EQ (compare (slightlyChanged, original).differingPixels, 0);
}
} // namespace
