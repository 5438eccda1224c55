/*
 * Tests the plugin window's section panels against an instance linked to a simulated instrument:
 * where each panel sits, how knobs, lists, switches and envelope fields turn user actions into
 * parameter changes and host gestures, and how changes from automation, presets, undo or the
 * instrument reach the controls without anything being sent back. OpenWindow connects the link
 * before the window exists and builds a fresh editor on each open(), so a test can reopen it and
 * see what it reads from stored values. Parameter changes reach the controls only when deliver()
 * runs, so tests set values, deliver, then compare. The knobCases and listCases tables drive most
 * tests, one row per control.
 */
#include "GoldenPictures.h"
#include "HostRecorder.h"
#include "LinkTestSupport.h"
#include "MouseEvents.h"
#include "ScriptedFileDialogs.h"
#include "WidgetGallery.h"

#include "core/ParameterRows.h"
#include "core/ReadoutText.h"
#include "editor/XerilEditor.h"
#include "plugin/PluginFactory.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <set>

namespace
{
    // The window open on an instance linked to the simulated instrument, with nothing sent yet.
    struct OpenWindow
    {
        // The instance, its link and the simulated instrument; it outlives every editor that
        // open() makes on it.
        LinkedPlugin plugin;
        // Replaced on each open(), so only the newest window is tested.
        std::unique_ptr<XerilEditor> editor;

        // The link is connected before the first window opens, so opening is checked against a
        // live link, as in OpeningTheWindowChangesAndSendsNothing.
        OpenWindow()
        {
            plugin.connect();
            open();
        }

        // On the desktop, so that its controls meet screen readers.
        void open()
        {
            // A new editor replaces the previous one; tests call open() again after changing
            // parameters to check that a new window reads the stored values rather than earlier
            // view updates.
            editor = PluginFactory::createEditor (*plugin.processor, std::make_shared<ScriptedFileDialogs>());
            // With no desktop flags; being on the desktop is what exposes its controls to
            // accessibility handlers.
            editor->addToDesktop (0);
        }

        // The link's news reach the window, as its delivery timer does it.
        void deliver() { plugin.link().deliverViewUpdates(); }

        // Frames that reached the instrument so far.
        size_t framesSent()
        {
            // Output still queued is drained first, so that the count covers everything sent so
            // far and not only what has already arrived.
            plugin.drainOutput();
            return plugin.simulator->arrivals().size();
        }

        // The panel of a parameter, brought to the front when it is a modulation tab's page.
        SectionPanel& panelOf (int row)
        {
            // The last panel holding a control for the row wins; the layout test checks that there
            // is exactly one, so the choice never matters.
            SectionPanel* found = nullptr;

            for (auto* panel : editor->sectionPanels())
                if (panel->controlFor (row) != nullptr)
                    found = panel;

            // Checked only in debug builds; with a release build a row no panel owns would be
            // dereferenced as null.
            jassert (found != nullptr);

            // The four modulation panels share one tabbed area, so a row found on one of them
            // switches the tabs to that slot before its controls are used.
            for (int slot = 0; slot < 4; ++slot)
                if (found == &editor->modPanels[static_cast<size_t> (slot)])
                    editor->modTabs.setCurrentTabIndex (slot);

            return *found;
        }

        // Null for every panel that is not an envelope panel, which is how callers tell envelope
        // rows apart.
        TEg* envelopePanelOf (int row) { return dynamic_cast<TEg*> (&panelOf (row)); }

        // A row indexes parameterRecords, whose ID names the parameter in the plugin.
        juce::RangedAudioParameter& parameter (int row) { return plugin.parameter (parameterRecords[row].ID); }
        float plain (int row) { return plugin.plainValue (parameterRecords[row].ID); }
    };

    // What the window shows for a parameter, as a plain value: the knob's value, the switch's
    // state, the list's selected row; for an envelope stage the number in its value field.
    float shownValue (OpenWindow& window, int row)
    {
        // Tries knob, then switch, then list; a row with none of these is taken to be an envelope
        // stage shown in a value field.
        auto& panel = window.panelOf (row);

        if (auto* knob = panel.knob (row))
            return static_cast<float> (knob->getValue());

        if (auto* toggle = panel.toggle (row))
            return toggle->getToggleState() ? 1.0f : 0.0f;

        if (auto* list = panel.list (row))
            return static_cast<float> (list->listBox->getSelectedRow());

        auto* envelope = window.envelopePanelOf (row);
        // The stage is the row's offset from the first envelope row modulo the stride, so both
        // envelopes' rows with the same offset map to the same field.
        const auto stage = static_cast<XyPadADSR::Axis> ((row - Rows::Eg::hold.base) % Rows::Eg::stride);
        return envelope->field (stage).getText().getFloatValue();
    }

    // The plain value the window is expected to show for a parameter's plain value.
    float expectedShown (OpenWindow& window, int row, float plain)
    {
        // Only rows that fall through to an envelope field get scaled; the same envelope panel may
        // hold knobs, lists or switches that show the plain value itself.
        if (window.envelopePanelOf (row) != nullptr && window.panelOf (row).knob (row) == nullptr
            && window.panelOf (row).list (row) == nullptr && window.panelOf (row).toggle (row) == nullptr)
        {
            const auto stage = (row - Rows::Eg::hold.base) % Rows::Eg::stride;
            const auto isLevel = stage == XyPadADSR::sustain || stage == XyPadADSR::release;
            // Level stages round down a float product, time stages use integer division: for plain
            // 512 both give 49 (512 times 99 over 1023 is 49.55), and 1023 gives 99.
            return isLevel ? std::floor (plain * 99.0f / 1023.0f) : static_cast<float> ((static_cast<int> (plain) * 99) / 1023);
        }

        // Knobs, switches and lists show the plain value unchanged, so no scaling applies.
        return plain;
    }

    float randomPlain (const ParameterRecord& record, std::mt19937& random)
    {
        // The highest plain value each kind takes: 1023 for continuous parameters, the last choice
        // index for lists, 1 for switches; the draw includes both ends.
        const auto top = record.kind == ParameterRecord::continuous ? 1023 : (record.kind == ParameterRecord::list ? record.choices.size() - 1 : 1);
        return static_cast<float> (std::uniform_int_distribution<int> (0, top) (random));
    }

    // Every knob of the window with its accessible name, its readout at 0, 512 and 1023, and the
    // value to which a double-click (or an Alt-click) returns it.
    struct KnobCase
    {
        // The parameter row the knob controls.
        int row;
        // Expected accessible title, which is also the knob's own title.
        juce::String title;
        // Readout texts for positions 0, 512 and 1023, in that order.
        juce::StringArray readouts;
        // Plain value restored by a double-click or an Alt-click.
        double doubleClickValue;
    };

    // Each array lists the readouts at positions 0, 512 and 1023 for one readout style.
    const juce::StringArray readsSemitones { "-24", "0", "24" }, plusMinus50 { "-50", "0", "50" },
                            zeroTo99 { "0", "50", "99" }, zeroTo12 { "0", "6", "12" };

    std::vector<KnobCase> knobCases()
    {
        std::vector<KnobCase> cases;

        // Each of the four slots adds five oscillator knobs and two modulation knobs; mod Coarse
        // and Fine return to 511 while centred oscillator knobs return to 512.
        for (int i = 0; i < 4; ++i)
        {
            using namespace Rows::Osc;
            const auto osc = "Osc " + juce::String (i + 1) + " ";
            cases.push_back ({ semitones[i], osc + "SemTon", readsSemitones, 512 });
            cases.push_back ({ detune[i], osc + "Detune", plusMinus50, 512 });
            cases.push_back ({ waveShape[i], osc + "Shape", zeroTo99, 0 });
            cases.push_back ({ phase[i], osc + "Phase", zeroTo99, 0 });
            cases.push_back ({ mixLevel[i], osc + "Level", zeroTo99, 0 });

            const auto mod = "Mod " + juce::String (i + 1) + " ";
            cases.push_back ({ Rows::Mod::coarse[i], mod + "Coarse", plusMinus50, 511 });
            cases.push_back ({ Rows::Mod::fine[i], mod + "Fine", plusMinus50, 511 });
        }

        // Only oscillators 1 and 3 carry an FM depth knob, matching the child counts checked in
        // the layout test.
        cases.push_back ({ Rows::Osc::fmDepth1, "Osc 1 FM 2-1", zeroTo99, 0 });
        cases.push_back ({ Rows::Osc::fmDepth3, "Osc 3 FM 4-3", zeroTo99, 0 });
        cases.push_back ({ Rows::Oscs::pitchBendRange, "Oscillators PBRang", zeroTo12, 0 });
        cases.push_back ({ Rows::Oscs::portamentoTime, "Oscillators PortA", zeroTo99, 0 });
        cases.push_back ({ Rows::Oscs::envelopeAttack, "Oscillators Env A", zeroTo99, 0 });
        cases.push_back ({ Rows::Oscs::envelopeDecay, "Oscillators Env D", zeroTo99, 0 });
        cases.push_back ({ Rows::Lfo::rate, "LFO Rate", zeroTo99, 0 });
        cases.push_back ({ Rows::Lfo::slope, "LFO Slope", plusMinus50, 512 });
        cases.push_back ({ Rows::Lfo::phase, "LFO Phase", zeroTo99, 0 });
        cases.push_back ({ Rows::Lfo::vibratoRate, "LFO VibrRate", zeroTo99, 0 });
        cases.push_back ({ Rows::Vcf::cutoff, "VCF Cutoff", zeroTo99, 1023 });
        cases.push_back ({ Rows::Vcf::resonance, "VCF Res", zeroTo99, 0 });
        cases.push_back ({ Rows::Vcf::amount, "VCF Amount", plusMinus50, 511 });
        cases.push_back ({ Rows::Vca::amount, "VCA Amount", zeroTo99, 0 });
        cases.push_back ({ Rows::Vca::drive, "VCA Drive", zeroTo99, 0 });
        cases.push_back ({ Rows::Vca::volume, "VCA Volume", zeroTo99, 1023 });
        return cases;
    }

    // Every list of the window, and whether a click on it while a drag holds its parameter's
    // gesture open is applied (closing the gesture) or ignored.
    struct ListCase
    {
        // The list's parameter row.
        int row;
        // Expected title of the list and of its list box's accessibility handler.
        juce::String title;
        // True when a click during another control's open gesture changes the value and ends that
        // gesture; false when it is dropped and the gesture stays open.
        bool clickDuringGestureApplies;
    };

    std::vector<ListCase> listCases()
    {
        std::vector<ListCase> cases;

        for (int i = 0; i < 4; ++i)
        {
            const auto n = juce::String (i + 1);
            cases.push_back ({ Rows::Osc::waveMode[i], "Osc " + n + " Wavemode", true });
            cases.push_back ({ Rows::Mod::source[i], "Mod " + n + " Source", false });
            cases.push_back ({ Rows::Mod::modulator[i], "Mod " + n + " Modulator", false });
            cases.push_back ({ Rows::Mod::destination[i], "Mod " + n + " Destination", false });
        }

        for (int i = 0; i < 2; ++i)
            cases.push_back ({ Rows::Eg::retrig[i], "Env " + juce::String (i + 1) + " Retrig", true });

        cases.push_back ({ Rows::Oscs::keyboardMode, "Oscillators KBDMod", true });
        cases.push_back ({ Rows::Oscs::envelopeRetrig, "Oscillators Retrig", true });
        cases.push_back ({ Rows::Lfo::form, "LFO Form", false });
        cases.push_back ({ Rows::Lfo::retrig, "LFO Retrig", false });
        cases.push_back ({ Rows::Vcf::envelopeSource, "VCF Source", false });
        cases.push_back ({ Rows::Vca::envelopeSource, "VCA Source", false });
        return cases;
    }

    // A row that has no component fails the test but returns only from this helper, so the caller
    // goes on with its next step.
    void clickRow (CustomListBoxComponent& list, int row)
    {
        auto* rowComponent = list.listBox->getRowComponent (row);
        ASSERT_NE (rowComponent, nullptr) << list.getTitle() << " row " << row;
        mouse::click (*rowComponent);
    }

    // A click on a switch as the framework reports it: the state flips and the listeners hear it.
    void clickSwitch (juce::ToggleButton& button) { button.setToggleState (! button.getToggleState(), juce::sendNotificationSync); }
}

// Every parameter row belongs to exactly one section panel, and each panel sits at fixed bounds
// directly inside the editor.
TEST (SectionLayout, EveryParameterHasExactlyOneControlAndEveryPanelItsPlace)
{
    OpenWindow window;
    auto& editor = *window.editor;

    // Counts owners across all panels, so both an unowned row (0) and a shared row (2) fail.
    for (int row = 0; row < ParameterRecords::numRows; ++row)
    {
        auto owners = 0;
        for (auto* panel : editor.sectionPanels())
            owners += panel->controlFor (row) != nullptr ? 1 : 0;

        EXPECT_EQ (owners, 1) << parameterRecords[row].ID;
    }

    // Bounds are relative to the editor, since each component's parent is checked to be the editor
    // itself.
    const std::pair<juce::Component*, juce::Rectangle<int>> places[] = {
        { &editor.modTabs, { 10, 60, 130, 600 } },      { &editor.oscPanels[0], { 159, 60, 400, 105 } },
        { &editor.oscPanels[1], { 159, 187, 400, 105 } }, { &editor.oscPanels[2], { 159, 313, 400, 105 } },
        { &editor.oscPanels[3], { 159, 435, 400, 105 } }, { &editor.oscsPanel, { 159, 560, 400, 100 } },
        { &editor.vcfPanel, { 580, 60, 190, 100 } },      { &editor.vcaPanel, { 790, 60, 190, 100 } },
        { &editor.egPanels[0], { 580, 180, 400, 170 } },  { &editor.egPanels[1], { 580, 370, 400, 170 } },
        { &editor.lfoPanel, { 580, 560, 400, 100 } },
    };

    for (const auto& [component, bounds] : places)
    {
        EXPECT_EQ (component->getBounds(), bounds) << component->getName();
        EXPECT_TRUE (component->isVisible());
        EXPECT_EQ (component->getParentComponent(), &editor);
    }

    // The modulation panels are the tabs' pages: the first in front, filling what the tab bar
    // leaves.
    EXPECT_EQ (editor.modTabs.getNumTabs(), 4);
    // The first slot is in front after opening; panelOf switches tabs only when a test asks for a
    // modulation row.
    EXPECT_EQ (editor.modTabs.getCurrentTabIndex(), 0);
    // A 30-pixel tab bar inside the 130-wide tab area leaves the 100 pixels a page is given, at
    // the area's full height of 600.
    EXPECT_EQ (editor.modTabs.getTabbedButtonBar().getWidth(), 30);
    EXPECT_EQ (editor.modPanels[0].getBounds().withPosition (0, 0), juce::Rectangle<int> (0, 0, 100, 600));

    // Oscillators 2 and 4 have no FM depth.
    EXPECT_NE (editor.oscPanels[0].knob (Rows::Osc::fmDepth1), nullptr);
    EXPECT_NE (editor.oscPanels[2].knob (Rows::Osc::fmDepth3), nullptr);
    // Panels without FM depth hold exactly two children fewer than the panels with it.
    EXPECT_EQ (editor.oscPanels[1].getNumChildComponents() + 2, editor.oscPanels[0].getNumChildComponents());
    EXPECT_EQ (editor.oscPanels[3].getNumChildComponents() + 2, editor.oscPanels[2].getNumChildComponents());
}

// Each list's position and height are fixed per panel, and its width fits its widest choice.
TEST (SectionLayout, ListsAreSizedFromTheirChoicesAsEachPanelSays)
{
    OpenWindow window;

    // Widths follow the widest choice; heights the row count in the panel's font and margins.
    const struct
    {
        // The parameter row of the list.
        int row;
        // Position inside the list's own panel.
        juce::Point<int> position;
        // Expected height; lists 144 high are allowed one row fewer than their count in the
        // row-fit check.
        int height;
    } cases[] = {
        { Rows::Osc::waveMode[1], { 102, 40 }, 50 },  { Rows::Oscs::keyboardMode, { 10, 40 }, 54 },
        { Rows::Oscs::envelopeRetrig, { 270, 40 }, 42 }, { Rows::Lfo::form, { 102, 40 }, 54 },
        { Rows::Lfo::retrig, { 214, 40 }, 42 },       { Rows::Mod::source[0], { 16, 40 }, 144 },
        { Rows::Mod::modulator[2], { 16, 208 }, 144 }, { Rows::Mod::destination[3], { 16, 378 }, 96 },
        { Rows::Vcf::envelopeSource, { 102, 40 }, 30 }, { Rows::Vca::envelopeSource, { 10, 40 }, 30 },
        { Rows::Eg::retrig[1], { 306, 45 }, 41 },
    };

    for (const auto& c : cases)
    {
        // panelOf brings a modulation slot forward first, so the lists of slots 1, 3 and 4 are
        // found on visible pages.
        auto* list = window.panelOf (c.row).list (c.row);
        ASSERT_NE (list, nullptr) << parameterRecords[c.row].ID;
        EXPECT_EQ (list->getPosition(), c.position) << parameterRecords[c.row].ID;
        EXPECT_EQ (list->getHeight(), c.height) << parameterRecords[c.row].ID;

        // Every row fits, and the widest choice is drawn whole.
        EXPECT_GE (list->listBox->getHeight(), 10 * (list->listBox->getNumRows() - (c.height == 144 ? 1 : 0)))
            << parameterRecords[c.row].ID;
        // The widest choice in the list box's font plus 5 pixels of margin must fit within the
        // list's width.
        auto widest = 0.0f;
        for (const auto& choice : parameterRecords[c.row].choices)
            widest = std::max (widest, list->listBox->listFont.getStringWidthFloat (choice));
        EXPECT_GE (static_cast<float> (list->getWidth()), widest + 5.0f) << parameterRecords[c.row].ID;
    }
}

// Each knob sets its parameter's plain value directly, reads out in its own style, and returns to
// its set value on double-click or Alt-click.
TEST (PanelPattern, KnobsChangeTheirParameterReadOutTheirPositionAndReturnToTheirValue)
{
    OpenWindow window;

    for (const auto& c : knobCases())
    {
        const auto& id = parameterRecords[c.row].ID;
        auto& panel = window.panelOf (c.row);
        auto* knob = panel.knob (c.row);
        ASSERT_NE (knob, nullptr) << id;

        EXPECT_EQ (knob->getTitle(), c.title) << id;
        EXPECT_EQ (knob->getDoubleClickReturnValue(), c.doubleClickValue) << id;
        // Knobs must never take keyboard focus, neither wanting it nor grabbing it on click, so a
        // host's keys keep working.
        EXPECT_FALSE (knob->getWantsKeyboardFocus() || knob->getMouseClickGrabsKeyboardFocus()) << id;

        // The knob's range is the parameter's plain range, so these are the values 0, 512 and 1023
        // themselves.
        const double positions[] = { 0.0, 512.0, 1023.0 };

        for (int k = 0; k < 3; ++k)
        {
            // Synchronous notification makes the parameter change before the following checks run.
            knob->setValue (positions[k], juce::sendNotificationSync);

            EXPECT_FLOAT_EQ (window.plain (c.row), static_cast<float> (positions[k])) << id;
            EXPECT_EQ (panel.readout (c.row)->getText(), c.readouts[k]) << id << " at " << positions[k];

            // The accessibility value must read as the on-screen readout, not the raw position.
            auto* handler = knob->getAccessibilityHandler();
            ASSERT_NE (handler, nullptr);
            EXPECT_EQ (handler->getTitle(), c.title);
            EXPECT_EQ (handler->getValueInterface()->getCurrentValueAsString(), c.readouts[k]) << id;
        }

        // A double-click returns the knob to its value, and so does an Alt-click.
        const auto away = c.doubleClickValue == 0.0 ? 1023.0 : 0.0;
        // The knob is moved to whichever end is not its return value, so the return is a real
        // change: return value 0 gives 1023, any other gives 0.
        knob->setValue (away, juce::sendNotificationSync);
        knob->mouseDoubleClick (mouse::at (*knob, { 18, 18 }, true, { 18, 18 }, {}, 2));
        EXPECT_EQ (knob->getValue(), c.doubleClickValue) << id;
        EXPECT_FLOAT_EQ (window.plain (c.row), static_cast<float> (c.doubleClickValue)) << id;

        knob->setValue (away, juce::sendNotificationSync);
        // A press and release both carrying Alt, with no drag between, acts like a double-click.
        knob->mouseDown (mouse::at (*knob, { 18, 18 }, true, { 18, 18 }, juce::ModifierKeys::altModifier));
        knob->mouseUp (mouse::at (*knob, { 18, 18 }, false, { 18, 18 }, juce::ModifierKeys::altModifier));
        EXPECT_EQ (knob->getValue(), c.doubleClickValue) << id;
        EXPECT_FLOAT_EQ (window.plain (c.row), static_cast<float> (c.doubleClickValue)) << id;
    }
}

// Clicking each row of a list sets its parameter to that row, and a newly opened window selects
// the stored row.
TEST (PanelPattern, ListRowsSendTheirChoiceAndANewWindowShowsTheStoredOne)
{
    OpenWindow window;

    for (const auto& c : listCases())
    {
        const auto& record = parameterRecords[c.row];
        auto* list = window.panelOf (c.row).list (c.row);
        ASSERT_NE (list, nullptr) << record.ID;
        EXPECT_EQ (list->getTitle(), c.title);
        EXPECT_EQ (list->listBox->getAccessibilityHandler()->getTitle(), c.title);

        // Rows run from 0 to last, and a row's normalized value is its index over last.
        const auto last = record.choices.size() - 1;

        // Descends from the last row so that each click after the first moves the value down by
        // one row.
        for (int r = last; r >= 0; --r)
        {
            clickRow (*list, r);
            // With 4 choices, row 2 must give a normalized value of 2/3.
            EXPECT_FLOAT_EQ (window.parameter (c.row).getValue(), static_cast<float> (r) / static_cast<float> (last))
                << record.ID << " row " << r;
            EXPECT_EQ (window.plain (c.row), static_cast<float> (r)) << record.ID;
            EXPECT_EQ (list->listBox->getAccessibilityHandler()->getValueInterface()->getCurrentValueAsString(), record.choices[r]);
        }
    }

    // Stored values, including those whose scaled value lies just below their index in single
    // precision (7/12 is 6.9999995 times 12), select their own row in a newly opened window.
    for (const auto& c : listCases())
    {
        const auto choices = parameterRecords[c.row].choices.size();
        // With 13 choices the index is 7 and the stored value 7/12, whose scaling back to an index
        // gives 6.9999995; the new window must still select row 7, not truncate to 6.
        const auto index = (choices * 7) / 12;
        window.parameter (c.row).setValueNotifyingHost (static_cast<float> (index) / static_cast<float> (choices - 1));
    }

    // A new window reads the stored values; no view updates were delivered to it.
    window.open();

    for (const auto& c : listCases())
    {
        const auto choices = parameterRecords[c.row].choices.size();
        EXPECT_EQ (window.panelOf (c.row).list (c.row)->listBox->getSelectedRow(), (choices * 7) / 12) << parameterRecords[c.row].ID;
    }
}

// A knob drag makes one begin, several changes and one end; a switch click makes exactly one
// begin, change and end.
TEST (PanelPattern, ADragIsOneGestureAndADiscreteEditOneCompleteGesture)
{
    OpenWindow window;
    HostRecorder host (*window.plugin.processor);

    for (const auto& c : knobCases())
    {
        const auto& id = parameterRecords[c.row].ID;
        auto* knob = window.panelOf (c.row).knob (c.row);
        host.events.clear();

        // Towards the far end of the knob's travel, so that every step changes the value.
        const auto up = knob->getValue() < 512.0 ? -1.0f : 1.0f;
        // The sign of every vertical offset follows which half of the travel the knob is in, and
        // all four offsets point the same way, so each step moves the value further instead of
        // stopping at an end.
        mouse::drag (*knob, { { 0, 5 * up }, { 0, 10 * up }, { 0, 20 * up }, { 5, 30 * up } });

        // The recorded events are printed on failure to show the order actually seen.
        EXPECT_EQ (host.count ("begin " + id), 1) << id << ": " << host.events.joinIntoString (", ");
        EXPECT_EQ (host.count ("end " + id), 1) << id;
        EXPECT_GE (host.count ("change " + id), 2) << id;
        EXPECT_TRUE (host.events[0].startsWith ("begin") && host.events.strings.getLast().startsWith ("end")) << id;
        // After the drag the processor must hold no gesture for the row.
        EXPECT_FALSE (window.plugin.processor->edits.isInGesture (c.row)) << id;

        // A gesture that is already open (another control holds it) is not begun again.
        window.plugin.processor->edits.begin (c.row);
        // Cleared after the manual begin, so only the drag's own events count: it adds no begin
        // but still ends the open gesture once.
        host.events.clear();
        mouse::drag (*knob, { { 0, 10 } });
        EXPECT_EQ (host.count ("begin " + id), 0) << id;
        EXPECT_EQ (host.count ("end " + id), 1) << id;
    }

    // Rows without a switch are skipped, so this loop only checks switches.
    for (int row = 0; row < ParameterRecords::numRows; ++row)
    {
        auto* toggle = window.panelOf (row).toggle (row);

        if (toggle == nullptr)
            continue;

        const auto& id = parameterRecords[row].ID;
        EXPECT_FALSE (toggle->getWantsKeyboardFocus() || toggle->getMouseClickGrabsKeyboardFocus()) << id;

        for (int click = 0; click < 2; ++click)
        {
            // Two clicks per switch test both directions whatever its starting state.
            const auto on = ! toggle->getToggleState();
            host.events.clear();
            clickSwitch (*toggle);
            // Exactly three events in order, the change carrying the normalized value to four
            // decimals.
            EXPECT_EQ (host.events, juce::StringArray ("begin " + id, "change " + id + (on ? " 1.0000" : " 0.0000"), "end " + id))
                << host.events.joinIntoString (", ");
            EXPECT_EQ (window.plain (row), on ? 1.0f : 0.0f) << id;
        }
    }
}

// Each list gets a fresh window and recorder, so a gesture left open by one case cannot reach the
// next.
TEST (PanelPattern, AListClickDuringADragIsAppliedOrIgnoredAsItsPanelSays)
{
    for (const auto& c : listCases())
    {
        OpenWindow window;
        HostRecorder host (*window.plugin.processor);
        const auto& id = parameterRecords[c.row].ID;
        auto* list = window.panelOf (c.row).list (c.row);
        const auto before = window.plain (c.row);
        // Targets row 1 unless the value is already 1, so the click always asks for a different
        // row.
        const auto target = before == 1.0f ? 0 : 1;

        // As a drag leaves it: the parameter's gesture open and listed.
        window.plugin.processor->edits.begin (c.row);
        // Cleared after the manual begin so that only the click's own events are recorded.
        host.events.clear();

        clickRow (*list, target);

        // An applied click changes the value and ends the gesture it found open without starting
        // another.
        if (c.clickDuringGestureApplies)
        {
            EXPECT_EQ (window.plain (c.row), static_cast<float> (target)) << id;
            EXPECT_EQ (host.count ("begin " + id), 0) << id;
            EXPECT_EQ (host.count ("end " + id), 1) << id;
            EXPECT_FALSE (window.plugin.processor->edits.isInGesture (c.row)) << id;
        }
        else
        {
            // An ignored click must leave value, host, gesture and link all untouched.
            EXPECT_EQ (window.plain (c.row), before) << id;
            EXPECT_TRUE (host.events.isEmpty()) << id << ": " << host.events.joinIntoString (", ");
            EXPECT_TRUE (window.plugin.processor->edits.isInGesture (c.row)) << id;
            // Nothing reached the instrument either, since the value never changed.
            EXPECT_EQ (window.framesSent(), 0u) << id;
        }
    }
}

// Creating the window and delivering pending view updates must neither tell the host anything nor
// send anything to the instrument.
TEST (PanelPattern, OpeningTheWindowChangesAndSendsNothing)
{
    LinkedPlugin plugin;
    plugin.connect();
    HostRecorder host (*plugin.processor);

    const auto editor = PluginFactory::createEditor (*plugin.processor, std::make_shared<ScriptedFileDialogs>());
    // Updates are delivered before checking, so changes the window would make while taking them in
    // are caught too.
    plugin.link().deliverViewUpdates();
    plugin.drainOutput();

    EXPECT_TRUE (host.events.isEmpty()) << host.events.joinIntoString (", ");
    EXPECT_TRUE (plugin.simulator->arrivals().empty());
}

// For each source of change, every control and readout ends up showing the new values, the window
// adds no host changes or gestures, and the instrument holds each changed value.
TEST (Mirror, EveryChangeFromAnySourceMovesItsControlAndItsReadoutWithoutSendingOrGestures)
{
    enum class Source
    {
        hostAutomation,
        presetLoad,
        hostUndo,
        instrument
    };

    for (const auto source : { Source::hostAutomation, Source::presetLoad, Source::hostUndo, Source::instrument })
    {
        OpenWindow window;
        // A distinct fixed seed per source keeps each run reproducible while varying the values
        // between sources.
        std::mt19937 random (static_cast<unsigned> (source) + 11u);
        std::map<int, float> wanted;

        for (int row = 0; row < ParameterRecords::numRows; ++row)
            wanted[row] = randomPlain (parameterRecords[row], random);

        // The state a host's undo goes back to, and a preset holding the wanted values.
        juce::MemoryBlock undoState;
        // Undo and preset loads need the wanted values stored first: they are set, captured, then
        // overwritten.
        if (source == Source::hostUndo || source == Source::presetLoad)
        {
            for (const auto& [row, plain] : wanted)
                window.plugin.setPlain (parameterRecords[row].ID, plain);

            if (source == Source::hostUndo)
                window.plugin.processor->getStateInformation (undoState);
            else
                ASSERT_TRUE (window.plugin.processor->presetStore->savePreset ("Wanted"));

            // Every parameter is set to a value other than its wanted one (0 becomes 1, anything
            // else 0), so the restore must change each of them.
            for (const auto& [row, plain] : wanted)
                window.plugin.setPlain (parameterRecords[row].ID, plain == 0.0f ? 1.0f : 0.0f);

            // The window takes in the overwritten values before the source acts, so its controls
            // start away from the wanted ones.
            window.deliver();
        }

        // Frames sent during setup are excluded from the comparison below.
        const auto sentBefore = window.framesSent();

        // Created after setup so that only events from the source and the window are recorded.
        HostRecorder host (*window.plugin.processor);
        std::set<int> changed;

        // Only rows whose value differs before the change must reach the instrument; with
        // automation or the instrument some defaults may already match.
        for (const auto& [row, plain] : wanted)
            if (window.plain (row) != plain)
                changed.insert (row);

        switch (source)
        {
            case Source::hostAutomation:
                for (const auto& [row, plain] : wanted)
                    window.plugin.setPlain (parameterRecords[row].ID, plain);
                break;
            case Source::presetLoad:
                ASSERT_TRUE (window.plugin.processor->presetStore->loadPreset ("Wanted"));
                break;
            case Source::hostUndo:
                window.plugin.processor->setStateInformation (undoState.getData(), static_cast<int> (undoState.getSize()));
                break;
            case Source::instrument:
                // Each mapped parameter is turned on the simulated instrument to the wire form of
                // its wanted value, then receiveAll takes the instrument's messages in.
                for (const auto& entry : SysexMap::entries())
                {
                    const auto row = parameterRecords.rowOf (entry.parameterID);
                    const auto& record = parameterRecords[row];
                    window.plugin.simulator->turnControl (entry.parameterID,
                                                          SysexMap::toWire (entry.kind, wanted[row], record.choices.size() - 1));
                }
                window.plugin.receiveAll();
                // The two parameters the instrument has no address for change only in the host.
                for (const auto id : { "AMP_VOLUME", "VIBR_RATE" })
                    window.plugin.setPlain (id, wanted[parameterRecords.rowOf (id)]);
                break;
        }

        // Counts are taken before delivery, so the comparison after it isolates what the window
        // did while showing the values.
        const auto hostBegins = host.count ("begin ");
        const auto hostChanges = host.count ("change ");

        window.deliver();

        for (const auto& [row, plain] : wanted)
        {
            // A wrong stored value stops the test, since every later check of the row would follow
            // from it.
            ASSERT_EQ (window.plain (row), plain) << parameterRecords[row].ID;
            EXPECT_EQ (shownValue (window, row), expectedShown (window, row, plain)) << parameterRecords[row].ID;

            // A knob's readout must show the knob's own text for its current value.
            if (auto* knob = window.panelOf (row).knob (row))
            {
                EXPECT_EQ (window.panelOf (row).readout (row)->getText(), knob->getTextFromValue (knob->getValue()))
                    << parameterRecords[row].ID;
            }
        }

        // Showing the values told the host nothing and opened no gesture; the instrument got every
        // changed value from the host and nothing of its own back.
        EXPECT_EQ (host.count ("change "), hostChanges) << "source " << static_cast<int> (source);
        EXPECT_EQ (host.count ("begin "), hostBegins);
        EXPECT_TRUE (noGestureOpen (window.plugin.processor->edits));

        const auto sent = window.framesSent() - sentBefore;

        // Values that came from the instrument are never echoed back to it; other sources may send
        // their changes on.
        if (source == Source::instrument)
        {
            EXPECT_EQ (sent, 0u);
        }

        // Every changed mapped parameter ends with its wire value on the instrument, whatever path
        // carried it there.
        for (const auto& entry : SysexMap::entries())
        {
            const auto row = parameterRecords.rowOf (entry.parameterID);

            if (changed.count (row) != 0)
            {
                EXPECT_EQ (window.plugin.simulator->valueOf (entry.parameterID),
                           SysexMap::toWire (entry.kind, wanted[row], parameterRecords[row].choices.size() - 1))
                    << entry.parameterID << " source " << static_cast<int> (source);
            }
        }
    }
}

// Each knob's readout follows values set from the host at both ends and the middle of its travel.
TEST (Mirror, ReadoutsFollowEveryValueOfEveryKnob)
{
    OpenWindow window;
    const float positions[] = { 0.0f, 512.0f, 1023.0f };

    for (int k = 0; k < 3; ++k)
    {
        // All knobs are set before a single delivery, so one batch of updates must move every
        // readout.
        for (const auto& c : knobCases())
            window.plugin.setPlain (parameterRecords[c.row].ID, positions[k]);

        window.deliver();

        for (const auto& c : knobCases())
        {
            auto& panel = window.panelOf (c.row);
            EXPECT_EQ (panel.knob (c.row)->getValue(), positions[k]) << parameterRecords[c.row].ID;
            EXPECT_EQ (panel.readout (c.row)->getText(), c.readouts[k]) << parameterRecords[c.row].ID;
        }
    }
}

// What a host shows for a parameter is the number the window shows for it, at every value a knob or
// an envelope field passes through, between steps and at negative readouts included.
TEST (Mirror, TheHostShowsTheNumbersTheWindowShows)
{
    // Values straddle the steps between displayed numbers and both ends, so host text and window
    // text must round the same way everywhere.
    OpenWindow window;
    const float values[] = { 0.0f, 10.0f, 255.0f, 256.0f, 269.0f, 300.0f, 511.0f, 512.0f, 1013.0f, 1018.0f, 1022.0f, 1023.0f };

    for (const auto value : values)
    {
        for (int row = 0; row < ParameterRecords::numRows; ++row)
            if (parameterRecords[row].kind == ParameterRecord::continuous)
                window.plugin.setPlain (parameterRecords[row].ID, value);

        window.deliver();

        for (int row = 0; row < ParameterRecords::numRows; ++row)
        {
            if (parameterRecords[row].kind != ParameterRecord::continuous)
                continue;

            auto& parameter = window.parameter (row);
            // Host text is the parameter's text for its current normalized value, limited to 100
            // characters.
            const auto hostText = parameter.getText (parameter.getValue(), 100);
            auto& panel = window.panelOf (row);

            // The stage is computed for every row but used only where the panel has no readout,
            // which is an envelope stage.
            const auto stage = static_cast<XyPadADSR::Axis> ((row - Rows::Eg::hold.base) % Rows::Eg::stride);
            const auto* readout = panel.readout (row);
            // Knob rows compare with their readout, envelope stage rows with the stage's value
            // field.
            const auto shown = readout != nullptr ? readout->getText() : window.envelopePanelOf (row)->field (stage).getText();
            EXPECT_EQ (hostText, shown) << parameterRecords[row].ID << " at " << value;
        }
    }
}

// Each modulation tab's name follows its slot's source, modulator and destination, both on
// delivery and in a newly opened window.
TEST (Mirror, TheModulationTabsTakeTheirSlotsRouting)
{
    OpenWindow window;
    window.plugin.setPlain ("MOD2_SRC", 4.0f);
    window.plugin.setPlain ("MOD2_CTRL", 6.0f);
    window.plugin.setPlain ("MOD2_DEST", 1.0f);
    window.deliver();

    EXPECT_EQ (window.editor->modTabs.getTabNames()[1], "LFO & WHEEL \n VCF CUTOFF");
    // The slot's source list selects the stored row too, not only the tab name.
    EXPECT_EQ (window.editor->modPanels[1].list (Rows::Mod::source[1])->listBox->getSelectedRow(), 4);

    // A new window takes them from the parameters too.
    window.plugin.setPlain ("MOD4_SRC", 7.0f);
    window.plugin.setPlain ("MOD4_CTRL", 0.0f);
    window.plugin.setPlain ("MOD4_DEST", 0.0f);
    // No delivery happens before this open; the new window must read the parameters directly.
    window.open();
    EXPECT_EQ (window.editor->modTabs.getTabNames()[3], "AFTERTOUCH & BYPASS \n OFF");
}

// Every control has a title starting with its section name, all titles are distinct, none takes
// keyboard focus, and accessible values follow changes.
TEST (Accessibility, EveryControlIsNamedAfterItsSectionAndNoneTakesTheKeyboard)
{
    OpenWindow window;
    juce::StringArray titles;

    for (auto* panel : window.editor->sectionPanels())
    {
        for (int row = 0; row < ParameterRecords::numRows; ++row)
        {
            if (panel->controlFor (row) == nullptr)
                continue;

            // Looks for a knob, then a switch, then a list; only envelope panels fall back to a
            // stage's value field.
            juce::Component* control = panel->knob (row);
            if (control == nullptr) control = panel->toggle (row);
            if (control == nullptr) control = panel->list (row);
            if (auto* envelope = dynamic_cast<TEg*> (panel); envelope != nullptr && control == nullptr)
                control = &envelope->field (static_cast<XyPadADSR::Axis> ((row - Rows::Eg::hold.base) % Rows::Eg::stride));

            ASSERT_NE (control, nullptr) << parameterRecords[row].ID;
            // The section name and a space start each title, so no title is merely prefixed by a
            // longer section name.
            EXPECT_TRUE (control->getTitle().startsWith (panel->spec().section + " ")) << control->getTitle();
            titles.add (control->getTitle());
        }

        // Nothing in a section panel wants the keys a host uses.
        std::function<void (juce::Component&)> visit = [&] (juce::Component& c)
        {
            // Fails only for components that both want keyboard focus and grab it on a click.
            EXPECT_FALSE (c.getWantsKeyboardFocus() && c.getMouseClickGrabsKeyboardFocus())
                << panel->spec().section << ": " << c.getTitle() << " " << typeid (c).name();
            for (auto* child : c.getChildren())
                visit (*child);
        };
        visit (*panel);
    }

    // One title per row, and none repeated across the whole window.
    EXPECT_EQ (titles.size(), ParameterRecords::numRows);
    auto unique = titles;
    unique.removeDuplicates (false);
    EXPECT_EQ (unique.size(), titles.size());

    // A switch tells its state, an envelope field its number.
    auto* cycle = window.editor->egPanels[1].toggle (Rows::Eg::cycle[1]);
    // The second envelope panel's switch is named after its own section, then reports its checked
    // state after a click.
    EXPECT_EQ (cycle->getTitle(), "Env 2 Cycle");
    clickSwitch (*cycle);
    EXPECT_TRUE (cycle->getAccessibilityHandler()->getCurrentState().isChecked());
    auto& release = window.editor->egPanels[0].field (XyPadADSR::release);
    EXPECT_EQ (release.getTitle(), "Env 1 Release");

    // Values follow changes from elsewhere: an envelope field and a knob after automation.
    window.plugin.setPlain ("EG1_RELEASE", 1023.0f);
    // FLT_AMOUNT is the VCF amount, whose readout at 0 is -50 in the plus/minus 50 style.
    window.plugin.setPlain ("FLT_AMOUNT", 0.0f);
    // Accessible values are read after delivery, the same point at which the controls move.
    window.deliver();

    auto* field = release.getAccessibilityHandler();
    ASSERT_NE (field, nullptr);
    EXPECT_EQ (field->getTitle(), "Env 1 Release");
    ASSERT_NE (field->getValueInterface(), nullptr);
    // The release field at 1023 reads 99, the same number the field shows on screen.
    EXPECT_EQ (field->getValueInterface()->getCurrentValueAsString(), "99");

    auto* amount = window.editor->vcfPanel.knob (Rows::Vcf::amount)->getAccessibilityHandler();
    ASSERT_NE (amount, nullptr);
    EXPECT_EQ (amount->getValueInterface()->getCurrentValueAsString(), "-50");
}

// The window keeps the frame of the modulation slot on show in its background picture; each
// choice of tab must show that slot's own frame and title, as the panel would paint them itself.
TEST (WindowPicture, TheChosenModulationSlotShowsItsOwnTitle)
{
    // Not connected; only drawing is tested here.
    LinkedPlugin plugin;
    const auto editor = PluginFactory::createEditor (*plugin.processor, std::make_shared<ScriptedFileDialogs>());
    // The title area in a modulation panel's own coordinates.
    const juce::Rectangle<int> insideTitle (10, 2, 30, 11);

    // Counts pixels whose ARGB values differ; zero means the two renders are identical in that
    // area.
    const auto differingPixels = [] (const juce::Image& a, const juce::Image& b)
    {
        auto count = 0;

        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y).getARGB() != b.getPixelAt (x, y).getARGB())
                    ++count;

        return count;
    };

    // Slot 1 comes back at the end after the others, so a picture left over from an earlier slot
    // would show as a difference.
    for (const int slot : { 0, 2, 1, 3, 0 })
    {
        SCOPED_TRACE ("slot " + juce::String (slot + 1));
        editor->modTabs.setCurrentTabIndex (slot);
        auto& panel = editor->modPanels[static_cast<size_t> (slot)];
        // The editor's render is clipped to the front panel's title area, mapped into the editor's
        // coordinates.
        const auto shown = WidgetGallery::renderComponent (*editor).getClippedImage (editor->getLocalArea (&panel, insideTitle));

        // A separate modulation panel for the same slot, at the same bounds, gives the picture the
        // slot paints by itself.
        TMod alone (slot, plugin.processor->editorParts());
        alone.setBounds (panel.getBounds());
        const auto own = WidgetGallery::renderComponent (alone).getClippedImage (insideTitle);

        EXPECT_EQ (differingPixels (shown, own), 0);
    }
}

// The whole window's render must match the stored reference image in the test data folder.
TEST (WindowPicture, TheWholeWindowMatchesItsReferencePicture)
{
    LinkedPlugin plugin;
    const auto editor = PluginFactory::createEditor (*plugin.processor, std::make_shared<ScriptedFileDialogs>());

    const auto render = WidgetGallery::renderComponent (*editor);
    // An empty text means the render matched; any other text describes the mismatch and is
    // printed.
    const auto failure = GoldenPictures::check (render, juce::File (XERIL_TEST_DATA_DIR).getChildFile ("window.png"));
    EXPECT_TRUE (failure.isEmpty()) << failure;
}

// A readout shows one of its own numbers for every position and value, a position beyond the
// knob's travel or one that is not a number included.
TEST (Readouts, ShowOneOfTheirNumbersForEveryValue)
{
    // Not-a-number and infinite positions must still yield a readout that the knob can show.
    constexpr auto nan = std::numeric_limits<double>::quiet_NaN();
    constexpr auto inf = std::numeric_limits<double>::infinity();

    // Positions run from 0 to 1: 0.5 reads 0 in semitones and 50 in the 0 to 99 style, values
    // beyond either end clamp to the nearest end, and not-a-number reads as the lowest number.
    const struct { Readout readout; double position; const char* text; } cases[] = {
        { Readout::semitones, nan, "-24" },      { Readout::semitones, inf, "24" },       { Readout::semitones, -inf, "-24" },
        { Readout::semitones, 0.5, "0" },        { Readout::plusMinus50, nan, "-50" },    { Readout::plusMinus50, inf, "50" },
        { Readout::plusMinus50, 3.0, "50" },     { Readout::zeroTo99, nan, "0" },         { Readout::zeroTo99, inf, "99" },
        { Readout::zeroTo99, -1e300, "0" },      { Readout::zeroTo99, 0.5, "50" },        { Readout::pitchBendRange, nan, "0" },
        { Readout::pitchBendRange, 2.0, "12" },  { Readout::pitchBendRange, 1e300, "12" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (ReadoutText::numberText (c.readout, c.position, 1), c.text) << static_cast<int> (c.readout) << " at " << c.position;

    // The envelope value field takes a plain value: not-a-number and negative infinity read 0,
    // positive infinity and 1023 read 99.
    EXPECT_EQ (XyPadADSR::valueFieldText (nan), "0");
    EXPECT_EQ (XyPadADSR::valueFieldText (inf), "99");
    EXPECT_EQ (XyPadADSR::valueFieldText (-inf), "0");
    EXPECT_EQ (XyPadADSR::valueFieldText (1023.0), "99");
}
