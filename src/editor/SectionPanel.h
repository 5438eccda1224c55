#pragma once

#include "core/ParameterRecords.h"
#include "editor/EditorParts.h"
#include "ui/CustomListBoxComponent.h"
#include "ui/SliderCustom.h"
#include "ui/StyleSheet.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

// A control of the window that follows its parameter when the parameter changes elsewhere (the
// host, a preset, the instrument).
class MirroredControl
{
public:
    virtual ~MirroredControl() = default;

    // Shows the parameter's plain value (knob value, choice index, 0 or 1) and its readout.
    // Nothing is notified: no parameter changes, no gesture opens, nothing goes to the instrument.
    virtual void showValue (float plainValue) = 0;
};

// One control of a section panel: which parameter it edits (its index in the parameter table,
// which also says how its value reads), where it sits and how it shows.
struct ControlSpec
{
    enum class Kind
    {
        knob,
        bipolarKnob,
        list,
        toggle
    };

    // A list's size comes from its choices: rows of the text font's or the list font's height,
    // the widest choice, and margins that differ from panel to panel.
    struct ListSize
    {
        bool rowsInListFont = false;
        int rowsLess = 0;
        int extraHeight = 0;
        int extraWidth = 15;
    };

    Kind kind;
    int row;
    juce::Point<int> position;
    ListSize listSize {};

    static ControlSpec knob (int row, int x, int y);
    static ControlSpec bipolarKnob (int row, int x, int y);
    static ControlSpec toggle (int row, int x, int y);
    static ControlSpec list (int row, int x, int y, ListSize);
};

// What tells one section panel from another: its title and frame, how a list click during an
// open gesture is taken, and the table of its controls.
struct PanelSpec
{
    enum class ListClickDuringGesture
    {
        appliesAndCloses,
        isIgnored
    };

    PanelSpec (juce::String panelTitle, juce::String sectionName)
        : title (std::move (panelTitle)), section (std::move (sectionName))
    {
    }

    juce::String title;

    // Put before a control's caption to name it to a screen reader: "Osc 2" makes "Osc 2 Detune".
    juce::String section;

    // Taken from the panel's own palette when it paints.
    juce::Colour CustomLNF::*outlineColour = &CustomLNF::accentColour;
    juce::Colour CustomLNF::*titleTabColour = &CustomLNF::accentColour;

    int titleTabWidth = 150;
    bool titleTabSquareOnTheLeft = false;
    ListClickDuringGesture listClick = ListClickDuringGesture::appliesAndCloses;
    juce::Justification captionJustification = juce::Justification::centred;
    std::vector<ControlSpec> controls;
};

// The pattern every section panel of the window follows. Each control is set up from its
// controller record (caption, choices, range, double-click value) and the parameter's current
// value; the user's edits are reported to the edit path (ParameterEdits), which talks to the
// host; changes from elsewhere come back through showValue. Controls are not attached to
// parameters: whether a change goes to the instrument is the link's decision alone.
class SectionPanel : public juce::Component,
                     private juce::Slider::Listener,
                     private CustomListBox::Listener,
                     private juce::Button::Listener
{
public:
    // Message thread, as everything of a panel.
    SectionPanel (const EditorParts& parts, PanelSpec spec);
    ~SectionPanel() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    // What the panel draws that no value changes: its frame, title and captions. A window that
    // keeps the panel at a fixed place draws this once into its own background, which it keeps,
    // and tells the panel, which then paints only its controls; the frames of the lists then
    // join the layer too.
    virtual void paintFixedLayer (juce::Graphics&);
    void setFixedLayerDrawnByWindow (bool drawnByWindow);

    // The control of this parameter row, or null when the row is not on this panel.
    virtual MirroredControl* controlFor (int row);

    juce::Slider* knob (int row);
    juce::Label* readout (int row);
    juce::ToggleButton* toggle (int row);
    CustomListBoxComponent* list (int row);

    const PanelSpec& spec() const noexcept { return panelSpec; }

protected:
    SoundParameters& sound;
    ParameterEdits& edits;
    SharedLook panelLnf;

private:
    class Control;
    class Knob;
    class Switch;
    class List;

    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;
    void buttonClicked (juce::Button*) override;
    void listBoxRowSelected (CustomListBox*, int row) override;

    Control* controlOf (const juce::Component*) const;
    Control* controlAt (int row) const;

    const PanelSpec panelSpec;
    bool fixedLayerDrawnByWindow = false;
    juce::SharedResourcePointer<BipolarSlider> bipolarLnf;
    std::vector<std::unique_ptr<Control>> controls;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SectionPanel)
};
