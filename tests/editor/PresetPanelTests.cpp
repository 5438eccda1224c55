/*
 * Drives the plug-in editor's preset bar end to end. Each test builds a processor on a temporary
 * preset folder and opens an editor whose file dialogs the test answers. It then presses buttons,
 * picks list entries or changes the cutoff parameter, and checks the list, the shared bar state,
 * the preset store, the parameter and the files on disk. Clicks and list changes are handled
 * through the message loop, so each action is followed by settle() before anything is read.
 * Case-table tests call begin() once per case, so every case starts from the same four presets, a
 * fresh processor and a fresh editor.
 */
#include "HostileFiles.h"
#include "LinkTestSupport.h"
#include "ScriptedFileDialogs.h"

#include "plugin/PluginProcessor.h"
#include "editor/PluginEditor.h"
#include "editor/PresetPanel.h"
#include "plugin/PluginFactory.h"
#include "presets/PresetManager.h"
#include "ui/StyleSheet.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include <unistd.h>

namespace
{
    // Sets an environment variable for as long as it lives.
    class ScopedEnvironment
    {
    public:
        // hadValue is initialised before oldValue reads it only because the fields are declared in
        // that order. The old value is captured before setenv replaces it; the last argument, 1,
        // lets setenv overwrite a value that is already set.
        ScopedEnvironment (const char* variable, const juce::String& value)
            : name (variable), hadValue (std::getenv (variable) != nullptr),
              oldValue (hadValue ? std::getenv (variable) : "")
        {
            setenv (name, value.toRawUTF8(), 1);
        }

        // Puts back exactly what was there: the old value if the variable existed, otherwise no
        // variable at all rather than an empty one.
        ~ScopedEnvironment()
        {
            if (hadValue)
                setenv (name, oldValue.toRawUTF8(), 1);
            else
                unsetenv (name);
        }

        // Copying is deleted so that only one object ever restores a given setting; two copies
        // would each restore it on destruction.
        ScopedEnvironment (const ScopedEnvironment&) = delete;
        ScopedEnvironment& operator= (const ScopedEnvironment&) = delete;

    private:
        // Only the pointer is kept, so the caller's string must outlive this object; every use
        // here passes a string literal.
        const char* name;
        const bool hadValue;
        // Holds its own copy of the old value, so the setenv in the constructor cannot change what
        // the destructor restores.
        const juce::String oldValue;
    };

    // Builds the whole text of a preset file with a single FLT_CUTOFF parameter, the value written
    // with one decimal place: presetText (444) gives value="444.0".
    juce::String presetText (float cutoff)
    {
        return "<?xml version=\"1.0\"?><Parameters><PARAM id=\"FLT_CUTOFF\" value=\"" + juce::String (cutoff, 1)
               + "\"/></Parameters>";
    }

    // Runs the message loop until everything posted so far has been handled, the work that it
    // posted in turn included: the list's change notifications and the buttons' clicks.
    void settle()
    {
        // Each round posts a marker behind every message already queued and runs the loop until
        // the marker has run. Work posted while those messages are handled queues behind the
        // marker and is handled in the next round, so three rounds cover three levels of posting.
        for (int round = 0; round < 3; ++round)
        {
            // The flag is shared with the posted lambda, so each keeps it alive whichever finishes
            // with it last.
            auto done = std::make_shared<bool> (false);
            juce::MessageManager::callAsync ([done] { *done = true; });

            // Each pass dispatches for at most one millisecond, so the flag is checked again
            // often.
            while (! *done)
                juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        }
    }

    // A plug-in whose preset folder is a fresh temporary one holding, oldest first,
    // DefaultPreset, Bass, Lead and Pad, which set the filter cutoff to 50, 100, 200 and 300, and
    // an editor whose file dialogs the test answers. The trash is in the temporary folder too.
    class PresetBarTest : public ::testing::Test
    {
    protected:
        // Pointing XDG_DATA_HOME at root/data makes deleted presets land in root/data/Trash, where
        // the delete tests look for them, and keeps the user's own trash untouched.
        PresetBarTest()
        {
            root.createDirectory();
            trashHome = std::make_unique<ScopedEnvironment> ("XDG_DATA_HOME", root.getChildFile ("data").getFullPathName());
        }

        // The editor goes before the processor it was created from. The environment is restored
        // before the whole temporary tree, trash included, is removed.
        ~PresetBarTest() override
        {
            editor.reset();
            processor.reset();
            trashHome.reset();
            root.deleteRecursively();
        }

        // A fresh plug-in on a fresh folder, with its editor open on the desktop (or not).
        void begin (bool showing = true)
        {
            // The old editor and processor are dropped before the folder is rebuilt, so saves and
            // deletions from an earlier case never carry over. Ages 0 to 3 give the four presets
            // their oldest-first order.
            editor.reset();
            processor.reset();
            folder.deleteRecursively();
            folder.createDirectory();
            writePreset ("DefaultPreset", 50, 0);
            writePreset ("Bass", 100, 1);
            writePreset ("Lead", 200, 2);
            writePreset ("Pad", 300, 3);

            // The processor is built over the freshly written folder; the editor created next
            // fills the list from it.
            processor = std::make_unique<MyPluginAudioProcessor> (MyPluginAudioProcessor::Setup { simulator, clock, true, folder });
            openEditor (showing);
        }

        void openEditor (bool showing = true)
        {
            // The editor gets the scripted dialogs, so a request it opens waits until the test
            // answers it with choose, cancel or answer.
            editor = PluginFactory::createEditor (*processor, dialogs);

            if (showing)
                show();
        }

        // A bar that is not on the desktop leaves a change's mark for later;
        // AMarkThatNoShowingBarTookIsLeftForTheNextChange relies on this.
        void show()
        {
            editor->setVisible (true);
            editor->addToDesktop (0);
        }

        void closeEditor() { editor.reset(); }

        // Written as another program would, with a modification time that puts it in its place.
        void writePreset (const juce::String& name, float cutoff, int age) const
        {
            // The modification time is baseTime plus age seconds, so age 2 gives baseTime + 2000
            // ms. A negative age, as for Aaa, sorts before DefaultPreset, and age 9 moves
            // DefaultPreset after Pad.
            const auto file = folder.getChildFile (name + ".preset");
            file.replaceWithText (presetText (cutoff));
            file.setLastModificationTime (juce::Time (baseTime + age * 1000));
        }

        PresetPanel& bar() { return editor->presetPanel; }
        PresetBarState& state() { return processor->presetBar; }
        PresetManager& store() { return *processor->presetManager; }

        // Reads the normalised value and converts it back to plain units, so tests compare against
        // the same numbers that presetText wrote.
        float cutoff()
        {
            auto& p = *processor->parameterTree.getParameter ("FLT_CUTOFF");
            return p.convertFrom0to1 (p.getValue());
        }

        // A change of the cutoff as a knob or the host makes it, and the link's news reaching
        // the editor.
        void edit (float plain)
        {
            // Goes through the host-notifying setter, as a knob or the host would, rather than
            // setting the bar's state directly.
            auto& p = *processor->parameterTree.getParameter ("FLT_CUTOFF");
            p.setValueNotifyingHost (p.convertTo0to1 (plain));
            // Tests read the bar right after edit without calling settle, so the editor has to
            // receive the change within this call.
            processor->midiProcessor->deliverViewUpdates();
        }

        void press (juce::Button& button)
        {
            // triggerClick does not run the click handler at once, so settle is needed before the
            // result can be checked.
            button.triggerClick();
            settle();
        }

        // What the list's pop-up menu does when the user picks an entry.
        void choose (int index)
        {
            // Selecting by index sends the list's change notification the way a pick from the menu
            // does; settle lets the load it triggers run.
            bar().presetList.setSelectedItemIndex (index);
            settle();
        }

        // From DefaultPreset, one step at a time.
        void goTo (int index)
        {
            // Only valid on an unmodified preset, since next on a modified one reloads it instead
            // of stepping. From a fresh begin, goTo (2) lands on Lead.
            for (int i = 0; i < index; ++i)
                press (bar().nextButton);
        }

        juce::String shown() { return bar().presetList.getText(); }

        juce::StringArray entries()
        {
            juce::StringArray names;

            // Returns the item texts in list order, which is the order the tests compare against.
            for (int i = 0; i < bar().presetList.getNumItems(); ++i)
                names.add (bar().presetList.getItemText (i));

            return names;
        }

        juce::StringArray files() const
        {
            juce::StringArray names;

            // Lists files only and does not recurse, so a Blocked.preset folder never appears. The
            // case-sensitive sort keeps comparisons independent of the order the folder walk
            // returns.
            for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*"))
                names.add (file.getFileName());

            names.sort (false);
            return names;
        }

        // Everything an action might change, in one comparable line.
        juce::String snapshot()
        {
            // Joins cutoff, bar state, the store's current preset, list entries and folder files
            // into one string. Comparing it before and after an action shows that a cancelled or
            // failed action changed nothing.
            return "cutoff " + juce::String (cutoff()) + ", name " + state().currentPresetName + ", index "
                   + juce::String (state().currentPresetIndex.load()) + ", armed "
                   + juce::String (state().modifiedMarkArmed.load()) + ", current " + store().getCurrentPreset()
                   + ", entries " + entries().joinIntoString ("|") + ", files " + files().joinIntoString ("|");
        }

        bool showsFailure()
        {
            // Counts as a failure only if the list's text colour was set explicitly and equals the
            // look-and-feel's unlinkedColour. The first check keeps a default colour that happens
            // to match from counting.
            return bar().presetList.isColourSpecified (juce::ComboBox::textColourId)
                   && bar().presetList.findColour (juce::ComboBox::textColourId) == CustomLNF().unlinkedColour;
        }

        // Uses a name that does not exist yet inside the temporary directory, so leftovers from an
        // earlier run cannot be mistaken for this run's files.
        const juce::File root { juce::File::getSpecialLocation (juce::File::tempDirectory)
                                    .getNonexistentChildFile ("xeril-preset-bar", {}, false) };
        const juce::File folder { root.getChildFile ("Presets") };
        const juce::File outside { root.getChildFile ("outside") };
        // A thousand seconds in the past, so every preset written here is older than any file the
        // code saves or imports during a test. That is why new presets appear last in the list.
        const juce::int64 baseTime = juce::Time::getCurrentTime().toMilliseconds() - 1000000;

        std::unique_ptr<ScopedEnvironment> trashHome;
        // The simulator is given the same clock, and the processor receives both.
        std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
        std::shared_ptr<TestSimulator> simulator = std::make_shared<TestSimulator> (*clock);
        std::shared_ptr<ScriptedFileDialogs> dialogs = std::make_shared<ScriptedFileDialogs>();
        std::unique_ptr<MyPluginAudioProcessor> processor;
        // Declared last, so even without the destructor's explicit resets the editor would be
        // destroyed before the processor and the objects it was built with.
        std::unique_ptr<MyPluginAudioProcessorEditor> editor;
    };
}

//==============================================================================
TEST_F (PresetBarTest, ListsTheFolderOldestFirstAndShowsTheLoadedPreset)
{
    begin();

    // The list follows modification time rather than the alphabet: Bass would otherwise come
    // first.
    EXPECT_EQ (entries(), juce::StringArray ({ "DefaultPreset", "Bass", "Lead", "Pad" }));

    // Item IDs are each entry's index plus one; ID 0 is the combo box's value for "nothing
    // selected".
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (bar().presetList.getItemId (i), i + 1);

    EXPECT_EQ (shown(), "DefaultPreset");
    EXPECT_EQ (bar().presetList.getSelectedId(), 1);
    EXPECT_EQ (bar().presetList.getTextWhenNothingSelected(), "No Preset Selected");
    // A cutoff of 50 shows that DefaultPreset was actually loaded, not just named.
    EXPECT_FLOAT_EQ (cutoff(), 50.0f);
}

TEST_F (PresetBarTest, ControlsSitLeftToRightInThePartOfTheBarThatTheWindowShows)
{
    begin();

    // The bar is at x 660 and 400 wide, so it may reach past the editor's right edge. This
    // rectangle, in the bar's own coordinates, is the part of it that lies inside the window.
    const auto visible = juce::Rectangle<int> (0, 0, editor->getWidth() - bar().getX(), bar().getHeight());
    const juce::Component* order[] = { &bar().previousButton, &bar().presetList, &bar().nextButton,
                                       &bar().saveButton, &bar().loadButton, &bar().deleteButton };

    EXPECT_EQ (bar().getBounds(), juce::Rectangle<int> (660, 20, 400, 20));

    for (size_t i = 0; i < std::size (order); ++i)
    {
        EXPECT_TRUE (visible.contains (order[i]->getBounds())) << order[i]->getBounds().toString();
        EXPECT_FALSE (order[i]->getBounds().isEmpty());

        if (i > 0)
        {
            // Each control must start at or after the previous one's right edge: no overlap, and
            // the order of the array above.
            EXPECT_LE (order[i - 1]->getRight(), order[i]->getX()) << i;
        }
    }
}

TEST_F (PresetBarTest, ScreenReadersHearWhatEachControlDoesAndTheBarNeverTakesFocus)
{
    begin();

    struct Case
    {
        juce::Button& button;
        const char* title;
    };

    // The bar's icon buttons have no readable text, so their accessibility titles are the only
    // names a screen reader gets.
    const Case cases[] = { { bar().saveButton, "Save preset" },         { bar().loadButton, "Import preset file" },
                           { bar().deleteButton, "Delete preset" },     { bar().previousButton, "Previous preset" },
                           { bar().nextButton, "Next preset" } };

    for (const auto& c : cases)
    {
        auto* handler = c.button.getAccessibilityHandler();
        ASSERT_NE (handler, nullptr) << c.title;
        EXPECT_EQ (handler->getTitle(), c.title);
        // Clicking a button or the list must not take keyboard focus from the rest of the editor;
        // focus is checked on every control and on the bar itself.
        EXPECT_FALSE (c.button.getWantsKeyboardFocus()) << c.title;
        EXPECT_FALSE (c.button.getMouseClickGrabsKeyboardFocus()) << c.title;
    }

    EXPECT_EQ (bar().presetList.getTitle(), "Preset");
    EXPECT_FALSE (bar().presetList.getWantsKeyboardFocus());
    EXPECT_FALSE (bar().presetList.getMouseClickGrabsKeyboardFocus());
    EXPECT_FALSE (bar().getWantsKeyboardFocus());
    EXPECT_FALSE (bar().getMouseClickGrabsKeyboardFocus());
}

//==============================================================================
TEST_F (PresetBarTest, PreviousAndNextStepOrReloadTheCurrentEntry)
{
    struct Case
    {
        const char* name;
        int start;
        bool modified;
        bool next;
        float cutoff;
        int index;
        const char* shown;
        float cutoffAfterAnotherPress;
    };

    // Worked example, "next on a modified entry reloads it": from Bass, edit to 999, then next
    // reloads Bass (100, index 1), and a second next steps to Lead (200). On the modified last
    // entry there is nothing to step to, so the edits and the " *" mark stay.
    const Case cases[] = {
        { "next steps forward", 1, false, true, 200, 2, "Lead", 300 },
        { "previous steps back", 2, false, false, 100, 1, "Bass", 50 },
        { "next on the last entry stays", 3, false, true, 300, 3, "Pad", 300 },
        { "previous on the first entry stays", 0, false, false, 50, 0, "DefaultPreset", 50 },
        { "next on a modified entry reloads it", 1, true, true, 100, 1, "Bass", 200 },
        { "previous on a modified entry reloads it", 2, true, false, 200, 2, "Lead", 100 },
        { "previous on the modified first entry reloads it", 0, true, false, 50, 0, "DefaultPreset", 50 },
        { "next on the modified last entry keeps the edits", 3, true, true, 999, 3, "Pad *", 999 },
    };

    for (const auto& c : cases)
    {
        begin();
        goTo (c.start);

        if (c.modified)
            edit (999);

        auto& button = c.next ? bar().nextButton : bar().previousButton;
        press (button);

        EXPECT_FLOAT_EQ (cutoff(), c.cutoff) << c.name;
        EXPECT_EQ (state().currentPresetIndex.load(), c.index) << c.name;
        EXPECT_EQ (shown(), c.shown) << c.name;
        EXPECT_EQ (state().currentPresetName, c.shown) << c.name;
        // While the marked name shows, nothing is selected, because "Pad *" is not an entry of the
        // list.
        EXPECT_EQ (bar().presetList.getSelectedItemIndex(), shown().endsWith (" *") ? -1 : c.index) << c.name;

        press (button);
        EXPECT_FLOAT_EQ (cutoff(), c.cutoffAfterAnotherPress) << c.name;
    }
}

TEST_F (PresetBarTest, AfterAnEntryIsChosenTheFirstStepReloadsIt)
{
    struct Case
    {
        bool next;
        float cutoffAfterAnotherPress;
    };

    for (const auto& c : { Case { true, 300 }, Case { false, 100 } })
    {
        begin();
        // Picking Lead loads it, but the state's name keeps DefaultPreset, so the next step treats
        // the chosen entry as not yet current.
        choose (2);

        EXPECT_FLOAT_EQ (cutoff(), 200.0f);
        EXPECT_EQ (shown(), "Lead");
        EXPECT_EQ (state().currentPresetIndex.load(), 2);
        EXPECT_EQ (state().currentPresetName, "DefaultPreset");

        // Changed on disk since it was chosen, so that a reload shows.
        writePreset ("Lead", 250, 2);
        auto& button = c.next ? bar().nextButton : bar().previousButton;
        // The first press reloads Lead from disk (250) instead of stepping. The second steps from
        // it: next to Pad (300), previous to Bass (100).
        press (button);

        EXPECT_FLOAT_EQ (cutoff(), 250.0f) << c.next;
        EXPECT_EQ (shown(), "Lead") << c.next;
        EXPECT_EQ (state().currentPresetIndex.load(), 2) << c.next;

        press (button);
        EXPECT_FLOAT_EQ (cutoff(), c.cutoffAfterAnotherPress) << c.next;
    }
}

TEST_F (PresetBarTest, OpeningTheEditorShowsTheStoresCurrentPresetAndLoadsNothing)
{
    begin();
    closeEditor();

    // Newer than the others, so it is no longer the first entry; and a value set while no
    // editor was open.
    writePreset ("DefaultPreset", 50, 9);
    edit (999);
    // The editor only finds and selects the store's current preset; the cutoff keeps 999, proving
    // that no load ran.
    openEditor();
    settle();

    EXPECT_FLOAT_EQ (cutoff(), 999.0f);
    EXPECT_EQ (shown(), "DefaultPreset");
    EXPECT_EQ (state().currentPresetIndex.load(), 3);
}

//==============================================================================
TEST_F (PresetBarTest, SaveWritesToThePresetFolderThenSelectsAndReloadsThePreset)
{
    struct Case
    {
        const char* chosen;
        const char* name;
        juce::StringArray entries;
    };

    // The name is the chosen file name without its last ".preset": "my.patch.preset" gives
    // "my.patch", and "Strings" gets the extension added. Saving over Bass gives it the newest
    // modification time, so it moves to the end of the list.
    const Case cases[] = {
        { "Keys.preset", "Keys", { "DefaultPreset", "Bass", "Lead", "Pad", "Keys" } },
        { "my.patch.preset", "my.patch", { "DefaultPreset", "Bass", "Lead", "Pad", "my.patch" } },
        { "Strings", "Strings", { "DefaultPreset", "Bass", "Lead", "Pad", "Strings" } },
        { "Bass.preset", "Bass", { "DefaultPreset", "Lead", "Pad", "Bass" } },
    };

    for (const auto& c : cases)
    {
        begin();
        edit (777);
        press (bar().saveButton);

        // Guards the reference taken next, which must name a request that was actually made.
        ASSERT_GT (dialogs->numRequests(), 0);
        const auto& request = dialogs->latest();
        EXPECT_EQ (request.mode, FileDialogs::Mode::save);
        EXPECT_EQ (request.title, "Please enter the name of the preset to save");
        EXPECT_EQ (request.startingFolder, folder);
        EXPECT_EQ (request.pattern, "*.preset");

        // The current preset's name is proposed, so that saving over it is one keystroke.
        EXPECT_EQ (request.suggestedName, "DefaultPreset.preset");

        // The folder the user picked does not count.
        ASSERT_TRUE (dialogs->choose (outside.getChildFile (c.chosen)));
        settle();

        // The file is read back from the preset folder, whatever folder the dialog returned.
        const auto xml = juce::parseXML (folder.getChildFile (juce::String (c.name) + ".preset"));
        ASSERT_NE (xml, nullptr) << c.chosen;
        EXPECT_DOUBLE_EQ (xml->getChildByAttribute ("id", "FLT_CUTOFF")->getDoubleAttribute ("value"), 777.0) << c.chosen;
        EXPECT_FALSE (outside.exists()) << c.chosen;

        EXPECT_EQ (entries(), c.entries) << c.chosen;
        EXPECT_EQ (shown(), c.name) << c.chosen;
        // The saved preset is always the newest file, so it is expected to be the last entry,
        // selected and current.
        EXPECT_EQ (bar().presetList.getSelectedItemIndex(), c.entries.size() - 1) << c.chosen;
        EXPECT_EQ (state().currentPresetIndex.load(), c.entries.size() - 1) << c.chosen;
        EXPECT_EQ (store().getCurrentPreset(), c.name) << c.chosen;
        EXPECT_FLOAT_EQ (cutoff(), 777.0f) << c.chosen;

        // Saved means unmodified: the next change marks the saved preset.
        edit (778);
        EXPECT_EQ (shown(), juce::String (c.name) + " *") << c.chosen;
    }
}

TEST_F (PresetBarTest, ImportCopiesTheChosenFileIntoTheFolderAndLoadsIt)
{
    begin();
    outside.createDirectory();
    const auto source = outside.getChildFile ("Strings.xml");
    // The source is named .xml, yet it is copied as Strings.preset: the name keeps the stem and
    // takes the preset extension.
    source.replaceWithText (presetText (444));

    press (bar().loadButton);

    const auto& request = dialogs->latest();
    EXPECT_EQ (request.mode, FileDialogs::Mode::openExisting);
    EXPECT_EQ (request.title, "Please select the preset to load");
    EXPECT_EQ (request.startingFolder, juce::File::getSpecialLocation (juce::File::userDesktopDirectory));
    EXPECT_EQ (request.pattern, "*.preset");

    ASSERT_TRUE (dialogs->choose (source));
    settle();

    EXPECT_TRUE (folder.getChildFile ("Strings.preset").existsAsFile());
    // The import copies the file, so the source in the outside folder is still there.
    EXPECT_TRUE (source.existsAsFile());
    EXPECT_EQ (entries(), juce::StringArray ({ "DefaultPreset", "Bass", "Lead", "Pad", "Strings" }));
    EXPECT_EQ (shown(), "Strings");
    EXPECT_EQ (state().currentPresetIndex.load(), 4);
    EXPECT_FLOAT_EQ (cutoff(), 444.0f);
}

TEST_F (PresetBarTest, DeleteTrashesTheCurrentPresetAndLoadsTheNewestUntilTheFolderIsEmpty)
{
    begin();

    struct Step
    {
        const char* deleted;
        const char* loaded;
        float cutoff;
    };

    // After each delete the newest remaining preset is loaded: deleting DefaultPreset loads Pad
    // (300), and so on. Deleting Bass leaves nothing to load, so the name is empty and the cutoff
    // keeps 100.
    const Step steps[] = { { "DefaultPreset", "Pad", 300 }, { "Pad", "Lead", 200 }, { "Lead", "Bass", 100 }, { "Bass", "", 100 } };

    for (const auto& step : steps)
    {
        press (bar().deleteButton);

        EXPECT_FALSE (folder.getChildFile (juce::String (step.deleted) + ".preset").exists()) << step.deleted;
        // The trash keeps the preset's file name under the Trash/files folder of the data home set
        // in the fixture.
        EXPECT_TRUE (root.getChildFile ("data/Trash/files").getChildFile (juce::String (step.deleted) + ".preset").existsAsFile())
            << step.deleted;
        EXPECT_EQ (shown(), step.loaded) << step.deleted;
        EXPECT_EQ (store().getCurrentPreset(), step.loaded) << step.deleted;
        EXPECT_FLOAT_EQ (cutoff(), step.cutoff) << step.deleted;
        EXPECT_FALSE (showsFailure()) << step.deleted;
    }

    // With no entries, the list selects ID 0 and the state's index falls back to 0.
    EXPECT_EQ (bar().presetList.getNumItems(), 0);
    EXPECT_EQ (bar().presetList.getSelectedId(), 0);
    EXPECT_EQ (state().currentPresetIndex.load(), 0);

    // Steps and changes on an empty list have nothing to act on.
    press (bar().nextButton);
    press (bar().previousButton);
    edit (5);
    EXPECT_EQ (shown(), "");
    EXPECT_EQ (state().currentPresetIndex.load(), 0);

    closeEditor();
    openEditor();
    // A reopened editor on an empty folder shows no name at all, and keeps the placeholder text
    // for an empty selection.
    EXPECT_EQ (shown(), "");
    EXPECT_EQ (bar().presetList.getTextWhenNothingSelected(), "No Preset Selected");
}

//==============================================================================
TEST_F (PresetBarTest, TheFirstChangeAfterALoadMarksThePresetOnceAndAReopenedEditorShowsTheMark)
{
    begin();

    edit (999);
    // The mark replaces the selection, so the selected ID becomes 0.
    EXPECT_EQ (shown(), "DefaultPreset *");
    EXPECT_EQ (bar().presetList.getSelectedId(), 0);
    // A change that marks the preset disarms the mark, so later changes do not mark it again.
    EXPECT_EQ (state().modifiedMarkArmed.load(), 0);

    // The rest of the series takes no mark.
    edit (998);
    EXPECT_EQ (state().modifiedMarkArmed.load(), 0);
    EXPECT_EQ (shown(), "DefaultPreset *");

    // A load starts a new series.
    press (bar().nextButton);
    press (bar().nextButton);
    EXPECT_EQ (shown(), "Bass");
    EXPECT_EQ (state().modifiedMarkArmed.load(), 1);
    edit (111);
    EXPECT_EQ (shown(), "Bass *");

    closeEditor();
    // The mark lives in the processor's bar state, so a new editor shows "Bass *" without any new
    // change.
    openEditor();
    EXPECT_EQ (shown(), "Bass *");
    EXPECT_EQ (bar().presetList.getSelectedId(), 0);
    EXPECT_FLOAT_EQ (cutoff(), 111.0f);

    // Previous on a modified entry reloads it, bringing the cutoff back from 111 to Bass's 100.
    press (bar().previousButton);
    EXPECT_EQ (shown(), "Bass");
    EXPECT_FLOAT_EQ (cutoff(), 100.0f);
}

TEST_F (PresetBarTest, AMarkThatNoShowingBarTookIsLeftForTheNextChange)
{
    // The editor exists but is not on the desktop.
    begin (false);

    edit (999);
    EXPECT_EQ (shown(), "DefaultPreset");
    EXPECT_EQ (state().currentPresetName, "DefaultPreset");
    // Because no showing bar took the mark, it stays armed, and the first change after show()
    // marks the preset.
    EXPECT_EQ (state().modifiedMarkArmed.load(), 1);

    show();
    edit (998);
    EXPECT_EQ (shown(), "DefaultPreset *");
}

TEST_F (PresetBarTest, ACancelledDialogChangesNothing)
{
    // Runs the same check for the save dialog and the import dialog.
    for (const auto isSave : { true, false })
    {
        begin();
        goTo (1);
        edit (777);
        // Taken after the edit, so the " *" mark and the 777 cutoff are part of what must survive
        // the cancel.
        const auto before = snapshot();

        press (isSave ? bar().saveButton : bar().loadButton);
        ASSERT_TRUE (dialogs->cancel());
        settle();

        EXPECT_EQ (snapshot(), before) << isSave;
        EXPECT_EQ (shown(), "Bass *") << isSave;
        EXPECT_FALSE (showsFailure()) << isSave;
    }
}

TEST_F (PresetBarTest, ADialogThatAnswersAfterItsBarIsGoneDoesNothing)
{
    outside.createDirectory();
    const auto source = outside.getChildFile ("Late.xml");
    source.replaceWithText (presetText (444));

    struct Case
    {
        bool save;
        bool answersAfterClose;
    };

    // Each dialog kind is tried with a dialog that ignores its closing (answersAfterClose) and
    // with one that honours it.
    for (const auto& c : { Case { true, false }, Case { false, false }, Case { true, true }, Case { false, true } })
    {
        begin();
        dialogs->answersAfterClose = c.answersAfterClose;
        press (c.save ? bar().saveButton : bar().loadButton);
        // Requests are numbered from 0 in the order they were made, so this is the one the press
        // just opened.
        const auto request = dialogs->numRequests() - 1;
        const auto before = files();

        closeEditor();
        // Closing the editor closes its open dialog.
        EXPECT_FALSE (dialogs->isOpen (request));

        // A dialog that honours its closing never answers; one that does not finds no bar.
        EXPECT_EQ (dialogs->answer (request, c.save ? outside.getChildFile ("Late.preset") : source), c.answersAfterClose);
        settle();

        EXPECT_EQ (files(), before) << c.save << c.answersAfterClose;
        EXPECT_FLOAT_EQ (cutoff(), 50.0f);
    }
}

TEST_F (PresetBarTest, ANewDialogClosesTheOneStillOpen)
{
    begin();
    outside.createDirectory();
    const auto source = outside.getChildFile ("Strings.xml");
    source.replaceWithText (presetText (444));

    // Both presses open a dialog; the second request, the load, is the one left open.
    press (bar().saveButton);
    press (bar().loadButton);

    EXPECT_FALSE (dialogs->isOpen (0));
    // Request 0 was closed by the newer request, so answering it does nothing and Early.preset is
    // never written.
    EXPECT_FALSE (dialogs->answer (0, outside.getChildFile ("Early.preset")));
    EXPECT_TRUE (dialogs->choose (source));

    EXPECT_EQ (entries(), juce::StringArray ({ "DefaultPreset", "Bass", "Lead", "Pad", "Strings" }));
    EXPECT_FALSE (folder.getChildFile ("Early.preset").exists());
}

//==============================================================================
TEST_F (PresetBarTest, AFailedSaveIsShownAndChangesNothing)
{
    begin();
    goTo (1);
    edit (777);
    // A folder with the name the save wants blocks writing the file; files() skips folders, so the
    // snapshot does not see it.
    folder.getChildFile ("Blocked.preset").createDirectory();
    const auto before = snapshot();

    press (bar().saveButton);
    ASSERT_TRUE (dialogs->choose (outside.getChildFile ("Blocked.preset")));

    EXPECT_EQ (shown(), "Not saved: Blocked");
    EXPECT_TRUE (showsFailure());
    // The tooltip carries the full path of the file that could not be written.
    EXPECT_TRUE (bar().presetList.getTooltip().contains (folder.getChildFile ("Blocked.preset").getFullPathName()))
        << bar().presetList.getTooltip();
    EXPECT_EQ (snapshot(), before);
    EXPECT_EQ (store().getCurrentPreset(), "Bass");

    // The combo box's first child is expected to be its text label; the failure colour must reach
    // the label too, not only the box.
    auto* text = dynamic_cast<juce::Label*> (bar().presetList.getChildComponent (0));
    ASSERT_NE (text, nullptr);
    EXPECT_EQ (text->findColour (juce::Label::textColourId), CustomLNF().unlinkedColour);
}

TEST_F (PresetBarTest, AFailedImportIsShownAndChangesNothing)
{
    begin();
    outside.createDirectory();
    const auto source = outside.getChildFile ("notes.preset");
    source.replaceWithText ("these are notes, not a preset");
    const auto before = snapshot();

    press (bar().loadButton);
    ASSERT_TRUE (dialogs->choose (source));

    // Import failures name the chosen file with its extension, while save and load failures name
    // the preset.
    EXPECT_EQ (shown(), "Not imported: notes.preset");
    EXPECT_TRUE (showsFailure());
    EXPECT_TRUE (bar().presetList.getTooltip().contains (source.getFullPathName())) << bar().presetList.getTooltip();
    EXPECT_EQ (snapshot(), before);
}

TEST_F (PresetBarTest, AFailureSaysWhyTheFileOrTheNameWasRefused)
{
    enum class Action { import, save, load };

    // Each case pairs the failure text the list must show with a phrase its tooltip must contain.
    const struct { const char* name; Action action; const char* shown; const char* reason; } cases[] = {
        { "importing a named pipe", Action::import, "Not imported: Piped.preset", "not a regular file" },
        { "saving under a name with a line break", Action::save, "Not saved: Two\\nLines", "one line" },
        { "loading a file over the size of a preset", Action::load, "Not loaded: Huge", "larger than 1 MB" },
    };

    for (const auto& c : cases)
    {
        begin();
        outside.createDirectory();

        if (c.action == Action::import)
        {
            const auto pipe = outside.getChildFile ("Piped.preset");
            ASSERT_TRUE (HostileFiles::make (HostileFiles::Kind::namedPipe, pipe, 0));
            press (bar().loadButton);
            // Reading a named pipe can wait forever for a writer, so the choice must be refused
            // within five seconds.
            EXPECT_TRUE (HostileFiles::finishesWithin (std::chrono::seconds (5), { pipe }, [&] { dialogs->choose (pipe); })) << c.name;
            // Removed so the next case starts without the pipe.
            pipe.deleteFile();
        }
        else if (c.action == Action::save)
        {
            press (bar().saveButton);
            // The list shows the line break escaped as a backslash and n, keeping the name on one
            // line.
            ASSERT_TRUE (dialogs->choose (outside.getChildFile ("Two\nLines.preset"))) << c.name;
        }
        else
        {
            // The editor is reopened so its list includes Huge; as the newest file it is entry 4.
            ASSERT_TRUE (HostileFiles::make (HostileFiles::Kind::sparseOverCap, folder.getChildFile ("Huge.preset"), 1024 * 1024));
            closeEditor();
            openEditor();
            choose (4);
        }

        EXPECT_EQ (shown(), c.shown) << c.name;
        EXPECT_TRUE (showsFailure()) << c.name;
        EXPECT_TRUE (bar().presetList.getTooltip().contains (c.reason)) << c.name << ": " << bar().presetList.getTooltip();
        // Whatever the failure, DefaultPreset stays loaded and current, and neither refused name
        // reaches the folder.
        EXPECT_FLOAT_EQ (cutoff(), 50.0f) << c.name;
        EXPECT_EQ (store().getCurrentPreset(), "DefaultPreset") << c.name;
        EXPECT_FALSE (files().contains ("Piped.preset")) << c.name;
        EXPECT_FALSE (files().contains ("Two\nLines.preset")) << c.name;
    }
}

TEST_F (PresetBarTest, AFailedDeleteIsShownAndLoadsNothing)
{
    struct Case
    {
        const char* name;
        bool trashUnusable;
        bool removedByAnotherProgram;
        juce::StringArray entries;
    };

    // "no trash" points the data home at a regular file, so no trash folder can be made under it;
    // "file already gone" deletes Bass before the press.
    const Case cases[] = {
        { "no trash", true, false, { "DefaultPreset", "Bass", "Lead", "Pad" } },
        { "file already gone", false, true, { "DefaultPreset", "Lead", "Pad" } },
    };

    for (const auto& c : cases)
    {
        begin();
        goTo (1);
        edit (777);

        const auto notAFolder = root.getChildFile ("not-a-folder");
        notAFolder.replaceWithText ("x");
        // Declared inside the loop, so at the end of each case it puts back the fixture's setting.
        const auto trash = std::make_unique<ScopedEnvironment> ("XDG_DATA_HOME", c.trashUnusable ? notAFolder.getFullPathName()
                                                                                                 : root.getChildFile ("data").getFullPathName());
        if (c.removedByAnotherProgram)
            folder.getChildFile ("Bass.preset").deleteFile();

        press (bar().deleteButton);

        EXPECT_EQ (shown(), "Not deleted: Bass") << c.name;
        EXPECT_TRUE (showsFailure()) << c.name;
        EXPECT_TRUE (bar().presetList.getTooltip().isNotEmpty()) << c.name;
        // A file already gone is dropped from the list; a file that could not be trashed keeps its
        // entry.
        EXPECT_EQ (entries(), c.entries) << c.name;
        EXPECT_EQ (folder.getChildFile ("Bass.preset").existsAsFile(), ! c.removedByAnotherProgram) << c.name;
        EXPECT_FLOAT_EQ (cutoff(), 777.0f) << c.name;
        // The failure text replaces only what the list shows; the state keeps the modified name.
        EXPECT_EQ (state().currentPresetName, "Bass *") << c.name;
        EXPECT_EQ (store().getCurrentPreset(), "Bass") << c.name;

        // Once the failure goes, the list shows the modified preset again, entry or not.
        press (bar().saveButton);
        EXPECT_EQ (shown(), "Bass *") << c.name;
        EXPECT_EQ (state().currentPresetIndex.load(), c.removedByAnotherProgram ? -1 : 1) << c.name;
    }
}

TEST_F (PresetBarTest, AFailureStaysUntilTheNextActionAndLeavesTheStepsAlone)
{
    struct Case
    {
        const char* name;
        bool modifiedWhileShown;
        bool next;
        float cutoff;
        const char* shown;
    };

    // Each case fails a save on Bass first, then presses a step button.
    const Case cases[] = {
        { "next steps on", false, true, 200, "Lead" },
        { "previous steps back", false, false, 50, "DefaultPreset" },
        { "a change while it shows is marked, so next reloads", true, true, 100, "Bass" },
    };

    for (const auto& c : cases)
    {
        begin();
        goTo (1);
        folder.getChildFile ("Blocked.preset").createDirectory();
        press (bar().saveButton);
        ASSERT_TRUE (dialogs->choose (folder.getChildFile ("Blocked.preset")));

        if (c.modifiedWhileShown)
        {
            edit (777);
            EXPECT_EQ (shown(), "Not saved: Blocked") << c.name;
            // The change is recorded in the state while the failure text stays on screen.
            EXPECT_EQ (state().currentPresetName, "Bass *") << c.name;
        }

        // The failure does not change where steps go. Without the change, next steps from Bass to
        // Lead; with it, next reloads Bass (100).
        press (c.next ? bar().nextButton : bar().previousButton);

        EXPECT_FLOAT_EQ (cutoff(), c.cutoff) << c.name;
        EXPECT_EQ (shown(), c.shown) << c.name;
        EXPECT_FALSE (showsFailure()) << c.name;
        // Clearing the failure also empties the tooltip that explained it.
        EXPECT_TRUE (bar().presetList.getTooltip().isEmpty()) << c.name;
    }

    // An action that loads nothing still takes the failure away and shows the current preset.
    begin();
    goTo (1);
    edit (777);
    folder.getChildFile ("Blocked.preset").createDirectory();
    press (bar().saveButton);
    ASSERT_TRUE (dialogs->choose (folder.getChildFile ("Blocked.preset")));
    // This second save only opens a dialog and loads nothing, yet the failure is cleared and the
    // marked preset shows again.
    press (bar().saveButton);
    EXPECT_EQ (shown(), "Bass *");
    EXPECT_FALSE (showsFailure());
}

//==============================================================================
TEST_F (PresetBarTest, AChosenEntryLoadsThePresetItNamesAfterAnotherProgramChangedTheFolder)
{
    begin();
    // Aaa sorts first on disk, so position 2 in the folder is now Bass, while the list still reads
    // as before.
    writePreset ("Aaa", 7, -1);

    // The pick follows the entry's name, so Lead (200) is loaded rather than what sits at that
    // position in the folder.
    choose (2);

    EXPECT_FLOAT_EQ (cutoff(), 200.0f);
    EXPECT_EQ (store().getCurrentPreset(), "Lead");
    EXPECT_EQ (shown(), "Lead");
    EXPECT_EQ (state().currentPresetIndex.load(), 2);
}

TEST_F (PresetBarTest, AnEntryWhoseFileIsGoneRefreshesTheListAndChangesNothingElse)
{
    struct Case
    {
        const char* name;
        int start;
        bool modified;
        juce::StringArray gone;
        int chosen;
        juce::StringArray entries;
        int index;
        const char* shown;
        float cutoffAfterPrevious;
    };

    // chosen -1: next steps onto the gone entry instead.
    const Case cases[] = {
        { "chosen", 1, true, { "Lead" }, 2, { "DefaultPreset", "Bass", "Pad" }, 1, "Bass *", 100 },
        { "stepped onto", 1, false, { "Lead" }, -1, { "DefaultPreset", "Bass", "Pad" }, 1, "Bass", 50 },
        { "chosen after entries before the current one went", 3, true, { "Bass", "Lead" }, 2, { "DefaultPreset", "Pad" }, 1, "Pad *", 300 },
        { "chosen after the current preset's own file went", 2, true, { "Lead", "Pad" }, 3, { "DefaultPreset", "Bass" }, -1, "Lead *", 50 },
    };

    for (const auto& c : cases)
    {
        begin();
        goTo (c.start);

        if (c.modified)
            edit (999);

        for (const auto& name : c.gone)
            folder.getChildFile (name + ".preset").deleteFile();

        // Captured so the checks below can show that the missing file loaded nothing and left the
        // mark untouched.
        const auto cutoffBefore = cutoff();
        const auto nameBefore = state().currentPresetName;
        const auto armedBefore = state().modifiedMarkArmed.load();

        if (c.chosen >= 0)
            choose (c.chosen);
        else
            press (bar().nextButton);

        EXPECT_EQ (entries(), c.entries) << c.name;
        EXPECT_EQ (shown(), c.shown) << c.name;
        EXPECT_EQ (state().currentPresetIndex.load(), c.index) << c.name;
        EXPECT_FLOAT_EQ (cutoff(), cutoffBefore) << c.name;
        EXPECT_EQ (state().currentPresetName, nameBefore) << c.name;
        EXPECT_EQ (state().modifiedMarkArmed.load(), armedBefore) << c.name;
        // The store still names the preset loaded before the missing file was chosen.
        EXPECT_EQ (store().getCurrentPreset(), juce::StringArray ({ "DefaultPreset", "Bass", "Lead", "Pad" })[c.start]) << c.name;
        EXPECT_FALSE (showsFailure()) << c.name;

        // Previous starts from the preset that stayed loaded: it reloads a modified one, steps
        // back from a clean one, and goes to the first entry from one that has no entry left.
        press (bar().previousButton);
        EXPECT_FLOAT_EQ (cutoff(), c.cutoffAfterPrevious) << c.name;
    }
}

TEST_F (PresetBarTest, AnEntryThatIsNoPresetIsShownAsNotLoaded)
{
    begin();
    goTo (1);
    edit (777);
    // The file still exists, so this is a load failure, not an entry whose file is gone.
    folder.getChildFile ("Lead.preset").replaceWithText ("not xml");
    const auto before = snapshot();

    choose (2);

    EXPECT_EQ (shown(), "Not loaded: Lead");
    EXPECT_TRUE (showsFailure());
    EXPECT_EQ (snapshot(), before);
}

TEST_F (PresetBarTest, AnEntryWhoseFileNameIsNotUtf8LoadsAndDeletesFromTheBar)
{
    begin();

    // "Caf\xe9" in Latin-1, as an older program may have named it; juce::File cannot name it.
    const std::string rawName = "Caf\xe9.preset";
    // The path is built from raw bytes so that the file name on disk is exactly rawName.
    const auto path = folder.getFullPathName().toStdString() + "/" + rawName;
    std::ofstream (path, std::ios::binary) << presetText (400).toStdString();
    const auto trashed = root.getChildFile ("data").getChildFile ("Trash").getFullPathName().toStdString();

    closeEditor();
    // The editor is reopened so its list reads the folder again; as the newest file, the new
    // preset is entry 4.
    openEditor();
    const auto last = bar().presetList.getNumItems() - 1;
    ASSERT_EQ (last, 4);
    // Only the readable prefix is checked, because the remaining byte cannot be represented as
    // text.
    EXPECT_TRUE (bar().presetList.getItemText (last).startsWith ("Caf"));

    choose (last);
    EXPECT_FLOAT_EQ (cutoff(), 400.0f);
    EXPECT_FALSE (showsFailure());

    press (bar().deleteButton);
    // A non-zero result from access with F_OK means the file no longer exists at its raw path.
    EXPECT_NE (::access (path.c_str(), F_OK), 0);
    EXPECT_EQ (entries(), juce::StringArray ({ "DefaultPreset", "Bass", "Lead", "Pad" }));

    // JUCE's own folder walks cannot read such a name, so the trashed file goes by its bytes.
    std::remove ((trashed + "/files/" + rawName).c_str());
    std::remove ((trashed + "/info/" + rawName + ".trashinfo").c_str());
}
