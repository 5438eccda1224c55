/*
 * Builds one envelope panel: the retrigger list and cycle switch come from the panel spec, while
 * the pad and five stage fields are made here. Each field is registered with the pad, which
 * rewrites its text. The panel also listens to the field's mouse: a press records the stage on a 0
 * to 1023 scale and opens an edit, a drag sends the new value as a normalised value, and a release
 * closes the edit. Changes to a stage's row reach the pad through a StageMirror, which refreshes
 * that stage.
 */
#include "editor/EnvelopePanel.h"

#include "core/ParameterRows.h"
#include "core/ParameterRecords.h"
#include "core/WholeNumber.h"

#include <cmath>

namespace
{
    constexpr int fieldWidth = 40, fieldHeight = 15, fieldY = 25;
    // Left edges of the H, A, D, S, R fields, 57 pixels apart.
    constexpr std::array<int, TEg::numStages> fieldX { 21, 78, 135, 192, 249 };
    constexpr std::array<const char*, TEg::numStages> stageLetters { "H", "A", "D", "S", "R" };
    constexpr std::array<const char*, TEg::numStages> stageNames { "Hold", "Attack", "Decay", "Sustain", "Release" };
    const juce::Rectangle<int> padBounds { 20, 45, 270, 105 };

    // Dragging a field changes its value by two steps a pixel.
    constexpr int stepsPerPixel = 2;
    // A field shows a stage as a whole number from 0 to this, and sends value / 1023 as the
    // normalised value.
    constexpr int stageMaximum = 1023;

    static_assert (TEg::numStages == XyPadADSR::numAxes, "the fields and the pad show the same stages");

    // The parameter rows of envelope i's stages, in the pad's axis order, which is also the order
    // of the fields, letters and names.
    std::array<int, TEg::numStages> stageRows (int i)
    {
        std::array<int, TEg::numStages> rows {};

        for (size_t s = 0; s < rows.size(); ++s)
            rows[s] = XyPadADSR::stageRow (XyPadADSR::allAxes[s], i);

        return rows;
    }

    PanelSpec envelope (int i)
    {
        using namespace Rows::Eg;
        const auto n = juce::String (i + 1);

        // Captions count from 1: index 0 gives "ENVELOPE GENERATOR 1" and "Env 1".
        PanelSpec spec { "ENVELOPE GENERATOR " + n, "Env " + n };
        spec.captionJustification = juce::Justification::centredLeft;
        spec.controls = {
            ControlSpec::list (retrig[i], 306, 45, { true, 0, 8, 5 }),
            ControlSpec::toggle (cycle[i], 306, 106),
        };
        return spec;
    }

}

std::unique_ptr<juce::AccessibilityHandler> TEg::StageField::createAccessibilityHandler()
{
    // Read-only, so a screen reader reads the number shown but cannot type one.
    class ShownNumber final : public juce::AccessibilityTextValueInterface
    {
    public:
        explicit ShownNumber (const juce::Label& f) : field (f) {}
        bool isReadOnly() const override { return true; }
        juce::String getCurrentValueAsString() const override { return field.getText(); }
        void setValueAsString (const juce::String&) override {}

    private:
        const juce::Label& field;
    };

    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::slider, juce::AccessibilityActions{},
                                                         juce::AccessibilityHandler::Interfaces { std::make_unique<ShownNumber> (*this) });
}

TEg::TEg (int i, const EditorParts& p)
    : SectionPanel (p, envelope (i)),
      index (i),
      pad (std::make_unique<XyPadADSR> (p.sound, p.edits, i))
{
    const auto rows = stageRows (index);

    pad->setWantsKeyboardFocus (false);
    pad->setMouseClickGrabsKeyboardFocus (false);
    addAndMakeVisible (*pad);

    for (size_t s = 0; s < numStages; ++s)
    {
        auto& f = fields[s];
        const auto stage = static_cast<XyPadADSR::Axis> (s);
        // From here the pad can rewrite this field's text when its stage changes.
        pad->registerValueField (&f, stage);

        f.setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
        f.setJustificationType (juce::Justification::centredRight);
        f.setBorderSize ({ 1, 4, 0, 2 });
        f.setColour (juce::Label::textColourId, panelLnf->textEditorTextColour);
        f.setFont (panelLnf->textFont);

        f.setText (XyPadADSR::valueFieldText (sound.plainValue (rows[s])), juce::dontSendNotification);
        // The title, such as "ENVELOPE GENERATOR 1 Attack", is the name a screen reader gives the
        // field.
        f.setTitle (spec().section + " " + stageNames[s]);
        f.setWantsKeyboardFocus (false);
        f.setMouseClickGrabsKeyboardFocus (false);

        addAndMakeVisible (f);
        // Sends the field's mouse events to this panel's mouseDown, mouseDrag and mouseUp, which
        // find the field through originalComponent.
        f.addMouseListener (this, false);

        stageMirrors[s] = std::make_unique<StageMirror> (*pad, stage);
    }
}

TEg::~TEg()
{
    // Runs in the destructor body, while the pad and the fields still exist, so each field is
    // detached from both before either is destroyed.
    for (auto& f : fields)
    {
        f.removeMouseListener (this);
        pad->deregisterValueField (&f);
    }
}

MirroredControl* TEg::controlFor (int row)
{
    // A stage's row is answered by its mirror, which redraws the pad; other rows go to the panel's
    // own controls.
    const auto rows = stageRows (index);

    for (size_t s = 0; s < numStages; ++s)
        if (rows[s] == row)
            return stageMirrors[s].get();

    return SectionPanel::controlFor (row);
}

int TEg::stageOf (const juce::Component* component) const
{
    for (size_t s = 0; s < numStages; ++s)
        if (&fields[s] == component)
            return static_cast<int> (s);

    // -1 for anything but a field, such as the panel itself, so the mouse handlers ignore it.
    return -1;
}

void TEg::mouseDown (const juce::MouseEvent& e)
{
    const auto stage = stageOf (e.originalComponent);

    if (stage < 0)
        return;

    const auto row = stageRows (index)[static_cast<size_t> (stage)];
    // Example: a normalised 0.5 gives 511.5, truncated to 511.
    dragStartValues[static_cast<size_t> (stage)] = WholeNumber::truncated (stageMaximum * static_cast<double> (sound.normalisedValue (row)), 0, stageMaximum);
    // Opens the edit that mouseUp closes for the same row.
    edits.begin (row);
}

void TEg::mouseDrag (const juce::MouseEvent& e)
{
    const auto stage = stageOf (e.originalComponent);

    if (stage < 0)
        return;

    const auto s = static_cast<size_t> (stage);
    // Measured from the press, not from the previous drag event, so each event recomputes from the
    // value taken at the press.
    const auto dy = juce::roundToInt (e.position.y - e.mouseDownPosition.y);
    // Upward is negative dy and raises the value: from 511, 10 pixels up gives 531, and 300 pixels
    // down gives 511 - 600, held at 0.
    const auto value = juce::jlimit (0, stageMaximum, dragStartValues[s] - stepsPerPixel * dy);

    fields[s].setText (XyPadADSR::valueFieldText (value), juce::dontSendNotification);

    edits.set (stageRows (index)[s], static_cast<float> (value) / static_cast<float> (stageMaximum), EditOrigin::valueField);
}

void TEg::mouseUp (const juce::MouseEvent& e)
{
    const auto stage = stageOf (e.originalComponent);

    if (stage < 0)
        return;

    edits.end (stageRows (index)[static_cast<size_t> (stage)]);
}

void TEg::resized()
{
    SectionPanel::resized();
    pad->setBounds (padBounds);

    for (size_t s = 0; s < numStages; ++s)
        fields[s].setBounds (fieldX[s], fieldY, fieldWidth, fieldHeight);
}

void TEg::paintFixedLayer (juce::Graphics& g)
{
    SectionPanel::paintFixedLayer (g);

    g.setFont (panelLnf->textFont);

    for (size_t s = 0; s < numStages; ++s)
    {
        const auto area = fields[s].getBounds();
        g.setColour (panelLnf->accentColour);
        // The frame reaches one pixel beyond the field on the left, top and bottom, and two pixels
        // beyond it on the right.
        g.drawRoundedRectangle (static_cast<float> (area.getX() - 1), static_cast<float> (area.getY() - 1),
                                static_cast<float> (area.getWidth() + 3), static_cast<float> (area.getHeight() + 2), 10.0f, 1.0f);

        g.setColour (panelLnf->panelTextColour);
        // The stage letter sits inside the field's left edge, in an 8-pixel column starting 6
        // pixels in.
        g.drawText (stageLetters[s], area.getX() + 6, area.getY() + 1, 8, area.getHeight(), juce::Justification::centred, false);
    }

    g.drawText ("Time", padBounds.getX(), padBounds.getBottom(), padBounds.getWidth(), 20, juce::Justification::centred, false);

    // "Amplitude" reads upwards along the left edge, its baseline 16 pixels from the edge.
    auto font = panelLnf->textFont;
    font.setExtraKerningFactor (0.1f);
    g.setFont (font);
    // After this quarter turn a point (x, y) is drawn at (y, -x), so x = -115 starts the text 115
    // pixels below the top and runs it upward.
    g.addTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi));
    g.drawSingleLineText ("Amplitude", -115, static_cast<int> (font.getHeight() + 4.0f), juce::Justification::left);
}
