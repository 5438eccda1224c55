/*
 * Tests the ADSR pad, whose four thumbs stand for an envelope's hold, attack, decay-and-sustain
 * and release stage parameters. PadRig builds a processor from the standard setup, puts every
 * stage parameter at one plain value, registers a label per stage with the pad and sizes it to 270
 * by 105, so the layout can be read straight after construction. Tests either change a parameter
 * and call refreshStage, or send synthetic mouse down, drag and up events to a thumb. They then
 * compare thumb corners, field texts, parameter values and the host calls a HostRecorder saw,
 * which records only what happens after it is made.
 */
#include "HostRecorder.h"

#include "core/ParameterRows.h"
#include "core/ParameterRecords.h"
#include "editor/XyPadADSR.h"
#include "ui/StyleSheet.h"
#include "plugin/PluginFactory.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
    using Axis = XyPadADSR::Axis;
    using Thumb = XyPadADSR::Thumb;
    using ThumbMember = Thumb XyPadADSR::*;

    constexpr auto allAxes = XyPadADSR::allAxes;

    // Indexes fields by the axis's enumerator value, so it holds only for axes below numAxes, the
    // size of fields.
    size_t slotOf (Axis axis) { return static_cast<size_t> (axis); }

    // The pad as the envelope panel lays it out, every stage parameter at the same value, with
    // (unless asked otherwise) a value field registered for each stage.
    struct PadRig
    {
        // Members are built in declaration order, so processor exists before pad takes its sound
        // and edits; envelopeIndex picks whose stage parameters the pad and parameter() use, 0
        // giving the EG1_ ids and 1 the EG2_ ids.
        explicit PadRig (float plainForAll, int envelopeIndex = 0, bool withFields = true)
            : envelope (envelopeIndex), pad (processor.sound, processor.edits, envelopeIndex)
        {
            // Parameters get their value before the pad is given its size, and the layout test
            // reads positions with no refresh call, so the positions it sees come from these
            // values.
            for (const auto axis : allAxes)
                setPlain (axis, plainForAll);

            // With withFields false no label is registered, which the accessibility test and the
            // test of stages without a field rely on.
            if (withFields)
                for (const auto axis : allAxes)
                    pad.registerValueField (&fields[slotOf (axis)], axis);

            // Thumbs are 15 square, so inside this size a thumb's corner ranges over x 0 to 255
            // and y 0 to 90, the extremes the tests expect.
            pad.setBounds (0, 0, 270, 105);
        }

        // Runs before the members are destroyed, so each label is deregistered while both it and
        // the pad still exist; labels registered from outside fields must be deregistered by the
        // test itself.
        ~PadRig()
        {
            for (auto& field : fields)
                pad.deregisterValueField (&field);
        }

        // Maps the axis and this rig's envelope to a row with stageRow, takes that row's ID from
        // parameterRecords and looks the parameter up in the processor's tree.
        juce::RangedAudioParameter& parameter (Axis axis)
        {
            return *processor.parameterTree.getParameter (parameterRecords[XyPadADSR::stageRow (axis, envelope)].ID);
        }

        // Goes through setValueNotifyingHost with the normalised value, so a HostRecorder that
        // already exists sees the change; plain values in these tests run from 0 to 1023.
        void setPlain (Axis axis, float plain) { parameter (axis).setValueNotifyingHost (parameter (axis).convertTo0to1 (plain)); }

        // Converts the normalised value back to plain units, so a stage set to 512 reads 512.0
        // unless a drag changed it.
        float plain (Axis axis) { return parameter (axis).convertFrom0to1 (parameter (axis).getValue()); }

        juce::Label& field (Axis axis) { return fields[slotOf (axis)]; }
        juce::String text (Axis axis) { return field (axis).getText(); }

        // Writes a dash the pad never writes, so any field that later reads something else was
        // written by the pad.
        void blankFields()
        {
            for (auto& f : fields)
                f.setText ("-", juce::dontSendNotification);
        }

        // "x,y" of the hold, attack, decay-and-sustain and release points.
        juce::String positions() const
        {
            // Top-left corners in pad coordinates, in the order of the fixtures' position strings,
            // e.g. "26,90 52,0 93,44 220,44" with every stage at 512.
            juce::StringArray texts;

            for (const auto* thumb : { &pad.holdThumb, &pad.attackThumb, &pad.decaySustainThumb, &pad.releaseThumb })
                texts.add (juce::String (thumb->getX()) + "," + juce::String (thumb->getY()));

            return texts.joinIntoString (" ");
        }

        // Envelope index from the constructor, used by parameter() to find this envelope's rows.
        const int envelope;
        XerilProcessor processor { PluginFactory::standardSetup() };
        std::array<juce::Label, XyPadADSR::numAxes> fields;
        // Declared after processor and fields, so it is built after them and destroyed before
        // them.
        XyPadADSR pad;
    };

    // Where the tests take hold of a thumb: its centre.
    const juce::Point<int> grab { 7, 7 };

    // Builds an event in the component's own coordinates with the component as both event and
    // originating component, the left button held when buttonDown, one click, the mouse-down
    // position equal to the position, and buttonDown also passed as the was-dragged flag.
    juce::MouseEvent mouseAt (juce::Component& component, juce::Point<int> position, bool buttonDown)
    {
        const auto where = position.toFloat();
        const auto mods = buttonDown ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier) : juce::ModifierKeys();

        return { juce::Desktop::getInstance().getMainMouseSource(), where, mods,
                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                 juce::MouseInputSource::defaultTiltY, &component, &component, juce::Time(), where, juce::Time(), 1, buttonDown };
    }

    void press (Thumb& thumb) { thumb.mouseDown (mouseAt (thumb, grab, true)); }

    // One drag step of the mouse towards the place where the thumb's corner would be at target.
    void dragTo (Thumb& thumb, juce::Point<int> target)
    {
        // The mouse goes to grab plus the distance from the thumb's corner to target, in the
        // thumb's coordinates: a thumb at 26,90 sent to 36,90 gets the mouse at 17,7, so a thumb
        // that keeps its grab offset ends with its corner on target unless clamped.
        thumb.mouseDrag (mouseAt (thumb, grab + target - thumb.getPosition(), true));
    }

    void letGo (Thumb& thumb) { thumb.mouseUp (mouseAt (thumb, grab, false)); }

    // One whole gesture with a single drag step; tests that need several steps or a held thumb
    // call press, dragTo and letGo themselves.
    void dragThumb (Thumb& thumb, juce::Point<int> target)
    {
        press (thumb);
        dragTo (thumb, target);
        letGo (thumb);
    }
}

// With one value for all stages, checks the layout and that every thumb is 15 by 15.
TEST (XyPadLayout, ThumbsStandWhereTheStageValuesPutThem)
{
    struct Case
    {
        float plain;
        const char* positions;
    };

    // Hold is placed from the left edge (0 to 53), attack from the hold thumb (0 to 53 further),
    // decay from the attack thumb (15 to 68 further), sustain sets the height from 90 at 0 to 0 at
    // 1023, and release is placed from 255 at 0 to 187 at 1023, at the sustain height.
    const Case cases[] { { 1023.0f, "53,90 106,0 174,0 187,0" },
                         { 0.0f, "0,90 0,0 15,90 255,90" },
                         { 512.0f, "26,90 52,0 93,44 220,44" } };

    for (const auto& c : cases)
    {
        const PadRig rig (c.plain);

        EXPECT_EQ (rig.positions(), c.positions) << c.plain;

        for (const auto* thumb : { &rig.pad.holdThumb, &rig.pad.attackThumb, &rig.pad.decaySustainThumb, &rig.pad.releaseThumb })
        {
            EXPECT_EQ (thumb->getWidth(), 15) << thumb->getName();
            EXPECT_EQ (thumb->getHeight(), 15) << thumb->getName();
        }
    }
}

TEST (XyPadRefresh, MovesTheStageAndTheStagesThatFollowAndWritesOnlyItsField)
{
    struct Case
    {
        Axis axis;
        float plain;
        const char* positions;
        const char* text;
    };

    // From the layout of all values at 512: "26,90 52,0 93,44 220,44".
    const Case cases[] { { XyPadADSR::sustain, 0.0f, "26,90 52,0 93,90 220,90", "0" },
                         { XyPadADSR::sustain, 1023.0f, "26,90 52,0 93,0 220,0", "99" },
                         { XyPadADSR::hold, 1023.0f, "53,90 79,0 120,44 220,44", "99" },
                         { XyPadADSR::attack, 0.0f, "26,90 26,0 67,44 220,44", "0" },
                         { XyPadADSR::decay, 1023.0f, "26,90 52,0 120,44 220,44", "99" },
                         { XyPadADSR::release, 0.0f, "26,90 52,0 93,44 255,44", "0" },
                         { XyPadADSR::release, 1023.0f, "26,90 52,0 93,44 187,44", "99" } };

    for (const auto& c : cases)
    {
        PadRig rig (512.0f);
        rig.setPlain (c.axis, c.plain);
        // The parameter is changed first and the fields then blanked, so only refreshStage can
        // have written the text checked below.
        rig.blankFields();

        // Worked case: hold at 1023 moves the hold thumb from 26 to 53 and shifts attack and
        // decay-and-sustain by the same 27 pixels (52 to 79, 93 to 120), while release, placed
        // from the right edge, stays at 220.
        rig.pad.refreshStage (c.axis);

        EXPECT_EQ (rig.positions(), c.positions) << c.axis << " " << c.plain;

        // Only the refreshed stage's field loses its dash; refreshing sustain leaves the decay
        // field blank although both share one thumb.
        for (const auto axis : allAxes)
            EXPECT_EQ (rig.text (axis), axis == c.axis ? c.text : "-") << c.axis << " " << c.plain << ", field " << axis;
    }
}

TEST (XyPadRefresh, OpensNoGestureAndSetsNoParameter)
{
    PadRig rig (512.0f);

    // All stages go to 1023 before the recorder exists, so any event it records comes from
    // refreshStage.
    for (const auto axis : allAxes)
        rig.setPlain (axis, 1023.0f);

    HostRecorder host (rig.processor);

    for (const auto axis : allAxes)
        rig.pad.refreshStage (axis);

    // Same corners as the layout test at 1023, so refreshing moved the thumbs without the host
    // hearing anything.
    EXPECT_EQ (rig.positions(), "53,90 106,0 174,0 187,0");
    EXPECT_TRUE (host.events.isEmpty()) << host.events.joinIntoString (", ");
    EXPECT_TRUE (noGestureOpen (rig.processor.edits));
}

// Dragging far past either end stops the thumb at its limit and sets the normalised end value;
// release runs the other way, its leftmost corner 187 giving 1.0 and text 99.
TEST (XyPadDrag, EndsOfTravelSetTheEndValues)
{
    struct Case
    {
        const char* name;
        ThumbMember thumb;
        juce::Point<int> target;
        const char* position;
        Axis axis;
        const char* text;
        float value;
    };

    const Case cases[] {
        { "hold to its right end", &XyPadADSR::holdThumb, { 500, 90 }, "53,90", XyPadADSR::hold, "99", 1.0f },
        { "hold to its left end", &XyPadADSR::holdThumb, { -500, 90 }, "0,90", XyPadADSR::hold, "0", 0.0f },
        { "release to 187", &XyPadADSR::releaseThumb, { 187, 44 }, "187,44", XyPadADSR::release, "99", 1.0f },
        { "release to 255", &XyPadADSR::releaseThumb, { 255, 44 }, "255,44", XyPadADSR::release, "0", 0.0f },
        { "decay-and-sustain to the top", &XyPadADSR::decaySustainThumb, { 93, 0 }, "93,0", XyPadADSR::sustain, "99", 1.0f },
        { "decay-and-sustain to the bottom", &XyPadADSR::decaySustainThumb, { 93, 90 }, "93,90", XyPadADSR::sustain, "0", 0.0f },
    };

    for (const auto& c : cases)
    {
        PadRig rig (512.0f);
        // Picks the thumb through the pointer to member, so one table covers all four.
        auto& thumb = rig.pad.*c.thumb;
        HostRecorder host (rig.processor);

        dragThumb (thumb, c.target);

        EXPECT_EQ (juce::String (thumb.getX()) + "," + juce::String (thumb.getY()), c.position) << c.name;
        EXPECT_EQ (rig.text (c.axis), c.text) << c.name;
        // Checks both the last value the host was told about, keyed by parameter id, and the
        // parameter itself.
        EXPECT_EQ (host.lastValues[rig.parameter (c.axis).paramID], c.value) << c.name;
        EXPECT_EQ (rig.parameter (c.axis).getValue(), c.value) << c.name;
    }
}

// The hold thumb moves only along y 90 and attack along y 0, while release keeps the sustain
// height; e.g. decay-and-sustain down right stops at 120, attack 52 plus the largest decay gap 68,
// at y 90, and release drops with it to 90.
TEST (XyPadDrag, ThumbsStayInTheirAreasAndInsideThePad)
{
    struct Case
    {
        const char* name;
        ThumbMember thumb;
        juce::Point<int> target;
        const char* positions;
    };

    // From the layout of all values at 512: "26,90 52,0 93,44 220,44". The attack thumb cannot
    // pass the hold thumb, the decay-and-sustain thumb keeps 15 pixels from the attack thumb.
    const Case cases[] {
        { "hold up left", &XyPadADSR::holdThumb, { -500, -500 }, "0,90 26,0 67,44 220,44" },
        { "hold down right", &XyPadADSR::holdThumb, { 500, 500 }, "53,90 79,0 120,44 220,44" },
        { "attack up left", &XyPadADSR::attackThumb, { -500, -500 }, "26,90 26,0 67,44 220,44" },
        { "attack down right", &XyPadADSR::attackThumb, { 500, 500 }, "26,90 79,0 120,44 220,44" },
        { "decay-and-sustain up left", &XyPadADSR::decaySustainThumb, { -500, -500 }, "26,90 52,0 67,0 220,0" },
        { "decay-and-sustain down right", &XyPadADSR::decaySustainThumb, { 500, 500 }, "26,90 52,0 120,90 220,90" },
        { "release up left", &XyPadADSR::releaseThumb, { -500, -500 }, "26,90 52,0 93,44 187,44" },
        { "release down right", &XyPadADSR::releaseThumb, { 500, 500 }, "26,90 52,0 93,44 255,44" },
    };

    for (const auto& c : cases)
    {
        PadRig rig (512.0f);
        HostRecorder host (rig.processor);

        dragThumb (rig.pad.*c.thumb, c.target);

        EXPECT_EQ (rig.positions(), c.positions) << c.name;

        // Every thumb, moved or following, must lie wholly within the pad's bounds.
        for (const auto* thumb : { &rig.pad.holdThumb, &rig.pad.attackThumb, &rig.pad.decaySustainThumb, &rig.pad.releaseThumb })
            EXPECT_TRUE (rig.pad.getLocalBounds().contains (thumb->getBounds())) << c.name << ": " << thumb->getName();

        // The attack thumb pushed onto a hold thumb placed at a fractional width measures a
        // fraction below zero; the host still hears only values inside 0 … 1.
        for (const auto value : host.values)
            EXPECT_TRUE (value >= 0.0f && value <= 1.0f) << c.name << ": " << value;
    }
}

// Hold, attack and decay are placed as distances from the previous thumb, so moving hold 10 right
// shifts attack from 52 to 62 and decay-and-sustain from 93 to 103 while their values stay 512;
// release is placed from the right, so its x stays 220, but it follows the sustain height.
TEST (XyPadDrag, LaterPointsFollowWithoutChangingTheirParameters)
{
    struct Case
    {
        const char* name;
        ThumbMember thumb;
        juce::Point<int> target;
        const char* positions;
        std::vector<Axis> untouched;
    };

    // From the layout of all values at 512: "26,90 52,0 93,44 220,44".
    const Case cases[] {
        { "hold 10 right", &XyPadADSR::holdThumb, { 36, 90 }, "36,90 62,0 103,44 220,44",
          { XyPadADSR::attack, XyPadADSR::decay, XyPadADSR::sustain, XyPadADSR::release } },
        { "attack 10 right", &XyPadADSR::attackThumb, { 62, 0 }, "26,90 62,0 103,44 220,44",
          { XyPadADSR::hold, XyPadADSR::decay, XyPadADSR::sustain, XyPadADSR::release } },
        { "decay-and-sustain 20 down", &XyPadADSR::decaySustainThumb, { 93, 64 }, "26,90 52,0 93,64 220,64",
          { XyPadADSR::hold, XyPadADSR::attack, XyPadADSR::release } },
        { "release 20 left", &XyPadADSR::releaseThumb, { 200, 44 }, "26,90 52,0 93,44 200,44",
          { XyPadADSR::hold, XyPadADSR::attack, XyPadADSR::decay, XyPadADSR::sustain } },
    };

    for (const auto& c : cases)
    {
        PadRig rig (512.0f);
        // Blanked so the check below shows the drag wrote no field of an unchanged stage.
        rig.blankFields();

        dragThumb (rig.pad.*c.thumb, c.target);

        EXPECT_EQ (rig.positions(), c.positions) << c.name;

        for (const auto axis : c.untouched)
        {
            EXPECT_EQ (rig.plain (axis), 512.0f) << c.name << ", stage " << axis;
            EXPECT_EQ (rig.text (axis), "-") << c.name << ", stage " << axis;
        }
    }
}

// Each press opens one gesture per parameter the thumb drives, each drag step sends one change for
// each, and the release ends them; the decay-and-sustain thumb drives two.
TEST (XyPadGestures, OneGesturePerParameterFromPressToRelease)
{
    struct Case
    {
        const char* name;
        int envelopeIndex;
        ThumbMember thumb;
        juce::StringArray alreadyOpen;
        juce::StringArray begins, changesPerStep, ends;
    };

    const Case cases[] {
        { "hold", 0, &XyPadADSR::holdThumb, {}, { "begin EG1_HOLD" }, { "change EG1_HOLD" }, { "end EG1_HOLD" } },
        { "attack of envelope 2", 1, &XyPadADSR::attackThumb, {}, { "begin EG2_ATTACK" }, { "change EG2_ATTACK" },
          { "end EG2_ATTACK" } },
        { "decay and sustain", 0, &XyPadADSR::decaySustainThumb, {},
          { "begin EG1_DECAY", "begin EG1_SUSTAIN" }, { "change EG1_DECAY", "change EG1_SUSTAIN" },
          { "end EG1_DECAY", "end EG1_SUSTAIN" } },
        { "sustain already held by its value field", 0, &XyPadADSR::decaySustainThumb, { "EG1_SUSTAIN" },
          { "begin EG1_DECAY" }, { "change EG1_DECAY", "change EG1_SUSTAIN" }, { "end EG1_DECAY", "end EG1_SUSTAIN" } },
        { "release of envelope 2", 1, &XyPadADSR::releaseThumb, {}, { "begin EG2_RELEASE" }, { "change EG2_RELEASE" },
          { "end EG2_RELEASE" } },
    };

    constexpr int steps = 3;

    for (const auto& c : cases)
    {
        PadRig rig (512.0f, c.envelopeIndex);
        auto& thumb = rig.pad.*c.thumb;

        for (const auto& id : c.alreadyOpen)
        {
            // Opens the sustain gesture before the recorder exists, so its begin is not recorded;
            // the pad then begins only decay, yet ends both on release, and no gesture is left
            // open.
            rig.processor.edits.begin (parameterRecords.rowOf (id));
        }

        HostRecorder host (rig.processor);

        press (thumb);

        // Each step aims 2 left and 2 down from where the thumb is now, so from the 512 layout
        // every thumb has room to move on each of the three steps.
        for (int step = 1; step <= steps; ++step)
            dragTo (thumb, thumb.getPosition() + juce::Point<int> (-2, 2));

        letGo (thumb);

        auto expected = c.begins;

        for (int step = 1; step <= steps; ++step)
            expected.addArray (c.changesPerStep);

        expected.addArray (c.ends);

        // eventsWithoutValues drops the values, so only the order and kind of calls are compared;
        // the full list is printed on failure.
        EXPECT_EQ (host.eventsWithoutValues(), expected) << c.name << ": " << host.events.joinIntoString (", ");
        EXPECT_TRUE (noGestureOpen (rig.processor.edits)) << c.name;
    }
}

// A drag and a later refresh from the stored parameter must show the same text at every pixel a
// thumb can reach.
TEST (XyPadFields, ADragStepWritesTheTextThatTheRefreshAfterItWrites)
{
    struct Case
    {
        const char* name;
        ThumbMember thumb;
        std::vector<Axis> axes;
        juce::Point<int> from, to;
    };

    // Every position each thumb can take, from the layout of all values at 512 (hold at 26,
    // attack at 52).
    const Case cases[] {
        { "hold", &XyPadADSR::holdThumb, { XyPadADSR::hold }, { 0, 90 }, { 53, 90 } },
        { "attack", &XyPadADSR::attackThumb, { XyPadADSR::attack }, { 26, 0 }, { 79, 0 } },
        { "decay", &XyPadADSR::decaySustainThumb, { XyPadADSR::decay, XyPadADSR::sustain }, { 67, 44 }, { 120, 44 } },
        { "sustain", &XyPadADSR::decaySustainThumb, { XyPadADSR::decay, XyPadADSR::sustain }, { 93, 0 }, { 93, 90 } },
        { "release", &XyPadADSR::releaseThumb, { XyPadADSR::release }, { 187, 44 }, { 255, 44 } },
    };

    for (const auto& c : cases)
    {
        PadRig rig (512.0f);
        auto& thumb = rig.pad.*c.thumb;
        // from and to differ in one coordinate only, so the walk steps along that one and the loop
        // ends after reaching to.
        const auto along = c.to.x != c.from.x ? juce::Point<int> (1, 0) : juce::Point<int> (0, 1);

        for (auto target = c.from; target.x <= c.to.x && target.y <= c.to.y; target += along)
        {
            press (thumb);
            dragTo (thumb, target);
            letGo (thumb);
            // Stops the test if the thumb missed target, since the text comparison would then be
            // for another position.
            ASSERT_EQ (thumb.getPosition(), target) << c.name;

            for (const auto axis : c.axes)
            {
                const auto afterDrag = rig.text (axis);
                // Blanked so refreshStage must write the text again from the parameter alone.
                rig.field (axis).setText ("-", juce::dontSendNotification);
                rig.pad.refreshStage (axis);

                EXPECT_EQ (afterDrag, rig.text (axis)) << c.name << " at " << target.x << "," << target.y << ", stage " << axis;
            }
        }
    }

    // Where the two formulas that the value would otherwise be shown with part ways.
    PadRig rig (512.0f);
    // Hold dragged to 52, one short of its end at 53, stores 1004 and shows 97.
    dragThumb (rig.pad.holdThumb, { 52, 90 });
    EXPECT_EQ (rig.plain (XyPadADSR::hold), 1004.0f);
    EXPECT_EQ (rig.text (XyPadADSR::hold), "97");
}

TEST (XyPadFields, StagesWithoutAFieldStillMoveAndSetTheirParameters)
{
    // Starts from all stages at 0, laid out as "0,90 0,0 15,90 255,90", with a field only for
    // hold.
    PadRig rig (0.0f, 0, false);
    juce::Label noStage, deregistered;
    rig.pad.registerValueField (&rig.field (XyPadADSR::hold), XyPadADSR::hold);
    // numAxes is one past the last axis, so this label belongs to no stage.
    rig.pad.registerValueField (&noStage, static_cast<Axis> (XyPadADSR::numAxes));
    rig.pad.registerValueField (&deregistered, XyPadADSR::sustain);
    rig.pad.deregisterValueField (&deregistered);

    // Attack 53 right of the hold thumb at 0 is its end, 1023.
    dragThumb (rig.pad.attackThumb, { 53, 0 });
    // Clamped to x 0 + 53 + 68 = 121 and to the top, setting decay and sustain to 1023.
    dragThumb (rig.pad.decaySustainThumb, { 500, 0 });
    dragThumb (rig.pad.releaseThumb, { 187, 0 });
    // Hold changed through its parameter: after the refreshes it sits at 26, attack and decay keep
    // their gaps, giving 79 and 147, and release stays at 187.
    rig.setPlain (XyPadADSR::hold, 512.0f);

    for (const auto axis : allAxes)
        rig.pad.refreshStage (axis);

    EXPECT_EQ (rig.positions(), "26,90 79,0 147,0 187,0");
    EXPECT_EQ (rig.plain (XyPadADSR::attack), 1023.0f);
    EXPECT_EQ (rig.plain (XyPadADSR::decay), 1023.0f);
    EXPECT_EQ (rig.plain (XyPadADSR::sustain), 1023.0f);
    EXPECT_EQ (rig.plain (XyPadADSR::release), 1023.0f);
    EXPECT_EQ (rig.text (XyPadADSR::hold), "49");
    // Neither the out-of-range label nor the deregistered one is ever written.
    EXPECT_TRUE (noStage.getText().isEmpty());
    EXPECT_TRUE (deregistered.getText().isEmpty());

    // Deregistered here because the rig's destructor removes only its own fields.
    rig.pad.deregisterValueField (&noStage);
}

// While a thumb is held, refreshStage leaves it where the mouse put it rather than where its
// stored value would place it, and the later thumbs follow it; after release a refresh puts it
// back on the stored value.
TEST (XyPadRefresh, LeavesAHeldThumbUnderTheMouse)
{
    struct Case
    {
        const char* name;
        ThumbMember thumb;
        juce::Point<int> target;
        std::vector<Axis> axes;
        juce::StringArray texts;
        const char* whileHeld;
        const char* afterRelease;
    };

    // The hold thumb at x = 1 sets 19, which is placed at x = 0; the decay-and-sustain thumb at
    // x = 94 sets a decay of 521, which is placed at x = 93.
    const Case cases[] {
        { "hold", &XyPadADSR::holdThumb, { 1, 90 }, { XyPadADSR::hold }, { "1" },
          "1,90 27,0 68,44 220,44", "0,90 26,0 67,44 220,44" },
        { "decay and sustain", &XyPadADSR::decaySustainThumb, { 94, 45 }, { XyPadADSR::decay, XyPadADSR::sustain },
          { "50", "49" }, "26,90 52,0 94,45 220,45", "26,90 52,0 93,45 220,45" },
    };

    for (const auto& c : cases)
    {
        PadRig rig (512.0f);
        auto& thumb = rig.pad.*c.thumb;

        press (thumb);
        dragTo (thumb, c.target);
        // Blanked after the drag so the texts checked are the ones the refresh writes.
        rig.blankFields();

        for (const auto axis : c.axes)
            rig.pad.refreshStage (axis);

        // The held hold thumb stays at 1 with attack at 27 and decay at 68, one pixel right of the
        // released layout; the held decay thumb stays at 94 and release follows its height of 45.
        EXPECT_EQ (rig.positions(), c.whileHeld) << c.name;

        for (size_t i = 0; i < c.axes.size(); ++i)
            EXPECT_EQ (rig.text (c.axes[i]), c.texts[static_cast<int> (i)]) << c.name << ", stage " << c.axes[i];

        // After letGo the same refresh calls move the thumb to the position of its stored value.
        letGo (thumb);

        for (const auto axis : c.axes)
            rig.pad.refreshStage (axis);

        EXPECT_EQ (rig.positions(), c.afterRelease) << c.name;
    }
}

// Neither the pad nor a thumb wants focus or takes it on a click, and a traverser finds nothing
// inside the pad.
TEST (XyPadKeyboard, NeitherThePadNorAThumbTakesKeyboardFocus)
{
    PadRig rig (512.0f);

    for (const auto* component : std::initializer_list<const juce::Component*> { &rig.pad, &rig.pad.holdThumb, &rig.pad.attackThumb,
                                                                                 &rig.pad.decaySustainThumb, &rig.pad.releaseThumb })
    {
        EXPECT_FALSE (component->getWantsKeyboardFocus()) << component->getName();
        EXPECT_FALSE (component->getMouseClickGrabsKeyboardFocus()) << component->getName();
    }

    juce::KeyboardFocusTraverser traverser;
    EXPECT_TRUE (traverser.getAllComponents (&rig.pad).empty());
}

TEST (XyPadAccessibility, ThumbsAreReadOnlySlidersNamedAfterTheirStages)
{
    struct Case
    {
        ThumbMember thumb;
        const char* title;
        const char* value;
    };

    // Values read as the fields show them: 512 as 49, 1023 as 99, a sustain of 520 as 50 and 0 as
    // 0; the decay-and-sustain thumb names both stages.
    const Case cases[] { { &XyPadADSR::holdThumb, "Env 2 Hold", "49" },
                         { &XyPadADSR::attackThumb, "Env 2 Attack", "99" },
                         { &XyPadADSR::decaySustainThumb, "Env 2 Decay and Sustain", "Decay 49, Sustain 50" },
                         { &XyPadADSR::releaseThumb, "Env 2 Release", "0" } };

    // Built for envelope index 1 without fields, so titles start with Env 2 and hold and decay
    // stay at 512.
    PadRig rig (512.0f, 1, false);
    rig.setPlain (XyPadADSR::attack, 1023.0f);
    rig.setPlain (XyPadADSR::sustain, 520.0f);
    rig.setPlain (XyPadADSR::release, 0.0f);
    // Puts the pad on the desktop before the thumbs are asked for accessibility handlers.
    rig.pad.addToDesktop (0);

    for (const auto& c : cases)
    {
        auto* handler = (rig.pad.*c.thumb).getAccessibilityHandler();
        ASSERT_NE (handler, nullptr) << c.title;
        EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::slider) << c.title;
        EXPECT_EQ (handler->getTitle(), c.title);

        auto* value = handler->getValueInterface();
        ASSERT_NE (value, nullptr) << c.title;
        // Read-only: the values can be read through the thumbs but not set.
        EXPECT_TRUE (value->isReadOnly()) << c.title;
        EXPECT_EQ (value->getCurrentValueAsString(), c.value) << c.title;
    }
}

// Paints the whole pad into a transparent image of its own size and checks chosen pixels against
// CustomLNF's colours.
TEST (XyPadLook, CurveThroughThePointsAndRingsInTheAccentColour)
{
    PadRig rig (512.0f);
    const CustomLNF look;

    juce::Image image (juce::Image::ARGB, 270, 105, true);
    {
        // The Graphics lives only inside this block, so drawing is finished before any pixel is
        // read.
        juce::Graphics g (image);
        rig.pad.paintEntireComponent (g, true);
    }

    // Anti-aliasing leaves thin lines partly transparent: ink is a pixel at least half covered in
    // the expected colour, and the pad's transparent background stays untouched.
    const auto near = [] (juce::Colour pixel, juce::Colour expected)
    {
        // A transparent expectation matches only a fully transparent pixel.
        if (expected.isTransparent())
            return pixel.isTransparent();

        // Otherwise the pixel needs alpha of at least 128 and each colour channel within 24 of the
        // expected one.
        return pixel.getAlpha() >= 0x80 && std::abs (pixel.getRed() - expected.getRed()) <= 24
            && std::abs (pixel.getGreen() - expected.getGreen()) <= 24 && std::abs (pixel.getBlue() - expected.getBlue()) <= 24;
    };

    // The centres are the 512 layout's corners plus 7, e.g. hold's 26,90 giving 33,97; ring pixels
    // lie 6 above a centre and the inside-a-ring pixel 4 above.
    struct Case
    {
        const char* name;
        juce::Point<int> pixel;
        juce::Colour colour;
    };

    // Thumb centres at (33, 97), (59, 7), (100, 51) and (227, 51).
    const Case cases[] { { "line in from the left edge", { 10, 97 }, look.padCurveColour },
                         { "hold to attack", { 46, 52 }, look.padCurveColour },
                         { "sustain level", { 160, 51 }, look.padCurveColour },
                         { "line out to the right edge", { 268, 98 }, look.padCurveColour },
                         { "outline", { 135, 104 }, look.padOutlineColour },
                         { "attack ring", { 59, 1 }, look.accentColour },
                         { "decay-and-sustain ring", { 100, 45 }, look.accentColour },
                         { "inside a ring", { 100, 47 }, look.padBackgroundColour },
                         { "background", { 150, 80 }, look.padBackgroundColour } };

    // On failure prints the colour found, with its alpha.
    for (const auto& c : cases)
        EXPECT_TRUE (near (image.getPixelAt (c.pixel.x, c.pixel.y), c.colour))
            << c.name << ": " << image.getPixelAt (c.pixel.x, c.pixel.y).toDisplayString (true);
}
