#include "editor/XerilEditor.h"

#include "core/ParameterRows.h"
#include "editor/ModulationCaptions.h"
#include "link/HardwareLink.h"
#include "presets/PresetStore.h"
#include "ui/StandardCursors.h"

namespace
{
    constexpr int viewUpdateIntervalMs = 15;
}

void XerilEditor::LinkViewUpdates::timerCallback()
{
    link.deliverViewUpdates();
}

XerilEditor::XerilEditor (EditorParts p, std::shared_ptr<FileDialogs> dialogs)
    : juce::AudioProcessorEditor (p.processor),
      modPanels { TMod (0, p), TMod (1, p), TMod (2, p), TMod (3, p) },
      oscPanels { TOsc (0, p), TOsc (1, p), TOsc (2, p), TOsc (3, p) },
      oscsPanel (p),
      vcfPanel (p),
      vcaPanel (p),
      egPanels { TEg (0, p), TEg (1, p) },
      lfoPanel (p),
      presetBar (p.presetStore, p.presetBar, std::move (dialogs)),
      portPanel (p),
      parts (p)
{
    StandardCursors::keep();
    setLookAndFeel (&lnf);
    parts.tooltipWindow.setLookAndFeel (&lnf);

    const juce::Colour CustomLNF::*slotColours[] { &CustomLNF::modSlotColour1, &CustomLNF::modSlotColour2,
                                                    &CustomLNF::modSlotColour3, &CustomLNF::modSlotColour4 };

    // In the window before its tabs come, so that they are measured with the window's look: the
    // default look would measure every caption's text, glyph by glyph.
    addAndMakeVisible (modTabs);

    for (int slot = 0; slot < Rows::Mod::numSlots; ++slot)
    {
        const auto s = static_cast<size_t> (slot);
        modTabNames[s] = ModulationCaptions::update (parts, slot);
        modTabs.addTab (modTabNames[s], lnf.*slotColours[s], &modPanels[s], false);
    }

    modTabs.setOutline (0);
    modTabs.setIndent (0);
    modTabs.setTabBarDepth (30);

    for (auto& panel : modPanels)
        panel.setFixedLayerDrawnByWindow (true);

    for (auto* panel : fixedPanels())
    {
        panel->setFixedLayerDrawnByWindow (true);
        addAndMakeVisible (*panel);
    }

    // Nothing between the window and the controls of the panels paints, and no control lies on
    // another: the panels leave their fixed layers to the window, the port panel and the preset
    // bar paint nothing of their own.
    std::vector<juce::Component*> plainParents { &presetBar, &portPanel };

    for (auto* panel : sectionPanels())
        plainParents.push_back (panel);

    for (auto* parent : plainParents)
        for (auto* child : parent->getChildren())
            KeptBackdrop::markLyingOnIt (*child);

    for (auto* panel : sectionPanels())
        for (int row = 0; row < ParameterRecords::numRows; ++row)
            if (auto* control = panel->controlFor (row))
                mirrors[static_cast<size_t> (row)] = control;

    addAndMakeVisible (presetBar);
    addAndMakeVisible (portPanel);

    setSize (width, height);
    linkViewUpdates.startTimer (viewUpdateIntervalMs);
}

XerilEditor::~XerilEditor()
{
    parts.link.setView (nullptr);
    linkViewUpdates.stopTimer();

    parts.tooltipWindow.setLookAndFeel (nullptr);
    setLookAndFeel (nullptr);
}

// A radial gradient costs the software renderer a few hundred instructions a pixel, and the
// frames, titles and captions of the sections nearly as much again: together most of the cost of
// opening the window. Neither depends on any value, so they are drawn once into one picture that
// JUCE's image cache keeps while any window shows it (and for a few seconds after); opening and
// repainting the window only copy it. The modulation slot on show has its own copy of the
// picture with its frame and captions in it, since all four slots take turns at one place.
juce::int64 XerilEditor::backgroundKeyFor (int modSlot) const
{
    const auto base = static_cast<juce::int64> (0x5845524942470000LL) + getWidth() * 10000 + getHeight();
    return juce::isPositiveAndBelow (modSlot, static_cast<int> (modPanels.size())) ? base + 1 + modSlot : base;
}

juce::Image XerilEditor::backgroundWithFixedLayers (int modSlot)
{
    const auto baseHash = backgroundKeyFor (-1);
    auto base = juce::ImageCache::getFromHashCode (baseHash);

    if (! base.isValid())
    {
        base = juce::Image (juce::Image::RGB, getWidth(), getHeight(), false);
        juce::Graphics g (base);
        const auto centre = base.getBounds().toFloat().getCentre();
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF505050), centre, juce::Colour (0xFF160B0B), {}, true));
        g.fillAll();

        for (auto* panel : fixedPanels())
            paintFixedLayerOf (*panel, g);

        juce::ImageCache::addImageToCache (base, baseHash);
    }

    if (! juce::isPositiveAndBelow (modSlot, static_cast<int> (modPanels.size())))
        return base;

    const auto slotHash = backgroundKeyFor (modSlot);
    auto withSlot = juce::ImageCache::getFromHashCode (slotHash);

    if (! withSlot.isValid())
    {
        withSlot = base.createCopy();
        juce::Graphics g (withSlot);
        paintFixedLayerOf (modPanels[static_cast<size_t> (modSlot)], g);
        juce::ImageCache::addImageToCache (withSlot, slotHash);
    }

    return withSlot;
}

// Clipped to the panel, as its own paint would be: half of the frame's stroke lies outside.
void XerilEditor::paintFixedLayerOf (SectionPanel& panel, juce::Graphics& g)
{
    const juce::Graphics::ScopedSaveState state (g);
    g.setOrigin (getLocalPoint (&panel, juce::Point<int>()));
    g.reduceClipRegion (panel.getLocalBounds());
    panel.paintFixedLayer (g);
}

void XerilEditor::paint (juce::Graphics& g)
{
    const auto modSlot = modTabs.getCurrentTabIndex();
    const auto key = backgroundKeyFor (modSlot);

    if (background.getBounds() != getLocalBounds() || backgroundKey != key)
    {
        background = backgroundWithFixedLayers (modSlot);
        backgroundKey = key;
    }

    g.drawImageAt (background, 0, 0);
}

// The modulation panels take turns at one place as their tabs are chosen; every other panel
// stays put.
std::vector<SectionPanel*> XerilEditor::fixedPanels()
{
    auto panels = sectionPanels();
    panels.erase (panels.begin(), panels.begin() + static_cast<std::ptrdiff_t> (modPanels.size()));
    return panels;
}

std::vector<SectionPanel*> XerilEditor::sectionPanels()
{
    std::vector<SectionPanel*> panels;

    for (auto& panel : modPanels)
        panels.push_back (&panel);

    for (auto& panel : oscPanels)
        panels.push_back (&panel);

    panels.insert (panels.end(), { &oscsPanel, &vcfPanel, &vcaPanel, &egPanels[0], &egPanels[1], &lfoPanel });
    return panels;
}

void XerilEditor::resized()
{
    portPanel.setBounds (0, 20, 650, 20);
    presetBar.setBounds (660, 20, 400, 20);

    modTabs.setBounds (10, 60, 130, 600);
    oscPanels[0].setBounds (159, 60, 400, 105);
    oscPanels[1].setBounds (159, 187, 400, 105);
    oscPanels[2].setBounds (159, 313, 400, 105);
    oscPanels[3].setBounds (159, 435, 400, 105);
    oscsPanel.setBounds (159, 560, 400, 100);
    vcfPanel.setBounds (580, 60, 190, 100);
    vcaPanel.setBounds (790, 60, 190, 100);
    egPanels[0].setBounds (580, 180, 400, 170);
    egPanels[1].setBounds (580, 370, 400, 170);
    lfoPanel.setBounds (580, 560, 400, 100);
}

juce::String XerilEditor::getTooltip() { return "New"; }

void XerilEditor::flashSendIcon()
{
    if (portPanel.isShowing())
        portPanel.flashSend();
}

void XerilEditor::flashReceiveIcon()
{
    if (portPanel.isShowing())
        portPanel.flashReceive();
}

void XerilEditor::refreshControl (int controllerRow, float plainValue)
{
    if (! juce::isPositiveAndBelow (controllerRow, ParameterRecords::numRows))
        return;

    if (auto* control = mirrors[static_cast<size_t> (controllerRow)])
        control->showValue (plainValue);
}

void XerilEditor::markPresetModified() { presetBar.markPresetModified(); }

void XerilEditor::refreshModulationCaption (int slot)
{
    const auto s = static_cast<size_t> (slot);
    modTabNames[s] = ModulationCaptions::update (parts, slot);
    modTabs.setTabName (slot, modTabNames[s]);
}
