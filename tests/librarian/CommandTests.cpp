/*
 * Tests the librarian commands by calling LibrarianCommands::run in this process through a
 * Librarian fixture. The fixture gives each test a scratch folder with its own preset and work
 * folders, a simulated instrument driven by a link clock, and captured output and error streams.
 * The round-trip tests chain receive, export, import and send, then compare file bytes, preset
 * values and the simulator's wire values. The failure tests expect a nonzero status, a one-line
 * error that names the reason, and no file written anywhere. A last test, compiled only when
 * XERIL_TOOL is defined, runs the built program as a child process.
 */
#include "HostileFiles.h"
#include "ScratchFolder.h"
#include "TestSimulator.h"
#include "VirtualMidiDevices.h"

#include "core/ParameterRecords.h"
#include "librarian/SoundSysex.h"
#include "link/LinkClock.h"
#include "link/SysexMap.h"
#include "librarian/LibrarianCommands.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <sstream>
#include <thread>

namespace
{
    // The tool run in this process against the simulated instrument, with a preset folder and a
    // working folder of its own, deep enough in the test's folder that a name climbing out of the
    // preset folder still lands in it.
    struct Librarian
    {
        // Members are initialised in declaration order, and the simulator takes *clock, so clock
        // must stay above simulator; the other way round would dereference a still-empty pointer.
        std::shared_ptr<LinkClock> clock = std::make_shared<SystemLinkClock>();
        std::shared_ptr<TestSimulator> simulator = std::make_shared<TestSimulator> (*clock);
        ScratchFolder scratch { "xeril-librarian" };
        // presets and work are built from scratch.work, so they rely on scratch being declared and
        // initialised before them.
        juce::File presets = scratch.work.getChildFile ("presets");
        juce::File work = scratch.work.getChildFile ("work");
        std::ostringstream out, err;

        Librarian()
        {
            presets.createDirectory();
            work.createDirectory();
            // This changes the process-wide working directory, so relative names in command lines
            // such as dump.syx or x.syx resolve inside work, where bytesOf and the tests'
            // existence checks look for them.
            work.setAsCurrentWorkingDirectory();
        }

        // Splits on spaces but treats double quotes as quote characters, so a quoted port name
        // with a space stays one word; unquoted then strips the quotes. For example, receive --in
        // "XERIL Simulator" gives the three words receive, --in and XERIL Simulator. Without a
        // device layer the simulator is used.
        int run (const juce::String& commandLine, std::shared_ptr<MidiDeviceLayer> devices = nullptr, int timeoutMs = 3000)
        {
            // Both streams are emptied first, so out and error() show only what this one call
            // wrote.
            out.str ({});
            err.str ({});
            LibrarianCommands::Environment environment { devices != nullptr ? devices : simulator, presets, timeoutMs, out, err };
            juce::StringArray words;
            for (const auto& token : juce::StringArray::fromTokens (commandLine, " ", "\""))
                words.add (token.unquoted());

            return LibrarianCommands::run (words, environment);
        }

        // The arguments as the operating system hands them over, as bytes.
        int runBytes (const std::vector<std::string>& arguments)
        {
            out.str ({});
            err.str ({});
            LibrarianCommands::Environment environment { simulator, presets, 3000, out, err };
            return LibrarianCommands::run (arguments, environment);
        }

        // Trimmed so that a trailing newline does not count against the tests' one-line check on
        // indexOf ("\n").
        juce::String error() const { return juce::String (err.str()).trim(); }
        juce::File preset (const juce::String& name) const { return presets.getChildFile (name + ".preset"); }

        // Reads a file by name relative to work, the folder that commands given relative output
        // names write into.
        juce::MemoryBlock bytesOf (const juce::String& fileName) const
        {
            juce::MemoryBlock block;
            work.getChildFile (fileName).loadFileAsData (block);
            return block;
        }

        // Every parameter of a preset file, by ID, as plain values.
        std::map<juce::String, float> valuesOf (const juce::String& name) const
        {
            std::map<juce::String, float> values;
            const auto xml = juce::parseXML (preset (name));

            for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
                values[param->getStringAttribute ("id")] = static_cast<float> (param->getDoubleAttribute ("value"));

            return values;
        }
    };

    // The quotes are part of the string so that run's tokeniser keeps "XERIL Simulator" as one
    // argument.
    const juce::String simulatorPort = "\"XERIL Simulator\"";

    // The simulator's panel set to random values; returns them by parameter ID, as wire values.
    std::map<juce::String, int> turnEveryControl (TestSimulator& simulator, unsigned seed)
    {
        std::mt19937 random (seed);
        std::map<juce::String, int> wire;

        for (int i = 0; i < SysexMap::numEntries; ++i)
        {
            const auto& entry = SysexMap::entries()[static_cast<size_t> (i)];
            const auto& record = parameterRecords[parameterRecords.rowOf (entry.parameterID)];
            // top is 1023 for a continuous parameter, the last choice index for a list, and 1
            // otherwise; a list of 13 choices gives 12, so the draw is 0..12.
            const auto top = record.kind == ParameterRecord::continuous ? 1023 : (record.kind == ParameterRecord::list ? record.choices.size() - 1 : 1);
            // random() % (top + 1) gives a value from 0 to top inclusive; for a continuous
            // parameter that is 0..1023.
            const auto value = SysexMap::toWire (entry.kind, static_cast<float> (random() % static_cast<unsigned> (top + 1)), record.choices.size() - 1);
            simulator.turnControl (entry.parameterID, value);
            wire[entry.parameterID] = value;
        }

        return wire;
    }

    // Converts a dump back to wire values, so it can be compared directly with turnEveryControl's
    // map; a parameter absent from the dump is left out of the map, which then compares unequal.
    std::map<juce::String, int> wireValuesOf (const juce::MemoryBlock& sound)
    {
        std::map<juce::String, int> wire;
        const auto reading = SoundSysex::read (sound.getData(), sound.getSize());

        for (const auto& entry : SysexMap::entries())
        {
            const auto found = reading.plainValues.find (entry.parameterID);

            if (found != reading.plainValues.end())
                wire[entry.parameterID] = SysexMap::toWire (entry.kind, found->second,
                                                            parameterRecords[parameterRecords.rowOf (entry.parameterID)].choices.size() - 1);
        }

        return wire;
    }
}

TEST (LibrarianCommands, ASoundExportedAndImportedGivesBackEveryValueByteForByte)
{
    Librarian tool;
    ASSERT_EQ (tool.run ("receive --in " + simulatorPort + " --out " + simulatorPort + " --save Panel"), 0) << tool.error();

    ASSERT_EQ (tool.run ("export Panel -o panel.syx"), 0) << tool.error();
    // The exported file is exactly framesPerSound frames of 8 bytes each, with nothing before,
    // between or after them.
    EXPECT_EQ (tool.bytesOf ("panel.syx").getSize(), static_cast<size_t> (SoundSysex::framesPerSound * 8));

    ASSERT_EQ (tool.run ("import panel.syx --save Again"), 0) << tool.error();
    // Import reports its counts on the output stream; every frame must be set and none skipped.
    EXPECT_TRUE (juce::String (tool.out.str()).contains ("set " + juce::String (SoundSysex::framesPerSound) + " parameters, skipped 0"));
    ASSERT_EQ (tool.run ("export Again -o again.syx"), 0) << tool.error();

    EXPECT_EQ (tool.bytesOf ("again.syx"), tool.bytesOf ("panel.syx"));
    EXPECT_EQ (tool.valuesOf ("Again"), tool.valuesOf ("Panel"));
}

TEST (LibrarianCommands, ReceiveKeepsTheInstrumentsValuesAndSendLeavesTheFilesThere)
{
    Librarian tool;
    // Seed 11 sets the panel that the dump must reproduce.
    const auto panel = turnEveryControl (*tool.simulator, 11);

    ASSERT_EQ (tool.run ("receive --in " + simulatorPort + " --out " + simulatorPort + " -o dump.syx"), 0) << tool.error();
    // The dump's frames, read back as wire values, must match the panel value for value, with none
    // left out.
    EXPECT_EQ (wireValuesOf (tool.bytesOf ("dump.syx")), panel);

    // The instrument forgets; sending the file puts every value back.
    turnEveryControl (*tool.simulator, 12);
    // Send must report a successful link check on its output before the frames count as delivered.
    ASSERT_EQ (tool.run ("send dump.syx --out " + simulatorPort + " --in " + simulatorPort), 0) << tool.error();
    EXPECT_TRUE (juce::String (tool.out.str()).contains ("linked: HW:"));
    // Waits on the simulator before valueOf is read, so the comparison below checks the values the
    // send delivered.
    tool.simulator->waitUntilDelivered();

    for (const auto& [id, wire] : panel)
        EXPECT_EQ (tool.simulator->valueOf (id), wire) << id;
}

// Each case must fail with a nonzero status and one error line containing the expected text. After
// all cases, no output file exists, the preset count is unchanged, and nothing has been written
// outside the scratch work folder.
TEST (LibrarianCommands, EveryFailureSaysWhatWentWrongAndWritesNothing)
{
    Librarian tool;
    // notes.syx holds a single three-byte message and no sound frame, so importing it has nothing
    // to set.
    tool.work.getChildFile ("notes.syx").replaceWithData ("\x90\x40\x7F", 3);
    ASSERT_EQ (tool.run ("receive --in " + simulatorPort + " --out " + simulatorPort + " --save Good"), 0) << tool.error();
    ASSERT_EQ (tool.run ("export Good -o dump.syx"), 0) << tool.error();
    // The preset count after the successful setup runs is the baseline that no failing case may
    // change.
    const auto presetsBefore = tool.presets.findChildFiles (juce::File::findFiles, false).size();

    // An instrument that is plugged in nowhere: an output that goes nowhere, an input that stays silent.
    const auto silent = std::make_shared<VirtualMidiDevices>();
    silent->addInput ("Silent", "silent-in");
    silent->addOutput ("Silent", "silent-out");

    // silentInstrument picks the silent device layer; the other cases run against the simulator.
    const struct
    {
        const char* commandLine;
        const char* errorContains;
        bool silentInstrument;
    } cases[] = {
        { "frobnicate", "unknown command", false },
        { "export Good", "-o FILE.syx", false },
        { "export Nothing -o x.syx", "no preset named \"Nothing\"", false },
        { "export ../Good -o x.syx", "preset \"../Good\"", false },
        { "import notes.syx --save Notes", "no frame of a XERIL sound", false },
        { "import missing.syx --save Missing", "cannot read missing.syx", false },
        { "import dump.syx --save ../../escaped", "preset \"../../escaped\"", false },
        { "send Good --out Nowhere", "no MIDI output named \"Nowhere\"", false },
        { "send Good --out Silent --in Silent", "did not answer the link check", true },
        { "receive --in Silent --out Silent -o x.syx", "missing: ", true },
        { "receive --in Silent --out Silent", "either --save NAME or -o FILE.syx", true },
    };

    for (const auto& c : cases)
    {
        // Every case gets a 100 ms timeout, so the cases that wait on the silent instrument fail
        // quickly.
        const auto status = tool.run (c.commandLine, c.silentInstrument ? silent : nullptr, 100);
        EXPECT_NE (status, 0) << c.commandLine;
        EXPECT_TRUE (tool.error().contains (c.errorContains)) << c.commandLine << ": " << tool.error();
        EXPECT_EQ (tool.error().indexOf ("\n"), -1) << c.commandLine << ": one line";
    }

    EXPECT_FALSE (tool.work.getChildFile ("x.syx").exists());
    EXPECT_EQ (tool.presets.findChildFiles (juce::File::findFiles, false).size(), presetsBefore);
    // Checks both places a climbing name could reach: scratch.work, one level above presets, and
    // its parent, two levels above presets.
    EXPECT_FALSE (tool.scratch.work.getChildFile ("escaped.preset").exists());
    EXPECT_FALSE (tool.presets.getParentDirectory().getParentDirectory().getChildFile ("escaped.preset").exists());
    // filesOutsideWork lists anything the runs left outside the scratch work folder; joined into
    // one string, it must be empty.
    EXPECT_EQ (tool.scratch.filesOutsideWork().joinIntoString (", "), "");
}

// For each hostile kind, the same file kind is made both as the preset Hostile and as hostile.syx.
// Each command must finish within 5 s with status 1 and a one-line error that contains the case's
// reason.
TEST (LibrarianCommands, FilesThatAreNoPlainFileOrTooLongAreRefusedAtOnceWithTheReason)
{
    Librarian tool;

    // The largest preset and .syx files read, as the README states them.
    constexpr size_t presetCap = 1024 * 1024, syxCap = 4 * 1024 * 1024;

    const juce::String commandLines[] = {
        "export Hostile -o x.syx",
        "import hostile.syx --save Imported",
        "send hostile.syx --out " + simulatorPort,
    };

    for (const auto& c : HostileFiles::cases)
    {
        // The same two names are reused by every case; deleteRecursively at the end of the loop
        // removes whatever kind of entry make created, so the next case starts from nothing.
        const auto preset = tool.preset ("Hostile");
        const auto syx = tool.work.getChildFile ("hostile.syx");
        ASSERT_TRUE (HostileFiles::make (c.kind, preset, presetCap)) << c.name;
        ASSERT_TRUE (HostileFiles::make (c.kind, syx, syxCap)) << c.name;

        for (const auto& commandLine : commandLines)
        {
            auto status = 0;
            // status is captured by reference; if the call does not finish in time it stays 0, so
            // the status check fails as well.
            EXPECT_TRUE (HostileFiles::finishesWithin (std::chrono::seconds (5), { preset, syx }, [&] { status = tool.run (commandLine); }))
                << c.name << ": " << commandLine;
            EXPECT_EQ (status, 1) << c.name << ": " << commandLine;
            EXPECT_TRUE (tool.error().contains (c.reason)) << c.name << ": " << commandLine << ": " << tool.error();
            EXPECT_EQ (tool.error().indexOf ("\n"), -1) << c.name << ": " << commandLine << ": one line";
        }

        EXPECT_FALSE (tool.work.getChildFile ("x.syx").exists()) << c.name;
        EXPECT_FALSE (tool.preset ("Imported").exists()) << c.name;
        preset.deleteRecursively();
        syx.deleteRecursively();
    }
}

// A named pipe stands in the place of DefaultPreset; listing presets must still return 0 within 5
// s without waiting on the pipe.
TEST (LibrarianCommands, PresetsListsAtOnceWhenTheDefaultPresetIsANamedPipe)
{
    Librarian tool;
    const auto defaultPreset = tool.preset ("DefaultPreset");
    ASSERT_TRUE (HostileFiles::make (HostileFiles::Kind::namedPipe, defaultPreset, 0));

    // Starts at -1, so a run that never finishes cannot pass the status check.
    auto status = -1;
    EXPECT_TRUE (HostileFiles::finishesWithin (std::chrono::seconds (5), { defaultPreset }, [&] { status = tool.run ("presets"); }));
    EXPECT_EQ (status, 0) << tool.error();
}

// Arguments are numbered from 1, counting the command word: in import dump.syx --save NAME the
// name is argument 4, and in send FILE the file is argument 2. Each bad argument must be refused
// with status 1 and no preset created.
TEST (LibrarianCommands, ANewPresetsNameIsOneLineOfUtf8Text)
{
    Librarian tool;
    ASSERT_EQ (tool.run ("export DefaultPreset -o dump.syx"), 0) << tool.error();
    const auto before = tool.presets.findChildFiles (juce::File::findFiles, false).size();

    // A lone 0xE9 byte, the overlong two-byte form C0 AF and the encoded surrogate ED A0 80 are
    // each invalid UTF-8; a line break is valid UTF-8 but is refused because the name must be one
    // line.
    const struct { const char* name; std::vector<std::string> arguments; const char* errorContains; } cases[] = {
        { "a line break", { "import", "dump.syx", "--save", "Two\nLines" }, "one line" },
        { "a line break, received", { "receive", "--in", "XERIL Simulator", "--out", "XERIL Simulator", "--save", "Two\nLines" }, "one line" },
        { "Latin-1", { "import", "dump.syx", "--save", "Caf\xE9" }, "argument 4 is not valid UTF-8" },
        { "an overlong slash", { "import", "dump.syx", "--save", "a\xC0\xAF" }, "argument 4 is not valid UTF-8" },
        { "a surrogate", { "import", "dump.syx", "--save", "a\xED\xA0\x80" }, "argument 4 is not valid UTF-8" },
        { "a file name that is not UTF-8", { "send", "\xFF.syx", "--out", "XERIL Simulator" }, "argument 2 is not valid UTF-8" },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (tool.runBytes (c.arguments), 1) << c.name;
        EXPECT_TRUE (tool.error().contains (c.errorContains)) << c.name << ": " << tool.error();
        EXPECT_EQ (tool.error().indexOf ("\n"), -1) << c.name << ": one line";
    }

    // No case may have added a preset, even though each one got past the other argument checks.
    EXPECT_EQ (tool.presets.findChildFiles (juce::File::findFiles, false).size(), before);

    // A file that another program named with a line break is listed on one line.
    tool.preset ("Two\nLines").replaceWithText ("<Parameters/>");
    ASSERT_EQ (tool.run ("presets"), 0) << tool.error();
    EXPECT_EQ (juce::StringArray::fromLines (juce::String (tool.out.str()).trim()),
               juce::StringArray ({ "DefaultPreset", "Two\\nLines" }));
}

// Only 40 frames of a sound arrive. Without --partial, receive must fail, report the count and
// write nothing; with --partial, the same 40 frames are saved and the status is 0.
TEST (LibrarianCommands, APartialDumpIsKeptOnlyWhenAskedFor)
{
    Librarian tool;
    const auto silent = std::make_shared<VirtualMidiDevices>();
    silent->addInput ("Half", "half-in");
    silent->addOutput ("Half", "half-out");

    // Half a sound arrives, the rest never does.
    const auto sound = SoundSysex::fromState (juce::ValueTree ("Parameters"));
    const auto* bytes = static_cast<const std::uint8_t*> (sound.getData());

    const auto deliverHalf = [&]
    {
        for (int i = 0; i < 40; ++i)
            silent->deliver ("half-in", juce::MidiMessage (bytes + i * 8, 8));
    };

    // The 20 ms sleep lets receive start listening before the frames arrive; receive then waits
    // out its 1000 ms timeout for the rest.
    std::thread instrument ([&] { juce::Thread::sleep (20); deliverHalf(); });
    EXPECT_NE (tool.run ("receive --in Half --out Half -o half.syx", silent, 1000), 0);
    instrument.join();
    // The error reports how many frames arrived out of a full sound.
    EXPECT_TRUE (tool.error().contains ("sent 40 of " + juce::String (SoundSysex::framesPerSound))) << tool.error();
    EXPECT_FALSE (tool.work.getChildFile ("half.syx").exists());

    std::thread again ([&] { juce::Thread::sleep (20); deliverHalf(); });
    EXPECT_EQ (tool.run ("receive --in Half --out Half -o half.syx --partial", silent, 1000), 0) << tool.error();
    again.join();
    EXPECT_TRUE (tool.work.getChildFile ("half.syx").existsAsFile());
}

#ifdef XERIL_TOOL
// Each run goes through env with HOME set to the scratch folder, so the program sees that folder
// as its home.
TEST (LibrarianProgram, TheBuiltToolHelpsListsAndConverts)
{
    const ScratchFolder scratch ("xeril-librarian-program");
    const auto& folder = scratch.work;

    // Returns the program's standard output and writes its exit code into status; the output is
    // read first, then the test waits up to 30 s for the program to end.
    const auto run = [&] (const juce::StringArray& arguments, int& status)
    {
        juce::ChildProcess process;
        juce::StringArray command { "env", "HOME=" + folder.getFullPathName(), XERIL_TOOL };
        command.addArray (arguments);
        EXPECT_TRUE (process.start (command, juce::ChildProcess::wantStdOut));
        const auto output = process.readAllProcessOutput();
        process.waitForProcessToFinish (30000);
        status = static_cast<int> (process.getExitCode());
        return output;
    };

    auto status = -1;
    EXPECT_TRUE (run ({ "--help" }, status).contains ("xeril COMMAND"));
    EXPECT_EQ (status, 0);
    EXPECT_TRUE (run ({ "ports" }, status).contains ("XERIL Simulator"));
    EXPECT_EQ (status, 0);
    EXPECT_TRUE (run ({ "presets" }, status).contains ("DefaultPreset"));
    EXPECT_EQ (status, 0);

    // The path contains a space; the arguments are passed as a list with no shell, so it must stay
    // one argument.
    const auto syx = folder.getChildFile ("default sound.syx").getFullPathName();
    run ({ "export", "DefaultPreset", "-o", syx }, status);
    EXPECT_EQ (status, 0);
    EXPECT_EQ (juce::File (syx).getSize(), SoundSysex::framesPerSound * 8);
    EXPECT_TRUE (run ({ "import", syx, "--save", "Copy" }, status).contains ("saved as \"Copy\""));
    EXPECT_EQ (status, 0);
    EXPECT_TRUE (run ({ "presets" }, status).contains ("Copy"));

    // A preset that does not exist must end the program with exit code 1.
    run ({ "export", "NoSuchPreset", "-o", "x.syx" }, status);
    EXPECT_EQ (status, 1);

    // A name that is not UTF-8, as a shell passes it.
    juce::ChildProcess shell;
    ASSERT_TRUE (shell.start (juce::StringArray { "env", "HOME=" + folder.getFullPathName(), "sh", "-c",
                                                  "exec \"$0\" import \"$1\" --save \"$(printf 'Caf\\351')\" 2>&1", XERIL_TOOL, syx }));
    EXPECT_TRUE (shell.readAllProcessOutput().contains ("not valid UTF-8"));
    shell.waitForProcessToFinish (30000);
    EXPECT_EQ (shell.getExitCode(), 1u);
    // The refused name must not have produced a preset.
    EXPECT_FALSE (run ({ "presets" }, status).contains ("Caf"));
}
#endif
