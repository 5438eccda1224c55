// Cost of the program's look against the framework's base look, measured in the same run:
// constructing an instance (editors hold dozens), and painting a 13-row list and a knob.
// After the usual table it prints the ratios custom / base with their targets.
#include "ui/CustomListBoxComponent.h"
#include "ui/StyleSheet.h"

#include "RatioReporter.h"

#include <benchmark/benchmark.h>

namespace
{
// Thirteen rows for both lists: the custom list takes them through populateListBox, the base list
// through getNumRows and paintListBoxItem, so both paint the same text.
const juce::StringArray thirteenRows { "SAW", "SQUARE", "TRIANGLE", "SINE", "NOISE", "PULSE", "SUPERSAW",
                                       "SYNC SAW", "RING MOD", "FM SINE", "WAVETABLE 1", "WAVETABLE 2", "SAMPLE" };

void paintInto (juce::Image& image, juce::Component& component)
{
    // Clearing first makes every iteration paint onto transparent pixels rather than over the
    // previous frame.
    image.clear (image.getBounds());
    juce::Graphics g (image);
    component.paintEntireComponent (g, true);
}

void BM_Construct_BaseLook (benchmark::State& state)
{
    // Each iteration constructs and destroys a look, so the measured time includes its destructor;
    // DoNotOptimize on its address keeps the object from being removed.
    for (auto _ : state)
    {
        juce::LookAndFeel_V4 look;
        benchmark::DoNotOptimize (&look);
    }
}

void BM_Construct_CustomLNF (benchmark::State& state)
{
    for (auto _ : state)
    {
        CustomLNF look;
        benchmark::DoNotOptimize (&look);
    }
}

// The framework's list with a model that draws its rows in the base look's font.
class BaseList : public juce::Component,
                 private juce::ListBoxModel
{
public:
    // With a 110 by 140 size, resized gives the list 100 by 130, so 13 rows of 10 pixels fill its
    // height exactly.
    BaseList()
    {
        list.setModel (this);
        list.setRowHeight (10);
        addAndMakeVisible (list);
    }

    // Clearing the model keeps the list from holding a pointer to this object while the members
    // are destroyed.
    ~BaseList() override { list.setModel (nullptr); }

    void resized() override { list.setBounds (getLocalBounds().reduced (5)); }

private:
    int getNumRows() override { return thirteenRows.size(); }

    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override
    {
        g.setColour (selected ? juce::Colours::orange : juce::Colours::black);
        // The font height equals the row height, 10 pixels for this list.
        g.setFont (juce::Font (static_cast<float> (height)));
        g.drawText (thirteenRows[row], 0, 0, width, height, juce::Justification::centredLeft, true);
    }

    juce::ListBox list;
};

void BM_PaintList_BaseLook (benchmark::State& state)
{
    juce::LookAndFeel_V4 look;
    BaseList list;
    // The base look is set from outside and cleared again before the function returns.
    list.setLookAndFeel (&look);
    list.setSize (110, 140);
    juce::Image image (juce::Image::ARGB, 110, 140, true, juce::SoftwareImageType());

    for (auto _ : state)
        paintInto (image, list);

    list.setLookAndFeel (nullptr);
}

void BM_PaintList_CustomLNF (benchmark::State& state)
{
    CustomListBoxComponent list;
    list.populateListBox (thirteenRows);
    list.setSize (110, 140);
    // Row 3 is selected so that the painted list includes a selected row.
    list.listBox->selectRow (3);
    juce::Image image (juce::Image::ARGB, 110, 140, true, juce::SoftwareImageType());

    for (auto _ : state)
        paintInto (image, list);
}

// The caller owns the look; the knob is detached from it before the function returns, while the
// look still exists.
void paintKnob (benchmark::State& state, juce::LookAndFeel& look)
{
    juce::Slider knob (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    knob.setLookAndFeel (&look);
    knob.setRange (0.0, 1023.0);
    // A value of 700 in the range 0 to 1023 puts the pointer at about 68% of the rotary arc.
    knob.setValue (700.0);
    knob.setSize (60, 60);
    juce::Image image (juce::Image::ARGB, 60, 60, true, juce::SoftwareImageType());

    for (auto _ : state)
        paintInto (image, knob);

    knob.setLookAndFeel (nullptr);
}

void BM_PaintKnob_BaseLook (benchmark::State& state)
{
    juce::LookAndFeel_V4 look;
    paintKnob (state, look);
}

void BM_PaintKnob_CustomLNF (benchmark::State& state)
{
    CustomLNF look;
    paintKnob (state, look);
}

// Five repetitions each; only the aggregates over them are reported.
BENCHMARK (BM_Construct_BaseLook)->Repetitions (5)->ReportAggregatesOnly (true);
BENCHMARK (BM_Construct_CustomLNF)->Repetitions (5)->ReportAggregatesOnly (true);
BENCHMARK (BM_PaintList_BaseLook)->Repetitions (5)->ReportAggregatesOnly (true);
BENCHMARK (BM_PaintList_CustomLNF)->Repetitions (5)->ReportAggregatesOnly (true);
BENCHMARK (BM_PaintKnob_BaseLook)->Repetitions (5)->ReportAggregatesOnly (true);
BENCHMARK (BM_PaintKnob_CustomLNF)->Repetitions (5)->ReportAggregatesOnly (true);

} // namespace

int main (int argc, char** argv)
{
    // The GUI initialiser is needed for the components, images and fonts that the benchmarks
    // create.
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;

    // Each entry gives a label, the custom benchmark, the base benchmark and the target for their
    // ratio: the custom look may take up to twice as long to construct, and up to 1.5 times as
    // long to paint.
    return runWithRatios (argc, argv, { { "construct", "BM_Construct_CustomLNF", "BM_Construct_BaseLook", 2.0 },
                                        { "paint 13-row list", "BM_PaintList_CustomLNF", "BM_PaintList_BaseLook", 1.5 },
                                        { "paint knob", "BM_PaintKnob_CustomLNF", "BM_PaintKnob_BaseLook", 1.5 } });
}
