#include "presets/PresetStore.h"

#include "core/OutsideInput.h"
#include "core/ParameterRecords.h"
#include "core/Sound.h"
#include "core/StateValues.h"
#include "core/XmlText.h"
#include "presets/PresetFiles.h"

#include <algorithm>
#include <map>
#include <optional>

#include <dirent.h>
#include <sys/stat.h>

const juce::String PresetStore::extension { "preset" };
const juce::String PresetStore::presetNameProperty { "presetName" };
const juce::String PresetStore::defaultPresetName { "DefaultPreset" };

namespace
{
    const juce::Identifier idProperty { "id" };

    // File names are bytes, preset names are text. A byte that is not part of valid UTF-8 stands
    // for the character U+F700 plus its value, from a private-use block; the bytes of a valid
    // character from that block are taken as such bytes too, so that every file name has a name
    // that gives back exactly its bytes.
    constexpr juce::juce_wchar firstEscape = 0xF780, lastEscape = 0xF7FF, escapeBase = 0xF700;

    size_t validSequenceLength (const std::string& bytes, size_t start)
    {
        const auto byte = [&] (size_t i) { return static_cast<juce::uint32> (static_cast<unsigned char> (bytes[i])); };
        const auto lead = byte (start);

        if (lead < 0x80)
            return 1;

        const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;

        if (length == 0 || lead > 0xF4 || start + length > bytes.size())
            return 0;

        auto code = lead & (0x7Fu >> length);

        for (size_t i = 1; i < length; ++i)
        {
            if ((byte (start + i) & 0xC0) != 0x80)
                return 0;

            code = (code << 6) | (byte (start + i) & 0x3F);
        }

        const juce::uint32 smallest[] = { 0, 0, 0x80, 0x800, 0x10000 };
        const auto isEscape = code >= firstEscape && code <= lastEscape;

        if (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) || isEscape)
            return 0;

        return length;
    }

    juce::String nameFromFileName (const std::string& bytes)
    {
        juce::String name;

        for (size_t i = 0; i < bytes.size();)
        {
            if (const auto length = validSequenceLength (bytes, i))
            {
                name += juce::String::fromUTF8 (bytes.data() + i, static_cast<int> (length));
                i += length;
            }
            else
            {
                name += juce::String::charToString (escapeBase + static_cast<unsigned char> (bytes[i++]));
            }
        }

        return name;
    }

    std::string fileNameBytes (const juce::String& name)
    {
        std::string bytes;

        for (auto c = name.getCharPointer(); ! c.isEmpty();)
        {
            const auto character = c.getAndAdvance();

            if (character >= firstEscape && character <= lastEscape)
                bytes += static_cast<char> (character - escapeBase);
            else
                bytes += juce::String::charToString (character).toRawUTF8();
        }

        return bytes;
    }

    bool isEscape (juce::juce_wchar c) noexcept { return c >= firstEscape && c <= lastEscape; }

    // Characters that break a name across lines or do not show: the C0 and C1 controls, DEL and
    // the Unicode line and paragraph separators.
    bool isControl (juce::juce_wchar c) noexcept
    {
        return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
    }

    bool containsAny (const juce::String& text, bool (*matches) (juce::juce_wchar) noexcept)
    {
        for (const auto c : text)
            if (matches (c))
                return true;

        return false;
    }
}

juce::File PresetStore::defaultDirectory()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Audio")
        .getChildFile ("Presets")
        .getChildFile ("Quenthal")
        .getChildFile ("XERIL Control");
}

juce::String PresetStore::shownName (const juce::String& presetName)
{
    juce::String shown;

    for (const auto c : presetName)
    {
        if (c == '\n')
            shown << "\\n";
        else if (c == '\r')
            shown << "\\r";
        else if (c == '\t')
            shown << "\\t";
        else if (isControl (c))
            shown << "\\u" << juce::String::toHexString (static_cast<int> (c)).paddedLeft ('0', 4).toUpperCase();
        else
            shown << juce::String::charToString (c);
    }

    return shown;
}

juce::String PresetStore::whyNameIsRefused (const juce::String& presetName) const
{
    if (presetName.isEmpty())
        return "A preset needs a name.";

    // With the extension after it, any name is a file name of its own in the folder ("..",
    // "back\slash" included) unless it holds a separator.
    if (presetName.containsChar ('/') || nameFromFileName (fileNameBytes (presetName)) != presetName)
        return "\"" + shownName (presetName) + "\" cannot name a file in the preset folder.";

    const auto limit = PresetFiles::maxFileNameBytes (presetFolder);

    if (fileNameBytes (presetName + "." + extension).size() > limit)
        return "\"" + shownName (presetName) + "\" is too long: a preset's file name can have at most "
               + juce::String (limit) + " bytes.";

    return {};
}

juce::String PresetStore::whySaveIsRefused (const juce::String& presetName) const
{
    if (const auto why = whyNameIsRefused (presetName); why.isNotEmpty())
        return why;

    // A file that is already in the folder keeps its name, whatever another program gave it.
    if (presetExists (presetName))
        return {};

    if (containsAny (presetName, isControl))
        return "\"" + shownName (presetName) + "\" is not one line of text: a preset's name has no line break "
               "or control character.";

    if (containsAny (presetName, isEscape))
        return "\"" + shownName (presetName) + "\" holds characters that stand for bytes that are not UTF-8; "
               "a new preset's name is UTF-8 text.";

    return {};
}

std::string PresetStore::presetPath (const juce::String& presetName) const
{
    if (whyNameIsRefused (presetName).isNotEmpty())
        return {};

    return presetFolder.getFullPathName().toStdString() + "/" + fileNameBytes (presetName + "." + extension);
}

bool PresetStore::presetExists (const juce::String& presetName) const
{
    const auto path = presetPath (presetName);
    return ! path.empty() && PresetFiles::isFile (path);
}

juce::File PresetStore::presetFile (const juce::String& presetName) const
{
    if (whyNameIsRefused (presetName).isNotEmpty())
        return {};

    // Joined as text rather than with getChildFile, which reads a name starting with ~ as a path
    // in the home folder.
    return juce::File (presetFolder.getFullPathName() + juce::File::getSeparatorString() + presetName + "." + extension);
}

PresetStore::PresetStore (Parts p, const juce::File& folderToUse)
    : parts (p), presetFolder (folderToUse)
{
    presetFolder.createDirectory();

    const auto defaultFile = presetFile (defaultPresetName);

    if (! defaultFile.existsAsFile())
        buildDefaultPreset (defaultFile);

    {
        const auto lock = parts.stateLock.hold();
        parts.sound.state().addListener (this);
    }

    loadPreset (defaultPresetName);
}

PresetStore::~PresetStore()
{
    const auto lock = parts.stateLock.hold();
    parts.sound.state().removeListener (this);
}

void PresetStore::buildDefaultPreset (const juce::File& file)
{
    std::unique_ptr<juce::XmlElement> xml;
    const auto factory = Sound::factory();
    const auto defaults = Sound::defaults();

    {
        const auto lock = parts.stateLock.hold();

        for (const auto& child : parts.sound.state())
        {
            const auto id = child.getProperty (idProperty).toString();
            const auto index = ParameterTable::indexOf (id.toRawUTF8());

            if (index >= 0 && factory[index] != defaults[index])
                parts.edits.apply (index, Sound::normalised (index, factory[index]), EditOrigin::presetLoad);
        }

        xml = parts.sound.copyState().createXml();
    }

    if (xml != nullptr)
        PresetFiles::writeAtomically (*xml, file);
}

juce::Result PresetStore::loadPreset (const juce::String& presetName)
{
    if (const auto why = whyNameIsRefused (presetName); why.isNotEmpty())
        return juce::Result::fail (why);

    // A file that cannot be read or is not XML changes nothing, not even the current preset.
    const auto reading = XmlText::parseFile (presetPath (presetName), InputLimit::preset);

    if (! reading.ok())
        return juce::Result::fail (reading.whyRefused);

    StateValues::settle (*reading.xml);
    const auto loaded = juce::ValueTree::fromXml (*reading.xml);

    // Held until the name is set: a host that saves meanwhile saves the state before the load or
    // after it, never half of it.
    const auto lock = parts.stateLock.hold();

    // The tree takes the parameters' values on a timer. Brought up to date first, a value
    // changed a moment ago is not mistaken for the file's, and the file's value is applied.
    parts.sound.copyState();

    // The first live child with an id is the one a file child with that id updates.
    std::map<juce::String, juce::ValueTree> liveChildren;
    for (const auto& liveChild : parts.sound.state())
        if (liveChild.hasProperty (idProperty))
            liveChildren.emplace (liveChild.getProperty (idProperty).toString(), liveChild);

    for (const auto& fileChild : loaded)
    {
        if (! fileChild.hasProperty (idProperty))
            continue;

        const auto match = liveChildren.find (fileChild.getProperty (idProperty).toString());

        if (match == liveChildren.end())
            continue;

        auto liveChild = match->second;

        // The parameter follows its value in the tree, on this thread: a preset's change.
        std::optional<ParameterEdits::Scope> origin;
        if (const auto row = parameterRecords.rowOf (match->first); row >= 0)
            origin.emplace (parts.edits, row, EditOrigin::presetLoad);

        for (int i = liveChild.getNumProperties(); --i >= 0;)
        {
            const auto name = liveChild.getPropertyName (i);

            if (! fileChild.hasProperty (name))
                liveChild.removeProperty (name, nullptr);
        }

        for (int i = 0; i < fileChild.getNumProperties(); ++i)
        {
            const auto name = fileChild.getPropertyName (i);
            liveChild.setProperty (name, fileChild.getProperty (name), nullptr);
        }
    }

    currentPreset.setValue (presetName);
    return juce::Result::ok();
}

juce::StringArray PresetStore::getAllPresets() const
{
    struct NameWithModificationTime
    {
        juce::String name;
        juce::int64 modified;
    };

    std::vector<NameWithModificationTime> entries;

    // Read as bytes rather than through juce::File, which cannot hold a name that is not UTF-8.
    const auto folderPath = presetFolder.getFullPathName().toStdString();
    const auto suffix = "." + extension.toStdString();

    if (auto* directory = ::opendir (folderPath.c_str()))
    {
        while (const auto* entry = ::readdir (directory))
        {
            const std::string fileName (entry->d_name);

            if (fileName.size() <= suffix.size() || fileName.compare (fileName.size() - suffix.size(), suffix.size(), suffix) != 0)
                continue;

            const auto path = folderPath + "/" + fileName;
            struct stat status;

            if (::stat (path.c_str(), &status) != 0 || ! S_ISREG (status.st_mode))
                continue;

            const auto modified = static_cast<juce::int64> (status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1000000;
            entries.push_back ({ nameFromFileName (fileName.substr (0, fileName.size() - suffix.size())), modified });
        }

        ::closedir (directory);
    }

    // Equal times are ordered by name, so the list does not shuffle between refreshes.
    std::sort (entries.begin(), entries.end(), [] (const auto& a, const auto& b)
    {
        if (a.modified != b.modified)
            return a.modified < b.modified;

        return a.name < b.name;
    });

    juce::StringArray names;

    for (const auto& entry : entries)
        names.add (entry.name);

    return names;
}

bool PresetStore::savePreset (const juce::String& presetName)
{
    if (whySaveIsRefused (presetName).isNotEmpty())
        return false;

    const auto path = presetPath (presetName);

    // Once the host has restored a state, the current preset's name is part of it, and the file
    // records the preset it is. The plug-in takes the new name only once the file is safely
    // written, so that nothing says a preset was saved when it was not. The file is written
    // without the state lock, so that a host's save does not wait for the disk.
    std::unique_ptr<juce::XmlElement> xml;

    {
        const auto lock = parts.stateLock.hold();
        auto state = parts.sound.copyState();

        if (nameIsInState)
            state.setProperty (presetNameProperty, presetName, nullptr);

        xml = state.createXml();
    }

    if (xml == nullptr || ! PresetFiles::writeAtomically (*xml, path))
        return false;

    const auto lock = parts.stateLock.hold();
    currentPreset.setValue (presetName);
    return true;
}

bool PresetStore::deletePreset (const juce::String& presetName)
{
    if (! presetExists (presetName) || ! PresetFiles::moveToTrash (presetPath (presetName)))
        return false;

    const auto lock = parts.stateLock.hold();
    currentPreset.setValue (juce::String());
    return true;
}

juce::Result PresetStore::importPreset (const juce::File& source)
{
    const auto name = source.getFileNameWithoutExtension();

    if (const auto why = whySaveIsRefused (name); why.isNotEmpty())
        return juce::Result::fail (why);

    const auto reading = XmlText::parseFile (source, InputLimit::preset);

    if (! reading.ok())
        return juce::Result::fail (reading.whyRefused);

    StateValues::settle (*reading.xml);

    if (! PresetFiles::writeAtomically (*reading.xml, presetPath (name)))
        return juce::Result::fail ("It could not be written to " + presetFile (name).getFullPathName() + ".");

    return juce::Result::ok();
}

juce::String PresetStore::getCurrentPreset() const
{
    const auto lock = parts.stateLock.hold();
    return currentPreset.toString();
}

// Inside a restore, which holds the state lock already.
void PresetStore::valueTreeRedirected (juce::ValueTree& newTree)
{
    currentPreset.referTo (newTree.getPropertyAsValue (presetNameProperty, nullptr));
    nameIsInState = true;
}
