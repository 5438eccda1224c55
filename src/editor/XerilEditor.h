#pragma once

#include "editor/PortPanel.h"
#include "editor/EditorParts.h"
#include "editor/EnvelopePanel.h"
#include "editor/FileDialogs.h"
#include "editor/PresetBar.h"
#include "editor/Sections.h"
#include "link/LinkView.h"
#include "ui/CustomTabbedComponent.h"
#include "ui/KeptBackdrop.h"
#include "ui/StyleSheet.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>
#include <vector>

// The plug-in's window: a fixed 1000 x 670 with the MIDI port panel and the preset bar along the
// top, on a radial gradient, and below them the instrument's sections: the four modulation slots
// as tabs on the left, the oscillators, the filter, the amplifier, the envelopes and the LFO. It
// mirrors the hardware link's news as the link's registered view.
class XerilEditor : public juce::AudioProcessorEditor,
                                     public juce::TooltipClient,
                                     public LinkView,
                                     public KeptBackdrop
{
public:
    // Message thread: the window over these parts of an instance, asking for files through the
    // dialogs.
    XerilEditor (EditorParts parts, std::shared_ptr<FileDialogs> dialogs);
    ~XerilEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    juce::String getTooltip() override;

    void flashSendIcon() override;
    void flashReceiveIcon() override;
    void refreshControl (int controllerRow, float plainValue) override;
    void markPresetModified() override;
    void refreshModulationCaption (int slot) override;

    juce::Image keptBackdrop() const override { return background; }
    juce::int64 keptBackdropKey() const override { return backgroundKey; }

    static constexpr int width = 1000;
    static constexpr int height = 670;

    // The section panels, built before the rest of the window and gone after it.
    std::array<TMod, 4> modPanels;
    std::array<TOsc, 4> oscPanels;
    TOscs oscsPanel;
    TVcf vcfPanel;
    TVca vcaPanel;
    std::array<TEg, 2> egPanels;
    TLfo lfoPanel;
    CustomTabbedComponent modTabs { juce::TabbedButtonBar::TabsAtLeft };

    // Every section panel: the modulation slots first, then in the order they are added to the
    // window.
    std::vector<SectionPanel*> sectionPanels();

    // The editor's look: installed on the editor, so every child without a look of its own draws
    // with it, and on the processor's tooltip window while the editor exists. Never the
    // process-wide default, which other instances' editors would then draw with. Nothing changes
    // it after it is built, so the open windows share one.
    juce::SharedResourcePointer<CustomLNF> sharedLnf;
    CustomLNF& lnf { sharedLnf.getObject() };
    PresetBar presetBar;
    PortPanel portPanel;

private:
    // Hands the link's news to the editor at about display rate.
    class LinkViewUpdates final : public juce::Timer
    {
    public:
        explicit LinkViewUpdates (HardwareLink& l) : link (l) {}
        void timerCallback() override;

    private:
        HardwareLink& link;
    };

    const EditorParts parts;

    // The control of each parameter row, for the link's mirror.
    std::array<MirroredControl*, ParameterRecords::numRows> mirrors {};

    std::array<juce::String, 4> modTabNames;

    std::vector<SectionPanel*> fixedPanels();
    juce::int64 backgroundKeyFor (int modSlot) const;
    juce::Image backgroundWithFixedLayers (int modSlot);
    void paintFixedLayerOf (SectionPanel&, juce::Graphics&);
    juce::Image background;
    juce::int64 backgroundKey = 0;
    LinkViewUpdates linkViewUpdates { parts.link };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XerilEditor)
};
