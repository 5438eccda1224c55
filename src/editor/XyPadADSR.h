#pragma once

#include "core/ParameterEdits.h"
#include "core/SoundParameters.h"
#include "ui/StyleSheet.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

// The envelope of one envelope generator, drawn as a line through four points that the user
// drags: the end of the hold stage, the attack peak, the decay-and-sustain point and the release
// start. A drag writes the stage parameters and the envelope panel's value fields; changes made
// elsewhere reach the pad through refreshStage. The pad never takes keyboard focus, so that keys
// such as the space bar stay with the host. Message thread only.
class XyPadADSR : public juce::Component
{
public:
    enum Axis
    {
        hold = 0,
        attack,
        decay,
        sustain,
        release
    };

    static constexpr int numAxes = 5;

    // Every axis, in stage order.
    static constexpr std::array<Axis, numAxes> allAxes { hold, attack, decay, sustain, release };

    // The parameter row of the stage an axis stands for, in envelope 0 or 1.
    static int stageRow (Axis, int envelopeIndex);

    // A draggable point. Screen readers meet it as a read-only slider named after its stage.
    class Thumb : public juce::Component
    {
    public:
        enum class Role
        {
            hold,
            attack,
            decaySustain,
            release
        };

        Thumb (XyPadADSR& owner, Role role);

        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseDown (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;

        Role getRole() const noexcept { return role; }

        // Between a mouse down and its mouse up.
        bool isHeld() const noexcept { return held; }

        // The value of the thumb's stages as the value fields show them: "49", or
        // "Decay 49, Sustain 50" for the decay-and-sustain thumb.
        juce::String getValueText() const;

        // Called with the thumb's new position after every drag step and every placement from a
        // parameter value; the pad makes the points that depend on this one follow.
        std::function<void (juce::Point<double>)> moveCallback;

    private:
        std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

        XyPadADSR& owner;
        const Role role;
        juce::Point<int> grabPosition;
        bool held = false;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Thumb)
    };

    // Envelope envelopeIndex (0 or 1) of the processor, which must outlive the pad.
    XyPadADSR (SoundParameters& sound, ParameterEdits& edits, int envelopeIndex);

    void paint (juce::Graphics&) override;

    // Places the points from the parameters.
    void resized() override;

    // The pad writes an axis's stage value into the first field registered for it; the fields are
    // not owned, and their owner deregisters them before they go. A field given an axis outside
    // hold … release is written to by no stage.
    void registerValueField (juce::Label* field, Axis axis);
    void deregisterValueField (juce::Label* field);

    // Follows a change of the stage's parameter made elsewhere: moves its point and the points
    // that depend on it, and rewrites its value field. Sets no parameter and opens no gesture.
    void refreshStage (Axis axis);

    // What a stage's value field shows for a plain value (0 to 1023): 0 to 99.
    static const juce::String& valueFieldText (double plainValue);

private:
    static constexpr int thumbSize = 15;

    // The horizontal span of one time stage and the vertical span of the sustain level; a point
    // travels over the span less its own size.
    static constexpr int segmentWidth = 68;
    static constexpr int segmentHeight = 105;

    // Stage lengths in pixels, unrounded, as they were last set by a drag or from a value; the
    // points that follow a moved one keep them.
    double holdWidth = 0.0;
    double attackWidth = 0.0;
    double decayWidth = 0.0;

    SoundParameters& sound;
    ParameterEdits& edits;
    const int envelope;
    SharedLook panelLnf;

    std::array<std::vector<juce::Label*>, numAxes> axisFields;

    Thumb& thumbOf (Axis axis);
    juce::Rectangle<int> areaOf (Thumb::Role role) const;

    void placeStage (Axis axis);
    void dragThumb (Thumb& thumb, juce::Point<int> proposedPosition);
    void setStagesFromPositions (Thumb::Role role);

    double plainValue (Axis axis) const;
    void setPlainValue (Axis axis, double plain);
    const juce::String& stageText (Axis axis) const;
    void showStageValue (Axis axis);
    // The pad only reports its edits, to the edit path, which talks to the host.
    void beginGesture (Axis axis);
    void endGesture (Axis axis);
    int rowOf (Axis axis) const { return stageRow (axis, envelope); }

public:
    Thumb holdThumb { *this, Thumb::Role::hold };
    Thumb attackThumb { *this, Thumb::Role::attack };
    Thumb decaySustainThumb { *this, Thumb::Role::decaySustain };
    Thumb releaseThumb { *this, Thumb::Role::release };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XyPadADSR)
};
