/*
 * Drives PresetBrowser, the preset bar's logic, over a plug-in whose folder holds DefaultPreset,
 * Bass, Lead and Pad with cutoffs 50, 100, 200 and 300, listed oldest first. The fixture opens and
 * closes browsers as an editor would, and routes the hardware link's modified mark through
 * MarkForwarding so that edits made to the processor reach the open browser. Tests step, choose,
 * save, import and delete, then check the list, the shown text, the shared state's index, name and
 * armed mark, the store's current preset and the cutoff. A failed action must report a short
 * failure and a reason, and leave the folder and the sound as they were.
 */
#include "HostileFiles.h"
#include "PresetFolderRig.h"

#include "plugin/XerilProcessor.h"
#include "presets/PresetBrowser.h"
#include "presets/PresetStore.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include <unistd.h>

namespace
{
    // What the editor does with the modified mark that the link hands it: a bar that shows takes
    // it, one that does not leaves it for the next change.
    class MarkForwarding final : public LinkView
    {
    public:
        // Null while no browser is open.
        PresetBrowser* browser = nullptr;
        // Stands for whether the editor's bar is visible.
        bool showing = true;

        // The link's other notices have no bearing on presets, so they are ignored.
        void flashSendIcon() override {}
        void flashReceiveIcon() override {}
        void refreshControl (int, float) override {}
        void refreshModulationCaption (int) override {}

        void markPresetModified() override
        {
            // A mark that arrives while no browser is open is dropped, which is why a change made
            // with the bar closed shows no mark.
            if (browser == nullptr)
                return;

            // A visible bar takes the mark; a hidden bar declines it, which leaves the mark armed
            // for the next change.
            if (showing)
                browser->markModified();
            else
                browser->declineMark();
        }
    };

    // The four presets' plug-in (PresetFolderRig) and a browser over it as an open editor's bar
    // would have. No window.
    class PresetBrowsing : public ::testing::Test, protected PresetFolderRig
    {
    protected:
        PresetBrowsing() : PresetFolderRig ("xeril-preset-browser") {}

        ~PresetBrowsing() override
        {
            // The browser is built over the rig's store and state, so it must be destroyed before
            // the processor is.
            closeBrowser();
            processor.reset();
        }

        // A fresh plug-in on a fresh folder, with a browser open.
        void begin()
        {
            // A browser left over from the previous case would refer to the store and state that
            // the restart replaces.
            closeBrowser();
            startOnFourPresets();
            // Marks from the link go to MarkForwarding, which hands them to whichever browser is
            // open.
            processor->hardwareLink->setView (&marks);
            openBrowser();
        }

        // As a reopened editor makes its bar.
        void openBrowser()
        {
            browser = std::make_unique<PresetBrowser> (store(), state());
            marks.browser = browser.get();
        }

        void closeBrowser()
        {
            // The forwarder lets go of the browser before the browser is destroyed, so no mark can
            // reach a freed browser.
            marks.browser = nullptr;
            browser.reset();
        }

        PresetBrowser& bar() { return *browser; }

        // From DefaultPreset, one step at a time.
        void goTo (int index)
        {
            // Each step must succeed; starting on DefaultPreset with no edits, goTo(2) ends on
            // Lead.
            for (int i = 0; i < index; ++i)
                EXPECT_FALSE (bar().stepForward().failed());
        }

        juce::String shown() { return bar().shownText(); }
        juce::StringArray entries() { return bar().entries(); }

        juce::String snapshot() { return PresetFolderRig::snapshot (entries()); }

        MarkForwarding marks;
        std::unique_ptr<PresetBrowser> browser;
    };
}

//==============================================================================
TEST_F (PresetBrowsing, ListsTheFolderOldestFirstAndShowsTheLoadedPreset)
{
    begin();

    EXPECT_EQ (entries(), juce::StringArray ({ "DefaultPreset", "Bass", "Lead", "Pad" }));
    EXPECT_EQ (shown(), "DefaultPreset");
    EXPECT_EQ (bar().currentIndex(), 0);
    EXPECT_FLOAT_EQ (cutoff(), 50.0f);
}

TEST_F (PresetBrowsing, PreviousAndNextStepOrReloadTheCurrentEntry)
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

    // Each row gives the start entry, whether it was edited and which button is pressed, then the
    // cutoff, index and shown text after one press and the cutoff after a second press. Row 5
    // traced: Bass is edited to 999, Next reloads Bass (100) and stays at index 1, and the second
    // press steps on to Lead (200).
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

        // Setting the cutoff to 999 marks the loaded entry as modified.
        if (c.modified)
            edit (999);

        const auto step = [&] { return c.next ? bar().stepForward() : bar().stepBack(); };
        EXPECT_FALSE (step().failed()) << c.name;

        EXPECT_FLOAT_EQ (cutoff(), c.cutoff) << c.name;
        EXPECT_EQ (state().currentPresetIndex.load(), c.index) << c.name;
        EXPECT_EQ (shown(), c.shown) << c.name;
        // The shared state's name holds the same text the bar shows, mark included.
        EXPECT_EQ (state().currentPresetName, c.shown) << c.name;

        step();
        EXPECT_FLOAT_EQ (cutoff(), c.cutoffAfterAnotherPress) << c.name;
    }
}

TEST_F (PresetBrowsing, AfterAnEntryIsChosenTheFirstStepReloadsIt)
{
    struct Case
    {
        bool next;
        float cutoffAfterAnotherPress;
    };

    for (const auto& c : { Case { true, 300 }, Case { false, 100 } })
    {
        begin();
        EXPECT_FALSE (bar().choose (2).failed());

        EXPECT_FLOAT_EQ (cutoff(), 200.0f);
        EXPECT_EQ (shown(), "Lead");
        EXPECT_EQ (state().currentPresetIndex.load(), 2);
        // Choosing an entry updates the index and what the bar shows, but the shared state's name
        // still says DefaultPreset.
        EXPECT_EQ (state().currentPresetName, "DefaultPreset");

        // Changed on disk since it was chosen, so that a reload shows.
        writePreset ("Lead", 250, 2);
        const auto step = [&] { return c.next ? bar().stepForward() : bar().stepBack(); };
        // The first press after choosing reloads Lead rather than stepping, so the cutoff of 250
        // just written to disk arrives; the second press then steps to Pad (300) or Bass (100).
        step();

        EXPECT_FLOAT_EQ (cutoff(), 250.0f) << c.next;
        EXPECT_EQ (shown(), "Lead") << c.next;
        EXPECT_EQ (state().currentPresetIndex.load(), 2) << c.next;

        step();
        EXPECT_FLOAT_EQ (cutoff(), c.cutoffAfterAnotherPress) << c.next;
    }
}

TEST_F (PresetBrowsing, ANewBrowserShowsTheStoresCurrentPresetAndLoadsNothing)
{
    begin();
    closeBrowser();

    // Newer than the others, so it is no longer the first entry; and a value set while no
    // browser was open.
    writePreset ("DefaultPreset", 50, 9);
    // The edit is made while the bar is closed, so its mark reaches nobody.
    edit (999);
    openBrowser();

    // Opening the bar loads nothing: the edit of 999 survives, no mark shows, and the index is 3
    // because the rewritten DefaultPreset now sorts last.
    EXPECT_FLOAT_EQ (cutoff(), 999.0f);
    EXPECT_EQ (shown(), "DefaultPreset");
    EXPECT_EQ (state().currentPresetIndex.load(), 3);
}

//==============================================================================
TEST_F (PresetBrowsing, SaveWritesToThePresetFolderThenReloadsThePreset)
{
    struct Case
    {
        const char* chosen;
        const char* name;
        juce::StringArray entries;
    };

    // Only the chosen file's name is used, with one trailing .preset dropped: my.patch.preset
    // saves as my.patch, and Strings stays Strings. Saving as Bass replaces its file, which then
    // sorts as the newest and moves to the end of the list.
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

        // The current preset's name is proposed, so that saving over it is one keystroke.
        EXPECT_EQ (bar().suggestedFileName(), "DefaultPreset.preset");

        // The folder the user picked does not count.
        EXPECT_FALSE (bar().saveAs (outside.getChildFile (c.chosen)).failed()) << c.chosen;

        // The preset is read back from the store's folder, not from the folder the chosen path
        // pointed at.
        const auto xml = juce::parseXML (folder.getChildFile (juce::String (c.name) + ".preset"));
        ASSERT_NE (xml, nullptr) << c.chosen;
        EXPECT_DOUBLE_EQ (xml->getChildByAttribute ("id", "FLT_CUTOFF")->getDoubleAttribute ("value"), 777.0) << c.chosen;
        EXPECT_FALSE (outside.exists()) << c.chosen;

        EXPECT_EQ (entries(), c.entries) << c.chosen;
        EXPECT_EQ (shown(), c.name) << c.chosen;
        // In every row the saved preset is the newest file, so it is the last entry.
        EXPECT_EQ (state().currentPresetIndex.load(), c.entries.size() - 1) << c.chosen;
        EXPECT_EQ (store().getCurrentPreset(), c.name) << c.chosen;
        EXPECT_FLOAT_EQ (cutoff(), 777.0f) << c.chosen;

        // Saved means unmodified: the next change marks the saved preset.
        edit (778);
        EXPECT_EQ (shown(), juce::String (c.name) + " *") << c.chosen;
    }
}

TEST_F (PresetBrowsing, ImportCopiesTheChosenFileIntoTheFolderAndLoadsIt)
{
    begin();
    outside.createDirectory();
    // The source's .xml name is replaced, so the preset lands in the folder as Strings.preset.
    const auto source = outside.getChildFile ("Strings.xml");
    source.replaceWithText (presetText (444));

    EXPECT_FALSE (bar().importFrom (source).failed());

    EXPECT_TRUE (folder.getChildFile ("Strings.preset").existsAsFile());
    // The source file is copied, not moved.
    EXPECT_TRUE (source.existsAsFile());
    EXPECT_EQ (entries(), juce::StringArray ({ "DefaultPreset", "Bass", "Lead", "Pad", "Strings" }));
    EXPECT_EQ (shown(), "Strings");
    EXPECT_EQ (state().currentPresetIndex.load(), 4);
    EXPECT_FLOAT_EQ (cutoff(), 444.0f);
}

TEST_F (PresetBrowsing, DeleteTrashesTheCurrentPresetAndLoadsTheNewestUntilTheFolderIsEmpty)
{
    begin();

    struct Step
    {
        const char* deleted;
        const char* loaded;
        float cutoff;
    };

    // Each row gives the deleted preset, the preset loaded after it and that preset's cutoff. The
    // newest remaining preset is loaded, so deleting DefaultPreset brings up Pad; the last delete
    // leaves nothing to load, and the cutoff keeps Bass's 100.
    const Step steps[] = { { "DefaultPreset", "Pad", 300 }, { "Pad", "Lead", 200 }, { "Lead", "Bass", 100 }, { "Bass", "", 100 } };

    for (const auto& step : steps)
    {
        EXPECT_FALSE (bar().deleteCurrent().failed()) << step.deleted;

        EXPECT_FALSE (folder.getChildFile (juce::String (step.deleted) + ".preset").exists()) << step.deleted;
        // The trash follows the freedesktop layout under the rig's trash folder, with deleted
        // files kept in Trash/files.
        EXPECT_TRUE (trash.getChildFile ("Trash/files").getChildFile (juce::String (step.deleted) + ".preset").existsAsFile())
            << step.deleted;
        EXPECT_EQ (shown(), step.loaded) << step.deleted;
        EXPECT_EQ (store().getCurrentPreset(), step.loaded) << step.deleted;
        EXPECT_FLOAT_EQ (cutoff(), step.cutoff) << step.deleted;
    }

    EXPECT_TRUE (entries().isEmpty());
    // On an empty list the index rests at 0.
    EXPECT_EQ (state().currentPresetIndex.load(), 0);

    // Steps and changes on an empty list have nothing to act on.
    EXPECT_FALSE (bar().stepForward().failed());
    EXPECT_FALSE (bar().stepBack().failed());
    edit (5);
    EXPECT_EQ (shown(), "");
    EXPECT_EQ (state().currentPresetIndex.load(), 0);

    closeBrowser();
    openBrowser();
    // A new bar over the empty folder shows nothing either.
    EXPECT_EQ (shown(), "");
}

//==============================================================================
TEST_F (PresetBrowsing, TheFirstChangeAfterALoadMarksThePresetOnceAndANewBrowserShowsTheMark)
{
    begin();

    edit (999);
    EXPECT_EQ (shown(), "DefaultPreset *");
    // The armed flag drops to 0 once the mark has been taken.
    EXPECT_EQ (state().modifiedMarkArmed.load(), 0);

    // The rest of the series takes no mark.
    edit (998);
    EXPECT_EQ (state().modifiedMarkArmed.load(), 0);
    EXPECT_EQ (shown(), "DefaultPreset *");

    // A load starts a new series.
    bar().stepForward();
    bar().stepForward();
    EXPECT_EQ (shown(), "Bass");
    EXPECT_EQ (state().modifiedMarkArmed.load(), 1);
    edit (111);
    EXPECT_EQ (shown(), "Bass *");

    closeBrowser();
    openBrowser();
    // The reopened bar shows the mark that the shared state holds.
    EXPECT_EQ (shown(), "Bass *");
    EXPECT_FLOAT_EQ (cutoff(), 111.0f);

    // Previous on the modified Bass reloads it, so the mark goes and the cutoff returns to 100.
    bar().stepBack();
    EXPECT_EQ (shown(), "Bass");
    EXPECT_FLOAT_EQ (cutoff(), 100.0f);
}

TEST_F (PresetBrowsing, AMarkThatIsDeclinedIsLeftForTheNextChange)
{
    begin();
    // The bar is treated as hidden, so it declines the mark.
    marks.showing = false;

    edit (999);
    EXPECT_EQ (shown(), "DefaultPreset");
    EXPECT_EQ (state().currentPresetName, "DefaultPreset");
    // Declining leaves the mark armed, and the shared state's name stays without it.
    EXPECT_EQ (state().modifiedMarkArmed.load(), 1);

    marks.showing = true;
    edit (998);
    EXPECT_EQ (shown(), "DefaultPreset *");
}

//==============================================================================
TEST_F (PresetBrowsing, AFailedSaveSaysWhyAndChangesNothing)
{
    begin();
    goTo (1);
    edit (777);
    // A folder named like the preset file makes the write fail.
    folder.getChildFile ("Blocked.preset").createDirectory();
    const auto before = snapshot();

    const auto outcome = bar().saveAs (outside.getChildFile ("Blocked.preset"));

    EXPECT_EQ (outcome.failure, "Not saved: Blocked");
    // The chosen path is outside, but the save aims at the store's folder, and the reason names
    // that path.
    EXPECT_TRUE (outcome.reason.contains (folder.getChildFile ("Blocked.preset").getFullPathName())) << outcome.reason;
    EXPECT_EQ (snapshot(), before);
    // Bass stays current and keeps its mark.
    EXPECT_EQ (store().getCurrentPreset(), "Bass");
    EXPECT_EQ (shown(), "Bass *");
}

TEST_F (PresetBrowsing, AFailedImportSaysWhyAndChangesNothing)
{
    begin();
    outside.createDirectory();
    const auto source = outside.getChildFile ("notes.preset");
    source.replaceWithText ("these are notes, not a preset");
    const auto before = snapshot();

    const auto outcome = bar().importFrom (source);

    EXPECT_EQ (outcome.failure, "Not imported: notes.preset");
    EXPECT_TRUE (outcome.reason.contains (source.getFullPathName())) << outcome.reason;
    // Nothing is copied into the folder.
    EXPECT_EQ (snapshot(), before);
}

TEST_F (PresetBrowsing, AFailureSaysWhyTheFileOrTheNameWasRefused)
{
    enum class Action { import, save, load };

    // Each row gives the action, the failure text the bar shows and a phrase the reason must
    // contain; in the failure text, the line break appears as the two characters \n.
    const struct { const char* name; Action action; const char* shown; const char* reason; } cases[] = {
        { "importing a named pipe", Action::import, "Not imported: Piped.preset", "not a regular file" },
        { "saving under a name with a line break", Action::save, "Not saved: Two\\nLines", "one line" },
        { "loading a file over the size of a preset", Action::load, "Not loaded: Huge", "larger than 1 MB" },
    };

    for (const auto& c : cases)
    {
        begin();
        outside.createDirectory();
        PresetBrowser::Outcome outcome;

        if (c.action == Action::import)
        {
            const auto pipe = outside.getChildFile ("Piped.preset");
            // Opening a named pipe that has no writer can block, so the import must finish within
            // 5 seconds.
            ASSERT_TRUE (HostileFiles::make (HostileFiles::Kind::namedPipe, pipe, 0));
            EXPECT_TRUE (HostileFiles::finishesWithin (std::chrono::seconds (5), { pipe }, [&] { outcome = bar().importFrom (pipe); }))
                << c.name;
            pipe.deleteFile();
        }
        else if (c.action == Action::save)
        {
            outcome = bar().saveAs (outside.getChildFile ("Two\nLines.preset"));
        }
        else
        {
            // The file is made sparse and larger than a cap of 1024 × 1024 bytes; the bar is
            // reopened so that it lists the file, which as the newest is entry 4.
            ASSERT_TRUE (HostileFiles::make (HostileFiles::Kind::sparseOverCap, folder.getChildFile ("Huge.preset"), 1024 * 1024));
            closeBrowser();
            openBrowser();
            outcome = bar().choose (4);
        }

        EXPECT_EQ (outcome.failure, c.shown) << c.name;
        EXPECT_TRUE (outcome.reason.contains (c.reason)) << c.name << ": " << outcome.reason;
        // Whatever the refusal, the sound, the current preset and the folder must stay as they
        // were.
        EXPECT_FLOAT_EQ (cutoff(), 50.0f) << c.name;
        EXPECT_EQ (store().getCurrentPreset(), "DefaultPreset") << c.name;
        EXPECT_FALSE (files().contains ("Piped.preset")) << c.name;
        EXPECT_FALSE (files().contains ("Two\nLines.preset")) << c.name;
    }
}

TEST_F (PresetBrowsing, AFailedDeleteSaysWhyAndLoadsNothing)
{
    struct Case
    {
        const char* name;
        bool trashUnusable;
        bool removedByAnotherProgram;
        juce::StringArray entries;
    };

    // Each row says whether the trash can be used and whether the file was already gone before the
    // delete, then gives the entries left afterwards.
    const Case cases[] = {
        { "no trash", true, false, { "DefaultPreset", "Bass", "Lead", "Pad" } },
        { "file already gone", false, true, { "DefaultPreset", "Lead", "Pad" } },
    };

    for (const auto& c : cases)
    {
        begin();
        goTo (1);
        edit (777);

        const auto notAFolder = scratch.work.getChildFile ("not-a-folder");
        notAFolder.replaceWithText ("x");
        // Pointing XDG_DATA_HOME at a regular file leaves no trash folder to move the file into;
        // otherwise it points at the rig's trash.
        const ScopedEnvironment trashHere ("XDG_DATA_HOME", c.trashUnusable ? notAFolder.getFullPathName() : trash.getFullPathName());

        // The file is removed without the bar knowing.
        if (c.removedByAnotherProgram)
            folder.getChildFile ("Bass.preset").deleteFile();

        const auto outcome = bar().deleteCurrent();

        EXPECT_EQ (outcome.failure, "Not deleted: Bass") << c.name;
        EXPECT_TRUE (outcome.reason.isNotEmpty()) << c.name;
        // The list is read again: a file gone from disk drops out, while one that could not be
        // trashed stays.
        EXPECT_EQ (entries(), c.entries) << c.name;
        EXPECT_EQ (folder.getChildFile ("Bass.preset").existsAsFile(), ! c.removedByAnotherProgram) << c.name;
        EXPECT_FLOAT_EQ (cutoff(), 777.0f) << c.name;
        EXPECT_EQ (state().currentPresetName, "Bass *") << c.name;
        EXPECT_EQ (store().getCurrentPreset(), "Bass") << c.name;

        // The modified preset is still what shows, entry or not.
        EXPECT_EQ (shown(), "Bass *") << c.name;
        // Once Bass's file is gone, no entry matches the shown preset, so the index is -1.
        EXPECT_EQ (state().currentPresetIndex.load(), c.removedByAnotherProgram ? -1 : 1) << c.name;
    }
}

TEST_F (PresetBrowsing, NothingToDeleteWithoutACurrentPreset)
{
    begin();

    // Four deletes empty the folder, each loading the next newest preset until none is left.
    for (int i = 0; i < 4; ++i)
        ASSERT_FALSE (bar().deleteCurrent().failed());

    ASSERT_EQ (store().getCurrentPreset(), "");
    const auto before = snapshot();

    const auto outcome = bar().deleteCurrent();

    EXPECT_EQ (outcome.failure, "Nothing to delete");
    EXPECT_EQ (outcome.reason, "No preset is loaded.");
    EXPECT_EQ (snapshot(), before);
}

//==============================================================================
TEST_F (PresetBrowsing, AChosenEntryLoadsThePresetItNamesAfterAnotherProgramChangedTheFolder)
{
    begin();
    // Writes a preset without the bar knowing, so the bar's list still holds the four entries it
    // read.
    writePreset ("Aaa", 7, -1);

    // Entry 2 still names Lead, and the load goes by that name rather than by the file's position
    // in the folder.
    bar().choose (2);

    EXPECT_FLOAT_EQ (cutoff(), 200.0f);
    EXPECT_EQ (store().getCurrentPreset(), "Lead");
    EXPECT_EQ (shown(), "Lead");
    EXPECT_EQ (state().currentPresetIndex.load(), 2);
}

TEST_F (PresetBrowsing, AnEntryWhoseFileIsGoneRefreshesTheListAndChangesNothingElse)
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

    // Row 3 traced: Pad is edited to 999 and Bass and Lead are deleted, so choosing Lead's entry
    // finds its file gone. The list is read again as DefaultPreset and Pad, the index follows Pad
    // to 1, and nothing loads.
    for (const auto& c : cases)
    {
        begin();
        goTo (c.start);

        if (c.modified)
            edit (999);

        for (const auto& name : c.gone)
            folder.getChildFile (name + ".preset").deleteFile();

        // Captured to show that the gone entry changes none of these.
        const auto cutoffBefore = cutoff();
        const auto nameBefore = state().currentPresetName;
        const auto armedBefore = state().modifiedMarkArmed.load();

        const auto outcome = c.chosen >= 0 ? bar().choose (c.chosen) : bar().stepForward();

        EXPECT_EQ (entries(), c.entries) << c.name;
        EXPECT_EQ (shown(), c.shown) << c.name;
        EXPECT_EQ (state().currentPresetIndex.load(), c.index) << c.name;
        EXPECT_FLOAT_EQ (cutoff(), cutoffBefore) << c.name;
        EXPECT_EQ (state().currentPresetName, nameBefore) << c.name;
        EXPECT_EQ (state().modifiedMarkArmed.load(), armedBefore) << c.name;
        // The store keeps the preset that the start index named.
        EXPECT_EQ (store().getCurrentPreset(), juce::StringArray ({ "DefaultPreset", "Bass", "Lead", "Pad" })[c.start]) << c.name;
        // A gone entry is not reported as a failure.
        EXPECT_FALSE (outcome.failed()) << c.name;

        // Previous starts from the preset that stayed loaded: it reloads a modified one, steps
        // back from a clean one, and goes to the first entry from one that has no entry left.
        bar().stepBack();
        EXPECT_FLOAT_EQ (cutoff(), c.cutoffAfterPrevious) << c.name;
    }
}

TEST_F (PresetBrowsing, AnEntryThatIsNoPresetIsNotLoaded)
{
    begin();
    goTo (1);
    edit (777);
    // Lead's file is replaced by text that is not XML.
    folder.getChildFile ("Lead.preset").replaceWithText ("not xml");
    const auto before = snapshot();

    const auto outcome = bar().choose (2);

    EXPECT_EQ (outcome.failure, "Not loaded: Lead");
    EXPECT_TRUE (outcome.reason.contains ("not well-formed XML")) << outcome.reason;
    // The failed load changes nothing in the folder or the sound.
    EXPECT_EQ (snapshot(), before);
}

TEST_F (PresetBrowsing, AnEntryWhoseFileNameIsNotUtf8LoadsAndDeletes)
{
    begin();

    // "Caf\xe9" in Latin-1, as an older program may have named it; juce::File cannot name it.
    const std::string rawName = "Caf\xe9.preset";
    // The path is built and written through the standard library, so the name's bytes reach the
    // file system unchanged.
    const auto path = folder.getFullPathName().toStdString() + "/" + rawName;
    std::ofstream (path, std::ios::binary) << presetText (400).toStdString();
    // This is where the trash keeps the moved file and its info record.
    const auto trashed = trash.getChildFile ("Trash").getFullPathName().toStdString();

    closeBrowser();
    openBrowser();
    // After reopening, the new file is the fifth entry, the newest.
    const auto last = entries().size() - 1;
    ASSERT_EQ (last, 4);
    EXPECT_TRUE (entries()[last].startsWith ("Caf"));

    EXPECT_FALSE (bar().choose (last).failed());
    EXPECT_FLOAT_EQ (cutoff(), 400.0f);

    EXPECT_FALSE (bar().deleteCurrent().failed());
    // access fails once the file has left the folder.
    EXPECT_NE (::access (path.c_str(), F_OK), 0);
    EXPECT_EQ (entries(), juce::StringArray ({ "DefaultPreset", "Bass", "Lead", "Pad" }));

    // JUCE's own folder walks cannot read such a name, so the trashed file goes by its bytes.
    std::remove ((trashed + "/files/" + rawName).c_str());
    // The info record is named after the file with .trashinfo added.
    std::remove ((trashed + "/info/" + rawName + ".trashinfo").c_str());
}
