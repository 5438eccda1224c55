/*
 * Each listed scene is built and rendered through the gallery, then checked against its reference
 * PNG in the test data folder; check returns an empty string on a match, or a message that is
 * shown when it fails. A second test feeds compare one copy changed far beyond the tolerance and
 * one changed by exactly the tolerance.
 */
#include "GoldenPictures.h"
#include "WidgetGallery.h"

#include <gtest/gtest.h>

// Renders of gallery scenes compared with the reference pictures in tests/ui/data. A reference is
// made with the tool that renders the same scene: render_component SCENE tests/ui/data/SCENE.png.
namespace
{
class GoldenImage : public ::testing::TestWithParam<const char*>
{
};

TEST_P (GoldenImage, RenderMatchesTheReferencePicture)
{
    const juce::String scene (GetParam());
    const auto component = WidgetGallery::createScene (scene);
    ASSERT_NE (component, nullptr) << "unknown scene " << scene;

    const auto actual = WidgetGallery::renderComponent (*component);
    const auto failure = GoldenPictures::check (actual, juce::File (XERIL_TEST_DATA_DIR).getChildFile (scene + ".png"));
    EXPECT_TRUE (failure.isEmpty()) << failure;
}

INSTANTIATE_TEST_SUITE_P (Scenes, GoldenImage,
                          ::testing::Values ("knob-plain-511.5-enabled", "knob-bipolar-1023-enabled",
                                             "knob-bipolar-0-disabled", "switch-on-held", "icon-midisend-flashing",
                                             "icon-save-hovered", "icon-bin-disabled", "list-selected", "list-shrunk",
                                             "tabs", "label", "tooltip"),
                          [] (const ::testing::TestParamInfo<const char*>& testInfo)
                          {
                              // Test names cannot hold - or ., so both become _, for example
                              // knob-plain-511.5-enabled becomes knob_plain_511_5_enabled.
                              return juce::String (testInfo.param).replaceCharacters ("-.", "__").toStdString();
                          });

TEST (GoldenImageComparison, ChangedPixelBeyondTheToleranceIsCaught)
{
    const auto scene = WidgetGallery::createScene ("switch-on");
    ASSERT_NE (scene, nullptr);

    const auto original = WidgetGallery::renderComponent (*scene);
    auto changed = original.createCopy();
    // Rotating the hue by half and dropping the brightness to 0.1 changes one pixel far beyond any
    // tolerance, so exactly one differing pixel is expected.
    changed.setPixelAt (10, 10, original.getPixelAt (10, 10).withRotatedHue (0.5f).withBrightness (0.1f));
    auto slightlyChanged = original.createCopy();
    const auto p = original.getPixelAt (12, 12);
    // Red is lowered by exactly channelTolerance, clamped at 0, and the expectation of no
    // differing pixel means a difference equal to the tolerance still passes.
    slightlyChanged.setPixelAt (12, 12, juce::Colour::fromRGBA (static_cast<juce::uint8> (juce::jmax (0, p.getRed() - GoldenPictures::channelTolerance)),
                                                                p.getGreen(), p.getBlue(), p.getAlpha()));

    EXPECT_EQ (GoldenPictures::compare (original, original).differingPixels, 0);
    EXPECT_EQ (GoldenPictures::compare (changed, original).differingPixels, 1);
    EXPECT_EQ (GoldenPictures::compare (slightlyChanged, original).differingPixels, 0);
}
} // namespace
