#pragma once

#include "editor/SectionPanel.h"
#include "editor/XyPadADSR.h"

#include <array>
#include <memory>

// Envelope generator 1 or 2 (index 0 or 1): the retrigger list and the cycle switch of the panel
// pattern, the envelope pad, and above it five value fields (hold, attack, decay, sustain,
// release) that show the stages and can be dragged up and down themselves. The fields only show
// a number, so they are labels: a read-only text editor costs more to build than the rest of the
// panel.
class TEg final : public SectionPanel
{
public:
    TEg (int index, const EditorParts&);
    ~TEg() override;

    void paintFixedLayer (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    // The stages are mirrored by the pad, which moves their points and rewrites their fields.
    MirroredControl* controlFor (int row) override;

    static constexpr int numStages = 5;

    juce::Label& field (XyPadADSR::Axis stage) { return fields[static_cast<size_t> (stage)]; }
    XyPadADSR& envelopePad() { return *pad; }

private:
    // A label that a screen reader meets as what it is: a value dragged up and down, named by its
    // title (a plain label would be named by its text, the number).
    class StageField final : public juce::Label
    {
        std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
    };

    class StageMirror final : public MirroredControl
    {
    public:
        StageMirror (XyPadADSR& p, XyPadADSR::Axis s) : pad (p), stage (s) {}
        void showValue (float) override { pad.refreshStage (stage); }

    private:
        XyPadADSR& pad;
        XyPadADSR::Axis stage;
    };

    int stageOf (const juce::Component*) const;

    const int index;
    std::unique_ptr<XyPadADSR> pad;
    std::array<StageField, numStages> fields;
    std::array<int, numStages> dragStartValues {};
    std::array<std::unique_ptr<StageMirror>, numStages> stageMirrors;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TEg)
};
