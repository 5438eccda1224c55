/*
 * Exercises the editor built by PluginFactory::createEditor with scripted file dialogs. It covers
 * the editor's fixed size, where the top strip sits and its child order, the background gradient,
 * and the rule that only the background carries a tooltip. It checks that the editor's look stays
 * its own and its tooltip window's, and returns to the process default when the editor closes. It
 * also covers view updates reaching an open editor but not a closed one, and the modulation
 * captions. Each test links a plug-in through LinkedPlugin and sets list parameters by row with
 * setChoice.
 */
#include "LinkTestSupport.h"
#include "ScriptedFileDialogs.h"
#include "WidgetGallery.h"

#include "core/ParameterRows.h"
#include "editor/ModulationCaptions.h"
#include "editor/XerilEditor.h"
#include "plugin/PluginFactory.h"

#include <gtest/gtest.h>

namespace
{
    std::unique_ptr<XerilEditor> openEditor (XerilProcessor& processor)
    {
        return PluginFactory::createEditor (processor, std::make_shared<ScriptedFileDialogs>());
    }

    // Compares red, green and blue within a tolerance and ignores alpha. For example, 0x50 against
    // 0x55 passes at tolerance 6 but fails at the default 3.
    bool near (juce::Colour a, juce::Colour b, int tolerance = 3)
    {
        return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
            && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
    }

    // Exact comparison: the bounds must match, and the first differing pixel returns false.
    bool sameImage (const juce::Image& a, const juce::Image& b)
    {
        if (a.getBounds() != b.getBounds())
            return false;

        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;

        return true;
    }

    // Sets a list parameter through its plain value, so index is the position in the list. row
    // picks the record whose ID names the parameter.
    void setChoice (LinkedPlugin& plugin, int row, int index)
    {
        plugin.setPlain (parameterRecords[row].ID, static_cast<float> (index));
    }
}

TEST (EditorWindow, IsAFixedWindowWithTheTopStripOnARadialGradient)
{
    LinkedPlugin plugin;
    const auto editor = openEditor (*plugin.processor);

    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 1000, 670));
    EXPECT_FALSE (editor->isResizable());
    EXPECT_EQ (editor->portPanel.getBounds(), juce::Rectangle<int> (0, 20, 650, 20));
    EXPECT_EQ (editor->presetBar.getBounds(), juce::Rectangle<int> (660, 20, 400, 20));
    // The top strip is added after the sections, the port panel last.
    const auto children = editor->getNumChildComponents();
    EXPECT_EQ (editor->getIndexOfChildComponent (&editor->presetBar), children - 2);
    EXPECT_EQ (editor->getIndexOfChildComponent (&editor->portPanel), children - 1);

    // The gradient shows around and through the panels: the centre colour just above the middle,
    // between two oscillator panels, the corner colour in the corners, and in between a tone
    // between the two.
    const auto image = WidgetGallery::renderComponent (*editor);
    EXPECT_TRUE (near (image.getPixelAt (500, 302), juce::Colour (0xFF505050), 6));
    EXPECT_TRUE (near (image.getPixelAt (0, 669), juce::Colour (0xFF160B0B), 6));
    EXPECT_TRUE (near (image.getPixelAt (999, 669), juce::Colour (0xFF160B0B), 6));

    // A point between the middle and a corner must have a red channel strictly between the corner
    // colour's and the centre colour's. A flat fill of either colour would fail this.
    const auto between = image.getPixelAt (250, 500);
    EXPECT_GT (between.getRed(), 0x16);
    EXPECT_LT (between.getRed(), 0x50);
}

// Only the editor itself may report a tooltip.
TEST (EditorWindow, OnlyTheBackgroundHasATooltip)
{
    LinkedPlugin plugin;
    const auto editor = openEditor (*plugin.processor);

    EXPECT_EQ (editor->getTooltip(), "New");

    // Walks every descendant recursively; any child that is a TooltipClient must report an empty
    // tooltip.
    std::function<void (juce::Component&)> expectNoTooltip = [&] (juce::Component& component)
    {
        for (auto* child : component.getChildren())
        {
            if (auto* client = dynamic_cast<juce::TooltipClient*> (child))
            {
                EXPECT_TRUE (client->getTooltip().isEmpty()) << child->getName() << " " << child->getTitle();
            }

            expectNoTooltip (*child);
        }
    };

    expectNoTooltip (*editor);
}

// The inner scope ends the editor's life before the last two checks. They confirm the tooltip
// window goes back to the process-wide look, and that the default look was never replaced.
TEST (EditorLook, BelongsToTheEditorAndItsTooltipWindowNotToTheProcess)
{
    LinkedPlugin plugin;
    auto& tooltipWindow = plugin.processor->tooltipWindow;
    auto& processWide = juce::LookAndFeel::getDefaultLookAndFeel();
    {
        const auto editor = openEditor (*plugin.processor);

        EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &processWide);
        EXPECT_EQ (&editor->getLookAndFeel(), &editor->lnf);
        EXPECT_EQ (&tooltipWindow.getLookAndFeel(), &editor->lnf);

        // Children without a look of their own, and the pop-up menus of the lists, which take
        // the list's look, draw with the editor's.
        EXPECT_EQ (&editor->presetBar.presetList.getLookAndFeel(), &editor->lnf);
        EXPECT_EQ (&editor->portPanel.inputBox.getLookAndFeel(), &editor->lnf);
    }

    EXPECT_EQ (&tooltipWindow.getLookAndFeel(), &processWide);
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &processWide);
}

// The second editor is rendered before and after the first one is destroyed. Identical pixels show
// that tearing down one editor's look leaves the other editor's components drawing as before.
TEST (EditorLook, ClosingOneInstancesEditorLeavesAnotherOnesDrawingAlone)
{
    LinkedPlugin first, second;
    auto firstEditor = openEditor (*first.processor);
    const auto secondEditor = openEditor (*second.processor);

    const auto before = WidgetGallery::renderComponent (*secondEditor);
    firstEditor.reset();
    const auto after = WidgetGallery::renderComponent (*secondEditor);

    EXPECT_EQ (&secondEditor->portPanel.channelBox.getLookAndFeel(), &secondEditor->lnf);
    EXPECT_TRUE (sameImage (before, after));
}

// deliverViewUpdates hands queued news to the open editor. Destination choice 2 must set the first
// caption to VCA LEVEL.
TEST (EditorLink, TheOpenEditorGetsTheNewsAndAClosedOneNothing)
{
    LinkedPlugin plugin;
    auto& processor = *plugin.processor;
    auto editor = openEditor (processor);

    setChoice (plugin, Rows::Mod::destination[0], 2);
    processor.hardwareLink->deliverViewUpdates();
    EXPECT_EQ (processor.captions.modDestNames[0], "VCA LEVEL");

    // News still waiting when the window closes is dropped, and a later change reaches nobody.
    setChoice (plugin, Rows::Mod::destination[0], 3);
    // The editor closes while choice 3 is still queued, and choice 4 follows with no editor. The
    // 50 ms dispatch loop gives any stray async message time to arrive before the caption is
    // checked.
    editor.reset();
    processor.hardwareLink->deliverViewUpdates();
    setChoice (plugin, Rows::Mod::destination[0], 4);
    processor.hardwareLink->deliverViewUpdates();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

    EXPECT_EQ (processor.captions.modDestNames[0], "VCA LEVEL");
    EXPECT_EQ (processor.presetBar.modifiedMarkArmed.load(), 1);
}

// A caption is source & modulator, a space-padded line break, then destination. The same string
// must come both from update and from joining the processor's three caption arrays.
TEST (ModulationCaptions, NameTheSlotsSourceModulatorAndDestination)
{
    struct Case
    {
        int slot, source, modulator, destination;
        const char* caption;
    };

    const Case cases[] = {
        { 0, 0, 0, 0, "BYPASS & BYPASS \n OFF" },
        { 1, 7, 12, 7, "AFTERTOUCH & CV-4 \n LFO RATE" },
        { 2, 4, 6, 1, "LFO & WHEEL \n VCF CUTOFF" },
        { 3, 12, 1, 5, "CV-4 & EG1 \n OSC 2-1 FM" },
    };

    LinkedPlugin plugin;
    auto& processor = *plugin.processor;

    for (const auto& c : cases)
    {
        setChoice (plugin, Rows::Mod::source[c.slot], c.source);
        setChoice (plugin, Rows::Mod::modulator[c.slot], c.modulator);
        setChoice (plugin, Rows::Mod::destination[c.slot], c.destination);

        EXPECT_EQ (ModulationCaptions::update (processor.editorParts(), c.slot), c.caption) << "slot " << c.slot;

        const auto index = static_cast<size_t> (c.slot);
        EXPECT_EQ (processor.captions.modSourceNames[index] + " & " + processor.captions.modModulatorNames[index] + " \n "
                       + processor.captions.modDestNames[index],
                   c.caption);
    }
}

TEST (ModulationCaptions, AreComputedWhenTheEditorOpens)
{
    LinkedPlugin plugin;
    auto& processor = *plugin.processor;

    setChoice (plugin, Rows::Mod::source[3], 7);
    // Without an editor the caption array still holds a placeholder; opening the editor computes
    // the real names.
    EXPECT_EQ (processor.captions.modSourceNames[3], "modSource4");

    const auto editor = openEditor (processor);
    EXPECT_EQ (processor.captions.modSourceNames[3], "AFTERTOUCH");
}
