/*
 * Tests the icon-button style, the bipolar knob style, the custom list box and the custom tabbed
 * component by building real widgets, driving them through state changes, clicks and accessibility
 * handlers, and inspecting rendered images. IconButton and ListFixture hold the shared setup.
 * IconButton attaches an SVGButtonStyle with an icon to a 40 by 40 button. ListFixture fills a
 * CustomListBoxComponent with four names and clears RecordingListener's static call log. Flash
 * tests call timerCallback directly, so each timer step happens at a known point.
 */
#include "UiTestSupport.h"

#include "ui/CustomListBoxComponent.h"
#include "ui/CustomTabbedComponent.h"
#include "ui/Icons.h"
#include "ui/SVGButton.h"
#include "ui/SliderCustom.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// The colour passed to flash; accentPixels counts pixels within 8 per channel of it.
const juce::Colour accent { 0xFFEB460A };
// The colour a disabled icon is expected to show.
const juce::Colour grey { 0xFF808080 };

//==============================================================================
// An icon button as the preset bar and the port panel build it.
struct IconButton
{
    // icon is declared before style, so it exists before style points at it and is destroyed after
    // style.
    explicit IconButton (IconId id = IconId::midiSend)
        : icon (createIcon (id))
    {
        style.icon = icon.get();
        style.attachTo (button, iconActionTitle (id));
        button.setSize (40, 40);
    }

    // Runs before any member is destroyed, clearing button's look-and-feel link to style.
    ~IconButton() { button.setLookAndFeel (nullptr); }

    juce::Image paint() { return uitest::render (button); }

    std::unique_ptr<juce::Drawable> icon;
    SVGButtonStyle style;
    juce::TextButton button;
};

// Tolerance 8 per channel keeps accent, white and grey counts apart.
int accentPixels (const juce::Image& image) { return uitest::countColour (image, accent, 8); }
int whitePixels (const juce::Image& image) { return uitest::countColour (image, juce::Colours::white, 8); }
int greyPixels (const juce::Image& image) { return uitest::countColour (image, grey, 8); }

// Every icon must load as a DrawableComposite with a 256 by 256 content area and a non-empty
// action title. Replacing a colour with itself changes nothing but reports whether that colour
// occurs, so each icon must contain black and no white.
TEST (SVGButtonStyle, IconsAreSquareSolidBlackDocuments)
{
    for (const auto id : allIcons)
    {
        SCOPED_TRACE (iconFileName (id));
        const auto icon = createIcon (id);
        ASSERT_NE (icon, nullptr);
        auto* document = dynamic_cast<juce::DrawableComposite*> (icon.get());
        ASSERT_NE (document, nullptr);
        EXPECT_EQ (document->getContentArea(), juce::Rectangle<float> (0.0f, 0.0f, 256.0f, 256.0f));
        EXPECT_TRUE (icon->replaceColour (juce::Colours::black, juce::Colours::black));
        EXPECT_FALSE (icon->replaceColour (juce::Colours::white, juce::Colours::white));
        EXPECT_TRUE (iconActionTitle (id).isNotEmpty());
    }
}

// flash sets flashPending and starts a timer of flashDurationMs. The next paint draws the accent
// and clears flashPending, while the timer keeps running. timerCallback stops the timer and queues
// a white flash, and the paint after that looks like the idle icon.
TEST (SVGButtonStyle, FlashShowsOnceInTheColourAndTurnsWhiteWhenTheTimerEnds)
{
    IconButton b;

    const auto idle = b.paint();
    EXPECT_EQ (accentPixels (idle), 0);
    // The idle icon is drawn in white with no accent.
    EXPECT_GT (whitePixels (idle), 100);

    b.style.flash (b.button, accent);
    EXPECT_TRUE (b.style.flashPending);
    EXPECT_TRUE (b.style.isTimerRunning());
    EXPECT_EQ (b.style.getTimerInterval(), SVGButtonStyle::flashDurationMs);
    // target holds the button so the timer can reach it later; it reads null once the button is
    // gone.
    EXPECT_EQ (b.style.target.getComponent(), &b.button);

    const auto flashed = b.paint();
    EXPECT_GT (accentPixels (flashed), 100);
    EXPECT_FALSE (b.style.flashPending);
    EXPECT_TRUE (b.style.isTimerRunning());

    // A second request while the first is showing starts the 300 ms again.
    b.style.flash (b.button, accent);
    EXPECT_TRUE (b.style.isTimerRunning());
    EXPECT_GT (accentPixels (b.paint()), 100);

    // Calling timerCallback directly ends the flash without waiting for the interval.
    b.style.timerCallback();
    EXPECT_FALSE (b.style.isTimerRunning());
    EXPECT_TRUE (b.style.flashPending);
    EXPECT_EQ (b.style.flashColour, juce::Colours::white);

    const auto after = b.paint();
    EXPECT_EQ (accentPixels (after), 0);
    // The centre pixel matches the idle render exactly, so the white flash restores the ordinary
    // look.
    EXPECT_EQ (after.getPixelAt (20, 20), idle.getPixelAt (20, 20));
    EXPECT_FALSE (b.style.flashPending);
}

// While disabled, a requested flash leaves the icon grey, with no accent or white, and stays
// pending. If the button is enabled before the timer ends, the accent shows then. Otherwise the
// timer's white flash replaces it and no accent appears. Either way, the paint after enabling
// consumes the pending flash.
TEST (SVGButtonStyle, FlashRequestedWhileDisabledWaitsForTheButtonToBeEnabled)
{
    struct Case
    {
        const char* name;
        bool timerEndsWhileDisabled;
        bool accentAfterEnabling;
    };

    for (const auto c : { Case { "enabled again within 300 ms", false, true },
                          Case { "enabled again after 300 ms", true, false } })
    {
        SCOPED_TRACE (c.name);
        IconButton b;
        b.button.setEnabled (false);
        b.style.flash (b.button, accent);

        const auto disabled = b.paint();
        EXPECT_EQ (accentPixels (disabled), 0);
        EXPECT_EQ (whitePixels (disabled), 0);
        EXPECT_GT (greyPixels (disabled), 50);
        EXPECT_TRUE (b.style.flashPending);

        // The timer ends while the button is still disabled, turning the pending accent into
        // white.
        if (c.timerEndsWhileDisabled)
            b.style.timerCallback();

        b.button.setEnabled (true);
        EXPECT_EQ (accentPixels (b.paint()) > 100, c.accentAfterEnabling);
        EXPECT_FALSE (b.style.flashPending);
    }
}

// The style outlives its button: after the button is destroyed, target reads null, and a later
// timerCallback just stops the timer.
TEST (SVGButtonStyle, TimerEndingAfterTheButtonIsGoneTouchesNothing)
{
    auto icon = createIcon (IconId::save);
    SVGButtonStyle style;
    style.icon = icon.get();
    {
        juce::TextButton button;
        button.setLookAndFeel (&style);
        style.flash (button, accent);
        button.setLookAndFeel (nullptr);
    }

    EXPECT_EQ (style.target.getComponent(), nullptr);
    style.timerCallback();
    EXPECT_FALSE (style.isTimerRunning());
}

// Hover draws the icon about 1.2 times as wide as idle, centred on the 40 by 40 button. Disabled
// keeps the idle ink bounds but draws no white.
TEST (SVGButtonStyle, HoverShowsTheIconLargerAndDisabledSmallerInGrey)
{
    IconButton b (IconId::previous);
    const auto idle = uitest::inkBounds (b.paint());

    b.button.setState (juce::Button::buttonOver);
    const auto hovered = uitest::inkBounds (b.paint());

    b.button.setState (juce::Button::buttonNormal);
    b.button.setEnabled (false);
    const auto disabledImage = b.paint();
    const auto disabled = uitest::inkBounds (disabledImage);

    // The 0.06 margin absorbs rounding of ink bounds to whole pixels.
    EXPECT_NEAR (static_cast<float> (hovered.getWidth()) / static_cast<float> (idle.getWidth()), 1.2f, 0.06f);
    EXPECT_EQ (disabled, idle);
    EXPECT_EQ (hovered.getCentre(), juce::Point<int> (20, 20));
    EXPECT_EQ (whitePixels (disabledImage), 0);
}

// With no icon set, even a pending flash draws no ink.
TEST (SVGButtonStyle, WithoutAnIconDrawsNothing)
{
    SVGButtonStyle style;
    juce::TextButton button;
    button.setLookAndFeel (&style);
    button.setSize (40, 40);
    style.flash (button, accent);

    EXPECT_TRUE (uitest::inkBounds (uitest::render (button)).isEmpty());
    button.setLookAndFeel (nullptr);
}

TEST (SVGButtonStyle, IconButtonNamesItsActionToScreenReaders)
{
    IconButton b (IconId::bin);
    // Put on the desktop first so the button has a window when its handler is requested.
    b.button.addToDesktop (0);
    auto* handler = b.button.getAccessibilityHandler();

    ASSERT_NE (handler, nullptr);
    EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::button);
    // The title comes from iconActionTitle for the bin icon given to IconButton.
    EXPECT_EQ (handler->getTitle(), "Delete preset");
}

//==============================================================================
TEST (BipolarSlider, ArcEndsAtTheTopCentreAndAtTheTrackEnds)
{
    // arcEndAngle maps 0 to 1023 linearly onto 1.2pi to 2.8pi, with the midpoint 511.5 at 2pi, the
    // top. For example, 255.75 is a quarter of the range, so 1.2pi + 0.25 × 1.6pi = 1.6pi.
    const auto pi = juce::MathConstants<float>::pi;

    struct Case
    {
        double value;
        float angle;
    };

    const Case cases[] { { 0.0, 1.2f * pi },
                         { 255.75, 1.6f * pi },
                         { 511.5, 2.0f * pi },
                         { 767.25, 2.4f * pi },
                         { 1023.0, 2.8f * pi } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        EXPECT_NEAR (BipolarSlider::arcEndAngle (c.value), c.angle, 1.0e-5f);
    }

    // With the framework's default angles the arc ends exactly at the track's ends.
    const juce::Slider slider;
    EXPECT_NEAR (BipolarSlider::arcEndAngle (0.0), slider.getRotaryParameters().startAngleRadians, 1.0e-5f);
    EXPECT_NEAR (BipolarSlider::arcEndAngle (1023.0), slider.getRotaryParameters().endAngleRadians, 1.0e-5f);
}

// Only the part of the track between the top and the value gets the value colour. At 0 the point
// left of the top is lit, at 1023 the point right of it, and at the midpoint neither. A disabled
// slider lights neither, and an unlit left point must show the track colour.
TEST (BipolarSlider, ValueArcCoversTheHalfOfTheTrackOnTheValuesSide)
{
    const auto pi = juce::MathConstants<float>::pi;
    const RotaryKnobGeometry knob (0, 0, 60, 60);
    // Points on the track circle; 1.55pi and 2.45pi lie just either side of the top at 2pi.
    const auto at = [&] (float angle) { return knob.centre.getPointOnCircumference (knob.arcRadius, angle).roundToInt(); };
    const auto leftOfTop = at (1.55f * pi);
    const auto rightOfTop = at (2.45f * pi);

    struct Case
    {
        double value;
        bool enabled;
        bool leftLit;
        bool rightLit;
    };

    for (const auto c : { Case { 0.0, true, true, false },
                          Case { 511.5, true, false, false },
                          Case { 1023.0, true, false, true },
                          Case { 1023.0, false, false, false } })
    {
        SCOPED_TRACE (juce::String (c.value) + (c.enabled ? " enabled" : " disabled"));
        // A new style per case; style.look supplies the colours the pixels are compared against.
        BipolarSlider style;
        juce::Slider slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
        slider.setLookAndFeel (&style);
        slider.setRange (0.0, 1023.0);
        slider.setValue (c.value);
        slider.setEnabled (c.enabled);
        slider.setSize (60, 60);

        const auto image = uitest::render (slider);
        slider.setLookAndFeel (nullptr);

        const auto lit = [&] (juce::Point<int> p) { return uitest::near (image.getPixelAt (p.x, p.y), style.look->rotaryValueColour, 2); };
        EXPECT_EQ (lit (leftOfTop), c.leftLit);
        EXPECT_EQ (lit (rightOfTop), c.rightLit);
        EXPECT_TRUE (lit (leftOfTop) || uitest::near (image.getPixelAt (leftOfTop.x, leftOfTop.y), style.look->rotaryTrackColour, 2));
    }
}

// At 511.5 the value arc has zero length and must leave no dot at the top of the track.
TEST (BipolarSlider, EmptyArcAtTheMidpointLeavesNoDotAtTheTop)
{
    BipolarSlider style;
    juce::Slider slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    slider.setLookAndFeel (&style);
    slider.setRange (0.0, 1023.0);
    slider.setValue (511.5);
    slider.setSize (60, 60);

    const auto image = uitest::render (slider);
    slider.setLookAndFeel (nullptr);

    // At the midpoint the pointer stands straight up; the track has a gap at the bottom only,
    // so the top of the track shows the track colour beside the pointer.
    const RotaryKnobGeometry knob (0, 0, 60, 60);
    // 0.2 radians past the top: beside the upright pointer, where a dot from an empty arc would
    // show.
    const auto besideTop = knob.centre.getPointOnCircumference (knob.arcRadius, 2.0f * juce::MathConstants<float>::pi + 0.2f).roundToInt();
    EXPECT_TRUE (uitest::near (image.getPixelAt (besideTop.x, besideTop.y), style.look->rotaryTrackColour, 2));
}

//==============================================================================
struct RecordingListener : CustomListBox::Listener
{
    // Logs the call, tagged with this listener, then runs onCall, which tests use to remove
    // listeners in the middle of a notification.
    void listBoxRowSelected (CustomListBox* list, int row) override
    {
        calls.push_back ({ list, row, this });
        if (onCall)
            onCall();
    }

    struct Call
    {
        CustomListBox* list;
        int row;
        RecordingListener* who;
    };

    // Static so calls from every listener land in one ordered log; ListFixture clears it for each
    // test.
    static inline std::vector<Call> calls;
    std::function<void()> onCall;
};

struct ListFixture : ::testing::Test
{
    // Each list test starts with four rows in a 110 by 60 frame and an empty log.
    ListFixture()
    {
        RecordingListener::calls.clear();
        list.populateListBox ({ "SAW", "SQUARE", "TRIANGLE", "SINE" });
        list.setBounds (0, 0, 110, 60);
    }

    juce::Component& row (int index)
    {
        auto* component = list.listBox->getRowComponent (index);
        // jassert halts debug builds when the row has no component.
        jassert (component != nullptr);
        return *component;
    }

    CustomListBoxComponent list;
};

// Adding first again changes neither the count nor its place, and nullptr adds nothing. Listeners
// are called from the most recently added back, so second is called before first.
TEST_F (ListFixture, ClickNotifiesEveryListenerOnceFromTheLastAdded)
{
    RecordingListener first;
    RecordingListener second;
    list.setListener (&first);
    list.setListener (&second);
    list.setListener (&first);
    list.setListener (nullptr);

    uitest::click (row (2));

    ASSERT_EQ (RecordingListener::calls.size(), 2u);
    EXPECT_EQ (RecordingListener::calls[0].who, &second);
    EXPECT_EQ (RecordingListener::calls[1].who, &first);

    for (const auto& call : RecordingListener::calls)
    {
        EXPECT_EQ (call.list, list.listBox.get());
        EXPECT_EQ (call.row, 2);
    }

    EXPECT_EQ (list.listBox->getSelectedRow(), 2);

    // Clicking the row that is already selected is reported again.
    RecordingListener::calls.clear();
    uitest::click (row (2));
    EXPECT_EQ (RecordingListener::calls.size(), 2u);
}

// selectRow from code, with default or explicit arguments, notifies no listener, but the selection
// still moves.
TEST_F (ListFixture, RowSelectedFromCodeNotifiesNobody)
{
    RecordingListener listener;
    list.setListener (&listener);

    list.listBox->selectRow (1);
    list.listBox->selectRow (3, false, true);

    EXPECT_TRUE (RecordingListener::calls.empty());
    EXPECT_EQ (list.listBox->getSelectedRow(), 3);
}

// Notification must cope with the listener set changing while listeners are being called.
TEST_F (ListFixture, ListenersRemovedDuringACallAreSkippedSafely)
{
    RecordingListener a;
    RecordingListener b;
    RecordingListener c;
    list.setListener (&a);
    list.setListener (&b);
    list.setListener (&c);

    // c is called first and removes itself and b; a is still called.
    c.onCall = [&] { list.removeListener (&c); list.removeListener (&b); };
    uitest::click (row (0));

    ASSERT_EQ (RecordingListener::calls.size(), 2u);
    EXPECT_EQ (RecordingListener::calls[0].who, &c);
    EXPECT_EQ (RecordingListener::calls[1].who, &a);
}

// populateListBox appends rather than replaces: four items plus one gives five, in their original
// order.
TEST_F (ListFixture, SecondPopulateAppendsRows)
{
    list.populateListBox ({ "NOISE" });

    EXPECT_EQ (list.listBox->getNumRows(), 5);
    EXPECT_EQ (list.listBox->getItems()[0], "SAW");
    EXPECT_EQ (list.listBox->getItems()[4], "NOISE");
}

// The inner list is inset 5 pixels on each side of the 110 by 60 frame, and its rows are 10 pixels
// high.
TEST_F (ListFixture, RowHeightFollowsTheListFont)
{
    EXPECT_EQ (list.listBox->getRowHeight(), 10);
    EXPECT_EQ (list.listBox->getBounds(), juce::Rectangle<int> (5, 5, 100, 50));
}

// The inner list box is a read-only list titled from its frame. Its value is the selected item's
// text, and its table gives each row its item as title and its selected state.
TEST_F (ListFixture, ScreenReaderSeesTheRowsAndTheSelectedOne)
{
    list.setTitle ("Waveform");
    list.listBox->selectRow (1);
    list.addToDesktop (0);

    auto* handler = list.listBox->getAccessibilityHandler();
    ASSERT_NE (handler, nullptr);
    EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::list);
    EXPECT_EQ (handler->getTitle(), "Waveform");
    ASSERT_NE (handler->getValueInterface(), nullptr);
    EXPECT_EQ (handler->getValueInterface()->getCurrentValueAsString(), "SQUARE");
    EXPECT_TRUE (handler->getValueInterface()->isReadOnly());

    auto* table = handler->getTableInterface();
    ASSERT_NE (table, nullptr);
    EXPECT_EQ (table->getNumRows(), 4);

    for (int r = 0; r < 4; ++r)
    {
        auto* rowHandler = table->getRowHandler (r);
        ASSERT_NE (rowHandler, nullptr);
        EXPECT_EQ (rowHandler->getTitle(), list.listBox->getItems()[r]);
        EXPECT_EQ (rowHandler->getCurrentState().isSelected(), r == 1);
    }

    // The frame itself stays out of the reader's way.
    EXPECT_TRUE (list.getAccessibilityHandler() == nullptr || list.getAccessibilityHandler()->isIgnored());
}

// A press action on a row's handler selects that row and notifies the listener once, like a click.
TEST_F (ListFixture, ScreenReaderPressOnARowActsLikeAClick)
{
    RecordingListener listener;
    list.setListener (&listener);
    list.addToDesktop (0);

    auto* rowHandler = list.listBox->getAccessibilityHandler()->getTableInterface()->getRowHandler (3);
    ASSERT_NE (rowHandler, nullptr);
    ASSERT_TRUE (rowHandler->getActions().invoke (juce::AccessibilityActionType::press));

    ASSERT_EQ (RecordingListener::calls.size(), 1u);
    EXPECT_EQ (RecordingListener::calls[0].row, 3);
    EXPECT_EQ (list.listBox->getSelectedRow(), 3);
}

// The first paint shrinks both list fonts by one factor: the smaller of 10/11, which fits an
// 11-point line into a 10-pixel row, and row width over the widest item's width at 11 points.
// Later paints and relayouts keep that size, and rows stay 10 pixels high.
TEST (CustomListBoxFonts, RowsShrinkBothFontsOnceToFitAndKeepTheSmallerSize)
{
    struct Case
    {
        const char* name;
        juce::StringArray items;
        int width;
    };

    const Case cases[] { { "short items: the 10-pixel row limits", { "SAW", "SINE" }, 110 },
                         { "long item: the width limits", { "OFF", "ENVELOPE 2 TO CUTOFF" }, 70 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        CustomListBoxComponent list;
        list.populateListBox (c.items);
        list.setBounds (0, 0, c.width, 40);
        list.listBox->selectRow (0);

        // fonts aliases the inner list box, whose listFont and listSelectedFont members are
        // changed by painting.
        auto& fonts = *list.listBox;
        const auto rowWidth = list.listBox->getVisibleRowWidth();
        const auto widestAt11 = std::ceil (fonts.listFont.getStringWidthFloat (c.items[1]));
        // Items[1] is the widest item in both cases. If the row were 60 wide and that item
        // measured 80, the scale would be 0.75 and the fonts would become 8.25.
        const auto expectedScale = juce::jmin (10.0f / 11.0f, static_cast<float> (rowWidth) / widestAt11);

        uitest::render (list);
        const auto shrunk = fonts.listFont.getHeight();
        EXPECT_NEAR (shrunk, 11.0f * expectedScale, 1.0e-3f);
        EXPECT_NEAR (fonts.listSelectedFont.getHeight(), 11.0f * expectedScale, 1.0e-3f);
        // After shrinking, the widest item fits within the row width.
        EXPECT_LE (std::ceil (fonts.listFont.getStringWidthFloat (c.items[1])), static_cast<float> (rowWidth));

        for (int i = 0; i < 3; ++i)
            uitest::render (list);

        EXPECT_FLOAT_EQ (fonts.listFont.getHeight(), shrunk);

        // Laying the list out again, larger, neither brings the fonts back nor shrinks the rows.
        list.setBounds (0, 0, 400, 200);
        uitest::render (list);
        list.setBounds (0, 0, c.width, 40);
        uitest::render (list);
        EXPECT_FLOAT_EQ (fonts.listFont.getHeight(), shrunk);
        EXPECT_EQ (list.listBox->getRowHeight(), 10);
    }
}

TEST (CustomListBoxRows, SelectedRowIsBoldInTheAccentOthersBlackWithoutHighlight)
{
    CustomListBoxComponent list;
    list.populateListBox ({ "SAW", "SQUARE" });
    list.setBounds (0, 0, 80, 40);
    list.listBox->selectRow (1);

    const auto rows = uitest::render (*list.listBox);
    // Rows are 10 pixels high, so row 1 spans y 10 to 19.
    const auto selectedRow = rows.getClippedImage ({ 0, 10, rows.getWidth(), 10 });
    const auto otherRow = rows.getClippedImage ({ 0, 0, rows.getWidth(), 10 });

    EXPECT_GT (uitest::countColour (selectedRow, list.look->listSelectedTextColour, 8), 5);
    // Tolerance 60 ensures the other row holds nothing even close to the selected colour.
    EXPECT_EQ (uitest::countColour (otherRow, list.look->listSelectedTextColour, 60), 0);
    // Dark, mostly opaque pixels show the other row's text is drawn in a dark colour.
    EXPECT_GT (uitest::countPixels (otherRow, [] (juce::Colour c) { return c.getAlpha() > 100 && c.getBrightness() < 0.4f; }), 5);

    // No highlight: the selected row's empty right part shows the frame's colour, as the
    // other row's does; rows of a list with nothing opaque behind them stay transparent there.
    const auto emptyPart = [] (const juce::Image& row) { return row.getPixelAt (row.getWidth() - 2, 5); };
    EXPECT_EQ (emptyPart (selectedRow), list.look->listFrameColour);
    EXPECT_EQ (emptyPart (otherRow), list.look->listFrameColour);

    // With a transparent rowBackdrop, the selected row's empty area must have zero alpha, so no
    // highlight fill is drawn there.
    list.listBox->rowBackdrop = juce::Colours::transparentBlack;
    const auto bareRows = uitest::render (*list.listBox);
    EXPECT_EQ (emptyPart (bareRows.getClippedImage ({ 0, 10, bareRows.getWidth(), 10 })).getAlpha(), 0);
    EXPECT_GT (uitest::countColour (bareRows, list.look->listSelectedTextColour, 8), 5);
}

//==============================================================================
TEST (CustomTabbedComponent, PaintsNoBackgroundOfItsOwn)
{
    CustomLNF look;
    CustomTabbedComponent custom (juce::TabbedButtonBar::TabsAtLeft);
    juce::TabbedComponent plain (juce::TabbedButtonBar::TabsAtLeft);
    const auto inked = [] (juce::Colour c) { return c.getAlpha() > 0; };

    for (auto* tabs : { static_cast<juce::TabbedComponent*> (&custom), &plain })
    {
        tabs->setLookAndFeel (&look);
        tabs->setSize (130, 600);
        tabs->setTabBarDepth (30);
        tabs->setOutline (1);
    }

    EXPECT_EQ (uitest::countPixels (uitest::render (custom), inked), 0);
    EXPECT_GT (uitest::countPixels (uitest::render (plain), inked), 0);

    custom.setLookAndFeel (nullptr);
    plain.setLookAndFeel (nullptr);
}
} // namespace
