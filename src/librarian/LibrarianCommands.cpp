/*
 * Runs the xeril command line. run checks the argument bytes, picks a command by its first word,
 * and turns every Failure thrown below into one error line and status 1. Each command parses its
 * words with Arguments and builds a fresh Instance when it needs presets or state. Sounds move
 * between a preset, a .syx file and a MIDI port through SoundSysex. Commands that talk to the
 * instrument open the output, then open and start the input with a Collector, send one request
 * frame and wait on the Collector within the environment's timeout.
 */
#include "librarian/LibrarianCommands.h"

#include "core/OutsideInput.h"
#include "core/ParameterEdits.h"
#include "core/ParameterRecords.h"
#include "core/PlainSound.h"
#include "core/StateLock.h"
#include "librarian/SoundSysex.h"
#include "link/DinPacer.h"
#include "link/StandardMidiDevices.h"
#include "link/SysexFrame.h"
#include "link/SysexMap.h"
#include "presets/PresetFiles.h"
#include "presets/PresetStore.h"

#include <chrono>
#include <cstdint>
#include <condition_variable>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

namespace LibrarianCommands
{
    namespace
    {
        // With no command, this is printed to the error stream with status 2; for a help request
        // it goes to the output with status 0.
        const char* const usage =
            "usage: xeril COMMAND ...\n"
            "  ports                                   list the MIDI inputs and outputs\n"
            "  presets                                 list the preset folder, newest last\n"
            "  export PRESET -o FILE.syx               write a preset as a .syx sound\n"
            "  import FILE.syx --save NAME             make a preset of a .syx sound\n"
            "  send PRESET|FILE.syx --out PORT [--in PORT]\n"
            "                                          send a sound to the instrument (with --in,\n"
            "                                          check the link first)\n"
            "  receive --in PORT --out PORT (--save NAME | -o FILE.syx) [--partial]\n"
            "                                          ask the instrument for its sound and keep it\n"
            "Ports are named as `xeril ports` lists them. Exit status 0 on success.\n";

        // Whether the bytes are UTF-8 as the standard defines it: no overlong form, no surrogate,
        // nothing past U+10FFFF.
        bool isUtf8 (const std::string& bytes)
        {
            // Each step reads one encoded character. A lead byte outside the allowed ranges, a
            // tail cut off by the end, or a bad continuation byte ends the scan with false at
            // once.
            for (size_t i = 0; i < bytes.size();)
            {
                const auto lead = static_cast<unsigned char> (bytes[i]);
                // The lead byte fixes the length. C0 and C1 are left out because they could only
                // start overlong two-byte forms, and F5 to FF because they would start characters
                // past U+10FFFF. A stray continuation byte (80 to BF) also gets 0.
                const size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                                    : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;

                if (length == 0 || i + length > bytes.size())
                    return false;

                // The lead keeps only its payload bits: FF shifted right by length + 1 gives 1F
                // for two bytes, 0F for three and 07 for four. For é, C3 A9: C3 & 1F = 03, then
                // (03 << 6) | 29 = E9.
                std::uint32_t code = length == 1 ? lead : lead & (0xFFu >> (length + 1));

                for (size_t k = 1; k < length; ++k)
                {
                    const auto next = static_cast<unsigned char> (bytes[i + k]);

                    // Every following byte must have the form 10xxxxxx; only its low six bits are
                    // shifted in.
                    if ((next & 0xC0) != 0x80)
                        return false;

                    code = (code << 6) | (next & 0x3Fu);
                }

                // The smallest code point that needs each length, indexed by length. E0 80 80
                // decodes to 0, which is below 0x800, so it is refused as overlong; ED A0 80
                // decodes to D800, a surrogate.
                const std::uint32_t smallest[] = { 0, 0, 0x80, 0x800, 0x10000 };

                if (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
                    return false;

                i += length;
            }

            return true;
        }

        // A failure with the line that says what went wrong.
        struct Failure
        {
            juce::String message;
        };

        // Unwinds to run, which prints the message; every command reports its errors through this.
        [[noreturn]] void fail (const juce::String& message) { throw Failure { message }; }

        // The command line after the command: the words without a flag, and each flag's value.
        struct Arguments
        {
            juce::StringArray words;
            std::map<juce::String, juce::String> options;
            std::set<juce::String> switches;

            Arguments (const juce::StringArray& all, const std::set<juce::String>& withValue, const std::set<juce::String>& plain)
            {
                // The loop starts at 1 to pass over the command word. A flag in withValue takes
                // the next word verbatim as its value, even when that word starts with a dash, and
                // if the flag is given twice the later value wins. A lone "-" counts as a word.
                for (int i = 1; i < all.size(); ++i)
                {
                    const auto& word = all[i];

                    if (withValue.count (word) != 0)
                    {
                        // A value flag given as the last word has nothing to take.
                        if (i + 1 >= all.size())
                            fail (word + " needs a value");

                        options[word] = all[++i];
                    }
                    else if (plain.count (word) != 0)
                    {
                        switches.insert (word);
                    }
                    else if (word.startsWith ("-") && word.length() > 1)
                    {
                        // Any other word starting with a dash is refused, so a mistyped flag is
                        // never taken as a preset name or a path.
                        fail ("unknown option " + word);
                    }
                    else
                    {
                        words.add (word);
                    }
                }
            }

            juce::String option (const juce::String& name) const
            {
                const auto it = options.find (name);
                // An absent flag reads as empty, and the commands treat an empty value as missing,
                // so -o "" fails just as a missing -o does.
                return it != options.end() ? it->second : juce::String();
            }

            void expectWords (int count, const juce::String& what) const
            {
                // The count must match exactly: extra words are refused as well as missing ones.
                if (words.size() != count)
                    fail ("expected " + what + " (see xeril --help)");
            }
        };

        // A sound and the preset store over it, as the plug-in keeps them, without a plug-in: no
        // host, no window, no port.
        struct Instance
        {
            // Members are built in declaration order, so sound, edits and stateLock exist before
            // presetStore is handed them.
            explicit Instance (const Environment& environment)
                : presetStore (PresetStore::Parts { sound, edits, stateLock }, environment.presetFolder)
            {
            }

            juce::ValueTree copyState()
            {
                // The copy is taken under the state lock, the same lock applyToInstance holds
                // while it edits.
                const auto lock = stateLock.hold();
                return sound.copyState();
            }

            PlainSound sound;
            // Nothing in this file sets it, so edits always sees it as false.
            std::atomic<bool> hostIsPlaying { false };
            ParameterEdits edits { sound, hostIsPlaying };
            StateLock stateLock;
            PresetStore presetStore;
        };

        std::unique_ptr<Instance> makeInstance (const Environment& environment)
        {
            // Each command builds its own instance, so nothing carries over from one command to
            // the next.
            return std::make_unique<Instance> (environment);
        }

        // A preset's name as the error line quotes it: on that one line.
        juce::String quoted (const juce::String& name)
        {
            return "\"" + PresetStore::shownName (name) + "\"";
        }

        void loadPresetOrFail (Instance& instance, const juce::String& name)
        {
            auto& store = instance.presetStore;

            // The name is judged before any read, so a refused name fails with the store's reason
            // rather than as a failed load.
            if (const auto why = store.whyNameIsRefused (name); why.isNotEmpty())
                fail ("preset " + quoted (name) + ": " + why);

            // A named pipe, a folder or a link to a device in the folder is no preset, as the
            // listing says, and reading it says why.
            if (const auto loaded = store.loadPreset (name); loaded.failed())
                fail ((store.presetExists (name) ? "preset " + quoted (name) + " could not be read: "
                                                 : "no preset named " + quoted (name) + " in " + store.folder().getFullPathName() + ": ")
                      + loaded.getErrorMessage());
        }

        void refuseNameOrFail (Instance& instance, const juce::String& name)
        {
            // An empty reason means the save is allowed. Commands call this before reading input
            // or opening ports, so a bad name fails before any work is done.
            if (const auto why = instance.presetStore.whySaveIsRefused (name); why.isNotEmpty())
                fail ("preset " + quoted (name) + ": " + why);
        }

        void savePresetOrFail (Instance& instance, const juce::String& name)
        {
            auto& store = instance.presetStore;
            // The name is checked again right before writing, so every save passes the refusal
            // rules whichever path calls it.
            refuseNameOrFail (instance, name);

            if (! store.savePreset (name))
                fail ("preset " + quoted (name) + " could not be written in " + store.folder().getFullPathName());
        }

        juce::MemoryBlock readFileOrFail (const juce::String& path)
        {
            // A relative path is resolved from the working directory; JUCE's getChildFile keeps an
            // absolute path as given.
            const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (path);
            // The read is bounded by the .syx input limit; a refusal comes back with its reason
            // instead of bytes.
            auto read = OutsideInput::readFile (file, InputLimit::syx);

            if (! read.ok())
                fail ("cannot read " + path + ": " + read.whyRefused);

            return std::move (*read.bytes);
        }

        void writeFileOrFail (const juce::MemoryBlock& bytes, const juce::String& path)
        {
            const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (path);

            // The resolved full path is handed to PresetFiles::writeAtomically, and a false return
            // becomes the error line.
            if (! PresetFiles::writeAtomically (bytes.getData(), bytes.getSize(), file.getFullPathName().toStdString()))
                fail ("cannot write " + path);
        }

        SoundSysex::Reading readSoundOrFail (const juce::MemoryBlock& bytes, const juce::String& path)
        {
            auto reading = SoundSysex::read (bytes.getData(), bytes.getSize());

            // Only a file with no recognised frame fails. A file holding some frames passes, and
            // what it leaves out is filled in by applyToInstance's base sound or simply left out
            // by fromReading.
            if (reading.parametersSet() == 0)
                fail (path + " holds no frame of a XERIL sound");

            return reading;
        }

        // The messages an open input delivers, collected on its thread for the command to wait on.
        class Collector final : public juce::MidiInputCallback
        {
        public:
            // Runs on the input's thread. Each message's raw bytes are appended under the lock,
            // and waiters are woken only after the lock is released, so they can take it at once.
            void handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message) override
            {
                {
                    const std::lock_guard<std::mutex> guard (lock);
                    const auto* data = message.getRawData();
                    bytes.insert (bytes.end(), data, data + message.getRawDataSize());
                }

                arrived.notify_all();
            }

            // Waits until the condition holds for the bytes so far, or the time is up.
            template <typename Condition>
            bool waitFor (int timeoutMs, Condition&& holds)
            {
                std::unique_lock<std::mutex> guard (lock);
                // With the predicate form, the bytes are checked before the first wait and again
                // on every wake. Bytes that arrived before the call therefore count, a spurious
                // wake does not end the wait, and the result is the predicate's value when the
                // wait ends.
                return arrived.wait_for (guard, std::chrono::milliseconds (timeoutMs), [&] { return holds (bytes); });
            }

            std::vector<std::uint8_t> received()
            {
                const std::lock_guard<std::mutex> guard (lock);
                // Returns a copy taken under the lock, so the caller can parse it while more bytes
                // arrive.
                return bytes;
            }

        private:
            std::mutex lock;
            std::condition_variable arrived;
            std::vector<std::uint8_t> bytes;
        };

        juce::String identifierOf (const juce::Array<MidiPortInfo>& ports, const juce::String& name, const char* direction)
        {
            // Names are matched exactly; when two ports share a name, the first one listed is
            // used.
            for (const auto& port : ports)
                if (port.name == name)
                    return port.identifier;

            // fail never returns, so no value is needed after the loop.
            fail (juce::String ("no MIDI ") + direction + " named \"" + name + "\" (see xeril ports)");
        }

        std::unique_ptr<MidiOutputPort> openOutputOrFail (MidiDeviceLayer& devices, const juce::String& name)
        {
            auto port = devices.openOutput (identifierOf (devices.outputs(), name, "output"));

            if (port == nullptr)
                fail ("the MIDI output \"" + name + "\" cannot be opened");

            return port;
        }

        std::unique_ptr<MidiInputPort> openInputOrFail (MidiDeviceLayer& devices, const juce::String& name, Collector& collector)
        {
            auto port = devices.openInput (identifierOf (devices.inputs(), name, "input"), collector);

            if (port == nullptr)
                fail ("the MIDI input \"" + name + "\" cannot be opened");

            // The input is started before any request is sent, so an answer that comes back at
            // once is still collected.
            port->start();
            return port;
        }

        void sendFrame (MidiOutputPort& port, const TSysexFrame& frame)
        {
            const auto bytes = frame.toBytes();
            // Sent at once, without pacing; it is used only for single request frames.
            port.sendMessageNow (juce::MidiMessage (bytes.data(), static_cast<int> (bytes.size())));
        }

        std::int64_t nowMicros()
        {
            // The hi-res millisecond counter scaled to microseconds, the unit the pacer calls
            // below pass around.
            return static_cast<std::int64_t> (juce::Time::getMillisecondCounterHiRes() * 1000.0);
        }

        // The version word of the first link answer among the bytes, if any.
        std::optional<std::uint16_t> linkAnswerIn (const std::vector<std::uint8_t>& bytes)
        {
            // A frame is tried at every byte offset, so an answer is still found when other MIDI
            // bytes or a partial frame come before it. The first frame at the link address wins.
            for (size_t at = 0; at + TSysexFrame::size <= bytes.size(); ++at)
                if (const auto frame = TSysexFrame::parse (bytes.data() + at, TSysexFrame::size);
                    frame.has_value() && frame->address == TSysexFrame::linkAddress)
                    return frame->value;

            return std::nullopt;
        }

        int ports (const juce::StringArray&, Environment& environment)
        {
            environment.out << "inputs:\n";
            // Names are printed in the form that --in and --out take.
            for (const auto& port : environment.devices->inputs())
                environment.out << "  " << port.name << "\n";

            environment.out << "outputs:\n";
            for (const auto& port : environment.devices->outputs())
                environment.out << "  " << port.name << "\n";

            return 0;
        }

        int presets (const juce::StringArray& all, Environment& environment)
        {
            // This command takes no flags and no words.
            Arguments (all, {}, {}).expectWords (0, "no arguments");
            const auto instance = makeInstance (environment);

            for (const auto& name : instance->presetStore.getAllPresets())
                environment.out << PresetStore::shownName (name) << "\n";

            return 0;
        }

        int exportSound (const juce::StringArray& all, Environment& environment)
        {
            const Arguments arguments (all, { "-o" }, {});
            arguments.expectWords (1, "a preset name");

            const auto target = arguments.option ("-o");
            if (target.isEmpty())
                fail ("export needs -o FILE.syx");

            const auto instance = makeInstance (environment);
            loadPresetOrFail (*instance, arguments.words[0]);
            // fromState writes a frame for every map entry, using the row's default wherever the
            // preset's state has no value.
            writeFileOrFail (SoundSysex::fromState (instance->copyState()), target);
            environment.out << "wrote " << SoundSysex::framesPerSound << " parameters to " << target << "\n";
            return 0;
        }

        // The sound read into an instance: over the named preset when it exists, else over the
        // default sound, so that what the file does not set keeps a sensible value. Values out of
        // a parameter's range are limited to it.
        void applyToInstance (Instance& instance, const SoundSysex::Reading& reading, const juce::String& presetName,
                              EditOrigin origin)
        {
            // The named preset becomes the base only when its name is acceptable and it exists;
            // otherwise the fresh instance's own sound is the base. As a result, parameters the
            // reading lacks keep the base's values.
            if (instance.presetStore.whyNameIsRefused (presetName).isEmpty() && instance.presetStore.presetExists (presetName))
                loadPresetOrFail (instance, presetName);

            // The lock is held across all the edits, so copyState never sees the sound
            // half-applied.
            const auto lock = instance.stateLock.hold();

            for (const auto& [id, plain] : reading.plainValues)
                if (const auto row = parameterRecords.rowOf (id); row >= 0)
                    instance.edits.apply (row, PlainSound::normalisedOf (row, plain), origin);
        }

        int importSound (const juce::StringArray& all, Environment& environment)
        {
            const Arguments arguments (all, { "--save" }, {});
            arguments.expectWords (1, "a .syx file");

            const auto name = arguments.option ("--save");
            if (name.isEmpty())
                fail ("import needs --save NAME");

            const auto instance = makeInstance (environment);
            // The name is checked before the file is read, so a bad name fails without reading
            // anything.
            refuseNameOrFail (*instance, name);

            const auto& path = arguments.words[0];
            const auto reading = readSoundOrFail (readFileOrFail (path), path);
            // Frames from the file land over the preset of that name when one exists, and the
            // result is then saved under that name.
            applyToInstance (*instance, reading, name, EditOrigin::presetLoad);
            savePresetOrFail (*instance, name);

            environment.out << "set " << reading.parametersSet() << " parameters, skipped " << reading.messagesSkipped
                            << " other messages; saved as " << quoted (name) << "\n";
            return 0;
        }

        int sendSound (const juce::StringArray& all, Environment& environment)
        {
            const Arguments arguments (all, { "--out", "--in" }, {});
            arguments.expectWords (1, "a preset name or a .syx file");

            const auto outName = arguments.option ("--out");
            if (outName.isEmpty())
                fail ("send needs --out PORT");

            // The frames to send: a .syx file's valid frames, or the whole of a preset.
            const auto& source = arguments.words[0];
            juce::MemoryBlock sound;

            // A source ending in .syx, in any letter case, is a file, and anything else is a
            // preset name. A file's frames are re-encoded by fromReading, so only frames the map
            // knows are sent, in address order, and other messages in the file are dropped.
            if (source.endsWithIgnoreCase (".syx"))
            {
                sound = SoundSysex::fromReading (readSoundOrFail (readFileOrFail (source), source));
            }
            else
            {
                const auto instance = makeInstance (environment);
                loadPresetOrFail (*instance, source);
                sound = SoundSysex::fromState (instance->copyState());
            }

            auto& devices = *environment.devices;
            Collector collector;
            std::unique_ptr<MidiInputPort> input;
            // The output is opened first, so a wrong output name fails before any input is opened.
            // The collector is declared before both ports, so the ports are destroyed before it.
            const auto output = openOutputOrFail (devices, outName);

            if (const auto inName = arguments.option ("--in"); inName.isNotEmpty())
            {
                input = openInputOrFail (devices, inName, collector);
                // With --in, a link request goes out, and the sound is sent only after a link
                // answer arrives within the timeout.
                sendFrame (*output, TSysexFrame::linkRequest());

                if (! collector.waitFor (environment.answerTimeoutMs, [] (const auto& bytes) { return linkAnswerIn (bytes).has_value(); }))
                    fail ("the instrument did not answer the link check on \"" + inName + "\" within "
                          + juce::String (environment.answerTimeoutMs) + " ms");

                // waitFor returned true and the bytes only grow, so the answer is still there to
                // decode for the printed version.
                environment.out << "linked: " << XerilVersion::fromWord (*linkAnswerIn (collector.received())).toText() << "\n";
            }

            // Paced to the cable, so that an interface with a small buffer loses nothing.
            DinPacer pacer;
            // fromState and fromReading both build whole frames, so the division leaves no
            // remainder.
            const auto frames = static_cast<int> (sound.getSize() / TSysexFrame::size);

            for (int i = 0; i < frames; ++i)
            {
                // The pacer gives the earliest start for a frame of this size. The sleep is
                // clamped at zero when that time has already passed, and each send is recorded so
                // the next start takes it into account.
                const auto start = pacer.earliestStart (TSysexFrame::size, nowMicros());
                std::this_thread::sleep_for (std::chrono::microseconds (juce::jmax<std::int64_t> (0, start - nowMicros())));

                const auto* bytes = static_cast<const std::uint8_t*> (sound.getData()) + i * TSysexFrame::size;
                output->sendMessageNow (juce::MidiMessage (bytes, TSysexFrame::size));
                pacer.record (TSysexFrame::size, nowMicros());
                // The carriage return rewrites the same progress line; the closing newline comes
                // after the loop.
                environment.out << "\rsent " << (i + 1) << "/" << frames << std::flush;
            }

            environment.out << "\n";
            return 0;
        }

        int receiveSound (const juce::StringArray& all, Environment& environment)
        {
            // --partial is the only switch, and it takes no value.
            const Arguments arguments (all, { "--in", "--out", "--save", "-o" }, { "--partial" });
            arguments.expectWords (0, "no words besides the options");

            const auto inName = arguments.option ("--in"), outName = arguments.option ("--out");
            const auto presetName = arguments.option ("--save"), target = arguments.option ("-o");

            if (inName.isEmpty() || outName.isEmpty())
                fail ("receive needs --in PORT and --out PORT");

            // Exactly one target is allowed: giving both --save and -o, or neither, is refused.
            if (presetName.isEmpty() == target.isEmpty())
                fail ("receive needs either --save NAME or -o FILE.syx");

            const auto instance = makeInstance (environment);

            // The name is checked before the ports are opened, so nothing is requested of the
            // instrument for a save that would be refused.
            if (presetName.isNotEmpty())
                refuseNameOrFail (*instance, presetName);

            auto& devices = *environment.devices;
            Collector collector;
            const auto output = openOutputOrFail (devices, outName);
            // The input is open and started before the dump request goes out, so the start of the
            // dump is not lost.
            const auto input = openInputOrFail (devices, inName, collector);
            sendFrame (*output, TSysexFrame::dumpRequest());

            // Complete once the bytes so far set at least a full sound's parameters; the whole
            // buffer is parsed again on each wake.
            const auto complete = [] (const std::vector<std::uint8_t>& bytes)
            {
                return SoundSysex::read (bytes.data(), bytes.size()).parametersSet() >= SoundSysex::framesPerSound;
            };

            // The wait's result is not used; the reading of whatever arrived decides what happens
            // next.
            collector.waitFor (environment.answerTimeoutMs, complete);
            const auto bytes = collector.received();
            const auto reading = SoundSysex::read (bytes.data(), bytes.size());

            // When the reading is short of a full sound and --partial is absent, nothing is saved
            // or written, and the error lists every map parameter that never arrived.
            if (reading.parametersSet() < SoundSysex::framesPerSound && arguments.switches.count ("--partial") == 0)
            {
                juce::StringArray missing;

                for (const auto& entry : SysexMap::entries())
                    if (reading.plainValues.count (entry.parameterID) == 0)
                        missing.add (entry.parameterID);

                fail ("the instrument sent " + juce::String (reading.parametersSet()) + " of " + juce::String (SoundSysex::framesPerSound)
                      + " parameters within " + juce::String (environment.answerTimeoutMs) + " ms; missing: "
                      + missing.joinIntoString (" ") + " (nothing written; --partial keeps what arrived)");
            }

            // Parameters that did not arrive keep the base's values, so a --partial receive still
            // ends in a whole sound.
            applyToInstance (*instance, reading, presetName, EditOrigin::receive);

            if (presetName.isNotEmpty())
                savePresetOrFail (*instance, presetName);
            else
                writeFileOrFail (SoundSysex::fromState (instance->copyState()), target);

            environment.out << "received " << reading.parametersSet() << " parameters; saved as "
                            << (presetName.isNotEmpty() ? quoted (presetName) : target) << "\n";
            return 0;
        }
    }

    Environment standardEnvironment()
    {
        // Answers get three seconds, the same as the field's default.
        return { standardMidiDevices(), PresetStore::defaultDirectory(), 3000, std::cout, std::cerr };
    }

    int run (const std::vector<std::string>& arguments, Environment& environment)
    {
        juce::StringArray words;

        // In the error line, arguments are numbered from 1, starting with the first one after the
        // program name.
        for (size_t i = 0; i < arguments.size(); ++i)
        {
            const auto& bytes = arguments[i];

            // JUCE reads what is not UTF-8 as some other text, and a name would be saved as that.
            if (! isUtf8 (bytes))
            {
                environment.err << "xeril: argument " << (i + 1) << " is not valid UTF-8 text\n";
                return 1;
            }

            // Only bytes that passed the check are converted, so the text is exactly what was
            // given.
            words.add (juce::String::fromUTF8 (bytes.data(), static_cast<int> (bytes.size())));
        }

        return run (words, environment);
    }

    int run (const juce::StringArray& arguments, Environment& environment)
    {
        // JUCE's StringArray returns an empty string for an index past the end, so an empty
        // command line reads as an empty command.
        const auto command = arguments[0];

        if (command.isEmpty() || command == "--help" || command == "-h" || command == "help")
        {
            (command.isEmpty() ? environment.err : environment.out) << usage;
            return command.isEmpty() ? 2 : 0;
        }

        try
        {
            if (command == "ports")   return ports (arguments, environment);
            if (command == "presets") return presets (arguments, environment);
            if (command == "export")  return exportSound (arguments, environment);
            if (command == "import")  return importSound (arguments, environment);
            if (command == "send")    return sendSound (arguments, environment);
            if (command == "receive") return receiveSound (arguments, environment);

            // An unknown command goes through fail like any other error, so it also ends with
            // status 1.
            fail ("unknown command \"" + command + "\" (see xeril --help)");
        }
        catch (const Failure& failure)
        {
            // Every Failure becomes one line with the tool's prefix and exit status 1.
            environment.err << "xeril: " << failure.message << "\n";
            return 1;
        }
    }
}
