/*
 * Drives the preset folder on the real home directory: each test starts with no preset folder and
 * an empty trash, most build a processor with the standard setup, then call the PresetStore's
 * save, load, list, import and delete and check the files on disk, the parameter values and the
 * current preset name. Failures come from the file system itself: folders standing where files
 * should be, a process file-size limit, names whose bytes are not UTF-8, and the cases of
 * HostileFiles. Results are read back with juce::parseXML, stat and the trash's files and info
 * folders.
 */
#include "HostileFiles.h"

#include "plugin/XerilProcessor.h"
#include "plugin/PluginFactory.h"
#include "presets/PresetFiles.h"
#include "presets/PresetStore.h"

#include <gtest/gtest.h>

#include <csignal>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    // Holds no processor, so each test builds its own and nothing carries over from one test to
    // the next except what is on disk, which SetUp clears.
    class PresetFolder : public ::testing::Test
    {
    protected:
        // Removing the folder makes the next processor's construction behave as a first start, and
        // emptying the trash lets the delete tests count exactly the files they trashed.
        void SetUp() override
        {
            folder.deleteRecursively();
            trash().deleteRecursively();
        }

        // The per-user freedesktop trash, with its files and info subfolders, which the delete
        // tests read directly.
        static juce::File trash() { return juce::File ("~/.local/share/Trash"); }

        // Gives the value in the parameter's own range rather than 0..1, so it compares directly
        // with the value attributes in preset files; the id must name a parameter in the tree.
        static float plain (XerilProcessor& processor, const char* id)
        {
            auto* p = processor.parameterTree.getParameter (id);
            return p->convertFrom0to1 (p->getValue());
        }

        // Sets through setValueNotifyingHost, as a host or knob change would, so the tree's
        // listeners see the change as they would in use.
        static void setPlain (XerilProcessor& processor, const char* id, float value)
        {
            auto* p = processor.parameterTree.getParameter (id);
            p->setValueNotifyingHost (p->convertTo0to1 (value));
        }

        // Writes straight into the store's folder without going through the store, as another
        // program would; a modifiedMs of 0 keeps the time the write gave the file, any other value
        // sets it to control the listing order.
        static void writePreset (const juce::String& name, const juce::String& content, juce::int64 modifiedMs = 0)
        {
            const auto file = ::PresetStore::defaultDirectory().getChildFile (name + ".preset");
            file.replaceWithText (content);
            if (modifiedMs != 0)
                file.setLastModificationTime (juce::Time (modifiedMs));
        }

        // Taken from the store's static default, so tests can look at the folder before or without
        // any instance.
        const juce::File folder = ::PresetStore::defaultDirectory();
    };
}

TEST_F (PresetFolder, FolderLivesUnderTheUserApplicationDataFolder)
{
    EXPECT_EQ (folder, juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                           .getChildFile ("Audio/Presets/Quenthal/XERIL Control"));
    // SetUp deletes this folder recursively, so it must resolve inside the home directory.
    EXPECT_TRUE (folder.isAChildOf (juce::File ("~")));
}

TEST_F (PresetFolder, FirstStartCreatesAppliesAndLoadsTheDefaultPreset)
{
    // With no folder present, construction alone writes DefaultPreset.preset, applies it and
    // selects it.
    XerilProcessor processor { PluginFactory::standardSetup() };
    const auto file = folder.getChildFile ("DefaultPreset.preset");

    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (processor.presetStore->getAllPresets(), juce::StringArray ("DefaultPreset"));
    EXPECT_EQ (processor.presetStore->getCurrentPreset(), "DefaultPreset");
    // The preset bar's name, index and mark are already set by construction, with no editor open.
    EXPECT_EQ (processor.presetBar.currentPresetName, "DefaultPreset");
    EXPECT_EQ (processor.presetBar.currentPresetIndex.load(), 0);
    EXPECT_EQ (processor.presetBar.modifiedMarkArmed.load(), 1);

    // Each id is checked twice: the value the processor holds and the value attribute of the
    // matching PARAM in the written file, so the state and the file agree.
    struct Case { const char* id; float plain; };
    const Case cases[] = {
        { "EG1_DECAY", 754 }, { "EG1_SUSTAIN", 512 }, { "EG1_RELEASE", 160 }, { "EG2_DECAY", 512 },
        { "EG2_SUSTAIN", 1023 }, { "EG2_RELEASE", 512 }, { "MOD4_SRC", 3 }, { "MOD4_CTRL", 6 },
        { "MOD4_DEST", 3 }, { "MOD4_FINE", 750 }, { "MOD4_BIPOLAR", 1 }, { "OSC1_SEMITONES", 269 },
        { "OSC1_WAVEMODE", 1 }, { "MIX_LEVEL1", 370 }, { "OSC1_MODULATION", 1 }, { "OSC3_WAVEMODE", 2 },
        { "MIX_LEVEL3", 1023 }, { "OSC3_MODULATION", 1 }, { "KBD_MODE", 1 }, { "OSCS_PORTATIME", 1023 },
        { "OSCS_ENVD", 1023 }, { "OSCS_ENVSUSEN", 1 }, { "FLT_CUTOFF", 512 }, { "FLT_RESONANCE", 830 },
        { "FLT_AMOUNT", 870 }, { "AMP_AMOUNT", 1023 }, { "AMP_VOLUME", 1023 }, { "LFO_RATE", 570 },
        { "MOD4_COARSE", 511 }, { "OSC2_DETUNE", 512 }, { "EG2_HOLD", 0 }, { "LFO_SLOPE", 512 },
    };

    const auto xml = juce::parseXML (file);
    // parseXML returns null for unreadable or malformed text; the assert stops the test before the
    // pointer is used.
    ASSERT_NE (xml, nullptr);

    for (const auto& c : cases)
    {
        EXPECT_FLOAT_EQ (plain (processor, c.id), c.plain) << c.id;
        auto* child = xml->getChildByAttribute ("id", c.id);
        ASSERT_NE (child, nullptr) << c.id;
        EXPECT_FLOAT_EQ (static_cast<float> (child->getDoubleAttribute ("value")), c.plain) << c.id;
    }
}

TEST_F (PresetFolder, DefaultFileIsWrappedXmlWithCrLf)
{
    XerilProcessor processor { PluginFactory::standardSetup() };
    // Read as raw text so that line endings and layout are checked, not only the parsed tree.
    const auto text = folder.getChildFile ("DefaultPreset.preset").loadFileAsString();

    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Parameters presetName=\"\""));
    EXPECT_TRUE (text.contains ("\r\n  <PARAM id=\"AMP_AMOUNT\" value=\"1023.0\"/>\r\n"));
    // Removing every CR LF pair must leave no LF at all, so every line ends in CR LF.
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n'));

    // fromLines splits at each line break, so lines[0] is the declaration, lines[1] the blank line
    // and lines[2] the root's opening.
    const auto lines = juce::StringArray::fromLines (text);
    ASSERT_GT (lines.size(), 4);
    EXPECT_TRUE (lines[2].startsWith ("<Parameters "));

    // Root attributes wrap onto lines indented under the first attribute once a line's
    // attributes pass 60 columns.
    int attributeLines = 1;
    // A continuation line is one indented by twelve spaces that does not open a child element; the
    // count starts at 1 for the root's own line.
    while (lines[2 + attributeLines].startsWith ("            ") && ! lines[2 + attributeLines].trim().startsWith ("<"))
        ++attributeLines;

    EXPECT_GE (attributeLines, 2);
    // substring (11) drops the width of "<Parameters", leaving the attributes; each line before
    // the last wrapped one must have passed 60 columns to have been wrapped.
    for (int i = 0; i < attributeLines - 1; ++i)
        EXPECT_GT (lines[2 + i].substring (11).length(), 60) << lines[2 + i];

    int paramLines = 0;
    for (const auto& line : lines)
        if (line.startsWith ("  <PARAM id=\""))
            ++paramLines;

    EXPECT_EQ (paramLines, 95);
    EXPECT_EQ (lines[2 + attributeLines + 95], "</Parameters>");
}

TEST_F (PresetFolder, SecondStartLoadsTheExistingDefaultUnchanged)
{
    {
        // Saves a changed cutoff over the default file; leaving the block destroys this instance
        // so the second starts from disk alone.
        XerilProcessor first { PluginFactory::standardSetup() };
        setPlain (first, "FLT_CUTOFF", 99.0f);
        first.presetStore->savePreset ("DefaultPreset");
    }

    // Snapshot before the second start, to show that start reads the existing file and never
    // rewrites it.
    const auto before = folder.getChildFile ("DefaultPreset.preset").loadFileAsString();

    XerilProcessor second { PluginFactory::standardSetup() };
    EXPECT_FLOAT_EQ (plain (second, "FLT_CUTOFF"), 99.0f);
    EXPECT_EQ (folder.getChildFile ("DefaultPreset.preset").loadFileAsString(), before);
}

TEST_F (PresetFolder, LoadAppliesOnlyMatchingChildrenAndNeverRootProperties)
{
    XerilProcessor processor { PluginFactory::standardSetup() };
    // AMP_DRIVE is absent from the file, so the load must leave it at 300: parameters a preset
    // does not name keep their values.
    setPlain (processor, "AMP_DRIVE", 300.0f);

    // The root carries presetName and MOD_SLOT, and one PARAM has an id no parameter has.
    writePreset ("Partial", "<?xml version=\"1.0\"?><Parameters presetName=\"Other\" MOD_SLOT=\"2\">"
                            "<PARAM id=\"FLT_CUTOFF\" value=\"100.0\"/><PARAM id=\"GHOST\" value=\"5.0\"/>"
                            "<PARAM id=\"KBD_MODE\" value=\"3.0\"/></Parameters>");

    processor.presetStore->loadPreset ("Partial");

    EXPECT_FLOAT_EQ (plain (processor, "FLT_CUTOFF"), 100.0f);
    EXPECT_FLOAT_EQ (plain (processor, "KBD_MODE"), 3.0f);
    EXPECT_FLOAT_EQ (plain (processor, "AMP_DRIVE"), 300.0f);
    // MOD_SLOT stays at 3 instead of taking the file's 2: root attributes of a file are never
    // copied into the state.
    EXPECT_EQ (processor.parameterTree.state.getProperty ("MOD_SLOT"), juce::var (3));
    EXPECT_FALSE (processor.parameterTree.state.getChildWithProperty ("id", "GHOST").isValid());
    // A file that names only some parameters still counts as loaded and becomes the current
    // preset.
    EXPECT_EQ (processor.presetStore->getCurrentPreset(), "Partial");
}

TEST_F (PresetFolder, FilesThatCannotBeLoadedChangeNothing)
{
    XerilProcessor processor { PluginFactory::standardSetup() };
    auto& presets = *processor.presetStore;
    // The whole state as text, so any change, properties included, shows in the comparison.
    const auto before = processor.parameterTree.copyState().toXmlString();

    writePreset ("Broken", "<Parameters><PARAM id=\"FLT_CUTOFF\" value=\"1.0\"/>");
    writePreset ("Binary", juce::String::fromUTF8 ("\x01\x02garbage"));
    const unsigned char malformedUtf8[] = { '<', 'P', '>', 0xBC, 0x31, 0x41, 0xB0, 0xFA };
    // Written with replaceWithData so the bytes reach the disk as they are, without any text
    // conversion.
    folder.getChildFile ("Malformed.preset").replaceWithData (malformedUtf8, sizeof (malformedUtf8));

    // Besides the bad files: a name with no file, an empty name and a name that steps out of the
    // folder.
    for (const auto* name : { "Broken", "Binary", "Malformed", "Missing", "", "../DefaultPreset" })
    {
        presets.loadPreset (name);
        EXPECT_EQ (processor.parameterTree.copyState().toXmlString(), before) << name;
        EXPECT_EQ (presets.getCurrentPreset(), "DefaultPreset") << name;
    }

    // A preset that is listed but does not parse is still listed, so the user can see and delete it.
    EXPECT_TRUE (presets.getAllPresets().contains ("Broken"));
}

TEST_F (PresetFolder, LoadSaysWhetherThePresetWasApplied)
{
    XerilProcessor processor { PluginFactory::standardSetup() };
    auto& presets = *processor.presetStore;
    writePreset ("Good", "<Parameters><PARAM id=\"FLT_CUTOFF\" value=\"100.0\"/></Parameters>");
    writePreset ("Broken", "<Parameters><PARAM id=\"FLT_CUTOFF\" value=\"1.0\"/>");

    // "../Good" is refused although Good itself loads: a name that points outside the folder is
    // not resolved.
    const struct { const char* name; bool applied; } cases[] = {
        { "Good", true }, { "Broken", false }, { "Missing", false }, { "", false }, { "../Good", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (presets.loadPreset (c.name).wasOk(), c.applied) << c.name;
}

TEST_F (PresetFolder, AReloadRightAfterAChangeBringsTheFilesValuesBack)
{
    XerilProcessor processor { PluginFactory::standardSetup() };
    auto& presets = *processor.presetStore;
    writePreset ("Pad", "<Parameters><PARAM id=\"FLT_CUTOFF\" value=\"300.0\"/></Parameters>");
    presets.loadPreset ("Pad");

    // No message loop runs in between, as when a step follows a knob's move at once.
    setPlain (processor, "FLT_CUTOFF", 999.0f);
    // Same name as the current preset; the load must still read and apply the file rather than
    // treat the preset as already loaded.
    presets.loadPreset ("Pad");

    EXPECT_FLOAT_EQ (plain (processor, "FLT_CUTOFF"), 300.0f);
}

TEST_F (PresetFolder, AFailedSaveLeavesTheCurrentPresetAsItWas)
{
    XerilProcessor processor { PluginFactory::standardSetup() };
    auto& presets = *processor.presetStore;
    // A folder under the preset's file name makes the write fail.
    folder.getChildFile ("Blocked.preset").createDirectory();

    EXPECT_FALSE (presets.savePreset ("Blocked"));
    EXPECT_EQ (presets.getCurrentPreset(), "DefaultPreset");

    // A save with another name works right after the failure, so the failed one left no state
    // behind.
    EXPECT_TRUE (presets.savePreset ("Open"));
    EXPECT_EQ (presets.getCurrentPreset(), "Open");
}

TEST_F (PresetFolder, ListingIsOldestFirstWithTiesByName)
{
    XerilProcessor processor { PluginFactory::standardSetup() };
    // Every file gets a time relative to a base in the past, so the order comes only from the
    // times given here and the later save is newer than all of them.
    const auto base = juce::Time::getCurrentTime().toMilliseconds() - 100000;

    folder.getChildFile ("DefaultPreset.preset").setLastModificationTime (juce::Time (base));
    writePreset ("Zeta", "<Parameters/>", base + 3000);
    writePreset ("Alpha", "<Parameters/>", base + 5000);
    writePreset ("Beta", "<Parameters/>", base + 3000);
    // A name starting with a dot is listed like any other.
    writePreset (".Hidden", "<Parameters/>", base + 6000);
    folder.getChildFile ("notes.txt").replaceWithText ("x");
    // A folder whose name ends in .preset is not listed, and the file inside it is not found
    // either, so the listing does not descend into subfolders.
    folder.getChildFile ("Sub.preset").createDirectory();
    folder.getChildFile ("Sub.preset/Inner.preset").replaceWithText ("<Parameters/>");

    // DefaultPreset at base, Beta and Zeta tied at base + 3000 and ordered by name, Alpha at +
    // 5000, .Hidden at + 6000.
    const juce::StringArray expected { "DefaultPreset", "Beta", "Zeta", "Alpha", ".Hidden" };
    EXPECT_EQ (processor.presetStore->getAllPresets(), expected);

    // Saving over an existing preset moves it to the end.
    processor.presetStore->savePreset ("Beta");
    EXPECT_EQ (processor.presetStore->getAllPresets().strings.getLast(), "Beta");
}

TEST_F (PresetFolder, ListingOfAMissingFolderIsEmpty)
{
    XerilProcessor processor { PluginFactory::standardSetup() };
    // The folder is removed after construction; the listing is then empty rather than failing or
    // recreating the default.
    folder.deleteRecursively();
    EXPECT_TRUE (processor.presetStore->getAllPresets().isEmpty());
}

TEST_F (PresetFolder, SaveWritesTheWholeStateAndSetsTheCurrentPreset)
{
    XerilProcessor processor { PluginFactory::standardSetup() };
    setPlain (processor, "LFO_RATE", 42.0f);

    processor.presetStore->savePreset ("My Lead");

    EXPECT_EQ (processor.presetStore->getCurrentPreset(), "My Lead");
    const auto xml = juce::parseXML (folder.getChildFile ("My Lead.preset"));
    ASSERT_NE (xml, nullptr);
    // 95 children, one per parameter: a save writes every parameter, not only those changed.
    EXPECT_EQ (xml->getNumChildElements(), 95);
    EXPECT_DOUBLE_EQ (xml->getChildByAttribute ("id", "LFO_RATE")->getDoubleAttribute ("value"), 42.0);
    // Never restored, so the state's presetName was never bound and stays empty.
    EXPECT_EQ (xml->getStringAttribute ("presetName"), "");

    // Changing the value and loading again shows the save can be read back.
    setPlain (processor, "LFO_RATE", 0.0f);
    processor.presetStore->loadPreset ("My Lead");
    EXPECT_FLOAT_EQ (plain (processor, "LFO_RATE"), 42.0f);
}

TEST_F (PresetFolder, SaveReplacesTheFileInOneStep)
{
    XerilProcessor processor { PluginFactory::standardSetup() };
    auto& presets = *processor.presetStore;
    presets.savePreset ("Pad");

    // A second name for the old file: writing in place would change what it shows.
    const auto oldFile = folder.getChildFile ("Pad.preset");
    // Put in the folder's parent so the link is never listed as a preset.
    const auto link = folder.getSiblingFile ("pad-link");
    link.deleteFile();
    // link (2) returns 0 on success; both names then refer to one file on disk.
    ASSERT_EQ (::link (oldFile.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);
    const auto oldText = link.loadFileAsString();

    setPlain (processor, "FLT_CUTOFF", 7.0f);
    presets.savePreset ("Pad");

    // Had the save written into the existing file, the link would show the new text; the old text
    // means a new file replaced the name.
    EXPECT_EQ (link.loadFileAsString(), oldText);
    EXPECT_NE (oldFile.loadFileAsString(), oldText);
    // The wildcard ".*" matches only names beginning with a dot.
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, ".*").size(), 0) << "no temporary file is left";
    link.deleteFile();
}

TEST_F (PresetFolder, AFailedWriteLeavesNothingBehind)
{
    const auto target = folder.getChildFile ("Blocked.preset");
    folder.createDirectory();
    target.createDirectory();

    const juce::XmlElement xml ("Parameters");
    // Called directly, without a store or processor.
    EXPECT_FALSE (PresetFiles::writeAtomically (xml, target));
    EXPECT_TRUE (target.isDirectory());
    // "*" matches every file: none at all, so nothing partly written is left beside the folder in
    // the way.
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, "*").size(), 0);

    // A target whose parent folders do not exist is also refused with false.
    EXPECT_FALSE (PresetFiles::writeAtomically (xml, folder.getChildFile ("missing/folder/X.preset")));
}

TEST_F (PresetFolder, DeleteMovesTheFileToTheTrash)
{
    XerilProcessor processor { PluginFactory::standardSetup() };
    auto& presets = *processor.presetStore;
    presets.savePreset ("Keys");
    const auto content = folder.getChildFile ("Keys.preset").loadFileAsString();

    // Deleting the current preset leaves no preset selected.
    presets.deletePreset (presets.getCurrentPreset());

    EXPECT_FALSE (folder.getChildFile ("Keys.preset").exists());
    EXPECT_EQ (presets.getCurrentPreset(), "");
    EXPECT_FALSE (presets.getAllPresets().contains ("Keys"));

    // The file keeps its name under the trash's files folder and its content is unchanged.
    const auto trashed = trash().getChildFile ("files/Keys.preset");
    ASSERT_TRUE (trashed.existsAsFile());
    EXPECT_EQ (trashed.loadFileAsString(), content);

    // The info file follows the freedesktop layout: a header, the original Path, then
    // DeletionDate, with the path percent-encoded so the space in the folder name becomes %20.
    const auto info = trash().getChildFile ("info/Keys.preset.trashinfo").loadFileAsString();
    EXPECT_TRUE (info.startsWith ("[Trash Info]\nPath=/")) << info;
    EXPECT_TRUE (info.contains ("Keys.preset\nDeletionDate=")) << info;
    EXPECT_TRUE (info.contains ("XERIL%20Control/Keys.preset")) << info;
}

TEST_F (PresetFolder, DeletingTheSameNameTwiceKeepsBothInTheTrash)
{
    XerilProcessor processor { PluginFactory::standardSetup() };
    auto& presets = *processor.presetStore;

    // The same name is trashed twice; the second copy must not replace the first, so each trash
    // folder ends with two files.
    for (int i = 0; i < 2; ++i)
    {
        presets.savePreset ("Twice");
        presets.deletePreset ("Twice");
    }

    EXPECT_EQ (trash().getChildFile ("files").getNumberOfChildFiles (juce::File::findFiles), 2);
    EXPECT_EQ (trash().getChildFile ("info").getNumberOfChildFiles (juce::File::findFiles), 2);
}

TEST_F (PresetFolder, DeletingTheDefaultPresetRecreatesItNextTime)
{
    {
        XerilProcessor processor { PluginFactory::standardSetup() };
        // The default preset is deleted like any other preset.
        processor.presetStore->deletePreset ("DefaultPreset");
        EXPECT_FALSE (folder.getChildFile ("DefaultPreset.preset").exists());
    }

    // Without the file, the next construction behaves as a first start and writes the defaults
    // again: FLT_RESONANCE is back at 830, as in the first-start table.
    XerilProcessor next { PluginFactory::standardSetup() };
    EXPECT_TRUE (folder.getChildFile ("DefaultPreset.preset").existsAsFile());
    EXPECT_FLOAT_EQ (plain (next, "FLT_RESONANCE"), 830.0f);
}

TEST_F (PresetFolder, DeleteOfAMissingFileChangesNothing)
{
    XerilProcessor processor { PluginFactory::standardSetup() };
    // Neither a name with no file nor an empty name clears the selection.
    processor.presetStore->deletePreset ("Nothing");
    processor.presetStore->deletePreset ("");
    EXPECT_EQ (processor.presetStore->getCurrentPreset(), "DefaultPreset");
}

TEST_F (PresetFolder, ImportCopiesUnderTheBaseName)
{
    XerilProcessor processor { PluginFactory::standardSetup() };
    auto& presets = *processor.presetStore;
    // The source lies outside the preset folder.
    const auto outside = juce::File ("~/Desktop");
    outside.createDirectory();

    struct Case { const char* source; const char* listedAs; };
    // The name is the file name without its last extension: "my.patch.preset" gives "my.patch",
    // and "noext" keeps its whole name; every copy gets .preset.
    const Case cases[] = { { "bass.txt", "bass" }, { "my.patch.preset", "my.patch" }, { "noext", "noext" } };

    for (const auto& c : cases)
    {
        const auto source = outside.getChildFile (c.source);
        // The root is not Parameters; import keeps whatever well-formed XML it is given, tag
        // included.
        source.replaceWithText ("<Something a=\"1\"><PARAM id=\"FLT_CUTOFF\" value=\"5.0\"/></Something>");

        presets.importPreset (source);

        const auto copy = folder.getChildFile (juce::String (c.listedAs) + ".preset");
        ASSERT_TRUE (copy.existsAsFile()) << c.source;
        EXPECT_TRUE (presets.getAllPresets().contains (c.listedAs)) << c.source;
        const auto xml = juce::parseXML (copy);
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->getTagName(), "Something");
        // The source has no line breaks at all, so CR LF in the copy shows it was written anew
        // through the XML writer rather than copied byte for byte.
        EXPECT_TRUE (copy.loadFileAsString().contains ("\r\n"));
    }

    EXPECT_EQ (presets.getCurrentPreset(), "DefaultPreset") << "import neither loads nor selects";
    // 512 is the default cutoff from the first-start table, so no imported value was applied.
    EXPECT_FLOAT_EQ (plain (processor, "FLT_CUTOFF"), 512.0f);
}

TEST_F (PresetFolder, ImportOfAnUnparseableFileWritesNothing)
{
    XerilProcessor processor { PluginFactory::standardSetup() };
    const auto outside = juce::File ("~/Desktop");
    outside.createDirectory();

    const auto broken = outside.getChildFile ("broken.xml");
    // Unclosed elements, so parsing fails.
    broken.replaceWithText ("<Parameters><unclosed>");

    const auto before = processor.presetStore->getAllPresets();
    processor.presetStore->importPreset (broken);
    processor.presetStore->importPreset (outside.getChildFile ("does-not-exist.xml"));

    // The listing is unchanged, so neither import wrote a file into the folder.
    EXPECT_EQ (processor.presetStore->getAllPresets(), before);
}

TEST_F (PresetFolder, NamesNeverReachOutsideTheFolder)
{
    XerilProcessor processor { PluginFactory::standardSetup() };
    auto& presets = *processor.presetStore;

    // Each would put the file in the parent folder or a subfolder; presetFile gives an empty File
    // for them and the save writes nothing.
    for (const auto* name : { "../escape", "sub/dir", "/", "../" })
    {
        presets.savePreset (name);
        EXPECT_EQ (presets.presetFile (name), juce::File()) << name;
    }

    EXPECT_FALSE (folder.getParentDirectory().getChildFile ("escape.preset").exists());
    EXPECT_FALSE (folder.getChildFile ("sub").exists());
    EXPECT_EQ (presets.getCurrentPreset(), "DefaultPreset");

    // With the extension after them, these are names of files in the folder like any other.
    for (const auto* name : { "..", ".", "a\\b" })
    {
        ASSERT_TRUE (presets.savePreset (name)) << name;
        EXPECT_TRUE (folder.getChildFile (juce::String (name) + ".preset").existsAsFile()) << name;
        EXPECT_EQ (presets.presetFile (name).getParentDirectory(), folder) << name;
    }

    // The parent of the preset folder holds no files at all, so no save reached it.
    EXPECT_EQ (folder.getParentDirectory().findChildFiles (juce::File::findFiles, false).size(), 0);
}

TEST_F (PresetFolder, FilesNamedWithDotsOrABackslashAreListedLoadedAndDeleted)
{
    XerilProcessor processor { PluginFactory::standardSetup() };
    auto& presets = *processor.presetStore;

    // Put there by another program.
    const struct { const char* fileName; const char* listedAs; } cases[] = {
        { "..preset", "." }, { "...preset", ".." }, { "back\\slash.preset", "back\\slash" },
    };

    for (const auto& c : cases)
    {
        folder.getChildFile (c.fileName).replaceWithText ("<Parameters><PARAM id=\"FLT_CUTOFF\" value=\"321.0\"/></Parameters>");
        ASSERT_TRUE (presets.getAllPresets().contains (c.listedAs)) << c.fileName;
        setPlain (processor, "FLT_CUTOFF", 0.0f);

        // An empty reason means the name is accepted.
        EXPECT_EQ (presets.whyNameIsRefused (c.listedAs), "") << c.fileName;
        const auto loaded = presets.loadPreset (c.listedAs);
        EXPECT_TRUE (loaded.wasOk()) << c.fileName << ": " << loaded.getErrorMessage();
        EXPECT_FLOAT_EQ (plain (processor, "FLT_CUTOFF"), 321.0f) << c.fileName;

        // deletePreset returns whether the file was removed.
        EXPECT_TRUE (presets.deletePreset (c.listedAs)) << c.fileName;
        EXPECT_FALSE (folder.getChildFile (c.fileName).exists()) << c.fileName;
    }
}

TEST_F (PresetFolder, ANewPresetsNameIsOneLineOfUtf8Text)
{
    XerilProcessor processor { PluginFactory::standardSetup() };
    auto& presets = *processor.presetStore;
    const auto before = presets.getAllPresets();

    // Each name carries a line break, a tab or text that is not UTF-8, so the refusal must give
    // the matching reason.
    const struct { const char* name; juce::String presetName; const char* reason; } cases[] = {
        { "a line feed", "Two\nLines", "one line" },
        { "a carriage return", "Two\rLines", "one line" },
        { "a tab", "Tab\tbed", "one line" },
        { "a line separator", juce::String::fromUTF8 ("Two\xE2\x80\xA8Lines"), "one line" },
        { "a stand-in for a byte that is not UTF-8", juce::String::fromUTF8 ("Caf\xEF\x9F\xA9"), "UTF-8" },
    };

    for (const auto& c : cases)
    {
        const auto why = presets.whySaveIsRefused (c.presetName);
        EXPECT_TRUE (why.contains (c.reason)) << c.name << ": " << why;
        // The reason must be one line so it can be shown as one line.
        EXPECT_EQ (why.indexOfAnyOf ("\n\r"), -1) << c.name << ": the reason is one line";
        EXPECT_FALSE (presets.savePreset (c.presetName)) << c.name;

        // The same name is used for an import's source file, which is refused as well.
        const auto source = juce::File ("~/Desktop").getChildFile (c.presetName + ".preset");
        source.getParentDirectory().createDirectory();
        source.replaceWithText ("<Parameters/>");
        EXPECT_FALSE (presets.importPreset (source).wasOk()) << c.name;
    }

    EXPECT_EQ (presets.getAllPresets(), before);
    EXPECT_EQ (presets.getCurrentPreset(), "DefaultPreset");

    // A file that another program named so is still the user's to load, save over and delete.
    folder.getChildFile ("Two\nLines.preset").replaceWithText ("<Parameters><PARAM id=\"FLT_CUTOFF\" value=\"7.0\"/></Parameters>");
    // The rule is for new names only: an existing file of that name loads, saves over with no
    // reason given, and deletes.
    EXPECT_TRUE (presets.loadPreset ("Two\nLines").wasOk());
    EXPECT_FLOAT_EQ (plain (processor, "FLT_CUTOFF"), 7.0f);
    EXPECT_EQ (presets.whySaveIsRefused ("Two\nLines"), "");
    EXPECT_TRUE (presets.savePreset ("Two\nLines"));
    EXPECT_TRUE (presets.deletePreset ("Two\nLines"));
}

TEST_F (PresetFolder, FilesThatAreNoPlainFileOrTooLongAreRefusedAtOnceWithTheReason)
{
    XerilProcessor processor { PluginFactory::standardSetup() };
    auto& presets = *processor.presetStore;
    const auto before = processor.parameterTree.copyState().toXmlString();
    const auto outside = juce::File ("~/Desktop");
    outside.createDirectory();

    // The largest preset file read, as the README states it.
    constexpr size_t presetCap = 1024 * 1024;

    for (const auto& c : HostileFiles::cases)
    {
        // The same kind of file is made twice, once in the folder for the load and once outside
        // for the import.
        const auto inFolder = folder.getChildFile ("Hostile.preset");
        const auto source = outside.getChildFile ("Hostile.preset");
        // presetCap is handed to make, so a case can build a file just past the largest size read.
        ASSERT_TRUE (HostileFiles::make (c.kind, inFolder, presetCap)) << c.name;
        ASSERT_TRUE (HostileFiles::make (c.kind, source, presetCap)) << c.name;

        juce::Result loaded = juce::Result::ok(), imported = juce::Result::ok();

        // Load, removal and import must together finish in five seconds; the files are passed to
        // finishesWithin along with the work.
        EXPECT_TRUE (HostileFiles::finishesWithin (std::chrono::seconds (5), { inFolder, source }, [&]
        {
            loaded = presets.loadPreset ("Hostile");
            // Removing the folder's copy frees the name, so a file there afterwards could only
            // come from the import.
            inFolder.deleteRecursively();
            imported = presets.importPreset (source);
        })) << c.name;

        // Both the load and the import report the case's reason.
        EXPECT_TRUE (loaded.getErrorMessage().contains (c.reason)) << c.name << ": " << loaded.getErrorMessage();
        EXPECT_TRUE (imported.getErrorMessage().contains (c.reason)) << c.name << ": " << imported.getErrorMessage();
        EXPECT_FALSE (inFolder.exists()) << c.name << ": nothing imported";
        EXPECT_EQ (processor.parameterTree.copyState().toXmlString(), before) << c.name;
        EXPECT_EQ (presets.getCurrentPreset(), "DefaultPreset") << c.name;

        source.deleteRecursively();
    }
}

TEST_F (PresetFolder, AnInstanceIsCreatedAtOnceWhateverKindOfFileTheDefaultPresetIs)
{
    for (const auto& c : HostileFiles::cases)
    {
        folder.deleteRecursively();
        folder.createDirectory();
        const auto defaultFile = folder.getChildFile ("DefaultPreset.preset");
        // The default preset itself is each kind of file before the instance is built.
        ASSERT_TRUE (HostileFiles::make (c.kind, defaultFile, 1024 * 1024)) << c.name;

        EXPECT_TRUE (HostileFiles::finishesWithin (std::chrono::seconds (5), { defaultFile }, [&]
        {
            // Construction must return within five seconds whatever the default file is.
            const XerilProcessor processor { PluginFactory::standardSetup() };
        })) << c.name;
    }
}

namespace
{
    // Makes every file write of this process stop after a number of bytes, as a disk that fills
    // up does: write(2) takes what fits and fails after that.
    class FileSizeLimit
    {
    public:
        // Only the soft limit rlim_cur is changed; the hard limit stays as it was.
        explicit FileSizeLimit (rlim_t bytes)
        {
            getrlimit (RLIMIT_FSIZE, &previous);
            // SIGXFSZ is ignored because by default a write past the limit ends the process;
            // ignored, the write fails with an error instead.
            previousHandler = std::signal (SIGXFSZ, SIG_IGN);
            auto limited = previous;
            limited.rlim_cur = bytes;
            setrlimit (RLIMIT_FSIZE, &limited);
        }

        ~FileSizeLimit()
        {
            // Restores the limit and then the handler, so the test's own writes after the scope
            // are unlimited again.
            setrlimit (RLIMIT_FSIZE, &previous);
            std::signal (SIGXFSZ, previousHandler);
        }

    private:
        rlimit previous {};
        void (*previousHandler) (int) = nullptr;

        JUCE_DECLARE_NON_COPYABLE (FileSizeLimit)
    };

    struct PresetNameChanges : juce::ValueTree::Listener
    {
        // The listener is added in the constructor and removed in the destructor, so it hears only
        // changes made while it exists.
        explicit PresetNameChanges (juce::ValueTree treeToWatch) : tree (treeToWatch) { tree.addListener (this); }
        ~PresetNameChanges() override { tree.removeListener (this); }

        void valueTreePropertyChanged (juce::ValueTree& changed, const juce::Identifier& property) override
        {
            // Counts only the preset name on the watched root; changes on child trees or to other
            // properties are ignored.
            if (changed == tree && property.toString() == PresetStore::presetNameProperty)
                ++count;
        }

        juce::ValueTree tree;
        int count = 0;
    };

    juce::String repeated (const char* utf8, int times)
    {
        // For example repeated ("a", 3) gives "aaa"; the argument is read as UTF-8, so a
        // multi-byte sequence repeats whole.
        return juce::String::repeatedString (juce::String::fromUTF8 (utf8), times);
    }
}

TEST_F (PresetFolder, ASaveThatFailsSaysSoAndChangesNothing)
{
    XerilProcessor processor { PluginFactory::standardSetup() };
    auto& presets = *processor.presetStore;

    // Restored by the host, the state holds the current preset's name.
    juce::MemoryBlock hostState;
    processor.getStateInformation (hostState);
    processor.setStateInformation (hostState.getData(), static_cast<int> (hostState.getSize()));

    // A save with room on the disk gives the text that every failing case must leave intact;
    // loading DefaultPreset then makes it the current preset.
    ASSERT_TRUE (presets.savePreset ("Full"));
    const auto fullBefore = folder.getChildFile ("Full.preset").loadFileAsString();
    ASSERT_TRUE (presets.loadPreset ("DefaultPreset"));
    folder.getChildFile ("Blocked.preset").createDirectory();

    // RLIM_INFINITY sets no limit, 1000 bytes lets the write start and then fail partway, 0 makes
    // the first byte fail.
    const struct { const char* name; const char* preset; rlim_t diskRoom; } cases[] = {
        { "the target is a folder", "Blocked", RLIM_INFINITY },
        { "the disk fills up while writing", "Full", 1000 },
        { "the disk is full", "Full", 0 },
    };

    for (const auto& c : cases)
    {
        // A new listener for each case, so each count starts at zero.
        const PresetNameChanges changes (processor.parameterTree.state);
        bool saved = true;
        {
            // The limit lasts only for the save, so the checks that follow are not limited.
            const FileSizeLimit limit (c.diskRoom);
            saved = presets.savePreset (c.preset);
        }

        EXPECT_FALSE (saved) << c.name;
        EXPECT_EQ (presets.getCurrentPreset(), "DefaultPreset") << c.name;
        EXPECT_EQ (changes.count, 0) << c.name << ": the plug-in never took the name";
        // The earlier Full file is still there, unchanged.
        EXPECT_EQ (folder.getChildFile ("Full.preset").loadFileAsString(), fullBefore) << c.name;
        // The wildcard ".*" matches only names beginning with a dot.
        EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, ".*").size(), 0) << c.name;
    }
}

TEST_F (PresetFolder, EveryNameThatFitsTheFileSystemCanBeSavedListedLoadedAndDeleted)
{
    XerilProcessor processor { PluginFactory::standardSetup() };
    auto& presets = *processor.presetStore;
    // The name must leave room for the dot and the extension: with a 255-byte limit and a
    // six-character extension, extensionBytes is 7, the ASCII name is 248 bytes and the three-byte
    // sequence repeats 82 times, 246 bytes.
    const auto limit = static_cast<int> (PresetFiles::maxFileNameBytes (folder));
    const auto extensionBytes = static_cast<int> (PresetStore::extension.length()) + 1;

    // Names at the byte limit, a leading tilde that must not turn into the home folder, leading
    // dots, and the wildcard characters * ? [ ].
    const juce::String names[] = {
        repeated ("\xE5\xA3\xB0", (limit - extensionBytes) / 3),
        repeated ("a", limit - extensionBytes),
        "~Tilde",
        "~",
        "..Dots",
        juce::String::fromUTF8 ("Caf\xC3\xA9 \xF0\x9F\x8E\xB9 [1] * ?"),
    };

    for (const auto& name : names)
    {
        EXPECT_EQ (presets.whyNameIsRefused (name), "") << name;
        ASSERT_TRUE (presets.savePreset (name)) << name;
        EXPECT_TRUE (presets.getAllPresets().contains (name)) << name;
        EXPECT_TRUE (presets.loadPreset (name)) << name;
        EXPECT_TRUE (presets.deletePreset (name)) << name;
        EXPECT_FALSE (presets.getAllPresets().contains (name)) << name;
    }

    // "~Tilde" became a file in the folder, never one in the home folder.
    EXPECT_FALSE (juce::File ("~/Tilde.preset").exists());
}

TEST_F (PresetFolder, NamesTooLongForTheFileSystemAreRefusedBeforeAnythingIsWritten)
{
    XerilProcessor processor { PluginFactory::standardSetup() };
    auto& presets = *processor.presetStore;
    const auto limit = static_cast<int> (PresetFiles::maxFileNameBytes (folder));
    const auto extensionBytes = static_cast<int> (PresetStore::extension.length()) + 1;
    const auto before = presets.getAllPresets();

    // With a 255-byte limit and a seven-byte extension: 249 ASCII bytes, one more than fits, and
    // 85 three-byte sequences, 255 bytes before the extension.
    for (const auto& name : { repeated ("a", limit - extensionBytes + 1), repeated ("\xE5\xA3\xB0", limit / 3) })
    {
        EXPECT_TRUE (presets.whyNameIsRefused (name).contains ("too long")) << presets.whyNameIsRefused (name);
        // A name that is too long maps to no file at all.
        EXPECT_EQ (presets.presetFile (name), juce::File());
        EXPECT_FALSE (presets.savePreset (name));
    }

    EXPECT_EQ (presets.getAllPresets(), before);
    EXPECT_EQ (presets.getCurrentPreset(), "DefaultPreset");
    // The wildcard ".*" matches only names beginning with a dot, so no file was begun either.
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, ".*").size(), 0);
}

TEST_F (PresetFolder, EveryListedFileCanBeLoadedSavedAndDeletedWhateverTheBytesOfItsName)
{
    XerilProcessor processor { PluginFactory::standardSetup() };
    auto& presets = *processor.presetStore;
    const std::string content = "<Parameters><PARAM id=\"FLT_CUTOFF\" value=\"200.0\"/></Parameters>";

    // Names with assorted bytes that are not all valid UTF-8, and a tilde.
    const std::string fileNames[] = {
        "Latin1 caf\xE9.preset",
        "Cut \xE5\xA3.preset",
        "Lone \x80\xBF and \xFF.preset",
        "Private use \xEF\x9E\xA0.preset",
        "Overlong \xC0\xAF.preset",
        "~Tilde.preset",
    };

    const auto folderPath = folder.getFullPathName().toStdString();

    for (const auto& fileName : fileNames)
    {
        const auto path = folderPath + "/" + fileName;
        // POSIX open and write take the name's bytes as they are, with no conversion from a
        // juce::String.
        const auto descriptor = ::open (path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE (descriptor, 0) << fileName;
        ASSERT_EQ (::write (descriptor, content.data(), content.size()), static_cast<ssize_t> (content.size()));
        ::close (descriptor);

        auto listed = presets.getAllPresets();
        // Whatever string the listing makes of the bytes, it must be the only name besides the
        // default.
        listed.removeString (PresetStore::defaultPresetName);
        ASSERT_EQ (listed.size(), 1) << fileName;
        const auto name = listed[0];

        EXPECT_EQ (presets.whyNameIsRefused (name), "") << fileName;
        // The listed name must lead back to the same file.
        EXPECT_TRUE (presets.presetExists (name)) << fileName;
        setPlain (processor, "FLT_CUTOFF", 0.0f);
        EXPECT_TRUE (presets.loadPreset (name)) << fileName;
        EXPECT_FLOAT_EQ (plain (processor, "FLT_CUTOFF"), 200.0f) << fileName;

        EXPECT_TRUE (presets.savePreset (name)) << fileName;
        // Two names after the save, so the save went to the file by its original bytes, not to a
        // new file with a converted name.
        EXPECT_EQ (presets.getAllPresets().size(), 2) << fileName << ": saved over the same file";

        EXPECT_TRUE (presets.deletePreset (name)) << fileName;
        struct stat status;
        // stat fails once the file is gone under its original bytes.
        EXPECT_NE (::stat (path.c_str(), &status), 0) << fileName;

        // JUCE's directory walk overruns its buffer on names that are not UTF-8, so the trashed
        // copy is removed here, by its bytes, before the next test empties the trash.
        const auto trashPath = trash().getFullPathName().toStdString();
        EXPECT_EQ (::unlink ((trashPath + "/files/" + fileName).c_str()), 0) << fileName;
        EXPECT_EQ (::unlink ((trashPath + "/info/" + fileName + ".trashinfo").c_str()), 0) << fileName;
        // With the trashed copy removed, only the default remains listed.
        EXPECT_EQ (presets.getAllPresets(), juce::StringArray (PresetStore::defaultPresetName)) << fileName;
    }
}

TEST_F (PresetFolder, NamesThatNoFileNameGivesBackAreRefused)
{
    XerilProcessor processor { PluginFactory::standardSetup() };
    auto& presets = *processor.presetStore;

    // U+F7C3 U+F7A9 would be written as the bytes of "é", which the listing shows as "é".
    const auto name = juce::String::fromUTF8 ("Caf\xEF\x9F\x83\xEF\x9E\xA9");
    // A non-empty reason means the name is refused before any file is written.
    EXPECT_NE (presets.whyNameIsRefused (name), "");
    EXPECT_FALSE (presets.savePreset (name));
    // Only the default is listed, so nothing was written under the name.
    EXPECT_EQ (presets.getAllPresets(), juce::StringArray (PresetStore::defaultPresetName));
}
