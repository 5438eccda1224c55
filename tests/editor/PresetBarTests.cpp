/*
 * Exercises the editor's preset bar on a real message loop. Each test builds a plug-in over a
 * four-preset folder through the rig and opens an editor whose file dialogs are scripted. It then
 * presses buttons or picks list entries and checks the list's text and selection, the plug-in's
 * cutoff and the files on disk. After every action, settle drains the queued work so clicks and
 * change notifications land before any check. The shared ScriptedFileDialogs lets a test choose,
 * cancel or answer a request late, even after its editor is gone.
 */
#include "PresetFolderRig.h"
#include "ScriptedFileDialogs.h"

#include "plugin/XerilProcessor.h"
#include "editor/XerilEditor.h"
#include "editor/PresetBar.h"
#include "plugin/PluginFactory.h"
#include "presets/PresetStore.h"
#include "ui/StyleSheet.h"

#include <gtest/gtest.h>

#include <iterator>

namespace
{
    // Runs the message loop until everything posted so far has been handled, the work that it
    // posted in turn included: the list's change notifications and the buttons' clicks.
    void settle()
    {
        // Three rounds, because work handled in one round can post more. Each round waits for a
        // marker queued behind everything posted so far, so chains up to three deep finish.
        for (int round = 0; round < 3; ++round)
        {
            // The shared_ptr keeps the flag alive for as long as the queued lambda holds it.
            auto done = std::make_shared<bool> (false);
            juce::MessageManager::callAsync ([done] { *done = true; });

            // Pumps the loop in 1 ms slices until the marker has run; messages queued before it
            // have run by then too.
            while (! *done)
                juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        }
    }

    // The four presets' plug-in (PresetFolderRig) and an editor whose file dialogs the test
    // answers.
    class PresetBarTest : public ::testing::Test, protected PresetFolderRig
    {
    protected:
        PresetBarTest() : PresetFolderRig ("xeril-preset-bar") {}

        // The editor was built on *processor, so it goes first and never outlives the plug-in it
        // refers to.
        ~PresetBarTest() override
        {
            editor.reset();
            processor.reset();
        }

        // A fresh plug-in on a fresh folder, with its editor open on the desktop (or not).
        void begin (bool showing = true)
        {
            // Drops any earlier editor before the rig starts over, for the same reason as in the
            // destructor.
            editor.reset();
            startOnFourPresets();
            openEditor (showing);
        }

        void openEditor (bool showing = true)
        {
            // Every editor gets the same dialogs object, so request indices keep counting across
            // begin() calls within one test.
            editor = PluginFactory::createEditor (*processor, dialogs);

            // begin (false) skips this and leaves the bar off the desktop;
            // AMarkThatNoShowingBarTookIsLeftForTheNextChange depends on that.
            if (showing)
                show();
        }

        void show()
        {
            editor->setVisible (true);
            editor->addToDesktop (0);
        }

        void closeEditor() { editor.reset(); }

        PresetBar& bar() { return editor->presetBar; }

        void press (juce::Button& button)
        {
            // triggerClick posts the click rather than running it, so its effect only exists after
            // settle.
            button.triggerClick();
            settle();
        }

        // What the list's pop-up menu does when the user picks an entry.
        void choose (int index)
        {
            // setSelectedItemIndex sends its change notification asynchronously by default; settle
            // delivers it to the bar.
            bar().presetList.setSelectedItemIndex (index);
            settle();
        }

        // From DefaultPreset, one step at a time.
        void goTo (int index)
        {
            // Relies on folder order: from DefaultPreset, one press reaches Bass, two reach Lead,
            // three reach Pad.
            for (int i = 0; i < index; ++i)
                press (bar().nextButton);
        }

        // Returns the list's text, which also carries the " *" mark and failure messages such as
        // "Not saved: Blocked".
        juce::String shown() { return bar().presetList.getText(); }

        juce::StringArray entries()
        {
            juce::StringArray names;

            for (int i = 0; i < bar().presetList.getNumItems(); ++i)
                names.add (bar().presetList.getItemText (i));

            return names;
        }

        juce::String snapshot() { return PresetFolderRig::snapshot (entries()); }

        // A failure is shown by setting the list's text colour to the unlinked colour. Requiring
        // the colour to be set explicitly keeps an equal default from counting.
        bool showsFailure()
        {
            return bar().presetList.isColourSpecified (juce::ComboBox::textColourId)
                   && bar().presetList.findColour (juce::ComboBox::textColourId) == CustomLNF().unlinkedColour;
        }

        std::shared_ptr<ScriptedFileDialogs> dialogs = std::make_shared<ScriptedFileDialogs>();
        std::unique_ptr<XerilEditor> editor;
    };
}

//==============================================================================
TEST_F (PresetBarTest, ListsTheFolderOldestFirstAndShowsTheLoadedPreset)
{
    begin();

    // Oldest first. Item ids are 1-based, so id 1 is DefaultPreset and id 0 means nothing is
    // selected.
    EXPECT_EQ (entries(), juce::StringArray ({ "DefaultPreset", "Bass", "Lead", "Pad" }));

    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (bar().presetList.getItemId (i), i + 1);

    EXPECT_EQ (shown(), "DefaultPreset");
    EXPECT_EQ (bar().presetList.getSelectedId(), 1);
    EXPECT_EQ (bar().presetList.getTextWhenNothingSelected(), "No Preset Selected");
    // 50 is DefaultPreset's cutoff, the value the other tests return to.
    EXPECT_FLOAT_EQ (cutoff(), 50.0f);
}

TEST_F (PresetBarTest, ControlsSitLeftToRightInThePartOfTheBarThatTheWindowShows)
{
    begin();

    // Only the stretch from the bar's left edge to the editor's right edge is visible. With the
    // bar at x 660, every control must fit within getWidth() - 660 of the bar's origin.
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
            // Each control must end at or before the next one starts, which fixes the order and
            // rules out overlap.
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

    const Case cases[] = { { bar().saveButton, "Save preset" },         { bar().loadButton, "Import preset file" },
                           { bar().deleteButton, "Delete preset" },     { bar().previousButton, "Previous preset" },
                           { bar().nextButton, "Next preset" } };

    for (const auto& c : cases)
    {
        auto* handler = c.button.getAccessibilityHandler();
        ASSERT_NE (handler, nullptr) << c.title;
        EXPECT_EQ (handler->getTitle(), c.title);
        // Neither the buttons nor a mouse click on them may take keyboard focus.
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
// What the browser does with each step, save, import and delete is tested without a window with
// the browser itself; the bar's own part is to hand it the clicks and show its outcome.
TEST_F (PresetBarTest, ButtonsAndTheListHandTheBrowserTheirClicksAndTheListShowsTheOutcome)
{
    struct Case
    {
        const char* name;
        int start;
        bool modified;
        // For example, action 4 chooses entry 2, Lead.
        int action; // 0: next, 1: previous, 2 and up: the list's entry action - 2
        float cutoff;
        const char* shown;
        int selected;
    };

    // From Bass, next loads Lead (cutoff 200, index 2); from Lead, previous loads Bass (100). On a
    // modified Pad, next keeps the edited 999, shows "Pad *" and selects nothing (-1).
    const Case cases[] = {
        { "next steps forward", 1, false, 0, 200, "Lead", 2 },
        { "previous steps back", 2, false, 1, 100, "Bass", 1 },
        { "an entry chosen from the list", 0, false, 4, 200, "Lead", 2 },
        { "next on the modified last entry keeps the edits", 3, true, 0, 999, "Pad *", -1 },
    };

    for (const auto& c : cases)
    {
        begin();
        goTo (c.start);

        if (c.modified)
            edit (999);

        if (c.action == 0)
            press (bar().nextButton);
        else if (c.action == 1)
            press (bar().previousButton);
        else
            choose (c.action - 2);

        EXPECT_FLOAT_EQ (cutoff(), c.cutoff) << c.name;
        EXPECT_EQ (shown(), c.shown) << c.name;
        EXPECT_EQ (bar().presetList.getSelectedItemIndex(), c.selected) << c.name;
        // Stepping never reorders or changes the entries themselves.
        EXPECT_EQ (entries(), juce::StringArray ({ "DefaultPreset", "Bass", "Lead", "Pad" })) << c.name;
    }
}

TEST_F (PresetBarTest, SaveAsksForANameInThePresetFolderAndTheListShowsTheSavedPreset)
{
    begin();
    edit (777);
    press (bar().saveButton);

    // Asserted first so that latest() is never read from an empty request list.
    ASSERT_GT (dialogs->numRequests(), 0);
    const auto& request = dialogs->latest();
    EXPECT_EQ (request.mode, FileDialogs::Mode::save);
    EXPECT_EQ (request.title, "Please enter the name of the preset to save");
    EXPECT_EQ (request.startingFolder, folder);
    EXPECT_EQ (request.pattern, "*.preset");
    EXPECT_EQ (request.suggestedName, "DefaultPreset.preset");

    // The chosen path lies outside the preset folder, yet the file must appear in the folder under
    // the chosen name.
    ASSERT_TRUE (dialogs->choose (outside.getChildFile ("Keys.preset")));
    settle();

    EXPECT_TRUE (folder.getChildFile ("Keys.preset").existsAsFile());
    EXPECT_EQ (entries(), juce::StringArray ({ "DefaultPreset", "Bass", "Lead", "Pad", "Keys" }));
    EXPECT_EQ (shown(), "Keys");
    // The new preset is appended at the end, index 4, and selected.
    EXPECT_EQ (bar().presetList.getSelectedItemIndex(), 4);
    EXPECT_FALSE (showsFailure());

    edit (778);
    // Editing after the save marks the newly saved preset.
    EXPECT_EQ (shown(), "Keys *");
}

TEST_F (PresetBarTest, ImportAsksForAFileOnTheDesktopAndTheListShowsTheImportedPreset)
{
    begin();
    outside.createDirectory();
    const auto source = outside.getChildFile ("Strings.xml");
    // The source ends in .xml although the dialog asks for *.preset; the import still lists it
    // under its base name, Strings.
    source.replaceWithText (presetText (444));

    press (bar().loadButton);

    const auto& request = dialogs->latest();
    EXPECT_EQ (request.mode, FileDialogs::Mode::openExisting);
    EXPECT_EQ (request.title, "Please select the preset to load");
    EXPECT_EQ (request.startingFolder, juce::File::getSpecialLocation (juce::File::userDesktopDirectory));
    EXPECT_EQ (request.pattern, "*.preset");

    ASSERT_TRUE (dialogs->choose (source));
    settle();

    EXPECT_EQ (entries(), juce::StringArray ({ "DefaultPreset", "Bass", "Lead", "Pad", "Strings" }));
    EXPECT_EQ (shown(), "Strings");
    EXPECT_EQ (bar().presetList.getSelectedItemIndex(), 4);
    // 444 is the cutoff written into the source file, so the import also loaded it.
    EXPECT_FLOAT_EQ (cutoff(), 444.0f);
}

TEST_F (PresetBarTest, DeleteEmptiesTheListDownToNoPresetSelected)
{
    begin();

    // Deleting the shown preset moves to the last remaining entry: deleting DefaultPreset shows
    // Pad, then Lead, then Bass.
    for (const auto* next : { "Pad", "Lead", "Bass" })
    {
        press (bar().deleteButton);
        EXPECT_EQ (shown(), next);
        EXPECT_EQ (bar().presetList.getSelectedItemIndex(), bar().presetList.getNumItems() - 1) << next;
    }

    // The fourth delete empties the list. That is not a failure: the id is 0 and the text is
    // empty.
    press (bar().deleteButton);
    EXPECT_FALSE (showsFailure());
    EXPECT_EQ (bar().presetList.getNumItems(), 0);
    EXPECT_EQ (bar().presetList.getSelectedId(), 0);
    EXPECT_EQ (shown(), "");

    closeEditor();
    // A reopened editor finds the empty folder too, and keeps the placeholder text for when
    // nothing is selected.
    openEditor();
    EXPECT_EQ (shown(), "");
    EXPECT_EQ (bar().presetList.getTextWhenNothingSelected(), "No Preset Selected");
}

TEST_F (PresetBarTest, TheMarkShowsWithNoItemSelectedAlsoInAReopenedEditor)
{
    begin();

    // The edit adds the mark, and since "DefaultPreset *" matches no item, nothing stays selected
    // (id 0).
    edit (999);
    EXPECT_EQ (shown(), "DefaultPreset *");
    EXPECT_EQ (bar().presetList.getSelectedId(), 0);

    closeEditor();
    openEditor();
    // A new editor picks the mark up from the plug-in's state, not from the closed bar.
    EXPECT_EQ (shown(), "DefaultPreset *");
    EXPECT_EQ (bar().presetList.getSelectedId(), 0);

    // On a modified preset, previous reloads that same preset (cutoff back to 50) instead of
    // stepping.
    press (bar().previousButton);
    EXPECT_EQ (shown(), "DefaultPreset");
    EXPECT_EQ (bar().presetList.getSelectedId(), 1);
    EXPECT_FLOAT_EQ (cutoff(), 50.0f);
}

//==============================================================================
TEST_F (PresetBarTest, AMarkThatNoShowingBarTookIsLeftForTheNextChange)
{
    // The editor is never shown here.
    begin (false);

    edit (999);
    // Without a showing bar, the edit neither changes the text nor marks the state's name; the
    // mark stays armed.
    EXPECT_EQ (shown(), "DefaultPreset");
    EXPECT_EQ (state().currentPresetName, "DefaultPreset");
    EXPECT_EQ (state().modifiedMarkArmed.load(), 1);

    show();
    edit (998);
    // Once shown, the next change takes the armed mark.
    EXPECT_EQ (shown(), "DefaultPreset *");
}

TEST_F (PresetBarTest, ACancelledDialogChangesNothing)
{
    for (const auto isSave : { true, false })
    {
        begin();
        goTo (1);
        edit (777);
        const auto before = snapshot();

        press (isSave ? bar().saveButton : bar().loadButton);
        // Cancelling must leave files, entries and the modified "Bass *" text exactly as they
        // were, for both save and import.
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

    // Each of save and import is tried with a dialog that honours closing and with one that
    // answers anyway.
    for (const auto& c : { Case { true, false }, Case { false, false }, Case { true, true }, Case { false, true } })
    {
        begin();
        dialogs->answersAfterClose = c.answersAfterClose;
        press (c.save ? bar().saveButton : bar().loadButton);
        // Index of the request this press just made, since the shared dialogs keep counting across
        // begin() calls.
        const auto request = dialogs->numRequests() - 1;
        const auto before = files();

        closeEditor();
        // Closing the editor closes its pending dialog.
        EXPECT_FALSE (dialogs->isOpen (request));

        // A dialog that honours its closing never answers; one that does not finds no bar.
        EXPECT_EQ (dialogs->answer (request, c.save ? outside.getChildFile ("Late.preset") : source), c.answersAfterClose);
        settle();

        // No file was written and nothing was loaded: the cutoff is still DefaultPreset's 50.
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

    press (bar().saveButton);
    press (bar().loadButton);

    // The load press closed the save dialog (request 0). Answering it now fails and writes no
    // Early.preset.
    EXPECT_FALSE (dialogs->isOpen (0));
    EXPECT_FALSE (dialogs->answer (0, outside.getChildFile ("Early.preset")));
    // choose answers the latest request, the still-open import.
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
    // A directory sits where the save would write Blocked.preset, so the write fails.
    folder.getChildFile ("Blocked.preset").createDirectory();
    const auto before = snapshot();

    press (bar().saveButton);
    ASSERT_TRUE (dialogs->choose (outside.getChildFile ("Blocked.preset")));

    // The failure text uses the base name and the tooltip holds the full target path. The store
    // still reports Bass as current.
    EXPECT_EQ (shown(), "Not saved: Blocked");
    EXPECT_TRUE (showsFailure());
    EXPECT_TRUE (bar().presetList.getTooltip().contains (folder.getChildFile ("Blocked.preset").getFullPathName()))
        << bar().presetList.getTooltip();
    EXPECT_EQ (snapshot(), before);
    EXPECT_EQ (store().getCurrentPreset(), "Bass");

    // The list's first child is expected to be its text label, and the failure colour must reach
    // it as well.
    auto* text = dynamic_cast<juce::Label*> (bar().presetList.getChildComponent (0));
    ASSERT_NE (text, nullptr);
    EXPECT_EQ (text->findColour (juce::Label::textColourId), CustomLNF().unlinkedColour);
}

TEST_F (PresetBarTest, AFailedImportIsShownAndChangesNothing)
{
    begin();
    outside.createDirectory();
    const auto source = outside.getChildFile ("notes.preset");
    // The file has the right extension but is not a preset.
    source.replaceWithText ("these are notes, not a preset");
    const auto before = snapshot();

    press (bar().loadButton);
    ASSERT_TRUE (dialogs->choose (source));

    // Unlike a failed save, the message keeps the file's full name, extension included.
    EXPECT_EQ (shown(), "Not imported: notes.preset");
    EXPECT_TRUE (showsFailure());
    EXPECT_TRUE (bar().presetList.getTooltip().contains (source.getFullPathName())) << bar().presetList.getTooltip();
    EXPECT_EQ (snapshot(), before);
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

    // After a failed save on Bass, next loads Lead (200) and previous loads DefaultPreset (50). If
    // Bass is edited while the failure shows, the text keeps the failure while the state's name
    // becomes "Bass *". Next then reloads Bass (100) instead of stepping.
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
            EXPECT_EQ (state().currentPresetName, "Bass *") << c.name;
        }

        press (c.next ? bar().nextButton : bar().previousButton);

        EXPECT_FLOAT_EQ (cutoff(), c.cutoff) << c.name;
        EXPECT_EQ (shown(), c.shown) << c.name;
        EXPECT_FALSE (showsFailure()) << c.name;
        // The next action clears the failure colour and the tooltip's path as well.
        EXPECT_TRUE (bar().presetList.getTooltip().isEmpty()) << c.name;
    }

    // An action that loads nothing still takes the failure away and shows the current preset.
    begin();
    goTo (1);
    edit (777);
    folder.getChildFile ("Blocked.preset").createDirectory();
    press (bar().saveButton);
    ASSERT_TRUE (dialogs->choose (folder.getChildFile ("Blocked.preset")));
    // This second press only opens a dialog that is never answered, yet the failure text gives way
    // to "Bass *".
    press (bar().saveButton);
    EXPECT_EQ (shown(), "Bass *");
    EXPECT_FALSE (showsFailure());
}

//==============================================================================
TEST_F (PresetBarTest, AnEntryThatIsNoPresetIsShownAsNotLoaded)
{
    begin();
    goTo (1);
    edit (777);
    // Lead is damaged on disk after the editor has listed it.
    folder.getChildFile ("Lead.preset").replaceWithText ("not xml");
    const auto before = snapshot();

    choose (2);

    // The failure names the entry, and neither files, entries nor the loaded state change.
    EXPECT_EQ (shown(), "Not loaded: Lead");
    EXPECT_TRUE (showsFailure());
    EXPECT_EQ (snapshot(), before);
}
