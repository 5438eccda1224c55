/*
 * Builds two identical windows that each show one of two gradient pictures, with a label, a knob
 * and a switch on top. In one window the controls are marked as lying on a kept backdrop.
 * Rendering both as controls move and pictures change checks that the marked controls look the
 * same as controls blended normally. A second test checks that KeptBackdrop::behind gives a
 * picture, an origin and a key only to marked children of a kept-backdrop component.
 */
#include "UiTestSupport.h"

#include "ui/KeptBackdrop.h"
#include "ui/StyleSheet.h"

#include <gtest/gtest.h>

#include <array>

namespace
{
// A window that shows one of two kept pictures, each a gradient, and a label, a knob and a
// switch lying on it.
class BackdropWindow final : public juce::Component,
                             public KeptBackdrop
{
public:
    BackdropWindow()
    {
        // The window's look is its own member; the destructor clears it so the component does not
        // keep pointing at a look being destroyed.
        setLookAndFeel (&look);
        label.setText ("42", juce::dontSendNotification);
        label.setJustificationType (juce::Justification::centred);
        knob.setRange (0.0, 1023.0, 1.0);
        knob.setValue (300.0, juce::dontSendNotification);

        for (auto* control : std::initializer_list<juce::Component*> { &label, &knob, &toggle })
            addAndMakeVisible (*control);

        setSize (200, 120);
        placeControls (0);
    }

    ~BackdropWindow() override { setLookAndFeel (nullptr); }

    // dx moves all three controls to the right together, without changing their sizes or y.
    void placeControls (int dx)
    {
        label.setBounds (10 + dx, 10, 36, 20);
        knob.setBounds (60 + dx, 10, 36, 36);
        toggle.setBounds (110 + dx, 10, 36, 20);
    }

    void markControls()
    {
        // Marks every child, so every control takes the backdrop path.
        for (auto* control : getChildren())
            KeptBackdrop::markLyingOnIt (*control);
    }

    void showPicture (int which) { shown = which; repaint(); }

    void paint (juce::Graphics& g) override { g.drawImageAt (pictures[static_cast<size_t> (shown)], 0, 0); }

    juce::Image keptBackdrop() const override { return pictures[static_cast<size_t> (shown)]; }
    // The key differs for each picture, so switching pictures also changes the key that controls
    // see.
    juce::int64 keptBackdropKey() const override { return 0x6B65707442440000LL + shown; }

private:
    static juce::Image gradient (juce::Colour from, juce::Colour to)
    {
        // RGB with no alpha, so each backdrop is fully opaque.
        juce::Image picture (juce::Image::RGB, 200, 120, false, juce::SoftwareImageType());
        juce::Graphics g (picture);
        g.setGradientFill (juce::ColourGradient (from, 0.0f, 0.0f, to, 200.0f, 0.0f, false));
        g.fillAll();
        return picture;
    }

    CustomLNF look;
    std::array<juce::Image, 2> pictures { gradient (juce::Colours::darkred, juce::Colours::navy),
                                          gradient (juce::Colours::darkgreen, juce::Colours::black) };
    int shown = 0;
    juce::Label label;
    juce::Slider knob { juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox };
    juce::ToggleButton toggle;
};

// Counts pixels whose channels differ by more than 2, using a's size for both images.
int differingPixels (const juce::Image& a, const juce::Image& b)
{
    auto count = 0;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (! uitest::near (a.getPixelAt (x, y), b.getPixelAt (x, y), 2))
                ++count;

    return count;
}

// Rendered as the window shows it: marked controls draw opaque pictures with the backdrop in
// them, unmarked ones blend their own pictures over it. Both must look the same, at every place
// and over every picture the window shows.
TEST (KeptBackdrop, MarkedControlsLookAsTheyWouldBlendedAtEveryPlaceAndOnEveryPicture)
{
    // Both windows are built the same way; only kept has marked controls, so blended gives the
    // expected picture.
    BackdropWindow blended, kept;
    kept.markControls();

    struct Case
    {
        int dx;
        int picture;
    };

    // Each step changes either the position or the picture, and the last returns to the start, so
    // a marked control still drawing an earlier place or picture would show as differing pixels.
    for (const auto c : { Case { 0, 0 }, Case { 37, 0 }, Case { 37, 1 }, Case { 0, 1 }, Case { 0, 0 } })
    {
        SCOPED_TRACE (juce::String ("moved ") + juce::String (c.dx) + ", picture " + juce::String (c.picture));

        // Both windows are given the same position and picture before either is rendered.
        for (auto* window : { &blended, &kept })
        {
            window->placeControls (c.dx);
            window->showPicture (c.picture);
        }

        const auto expected = uitest::render (blended);
        EXPECT_EQ (differingPixels (uitest::render (kept), expected), 0);
    }
}

TEST (KeptBackdrop, OnlyMarkedComponentsInsideAKeptBackdropKnowWhatLiesBehindThem)
{
    BackdropWindow window;
    juce::Label outside;
    KeptBackdrop::markLyingOnIt (outside);

    // Child 0 is the label, which is not marked yet, and the outside label is marked but has no
    // kept-backdrop parent, so neither gets a picture.
    EXPECT_FALSE (KeptBackdrop::behind (*window.getChildComponent (0)).picture.isValid());
    EXPECT_FALSE (KeptBackdrop::behind (outside).picture.isValid());

    window.markControls();
    // Child 1 is the knob; once marked, it gets the window's picture, its own position in the
    // window as origin, and the window's key.
    const auto behind = KeptBackdrop::behind (*window.getChildComponent (1));
    EXPECT_TRUE (behind.picture.isValid());
    EXPECT_EQ (behind.origin, window.getChildComponent (1)->getPosition());
    EXPECT_EQ (behind.key, window.keptBackdropKey());
}
} // namespace
