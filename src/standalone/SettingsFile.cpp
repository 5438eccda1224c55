/*
 * Reads and writes the app's settings as a PROPERTIES element of VALUE children, each named and
 * holding its value in a val attribute or, for MIDI inputs, in a child list. read guards the file,
 * parse checks the XML and its root tag, and ValueReader walks the values, keeping the last of
 * each name, then decides in finish which settings to take and which to report as damaged. toXml
 * builds the same element from AppSettings, write replaces the file with it atomically, and
 * describeProblem turns a SettingsRead into the notice the user sees.
 */
#include "standalone/SettingsFile.h"

#include "core/OutsideInput.h"
#include "core/XmlText.h"
#include "presets/PresetFiles.h"

#include <charconv>
#include <string_view>

namespace SettingsFile
{
    namespace
    {
        // The names JUCE's PropertiesFile and JUCE's standalone app gave them.
        namespace Tag
        {
            const juce::String file ("PROPERTIES"), value ("VALUE"), midiInputs ("MIDIINPUTS"), midiInput ("MIDIINPUT"),
                deviceSetup ("DEVICESETUP");
        }

        namespace Key
        {
            const juce::String windowX ("windowX"), windowY ("windowY"), pluginState ("filterState"),
                lastStateFile ("lastStateFile"), midiInputs ("midiInputs"), audioSetup ("audioSetup");
        }

        // The text's UTF-8 bytes without a terminator; the view points into the String's own
        // storage, so it is valid only while that String lives unchanged.
        std::string_view utf8Of (const juce::String& text)
        {
            return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
        }

        // JUCE's own number reading overflows on long digit strings; from_chars reports them.
        template <typename Number>
        std::optional<Number> wholeNumber (const juce::String& text)
        {
            const auto digits = utf8Of (text);
            Number number {};
            const auto [end, error] = std::from_chars (digits.data(), digits.data() + digits.size(), number);

            // The whole text must be the number: "12" gives 12, while "12px", "", " 12" or a value
            // past Number's range give nothing.
            if (error != std::errc() || end != digits.data() + digits.size())
                return std::nullopt;

            return number;
        }

        // Letters, digits, '.' and '+' only; any other byte, such as '/', '=' or whitespace, makes
        // decodeState refuse the text.
        bool isBase64Character (char c) noexcept
        {
            return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '+';
        }

        // JUCE's MemoryBlock text form, "size.characters", with its own alphabet. Its decoder
        // allocates whatever size the text claims, so the text is checked whole first: a size
        // within the state's limit, and exactly the characters that size takes.
        std::optional<juce::MemoryBlock> decodeState (const juce::String& text)
        {
            const auto all = utf8Of (text);
            // The size comes before the first dot; text with no dot is refused whole.
            const auto dot = all.find ('.');

            if (dot == std::string_view::npos)
                return std::nullopt;

            const auto size = wholeNumber<std::size_t> (text.substring (0, static_cast<int> (dot)));
            const auto characters = all.substr (dot + 1);

            // The limit is tested first, so *size * 8 cannot overflow. Each character carries six
            // bits, rounded up: a 3-byte state takes (24 + 5) / 6 = 4 characters and a 4-byte
            // state takes (32 + 5) / 6 = 6, so "4." followed by five or seven characters is
            // refused.
            if (! size.has_value() || *size > InputLimit::stateBlob.maxBytes || characters.size() != (*size * 8 + 5) / 6)
                return std::nullopt;

            for (const auto c : characters)
                if (! isBase64Character (c))
                    return std::nullopt;

            juce::MemoryBlock state;

            // Only now, with the claimed size bounded and matched by the text, does JUCE's decoder
            // get the whole text, size prefix included.
            if (! state.fromBase64Encoding (text))
                return std::nullopt;

            return state;
        }

        // Collects the MIDIINPUT children of a MIDIINPUTS or DEVICESETUP element; other children
        // are skipped.
        juce::Array<MidiPortInfo> midiInputsIn (const juce::XmlElement& list)
        {
            juce::Array<MidiPortInfo> inputs;

            for (const auto* input : list.getChildWithTagNameIterator (Tag::midiInput))
            {
                MidiPortInfo info { input->getStringAttribute ("name"), input->getStringAttribute ("identifier") };

                // An entry with neither name nor identifier is dropped, and a repeat of an entry
                // already taken is kept once, so the list holds no empty or duplicate ports.
                if ((info.name.isNotEmpty() || info.identifier.isNotEmpty()) && ! inputs.contains (info))
                    inputs.add (info);
            }

            return inputs;
        }

        // Reads the values of a PROPERTIES element in order; as in JUCE, a later value of the same
        // name replaces an earlier one.
        class ValueReader
        {
        public:
            // Children other than VALUE are ignored. finish runs once after every value is taken,
            // and the result is moved out, so each reader serves one read.
            SettingsRead read (const juce::XmlElement& properties)
            {
                for (const auto* value : properties.getChildWithTagNameIterator (Tag::value))
                    take (value->getStringAttribute ("name"), *value);

                finish();
                return std::move (result);
            }

        private:
            void take (const juce::String& name, const juce::XmlElement& value)
            {
                const auto text = value.getStringAttribute ("val");

                // A repeated name overwrites the earlier result, so a good value can be replaced
                // by a damaged one; names not listed here are only recorded in seen.
                if (name == Key::windowX)
                    windowX = wholeNumber<int> (text);
                else if (name == Key::windowY)
                    windowY = wholeNumber<int> (text);
                else if (name == Key::pluginState)
                    pluginState = decodeState (text);
                else if (name == Key::lastStateFile)
                    lastStateFile = text;
                else if (name == Key::midiInputs)
                    midiInputs = childInputs (value, Tag::midiInputs);
                else if (name == Key::audioSetup)
                    audioSetupInputs = childInputs (value, Tag::deviceSetup);

                // Recorded whether or not the value could be used, so finish can tell a damaged
                // value from an absent one.
                seen.addIfNotAlreadyThere (name);
            }

            // The inputs of the one element that the value holds, when it is of this kind; an
            // empty list for a value that holds nothing (no input chosen).
            static std::optional<juce::Array<MidiPortInfo>> childInputs (const juce::XmlElement& value, const juce::String& tag)
            {
                // Only the first child element is looked at; any further children are ignored.
                const auto* list = value.getFirstChildElement();

                // An element without children stands for an empty choice only when its val is
                // empty as well; text there instead of a list is damage.
                if (list == nullptr)
                    return value.getStringAttribute ("val").isEmpty() ? std::optional<juce::Array<MidiPortInfo>> (juce::Array<MidiPortInfo>())
                                                                      : std::nullopt;

                // A list of the other kind, such as DEVICESETUP under midiInputs, is damage.
                if (! list->hasTagName (tag))
                    return std::nullopt;

                return midiInputsIn (*list);
            }

            void finish()
            {
                auto& settings = result.settings;

                // The position needs both coordinates. windowX "40" with windowY "x", or windowX
                // alone, leaves no position and reports it; with neither name seen, nothing is
                // reported.
                if (windowX.has_value() && windowY.has_value())
                    settings.windowPosition = juce::Point<int> (*windowX, *windowY);
                else if (seen.contains (Key::windowX) || seen.contains (Key::windowY))
                    result.damagedValues.add ("the window's position");

                // A state that failed decodeState stays out of the settings and is reported once,
                // however often its name appeared.
                if (pluginState.has_value())
                    settings.pluginState = std::move (*pluginState);
                else if (seen.contains (Key::pluginState))
                    result.damagedValues.add ("the sound");

                // juce::File takes only absolute paths.
                if (juce::File::isAbsolutePath (lastStateFile))
                    settings.lastStateFile = juce::File (lastStateFile);
                else if (lastStateFile.isNotEmpty())
                    result.damagedValues.add ("the folder of the last state file");

                // The app's own list; else the MIDI inputs of JUCE's audio set-up, which earlier
                // versions of the app kept.
                const auto& inputs = seen.contains (Key::midiInputs) ? midiInputs : audioSetupInputs;
                // The key whose value was used, so a damaged midiInputs is reported even when a
                // readable audioSetup value was also present.
                const auto& inputsKey = seen.contains (Key::midiInputs) ? Key::midiInputs : Key::audioSetup;

                // With neither key present, forwardedInputs keeps its default and nothing is
                // reported.
                if (inputs.has_value())
                    settings.forwardedInputs = *inputs;
                else if (seen.contains (inputsKey))
                    result.damagedValues.add ("the MIDI inputs");
            }

            // What read returns. Each optional below is nullopt for a value that was either absent
            // or unreadable, and seen tells the two apart.
            SettingsRead result;
            juce::StringArray seen;
            std::optional<int> windowX, windowY;
            std::optional<juce::MemoryBlock> pluginState;
            juce::String lastStateFile;
            std::optional<juce::Array<MidiPortInfo>> midiInputs, audioSetupInputs;
        };

        // A read whose settings are all defaults, with a reason that makes describeProblem report
        // the whole file.
        SettingsRead unreadable (const juce::String& why)
        {
            SettingsRead read;
            read.whyUnreadable = why;
            return read;
        }
    }

    juce::File defaultLocation()
    {
        return juce::File ("~/.config").getChildFile ("XERIL Control.settings");
    }

    SettingsRead read (const juce::File& file)
    {
        // A dangling link is not a first start: it is refused below like any other damage.
        if (! file.exists() && ! file.isSymbolicLink())
            return {};

        // Any refusal by the guarded reader makes the whole file unreadable, and its reason is
        // shown to the user.
        const auto bytes = OutsideInput::readFile (file, InputLimit::settings);

        if (! bytes.ok())
            return unreadable (bytes.whyRefused);

        return parse (bytes.bytes->getData(), bytes.bytes->getSize());
    }

    SettingsRead parse (const void* data, std::size_t size)
    {
        // Parsed within the same settings limit. A parse failure, or a root other than PROPERTIES,
        // discards every value.
        const auto reading = XmlText::parse (data, size, InputLimit::settings);

        if (! reading.ok())
            return unreadable (reading.whyRefused);

        const auto& xml = reading.xml;

        if (! xml->hasTagName (Tag::file))
            return unreadable ("It holds something other than settings.");

        // A fresh reader for each parse, since read moves its result out.
        return ValueReader().read (*xml);
    }

    std::unique_ptr<juce::XmlElement> toXml (const AppSettings& settings)
    {
        auto properties = std::make_unique<juce::XmlElement> (Tag::file);

        const auto addValue = [&properties] (const juce::String& name) -> juce::XmlElement&
        {
            auto* value = properties->createNewChildElement (Tag::value);
            value->setAttribute ("name", name);
            return *value;
        };

        // Both coordinates are written together, because finish takes a position only when it has
        // both.
        if (const auto& position = settings.windowPosition)
        {
            addValue (Key::windowX).setAttribute ("val", position->x);
            addValue (Key::windowY).setAttribute ("val", position->y);
        }

        // toBase64Encoding gives the "size.characters" form that decodeState checks.
        if (! settings.pluginState.isEmpty())
            addValue (Key::pluginState).setAttribute ("val", settings.pluginState.toBase64Encoding());

        // A default File means no state file yet. Writing nothing reads back as an empty path,
        // which finish leaves unreported.
        if (settings.lastStateFile != juce::File())
            addValue (Key::lastStateFile).setAttribute ("val", settings.lastStateFile.getFullPathName());

        // Always written, even when empty, so a file written here never falls back to an
        // audioSetup value, and an empty choice reads back as an empty list.
        auto* inputs = addValue (Key::midiInputs).createNewChildElement (Tag::midiInputs);

        for (const auto& input : settings.forwardedInputs)
        {
            auto* element = inputs->createNewChildElement (Tag::midiInput);
            element->setAttribute ("name", input.name);
            element->setAttribute ("identifier", input.identifier);
        }

        return properties;
    }

    bool write (const AppSettings& settings, const juce::File& file)
    {
        // The folder is created first so the file can go into it; only writeAtomically's result
        // decides what write returns.
        file.getParentDirectory().createDirectory();
        return PresetFiles::writeAtomically (*toXml (settings), file);
    }

    juce::String describeProblem (const SettingsRead& read, const juce::File& file)
    {
        const auto path = file.getFullPathName();

        // A refused file outranks damaged values; a readable file may report several damaged
        // values, joined as "the sound, the MIDI inputs".
        if (read.whyUnreadable.isNotEmpty())
            return "The settings in " + path + " could not be read. " + read.whyUnreadable
                   + " The app started with its default settings, and writes the file anew when it quits.";

        if (! read.damagedValues.isEmpty())
            return "Some settings in " + path + " were damaged and are back to their defaults: "
                   + read.damagedValues.joinIntoString (", ") + ".";

        return {};
    }
}
