/*
 * Shows one envelope's five stages as four draggable thumbs over a cached rounded face, with the
 * envelope's curve drawn through the thumbs' centres at every paint. A drag runs from the thumb's
 * mouse handlers to dragThumb, which clamps the thumb to its area, turns positions into plain
 * values through setStagesFromPositions, sends them on through the edit path, updates the value
 * fields and runs the thumb's moveCallback so that the later thumbs follow. Values from outside
 * come in through refreshStage and placeStage, which place the thumbs from the sound's plain
 * values. Both directions share the fractional hold, attack and decay widths, so that later stages
 * keep their lengths when an earlier point moves.
 */
#include "editor/XyPadADSR.h"

#include "core/ParameterRows.h"
#include "core/ParameterRecords.h"
#include "core/ReadoutText.h"
#include "core/WholeNumber.h"

#include <algorithm>
#include <limits>

namespace
{
    using Axis = XyPadADSR::Axis;
    using Role = XyPadADSR::Thumb::Role;

    // The stage parameters run from 0 to 1023 in whole steps; the value fields show 0 to 99.
    constexpr int fullScaleSteps = 1023;
    // A double, so that the scalings below divide in floating point; fullScaleSteps stays an int
    // where sustain and release are meant to divide in whole, truncated steps.
    constexpr double fullScale = fullScaleSteps;

    // The corner radius of both the face's fill and its outline.
    constexpr float cornerSize = 10.0f;
    // The offset from a thumb's top-left to its centre, where the curve meets it: the ring drawn
    // at (1, 1) with a diameter of 12 has its centre at 7.
    constexpr int thumbCentre = 7;

    // The index of an axis in axisFields and in the stage row table.
    size_t slotOf (Axis axis) { return static_cast<size_t> (axis); }

    // Guards the field lists against an axis value outside the five stages.
    bool isStage (Axis axis) { return juce::isPositiveAndBelow (static_cast<int> (axis), XyPadADSR::numAxes); }

    // The stages a thumb edits, in the order in which their gestures open and close.
    const std::vector<Axis>& axesOf (Role role)
    {
        // Indexed by the role's underlying value, so the entries follow the order of Role; the
        // decay and sustain thumb opens and closes a gesture on both of its rows.
        static const std::array<std::vector<Axis>, 4> axes { { { XyPadADSR::hold },
                                                               { XyPadADSR::attack },
                                                               { XyPadADSR::decay, XyPadADSR::sustain },
                                                               { XyPadADSR::release } } };
        return axes[static_cast<size_t> (role)];
    }


    // Moves a component along one axis and keeps its other coordinate.
    void setX (juce::Component& component, int x) { component.setTopLeftPosition (x, component.getY()); }
    void setY (juce::Component& component, int y) { component.setTopLeftPosition (component.getX(), y); }

    // Truncated towards zero, as all of the pad's positions are.
    int truncated (double position) { return WholeNumber::truncated (position, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()); }

    // Drawn from the thumb's integer position, so the curve meets each thumb where it actually
    // lies.
    juce::Point<float> centreOf (const juce::Component& thumb)
    {
        return (thumb.getPosition() + juce::Point<int> (thumbCentre, thumbCentre)).toFloat();
    }

    // Presents a thumb as a slider whose value is the text of the stages it edits.
    class ThumbAccessibilityHandler : public juce::AccessibilityHandler
    {
    public:
        explicit ThumbAccessibilityHandler (XyPadADSR::Thumb& thumb)
            : AccessibilityHandler (thumb, juce::AccessibilityRole::slider, {}, Interfaces { std::make_unique<Value> (thumb) })
        {
        }

    private:
        // Read-only: the stages are edited by dragging or through the value fields.
        class Value : public juce::AccessibilityTextValueInterface
        {
        public:
            explicit Value (const XyPadADSR::Thumb& t) : thumb (t) {}

            bool isReadOnly() const override { return true; }
            juce::String getCurrentValueAsString() const override { return thumb.getValueText(); }
            // Ignored, as the interface is read-only.
            void setValueAsString (const juce::String&) override {}

        private:
            const XyPadADSR::Thumb& thumb;
        };
    };
}

//==============================================================================
XyPadADSR::Thumb::Thumb (XyPadADSR& ownerPad, Role thumbRole) : owner (ownerPad), role (thumbRole)
{
    // Thumbs never take keyboard focus, so a click on them leaves focus where it was.
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
}

void XyPadADSR::Thumb::mouseEnter (const juce::MouseEvent&)
{
    // The cursor shows the directions the thumb can move in: only the decay and sustain thumb
    // moves on both axes.
    setMouseCursor (role == Role::decaySustain ? juce::MouseCursor::UpDownLeftRightResizeCursor
                                               : juce::MouseCursor::LeftRightResizeCursor);
}

void XyPadADSR::Thumb::mouseExit (const juce::MouseEvent&)
{
    setMouseCursor (juce::MouseCursor::NormalCursor);
}

void XyPadADSR::Thumb::mouseDown (const juce::MouseEvent& e)
{
    // Kept in the thumb's own coordinates. Held is set here so that refreshStage leaves the thumb
    // where the drag puts it.
    grabPosition = e.getEventRelativeTo (this).getPosition();
    held = true;

    // Gestures open before the first drag, so every edit of the drag falls inside them.
    for (const auto axis : axesOf (role))
        owner.beginGesture (axis);
}

// For example, a thumb at x 50 grabbed 3 pixels from its left, with the mouse now 10 pixels from
// its left, is offered x 50 + 10 - 3 = 57.
void XyPadADSR::Thumb::mouseDrag (const juce::MouseEvent& e)
{
    // The point at which the thumb was grabbed stays under the mouse.
    owner.dragThumb (*this, getPosition() + e.getEventRelativeTo (this).getPosition() - grabPosition);
}

void XyPadADSR::Thumb::mouseUp (const juce::MouseEvent&)
{
    // Cleared before the gestures close, so a refresh from here on places the thumb from its value
    // again.
    held = false;

    for (const auto axis : axesOf (role))
        owner.endGesture (axis);
}

void XyPadADSR::Thumb::paint (juce::Graphics& g)
{
    const auto colour = owner.panelLnf->accentColour;
    // The key holds the size and the colour, so a change of accent colour draws and keeps a new
    // picture.
    const auto key = CachedPictures::key ({ 0x5448554D, getWidth(), getHeight(), static_cast<juce::int64> (colour.getARGB()) });

    CachedPictures::draw (g, key, 0, 0, getWidth(), getHeight(), [colour] (juce::Graphics& picture, int, int)
    {
        picture.setColour (colour);
        picture.drawEllipse (1.0f, 1.0f, 12.0f, 12.0f, 2.0f);
    });
}

// The text a screen reader reads for the thumb; the decay and sustain thumb names both of its
// stages.
juce::String XyPadADSR::Thumb::getValueText() const
{
    if (role == Role::decaySustain)
        return "Decay " + owner.stageText (decay) + ", Sustain " + owner.stageText (sustain);

    return owner.stageText (axesOf (role).front());
}

std::unique_ptr<juce::AccessibilityHandler> XyPadADSR::Thumb::createAccessibilityHandler()
{
    return std::make_unique<ThumbAccessibilityHandler> (*this);
}

//==============================================================================
int XyPadADSR::stageRow (Axis axis, int envelopeIndex)
{
    // One row set per axis, in Axis order, each indexed by envelope.
    static constexpr std::array<Rows::PerSlot, numAxes> rows { Rows::Eg::hold, Rows::Eg::attack, Rows::Eg::decay,
                                                               Rows::Eg::sustain, Rows::Eg::release };
    return rows[slotOf (axis)][envelopeIndex];
}

XyPadADSR::XyPadADSR (SoundParameters& soundToShow, ParameterEdits& editPath, int envelopeIndex)
    : sound (soundToShow), edits (editPath), envelope (envelopeIndex)
{
    // An index outside the envelope slots would read past every row set in stageRow.
    jassert (juce::isPositiveAndBelow (envelopeIndex, Rows::Eg::numSlots));

    // Envelope 0, for example, gives titles such as "Env 1 Attack".
    const auto envelopeName = "Env " + juce::String (envelopeIndex + 1) + " ";

    const auto setUpThumb = [&] (Thumb& thumb, Axis firstAxis, const juce::String& stageName)
    {
        // Named after the parameter record of the first stage it edits, so the decay and sustain
        // thumb takes the decay row's name.
        thumb.setName (parameterRecords[stageRow (firstAxis, envelopeIndex)].name);
        thumb.setTitle (envelopeName + stageName);
        addAndMakeVisible (thumb);
        // Only sized here; resized places the thumbs once the pad has a size.
        thumb.setBounds (0, 0, thumbSize, thumbSize);
    };

    setUpThumb (holdThumb, hold, "Hold");
    setUpThumb (attackThumb, attack, "Attack");
    setUpThumb (decaySustainThumb, decay, "Decay and Sustain");
    setUpThumb (releaseThumb, release, "Release");

    // The attack and decay stages keep their lengths when an earlier point moves, the release
    // point stays anchored to the right edge, and the sustain level carries the release point.
    holdThumb.moveCallback = [this] (juce::Point<double> position)
    {
        // For example, the hold thumb moved to x 20 with an attack width of 30.4 puts the attack
        // thumb at 50; its callback then carries the decay point along.
        setX (attackThumb, truncated (position.x + attackWidth));
        attackThumb.moveCallback (attackThumb.getPosition().toDouble());
    };

    attackThumb.moveCallback = [this] (juce::Point<double> position)
    {
        // The decay length is measured from the attack thumb's right edge, hence the extra
        // thumbSize.
        setX (decaySustainThumb, truncated (position.x + decayWidth + thumbSize));
        repaint();
    };

    decaySustainThumb.moveCallback = [this] (juce::Point<double> position)
    {
        // The release point sits at the sustain level.
        setY (releaseThumb, truncated (position.y));
        repaint();
    };

    releaseThumb.moveCallback = [this] (juce::Point<double>) { repaint(); };

    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
}

void XyPadADSR::paint (juce::Graphics& g)
{
    const auto& look = *panelLnf;

    // The pad's face changes with nothing but its size and colours: it is kept as a picture, and
    // only the curve is drawn at every paint.
    const auto key = CachedPictures::key ({ 0x50414453, getWidth(), getHeight(),
                                            static_cast<juce::int64> (look.padBackgroundColour.getARGB()),
                                            static_cast<juce::int64> (look.padOutlineColour.getARGB()) });

    // Drawn over the window's kept backdrop; only the curve below is drawn at every paint.
    CachedPictures::drawOnBackdrop (g, *this, key, 0, 0, getWidth(), getHeight(), [&look] (juce::Graphics& picture, int width, int height)
    {
        const auto bounds = juce::Rectangle<int> (width, height).toFloat();

        // A transparent fill changes no pixel but costs the renderer as much as an opaque one.
        if (! look.padBackgroundColour.isTransparent())
        {
            picture.setColour (look.padBackgroundColour);
            picture.fillRoundedRectangle (bounds, cornerSize);
        }

        juce::Path outline;
        outline.addRoundedRectangle (bounds, cornerSize);
        picture.setColour (look.padOutlineColour);
        picture.strokePath (outline, juce::PathStrokeType (1.0f));
    });

    const auto holdCentre = centreOf (holdThumb);
    const auto attackCentre = centreOf (attackThumb);
    const auto decaySustainCentre = centreOf (decaySustainThumb);
    const auto releaseCentre = centreOf (releaseThumb);
    // The point where the release line ends, inset by thumbCentre from the bottom-right corner.
    const juce::Point<float> releaseEnd (static_cast<float> (getWidth() - thumbCentre),
                                         static_cast<float> (getHeight() - thumbCentre));
    constexpr float thickness = 2.0f;

    g.setColour (look.padCurveColour);
    // From the left edge flat to the hold point, then through the thumbs in turn, along the
    // sustain level, down to the release end and flat to the right edge.
    g.drawLine ({ { 0.0f, holdCentre.y }, holdCentre }, thickness);
    g.drawLine ({ holdCentre, attackCentre }, thickness);
    g.drawLine ({ attackCentre, decaySustainCentre }, thickness);
    g.drawLine ({ decaySustainCentre, { releaseCentre.x, decaySustainCentre.y } }, thickness);
    g.drawLine ({ releaseCentre, releaseEnd }, thickness);
    g.drawLine ({ releaseEnd, { static_cast<float> (getWidth()), releaseEnd.y } }, thickness);
}

void XyPadADSR::resized()
{
    // The hold thumb always lies along the bottom; only its x follows its value.
    setY (holdThumb, getHeight() - thumbSize);

    // Each placement reads thumbs placed before it (the attack from the hold thumb's x, the
    // release from the decay and sustain thumb's y), so the order of allAxes matters.
    for (const auto axis : allAxes)
        placeStage (axis);
}

void XyPadADSR::registerValueField (juce::Label* field, Axis axis)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (field != nullptr && isStage (axis))
        axisFields[slotOf (axis)].push_back (field);
}

void XyPadADSR::deregisterValueField (juce::Label* field)
{
    JUCE_ASSERT_MESSAGE_THREAD

    for (auto& fields : axisFields)
        fields.erase (std::remove (fields.begin(), fields.end(), field), fields.end());
}

void XyPadADSR::refreshStage (Axis axis)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (! isStage (axis))
        return;

    // A held thumb stays where the drag put it: the parameter has snapped the drag's value to a
    // whole step, and the point placed from that value can lie a pixel away from the mouse.
    if (! thumbOf (axis).isHeld())
        placeStage (axis);

    showStageValue (axis);
}

XyPadADSR::Thumb& XyPadADSR::thumbOf (Axis axis)
{
    // Decay and sustain share one thumb.
    switch (axis)
    {
        case hold:    return holdThumb;
        case attack:  return attackThumb;
        case decay:
        case sustain: return decaySustainThumb;
        case release: return releaseThumb;
    }

    // Reached only with an axis outside the five stages; falls back to the hold thumb.
    jassertfalse;
    return holdThumb;
}

juce::Rectangle<int> XyPadADSR::areaOf (Thumb::Role role) const
{
    switch (role)
    {
        // The area a dragged thumb is clamped to: the hold along the bottom, the attack along the
        // top from the hold point, the decay and sustain in a block from the attack's right edge,
        // the release along the right at the sustain level.
        case Role::hold:         return { 0, getHeight() - thumbSize, segmentWidth, thumbSize };
        case Role::attack:       return { holdThumb.getX(), 0, segmentWidth, thumbSize };
        case Role::decaySustain: return { attackThumb.getX() + thumbSize, 0, segmentWidth, segmentHeight };
        case Role::release:
            return { getWidth() - segmentWidth - thumbSize, decaySustainThumb.getY(), segmentWidth + thumbSize, thumbSize };
    }

    jassertfalse;
    return {};
}

void XyPadADSR::placeStage (Axis axis)
{
    // Positions from 0 to travel span the values from 0 to fullScale: with a travel of 100, a
    // plain value of 512 gives 100 × 512 / 1023 ≈ 50.05, and the thumb lies at 50.
    constexpr auto travel = segmentWidth - thumbSize;
    const auto plain = plainValue (axis);

    switch (axis)
    {
        case hold:
            // The width keeps its fraction so the next stages add up from it; only the thumb's
            // position is truncated.
            holdWidth = travel * plain / fullScale;
            setX (holdThumb, truncated (holdWidth));
            holdThumb.moveCallback (holdThumb.getPosition().toDouble());
            break;

        case attack:
            attackWidth = travel * plain / fullScale;
            setX (attackThumb, truncated (holdThumb.getX() + attackWidth));
            attackThumb.moveCallback (attackThumb.getPosition().toDouble());
            break;

        case decay:
            decayWidth = travel * plain / fullScale;
            setX (decaySustainThumb, truncated (attackThumb.getX() + thumbSize + decayWidth));
            decaySustainThumb.moveCallback (decaySustainThumb.getPosition().toDouble());
            break;

        case sustain:
            // A plain value of 0 puts the thumb's top at the bottom row, a full-scale value at
            // getHeight() - segmentHeight.
            setY (decaySustainThumb, truncated ((getHeight() - thumbSize) - (segmentHeight - thumbSize) * plain / fullScale));
            decaySustainThumb.moveCallback (decaySustainThumb.getPosition().toDouble());
            break;

        case release:
            // Measured leftwards from the right edge over segmentWidth, as setStagesFromPositions
            // reads it back.
            releaseThumb.setTopLeftPosition (truncated ((getWidth() - thumbSize) - segmentWidth * plain / fullScale),
                                             decaySustainThumb.getY());
            releaseThumb.moveCallback (releaseThumb.getPosition().toDouble());
            break;
    }
}

void XyPadADSR::dragThumb (Thumb& thumb, juce::Point<int> proposedPosition)
{
    const auto area = areaOf (thumb.getRole());
    // The thumb's whole box stays inside its area.
    thumb.setTopLeftPosition (juce::jlimit (area.getX(), area.getRight() - thumbSize, proposedPosition.x),
                              juce::jlimit (area.getY(), area.getBottom() - thumbSize, proposedPosition.y));

    // Values first, then the fields that show them, then the callback that moves the later thumbs.
    setStagesFromPositions (thumb.getRole());

    for (const auto axis : axesOf (thumb.getRole()))
        showStageValue (axis);

    thumb.moveCallback (thumb.getPosition().toDouble());
}

void XyPadADSR::setStagesFromPositions (Thumb::Role role)
{
    constexpr auto travel = segmentWidth - thumbSize;

    switch (role)
    {
        case Role::hold:
            // The hold starts at the pad's left edge, so its x is its width.
            holdWidth = holdThumb.getX();
            setPlainValue (hold, holdWidth * fullScale / travel);
            break;

        case Role::attack:
            // Measured from the stored hold width, not the hold thumb's truncated x.
            attackWidth = attackThumb.getX() - holdWidth;
            setPlainValue (attack, attackWidth * fullScale / travel);
            break;

        // The sustain level and the release time are measured from the thumb's edge, not its
        // corner, in whole steps.
        case Role::decaySustain:
            decayWidth = decaySustainThumb.getX() - thumbSize - attackThumb.getX();
            setPlainValue (decay, decayWidth * fullScale / travel);
            // Integer arithmetic, so the level is truncated to whole steps before it becomes a
            // value.
            setPlainValue (sustain, ((getHeight() - decaySustainThumb.getY() - thumbSize) * fullScaleSteps)
                                        / (segmentHeight - thumbSize));
            break;

        case Role::release:
            setPlainValue (release, ((getWidth() - releaseThumb.getX() - thumbSize) * fullScaleSteps) / segmentWidth);
            break;
    }
}

// Snapped to the parameter's whole steps, so that truncating it never loses a step to rounding.
double XyPadADSR::plainValue (Axis axis) const
{
    return static_cast<double> (sound.plainValue (rowOf (axis)));
}

// A hold width left fractional by a placement from a value can put the attack length a fraction
// of a pixel below zero; the host is never told a value outside 0 … 1.
void XyPadADSR::setPlainValue (Axis axis, double plain)
{
    // The plain value is scaled to the parameter's normalised 0 to 1 by fullScale.
    edits.set (rowOf (axis), juce::jlimit (0.0f, 1.0f, static_cast<float> (plain / fullScale)), EditOrigin::padThumb);
}

// The same number after a drag step, after a refresh and in the field's own set-up, and in a host.
const juce::String& XyPadADSR::valueFieldText (double plainValue)
{
    // Shared with the fields' own set-up, so every place shows the same number for one value.
    return ReadoutText::numberText (Readout::envelopeStage, plainValue, fullScaleSteps);
}

const juce::String& XyPadADSR::stageText (Axis axis) const
{
    return valueFieldText (plainValue (axis));
}

void XyPadADSR::showStageValue (Axis axis)
{
    const auto& fields = axisFields[slotOf (axis)];

    if (fields.empty())
        return;

    // Only the first registered field shows the stage.
    fields.front()->setText (stageText (axis), juce::dontSendNotification);
}

void XyPadADSR::beginGesture (Axis axis)
{
    // The gesture opens on the stage's parameter row for this envelope.
    edits.begin (rowOf (axis));
}

void XyPadADSR::endGesture (Axis axis)
{
    edits.end (rowOf (axis));
}
