/*
 * Builds a section panel's controls from its PanelSpec and passes values both ways between them
 * and the edit path. The constructor makes one Knob, Switch or List per ControlSpec. Each reads
 * its label, range or choices from parameterRecords at the spec's row and its starting value from
 * SoundParameters, and the panel listens to its widget. Listener callbacks find the Control by
 * component through controlOf and report to ParameterEdits: a knob drag is bracketed by begin and
 * end around its values, while a switch click or list row applies a single value. Changes made
 * elsewhere reach a control through controlFor and showValue, which notify nothing.
 */
#include "editor/SectionPanel.h"

#include "core/ParameterRecords.h"
#include "core/ReadoutText.h"
#include "core/WholeNumber.h"

#include <cmath>

namespace
{
    constexpr int knobSize = 36;
    constexpr int readoutHeight = 20;
    constexpr int switchWidth = 36, switchHeight = 20;
    constexpr int captionHeight = 20;
    constexpr float cornerSize = 10.0f;
    constexpr int titleTabHeight = 15;

    // The choice a list parameter holds. Read back exactly: truncating x * (count - 1) in single
    // precision turns 7/12 into 6.
    int choiceIndexOf (float normalisedValue, int numChoices)
    {
        // With 13 choices, 7/12 times 12 lands near 7.0 but may fall just below it, so rounding
        // gives 7 where truncation could give 6. jmax makes the multiplier 1 for a list of zero or
        // one choices instead of 0 or -1.
        return juce::roundToInt (normalisedValue * static_cast<float> (juce::jmax (1, numChoices - 1)));
    }

    // Neither a click nor the keyboard may take keys (the space bar above all) from the host.
    void keepAwayFromTheKeyboard (juce::Component& component)
    {
        component.setWantsKeyboardFocus (false);
        component.setMouseClickGrabsKeyboardFocus (false);
    }
}

// Only list takes a ListSize; the other factories leave it value-initialised.
ControlSpec ControlSpec::knob (int row, int x, int y) { return { Kind::knob, row, { x, y }, {} }; }
ControlSpec ControlSpec::bipolarKnob (int row, int x, int y) { return { Kind::bipolarKnob, row, { x, y }, {} }; }
ControlSpec ControlSpec::toggle (int row, int x, int y) { return { Kind::toggle, row, { x, y }, {} }; }
ControlSpec ControlSpec::list (int row, int x, int y, ListSize size) { return { Kind::list, row, { x, y }, size }; }

//==============================================================================
class SectionPanel::Control : public MirroredControl
{
public:
    // record refers into parameterRecords by spec.row, so the row must be a valid index of that
    // table. The accessible title joins the section and the label, for example "Osc 2" and
    // "Detune" give "Osc 2 Detune".
    Control (const ControlSpec& s, const SoundParameters& owner, const juce::String& section)
        : spec (s),
          record (parameterRecords[s.row]),
          sound (owner),
          accessibleTitle (section + " " + record.label)
    {
    }

    virtual juce::Component& component() = 0;

    const ControlSpec spec;
    const ParameterRecord& record;
    const SoundParameters& sound;
    const juce::String accessibleTitle;
};

class SectionPanel::Knob final : public Control
{
public:
    Knob (const ControlSpec& s, const SoundParameters& owner, const juce::String& section)
        : Control (s, owner, section)
    {
        // rangeEnd is held at or above rangeStart, so a reversed range in the record collapses to
        // its start.
        const auto& range = record.range;
        rangeStart = range.start;
        rangeEnd = juce::jmax (range.start, range.end);

        knob.setName (record.label);
        knob.setTitle (accessibleTitle);
        knob.setMouseCursor (juce::MouseCursor::UpDownLeftRightResizeCursor);
        // An interval of zero or less falls back to a step of 1.
        knob.setRange (rangeStart, rangeEnd, range.interval > 0.0f ? range.interval : 1.0);
        // Alt plus double-click returns the knob to the record's default, in plain units like the
        // slider's range.
        knob.setDoubleClickReturnValue (true, record.defaultValue, juce::ModifierKeys::altModifier);
        // No notification, so building the panel sends no edit.
        knob.setValue (sound.plainValue (spec.row), juce::dontSendNotification);

        // What a screen reader says is what the readout shows.
        knob.textFromValueFunction = [this] (double value) { return readoutText (value); };
        keepAwayFromTheKeyboard (knob);

        readout.setJustificationType (juce::Justification::centred);
        // The readout lets clicks through to what lies beneath it. It is hidden from accessibility
        // because the knob already speaks the same text.
        readout.setInterceptsMouseClicks (false, false);
        readout.setAccessible (false);
        // Filled once here so the readout is not empty before the first value arrives.
        showReadout();
    }

    juce::Component& component() override { return knob; }

    void showValue (float plainValue) override
    {
        knob.setValue (plainValue, juce::dontSendNotification);
        showReadout();
    }

    void showReadout() { readout.setText (readoutText (knob.getValue()), juce::dontSendNotification); }

    // Maps the slider's plain value onto 0..1 over the clamped range, for example 64 on 0..127
    // gives about 0.504. sliderValueChanged sends this to the edits.
    float normalisedValue() const
    {
        return static_cast<float> ((knob.getValue() - rangeStart) / (rangeEnd - rangeStart));
    }

    // Built with its style and without a text box: a slider built plainly makes a text box
    // and throws it away again.
    juce::Slider knob { juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox };
    juce::Label readout;

private:
    // The readout gets the value measured from the range start and the span as a whole number. For
    // -12..12 at 0 that is 12 of 24.
    const juce::String& readoutText (double value) const
    {
        return ReadoutText::numberText (record.readout, value - rangeStart, static_cast<int> (rangeEnd - rangeStart));
    }

    // Placeholders only; the constructor always overwrites both from the record.
    double rangeStart = 0.0, rangeEnd = 1023.0;
};

class SectionPanel::Switch final : public Control
{
public:
    Switch (const ControlSpec& s, const SoundParameters& owner, const juce::String& section)
        : Control (s, owner, section)
    {
        // The switch shows no text of its own: the panel draws the caption above it.
        button.setName (record.label);
        button.setTitle (accessibleTitle);
        button.setClickingTogglesState (true);
        button.setMouseCursor (juce::MouseCursor::PointingHandCursor);
        // The switch starts on for any non-zero normalised value.
        button.setToggleState (sound.normalisedValue (spec.row) != 0.0f, juce::dontSendNotification);
        keepAwayFromTheKeyboard (button);
    }

    juce::Component& component() override { return button; }

    // Any non-zero plain value shows the switch as on.
    void showValue (float plainValue) override { button.setToggleState (plainValue != 0.0f, juce::dontSendNotification); }

    juce::ToggleButton button;
};

class SectionPanel::List final : public Control
{
public:
    List (const ControlSpec& s, const SoundParameters& owner, const juce::String& section)
        : Control (s, owner, section)
    {
        // The list rows follow the order of record.choices, so a row index is a choice index.
        list.populateListBox (record.choices);
        list.setName (record.label);
        list.setTitle (accessibleTitle);
        // The panel becomes the listener only after construction, so this starting selection is
        // not reported as an edit.
        list.listBox->selectRow (choiceIndexOf (sound.normalisedValue (spec.row), record.choices.size()));
        keepAwayFromTheKeyboard (list);
        // The inner list box is a separate component and needs the same treatment as its
        // container.
        keepAwayFromTheKeyboard (*list.listBox);

        const auto& font = list.listBox->listFont;

        // The widest choice is measured in the list box's font and rounded up. boundsIn uses it
        // for the list's width.
        for (const auto& choice : record.choices)
            widestChoice = juce::jmax (widestChoice, static_cast<int> (std::ceil (font.getStringWidthFloat (choice))));
    }

    juce::Component& component() override { return list; }

    void showValue (float plainValue) override
    {
        // The plain value is truncated and clamped to a valid row. The selection is touched only
        // when it differs, so a matching selection stays as it is.
        const auto row = WholeNumber::truncated (plainValue, 0, record.choices.size() - 1);

        if (! list.listBox->isRowSelected (row))
            list.listBox->selectRow (row);
    }

    float normalisedValueOf (int row) const
    {
        // The inverse of choiceIndexOf: with 4 choices, row 2 gives 2/3.
        return static_cast<float> (row) / static_cast<float> (record.choices.size() - 1);
    }

    // The height counts the rows less rowsLess, at the chosen font's height truncated to whole
    // pixels. For example, 4 rows in a 12-pixel font plus an extraHeight of 6 give 54. The width
    // is the widest choice plus extraWidth.
    juce::Rectangle<int> boundsIn (const CustomLNF& palette) const
    {
        const auto& size = spec.listSize;
        const auto& font = size.rowsInListFont ? palette.listFont : palette.textFont;
        const auto rowHeight = static_cast<int> (font.getHeight());
        const auto rows = list.listBox->getNumRows() - size.rowsLess;
        return { spec.position.x, spec.position.y, widestChoice + size.extraWidth, rowHeight * rows + size.extraHeight };
    }

    CustomListBoxComponent list;

private:
    int widestChoice = 0;
};

//==============================================================================
SectionPanel::SectionPanel (const EditorParts& p, PanelSpec spec)
    : sound (p.sound),
      edits (p.edits),
      panelSpec (std::move (spec))
{
    // Controls are kept in the order of the spec's table. controlAt and controlOf search in that
    // order, and captions are painted in it.
    for (const auto& c : panelSpec.controls)
    {
        switch (c.kind)
        {
            case ControlSpec::Kind::knob:
            case ControlSpec::Kind::bipolarKnob:
            {
                auto knob = std::make_unique<Knob> (c, sound, panelSpec.section);

                // Only bipolar knobs get the shared bipolar look. The destructor takes it off
                // again.
                if (c.kind == ControlSpec::Kind::bipolarKnob)
                    knob->knob.setLookAndFeel (&bipolarLnf.getObject());

                addAndMakeVisible (knob->knob);
                addAndMakeVisible (knob->readout);
                // The panel is the single listener for every widget. The callbacks tell controls
                // apart through controlOf.
                knob->knob.addListener (this);
                controls.push_back (std::move (knob));
                break;
            }

            case ControlSpec::Kind::toggle:
            {
                auto toggle = std::make_unique<Switch> (c, sound, panelSpec.section);
                addAndMakeVisible (toggle->button);
                toggle->button.addListener (this);
                controls.push_back (std::move (toggle));
                break;
            }

            case ControlSpec::Kind::list:
            {
                auto list = std::make_unique<List> (c, sound, panelSpec.section);
                addAndMakeVisible (list->list);
                // This is set after List's constructor has selected the starting row, which is why
                // that row causes no edit.
                list->list.setListener (this);
                controls.push_back (std::move (list));
                break;
            }
        }
    }
}

SectionPanel::~SectionPanel()
{
    // Every knob is reset, bipolar or not; the plain ones never had a look set, so for them this
    // changes nothing.
    for (auto& control : controls)
        if (auto* knob = dynamic_cast<Knob*> (control.get()))
            knob->knob.setLookAndFeel (nullptr);
}

// The public lookup for showValue. It is a linear search in which the first control with the row
// wins, and it returns null when the row is not on this panel.
MirroredControl* SectionPanel::controlFor (int row) { return controlAt (row); }

SectionPanel::Control* SectionPanel::controlAt (int row) const
{
    for (const auto& control : controls)
        if (control->spec.row == row)
            return control.get();

    return nullptr;
}

SectionPanel::Control* SectionPanel::controlOf (const juce::Component* component) const
{
    for (const auto& control : controls)
    {
        if (&control->component() == component)
            return control.get();

        // A list row selection is reported with the inner CustomListBox, not the container, so
        // both components map to the same List.
        if (auto* list = dynamic_cast<List*> (control.get()); list != nullptr && list->list.listBox.get() == component)
            return control.get();
    }

    return nullptr;
}

juce::Slider* SectionPanel::knob (int row)
{
    // The dynamic_cast returns null for other kinds, so asking for the knob of a switch row gives
    // null.
    auto* knob = dynamic_cast<Knob*> (controlAt (row));
    return knob != nullptr ? &knob->knob : nullptr;
}

juce::Label* SectionPanel::readout (int row)
{
    auto* knob = dynamic_cast<Knob*> (controlAt (row));
    return knob != nullptr ? &knob->readout : nullptr;
}

juce::ToggleButton* SectionPanel::toggle (int row)
{
    auto* toggle = dynamic_cast<Switch*> (controlAt (row));
    return toggle != nullptr ? &toggle->button : nullptr;
}

CustomListBoxComponent* SectionPanel::list (int row)
{
    auto* list = dynamic_cast<List*> (controlAt (row));
    return list != nullptr ? &list->list : nullptr;
}

//==============================================================================
void SectionPanel::sliderValueChanged (juce::Slider* slider)
{
    // The readout is refreshed before the edit goes out. showValue sets the slider without
    // notification, so outside changes never come back through here.
    if (auto* knob = dynamic_cast<Knob*> (controlOf (slider)))
    {
        knob->showReadout();
        edits.set (knob->spec.row, knob->normalisedValue(), EditOrigin::drag);
    }
}

void SectionPanel::sliderDragStarted (juce::Slider* slider)
{
    // Drag start and end open and close the gesture around the values sent from
    // sliderValueChanged.
    if (auto* knob = controlOf (slider))
        edits.begin (knob->spec.row);
}

void SectionPanel::sliderDragEnded (juce::Slider* slider)
{
    if (auto* knob = controlOf (slider))
        edits.end (knob->spec.row);
}

void SectionPanel::buttonClicked (juce::Button* button)
{
    // The click has already flipped the toggle state, since clicking toggles it, so the new state
    // is sent as 1 or 0.
    if (auto* toggle = dynamic_cast<Switch*> (controlOf (button)))
        edits.apply (toggle->spec.row, toggle->button.getToggleState() ? 1.0f : 0.0f, EditOrigin::switchClick);
}

void SectionPanel::listBoxRowSelected (CustomListBox* listBox, int row)
{
    auto* list = dynamic_cast<List*> (controlOf (listBox));

    if (list == nullptr)
        return;

    // Panels marked isIgnored drop a list click while a gesture on the same row is open. Other
    // panels pass it to apply.
    if (panelSpec.listClick == PanelSpec::ListClickDuringGesture::isIgnored && edits.isInGesture (list->spec.row))
        return;

    edits.apply (list->spec.row, list->normalisedValueOf (row), EditOrigin::listClick);
}

//==============================================================================
void SectionPanel::paint (juce::Graphics& g)
{
    // When the window holds the fixed layer in its background, only the child controls paint.
    if (! fixedLayerDrawnByWindow)
        paintFixedLayer (g);
}

void SectionPanel::paintFixedLayer (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();

    // A transparent fill changes no pixel but costs the renderer as much as an opaque one.
    if (! panelLnf->panelBackgroundColour.isTransparent())
    {
        g.setColour (panelLnf->panelBackgroundColour);
        g.fillRoundedRectangle (bounds, cornerSize);
    }

    juce::Path outline;
    outline.addRoundedRectangle (bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight(),
                                 cornerSize, cornerSize, true, true, true, true);
    // The colour is a member of the panel's palette, picked through the spec's pointer to member.
    g.setColour ((*panelLnf).*panelSpec.outlineColour);
    g.strokePath (outline, juce::PathStrokeType (2.0f));

    // The title tab: a rounded block with its top-right corner, and its bottom-left corner or
    // its whole left end, squared off.
    const auto tabWidth = static_cast<float> (panelSpec.titleTabWidth);
    g.setColour ((*panelLnf).*panelSpec.titleTabColour);
    g.fillRoundedRectangle (0.0f, 0.0f, tabWidth, static_cast<float> (titleTabHeight), cornerSize);

    juce::Path topRight;
    // A triangle 19 pixels wide and 5 high fills the rounded top-right corner of the tab, squaring
    // it off.
    topRight.addTriangle (tabWidth - 1.0f, 5.0f, tabWidth - 1.0f, 0.0f, tabWidth - 20.0f, 0.0f);

    juce::Path left;
    // The left block spans x 0 to 10 and runs down to y 14. It starts at y 0 to square the whole
    // left end, or at y 10 to square only the bottom-left corner.
    const auto leftTop = panelSpec.titleTabSquareOnTheLeft ? 0.0f : 10.0f;
    left.startNewSubPath (0.0f, leftTop);
    left.lineTo (0.0f, 14.0f);
    left.lineTo (10.0f, 14.0f);
    left.lineTo (10.0f, leftTop);
    left.closeSubPath();

    for (const auto* corner : { &topRight, &left })
    {
        // Stroking as well as filling adds the 2-pixel edge that the outline stroke also has, so
        // the squared corners line up with it.
        g.strokePath (*corner, juce::PathStrokeType (2.0f));
        g.fillPath (*corner);
    }

    g.setColour (panelLnf->panelTextColour);
    g.setFont (panelLnf->titleFont);
    g.drawText (panelSpec.title, 0, 0, panelSpec.titleTabWidth, titleTabHeight, juce::Justification::centred, true);

    g.setFont (panelLnf->textFont);

    for (const auto& control : controls)
    {
        const auto area = control->component().getBounds();
        // Each caption is the control's name, which is its record label, drawn in the 20 pixels
        // above the component.
        g.drawText (control->component().getName(), area.getX(), area.getY() - captionHeight, area.getWidth(),
                    captionHeight, panelSpec.captionJustification, true);
    }

    // Lists paint their own frames unless the window keeps them in its picture.
    if (! fixedLayerDrawnByWindow)
        return;

    for (const auto& control : controls)
    {
        if (auto* list = dynamic_cast<List*> (control.get()))
        {
            // The saved state restores the origin after each list, so every frame is drawn at its
            // own list's position.
            const juce::Graphics::ScopedSaveState state (g);
            g.setOrigin (list->list.getPosition());
            list->list.paintFrame (g);
        }
    }
}

void SectionPanel::setFixedLayerDrawnByWindow (bool drawnByWindow)
{
    // This changes no pixel by itself; the window repaints its background with paintFixedLayer.
    fixedLayerDrawnByWindow = drawnByWindow;

    for (const auto& control : controls)
        if (auto* list = dynamic_cast<List*> (control.get()))
            list->list.setFrameDrawnByOwner (drawnByWindow);
}

void SectionPanel::resized()
{
    for (const auto& control : controls)
    {
        // Positions come only from the spec, so the layout does not follow the panel's size.
        const auto at = control->spec.position;

        if (auto* knob = dynamic_cast<Knob*> (control.get()))
        {
            // A knob takes a 36-pixel square, with its 20-pixel readout directly below.
            knob->knob.setBounds (at.x, at.y, knobSize, knobSize);
            knob->readout.setBounds (at.x, at.y + knobSize, knobSize, readoutHeight);
        }
        else if (auto* toggle = dynamic_cast<Switch*> (control.get()))
        {
            toggle->button.setBounds (at.x, at.y, switchWidth, switchHeight);
        }
        else if (auto* list = dynamic_cast<List*> (control.get()))
        {
            // List size depends on the panel's fonts, which is why it is worked out at layout time
            // from the palette.
            list->list.setBounds (list->boundsIn (*panelLnf));
        }
    }
}
