/*
 * Tests SettingsFile's read, parse, write and describeProblem against files on disk and text in
 * memory. A read returns a SettingsRead whose settings fall back to the defaults. whyUnreadable
 * gives the reason when the whole file cannot be used, and damagedValues names each part lost when
 * only some values are bad. describeProblem turns this into the message the app shows, or an empty
 * string when there is nothing to say. Every file test works in a scratch folder of its own and
 * removes it at the end, and the format is checked against JUCE's PropertiesFile in both
 * directions.
 */
#include "core/OutsideInput.h"
#include "standalone/SettingsFile.h"

#include <gtest/gtest.h>
#include <juce_data_structures/juce_data_structures.h>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
    // getNonexistentChildFile picks a name not yet taken, so repeated runs and separate tests
    // never share files.
    juce::File scratchFolder()
    {
        auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("settings", {}, false);
        folder.createDirectory();
        return folder;
    }

    // What a read must give whenever it falls back: no window position, no plugin state, an empty
    // File and no forwarded inputs.
    void expectDefaults (const AppSettings& settings)
    {
        EXPECT_FALSE (settings.windowPosition.has_value());
        EXPECT_TRUE (settings.pluginState.isEmpty());
        EXPECT_EQ (settings.lastStateFile, juce::File());
        EXPECT_TRUE (settings.forwardedInputs.isEmpty());
    }

    // Sets every field with values that test the writing and reading: a negative y, a state with
    // zero bytes inside it, a path with a space and an input name with an ampersand. The length 14
    // is given explicitly because the zero bytes would cut a C-string length short.
    AppSettings someSettings()
    {
        AppSettings settings;
        settings.windowPosition = juce::Point<int> (120, -40);
        settings.pluginState = juce::MemoryBlock ("VC2!\x05\0\0\0<a/>\0", 14);
        settings.lastStateFile = juce::File ("/tmp/sounds/a state");
        settings.forwardedInputs = { MidiPortInfo { "Keyboard", "20-0" }, MidiPortInfo { "Pads & Knobs", "24-1" } };
        return settings;
    }

    void expectEqual (const AppSettings& read, const AppSettings& expected)
    {
        EXPECT_EQ (read.windowPosition, expected.windowPosition);
        EXPECT_EQ (read.pluginState, expected.pluginState);
        EXPECT_EQ (read.lastStateFile, expected.lastStateFile);
        EXPECT_EQ (read.forwardedInputs, expected.forwardedInputs);
    }

    SettingsRead parseText (const juce::String& text)
    {
        // parse takes raw bytes and a length, so the length passed is the UTF-8 byte count, not
        // the number of characters.
        return SettingsFile::parse (text.toRawUTF8(), text.getNumBytesAsUTF8());
    }
}

// Files that must not keep the app from starting: each gives the defaults and the reason, at once.
TEST (SettingsFile, DamagedFilesGiveTheDefaultsAndSayWhy)
{
    struct Case
    {
        const char* what;
        std::function<void (const juce::File&)> make;
        const char* reason;
    };

    const Case cases[] = {
        // The 17 bytes on which JUCE's parser spins for ever.
        { "17 bytes that hang JUCE's parser", [] (const juce::File& f) { f.replaceWithText ("<PROPERTIES><?\?>?"); },
          "not well-formed XML" },
        { "a named pipe", [] (const juce::File& f) { ASSERT_EQ (::mkfifo (f.getFullPathName().toRawUTF8(), 0644), 0); },
          "not a regular file" },
        { "a link to /dev/zero", [] (const juce::File& f) { ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (f, true)); },
          "not a regular file" },
        { "a file past the size limit",
          [] (const juce::File& f)
          {
              f.replaceWithText ("<PROPERTIES>");
              // truncate pads the file with zero bytes to one byte past
              // InputLimit::settings.maxBytes. The file opens like settings, so its size alone
              // gets it refused.
              ASSERT_EQ (::truncate (f.getFullPathName().toRawUTF8(), static_cast<off_t> (InputLimit::settings.maxBytes + 1)), 0);
          },
          "larger than 1 MB" },
        { "another program's XML", [] (const juce::File& f) { f.replaceWithText ("<Parameters><PARAM id=\"A\" value=\"1\"/></Parameters>"); },
          "something other than settings" },
        { "a folder", [] (const juce::File& f) { ASSERT_TRUE (f.createDirectory()); }, "folder" },
        { "a link to nowhere", [] (const juce::File& f) { ASSERT_TRUE (f.getSiblingFile ("gone").createSymbolicLink (f, true)); },
          "does not exist" },
    };

    const auto folder = scratchFolder();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Every case gets a new path, because a pipe, link or folder left by one case would change
        // what the next case reads.
        const auto file = folder.getNonexistentChildFile ("XERIL Control", ".settings", false);
        c.make (file);

        const auto read = SettingsFile::read (file);

        expectDefaults (read.settings);
        EXPECT_TRUE (read.whyUnreadable.contains (c.reason)) << read.whyUnreadable;
        // The message must not be empty, and it must carry the file's path, the reason read gave
        // and the note that default settings are in use.
        EXPECT_NE (SettingsFile::describeProblem (read, file), "");

        const auto message = SettingsFile::describeProblem (read, file);
        EXPECT_TRUE (message.contains (file.getFullPathName())) << message;
        EXPECT_TRUE (message.contains (read.whyUnreadable)) << message;
        EXPECT_TRUE (message.contains ("default settings")) << message;
    }

    folder.deleteRecursively();
}

// With no file at all, the read gives the defaults with no reason, no damaged values and an empty
// message.
TEST (SettingsFile, NoFileIsAFirstStartWithNothingToSay)
{
    const auto folder = scratchFolder();
    const auto file = folder.getChildFile ("XERIL Control.settings");

    const auto read = SettingsFile::read (file);

    expectDefaults (read.settings);
    EXPECT_EQ (read.whyUnreadable, "");
    EXPECT_TRUE (read.damagedValues.isEmpty());
    EXPECT_EQ (SettingsFile::describeProblem (read, file), juce::String());
    folder.deleteRecursively();
}

TEST (SettingsFile, WhatIsWrittenIsReadBack)
{
    const auto folder = scratchFolder();
    // The parent folder does not exist yet, so write has to create it.
    const auto file = folder.getChildFile ("not yet/XERIL Control.settings");

    ASSERT_TRUE (SettingsFile::write (someSettings(), file));
    const auto read = SettingsFile::read (file);

    EXPECT_EQ (SettingsFile::describeProblem (read, file), "");
    expectEqual (read.settings, someSettings());
    folder.deleteRecursively();
}

// Writing replaces what is in the file's place whole, never writes through it: a pipe would block
// the app, a link to /dev/zero would swallow the settings.
TEST (SettingsFile, WritingReplacesADamagedFileInsteadOfWritingIntoIt)
{
    const auto folder = scratchFolder();
    const auto pipe = folder.getChildFile ("pipe.settings");
    const auto link = folder.getChildFile ("link.settings");
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0644), 0);
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (link, true));

    // A pipe and a link get the same checks: write succeeds, the path is no longer a link
    // afterwards, and a read gives back every field.
    for (const auto& file : { pipe, link })
    {
        ASSERT_TRUE (SettingsFile::write (someSettings(), file));
        EXPECT_FALSE (file.isSymbolicLink());
        expectEqual (SettingsFile::read (file).settings, someSettings());
    }

    folder.deleteRecursively();
}

// Settings as JUCE's PropertiesFile wrote them for JUCE's standalone app (the MIDI inputs inside
// its audio set-up) are kept; and JUCE reads back what is written here.
TEST (SettingsFile, SettingsOfEarlierVersionsAreKeptAndTheyReadOurs)
{
    const auto folder = scratchFolder();
    const auto file = folder.getChildFile ("XERIL Control.settings");
    const auto expected = someSettings();

    {
        juce::PropertiesFile::Options options;
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        // A negative delay stops PropertiesFile from saving on a timer, so the file is written
        // only by the explicit saveIfNeeded below.
        options.millisecondsBeforeSaving = -1;
        juce::PropertiesFile earlier (file, options);
        earlier.setValue ("windowX", 120);
        earlier.setValue ("windowY", -40);
        earlier.setValue ("filterState", expected.pluginState.toBase64Encoding());
        earlier.setValue ("lastStateFile", "/tmp/sounds/a state");
        // A key that has no field in AppSettings. The read below must still succeed with it
        // present.
        earlier.setValue ("shouldMuteInput", true);

        // The inputs are stored here as MIDIINPUT children of the audio setup, so read has to find
        // them there when the file has no input list of its own.
        juce::XmlElement setup ("DEVICESETUP");
        setup.setAttribute ("deviceType", "ALSA");
        for (const auto& input : expected.forwardedInputs)
        {
            auto* element = setup.createNewChildElement ("MIDIINPUT");
            element->setAttribute ("name", input.name);
            element->setAttribute ("identifier", input.identifier);
        }
        earlier.setValue ("audioSetup", &setup);
        ASSERT_TRUE (earlier.saveIfNeeded());
    }

    const auto read = SettingsFile::read (file);
    EXPECT_EQ (SettingsFile::describeProblem (read, file), "");
    expectEqual (read.settings, expected);

    // Writing over the earlier file and then opening it with a plain PropertiesFile checks that
    // the keys and the Base64 state stay in the form JUCE reads.
    ASSERT_TRUE (SettingsFile::write (expected, file));
    juce::PropertiesFile::Options options;
    juce::PropertiesFile earlier (file, options);
    EXPECT_EQ (earlier.getIntValue ("windowX"), 120);
    EXPECT_EQ (earlier.getIntValue ("windowY"), -40);
    EXPECT_EQ (earlier.getValue ("lastStateFile"), "/tmp/sounds/a state");
    juce::MemoryBlock state;
    EXPECT_TRUE (state.fromBase64Encoding (earlier.getValue ("filterState")));
    EXPECT_EQ (state, expected.pluginState);
    folder.deleteRecursively();
}

// A readable file with a damaged value loses that value only, and says which.
TEST (SettingsFile, ADamagedValueFallsBackAloneAndIsNamed)
{
    // Each case adds bad values next to a good lastStateFile, so the test can see that only the
    // bad value is dropped while the good one is kept.
    const juce::String good = "<VALUE name=\"lastStateFile\" val=\"/tmp/x\"/>";

    struct Case
    {
        const char* values;
        const char* named;
    };

    // A position needs both numbers in plain integer form: a digit string too long for an int, an
    // exponent, or a windowY with no windowX each lose the whole position.
    const Case cases[] = {
        // JUCE's own number reading overflows a signed int on these digits.
        { "<VALUE name=\"windowX\" val=\"99999999999999999999\"/><VALUE name=\"windowY\" val=\"4\"/>", "the window's position" },
        { "<VALUE name=\"windowX\" val=\"1e5\"/><VALUE name=\"windowY\" val=\"4\"/>", "the window's position" },
        { "<VALUE name=\"windowY\" val=\"4\"/>", "the window's position" },
        // JUCE's decoder would allocate the two gigabytes this claims.
        { "<VALUE name=\"filterState\" val=\"2000000000.ABCD\"/>", "the sound" },
        { "<VALUE name=\"filterState\" val=\"-5.ABCD\"/>", "the sound" },
        { "<VALUE name=\"filterState\" val=\"4.ABCD\"/>", "the sound" },
        { "<VALUE name=\"filterState\" val=\"3.AB*D\"/>", "the sound" },
        { "<VALUE name=\"midiInputs\"><OTHER/></VALUE>", "the MIDI inputs" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.values);
        const auto read = parseText ("<PROPERTIES>" + good + c.values + "</PROPERTIES>");

        EXPECT_EQ (read.whyUnreadable, juce::String());
        // Exactly one entry: the name of the lost part, in the wording the app shows.
        EXPECT_EQ (read.damagedValues, juce::StringArray (c.named));
        EXPECT_EQ (read.settings.lastStateFile, juce::File ("/tmp/x"));
        // The position and the sound stay at their defaults, whether the bad value was theirs or
        // they were simply absent.
        EXPECT_FALSE (read.settings.windowPosition.has_value());
        EXPECT_TRUE (read.settings.pluginState.isEmpty());
    }

    // A relative path is refused too, leaving lastStateFile as an empty File.
    const auto relative = parseText ("<PROPERTIES><VALUE name=\"lastStateFile\" val=\"sounds/x\"/></PROPERTIES>");
    EXPECT_EQ (relative.damagedValues, juce::StringArray ("the folder of the last state file"));
    EXPECT_EQ (relative.settings.lastStateFile, juce::File());
}

TEST (SettingsFile, TheAppsOwnInputListWinsOverAnEarlierAudioSetup)
{
    const auto read = parseText ("<PROPERTIES>"
                                 "<VALUE name=\"audioSetup\"><DEVICESETUP><MIDIINPUT name=\"Old\" identifier=\"1\"/></DEVICESETUP></VALUE>"
                                 "<VALUE name=\"midiInputs\"><MIDIINPUTS><MIDIINPUT name=\"New\" identifier=\"2\"/></MIDIINPUTS></VALUE>"
                                 "</PROPERTIES>");

    // An empty File is enough for describeProblem here, because the text came from parse and
    // nothing in it is wrong.
    EXPECT_EQ (SettingsFile::describeProblem (read, {}), "");
    EXPECT_EQ (read.settings.forwardedInputs, (juce::Array<MidiPortInfo> { MidiPortInfo { "New", "2" } }));

    // An empty midiInputs list still wins, so the older audio setup's inputs are not brought back.
    const auto none = parseText ("<PROPERTIES>"
                                 "<VALUE name=\"audioSetup\"><DEVICESETUP><MIDIINPUT name=\"Old\" identifier=\"1\"/></DEVICESETUP></VALUE>"
                                 "<VALUE name=\"midiInputs\"><MIDIINPUTS/></VALUE>"
                                 "</PROPERTIES>");
    EXPECT_TRUE (none.settings.forwardedInputs.isEmpty());
}
