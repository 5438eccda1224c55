#include "presets/PresetManager.h"

#include "core/PluginProcessor.h"
#include "core/XmlText.h"
#include "presets/PresetFiles.h"

#include <algorithm>
#include <map>

const juce::String PresetManager::extension { "preset" };
const juce::String PresetManager::presetNameProperty { "presetName" };
const juce::String PresetManager::defaultPresetName { "DefaultPreset" };

namespace
{
    struct DefaultValue
    {
        const char* id;
        float normalised;
    };

    // The factory sound written into DefaultPreset.preset the first time the plug-in runs.
    const DefaultValue defaultPresetValues[] = {
        { "EG1_DECAY", 754.0f / 1023.0f },   { "EG1_SUSTAIN", 512.0f / 1023.0f }, { "EG1_RELEASE", 160.0f / 1023.0f },
        { "EG2_DECAY", 512.0f / 1023.0f },   { "EG2_SUSTAIN", 1.0f },             { "EG2_RELEASE", 512.0f / 1023.0f },
        { "MOD4_SRC", 0.25f },               { "MOD4_CTRL", 0.5f },               { "MOD4_DEST", 3.0f / 7.0f },
        { "MOD4_FINE", 750.0f / 1023.0f },   { "MOD4_BIPOLAR", 1.0f },            { "OSC1_SEMITONES", 269.0f / 1023.0f },
        { "OSC1_WAVEMODE", 10.0f / 31.0f },  { "MIX_LEVEL1", 370.0f / 1023.0f },  { "OSC1_MODULATION", 1.0f },
        { "OSC3_WAVEMODE", 640.0f / 1023.0f }, { "MIX_LEVEL3", 1.0f },            { "OSC3_MODULATION", 1.0f },
        { "KBD_MODE", 1.0f / 3.0f },         { "OSCS_PORTATIME", 1.0f },          { "OSCS_ENVD", 1.0f },
        { "OSCS_ENVSUSEN", 1.0f },           { "FLT_CUTOFF", 512.0f / 1023.0f },  { "FLT_RESONANCE", 830.0f / 1023.0f },
        { "FLT_AMOUNT", 870.0f / 1023.0f },  { "AMP_AMOUNT", 1.0f },              { "AMP_VOLUME", 1.0f },
        { "LFO_RATE", 570.0f / 1023.0f },
    };

    const juce::Identifier idProperty { "id" };

    const DefaultValue* findDefault (const juce::String& id)
    {
        for (const auto& entry : defaultPresetValues)
            if (id == entry.id)
                return &entry;

        return nullptr;
    }
}

juce::File PresetManager::defaultDirectory()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Audio")
        .getChildFile ("Presets")
        .getChildFile ("Quenthal")
        .getChildFile ("XERIL Control");
}

juce::String PresetManager::whyNameIsRefused (const juce::String& presetName) const
{
    if (presetName.isEmpty())
        return "A preset needs a name.";

    if (presetName.containsAnyOf ("/\\") || presetName == "." || presetName == "..")
        return "\"" + presetName + "\" cannot name a file in the preset folder.";

    const auto limit = PresetFiles::maxFileNameBytes (presetFolder);

    if ((presetName + "." + extension).getNumBytesAsUTF8() > limit)
        return "\"" + presetName + "\" is too long: a preset's file name can have at most "
               + juce::String (limit) + " bytes.";

    return {};
}

juce::File PresetManager::presetFile (const juce::String& presetName) const
{
    if (whyNameIsRefused (presetName).isNotEmpty())
        return {};

    // Joined as text rather than with getChildFile, which reads a name starting with ~ as a path
    // in the home folder.
    return juce::File (presetFolder.getFullPathName() + juce::File::getSeparatorString() + presetName + "." + extension);
}

PresetManager::PresetManager (MyPluginAudioProcessor& owner, juce::AudioProcessorValueTreeState& tree,
                              const juce::File& folderToUse)
    : processor (owner), parameterTree (tree), presetFolder (folderToUse)
{
    presetFolder.createDirectory();

    const auto defaultFile = presetFile (defaultPresetName);

    if (! defaultFile.existsAsFile())
        buildDefaultPreset (defaultFile);

    parameterTree.state.addListener (this);
    loadPreset (defaultPresetName);
    processor.presetBar.currentPresetName = defaultPresetName;
}

PresetManager::~PresetManager()
{
    parameterTree.state.removeListener (this);
}

void PresetManager::buildDefaultPreset (const juce::File& file)
{
    for (const auto& child : parameterTree.state)
    {
        const auto id = child.getProperty (idProperty).toString();

        if (const auto* entry = findDefault (id))
            processor.setParameterValue (id, entry->normalised);
    }

    if (const auto xml = parameterTree.copyState().createXml())
        PresetFiles::writeAtomically (*xml, file);
}

bool PresetManager::loadPreset (const juce::String& presetName)
{
    const auto file = presetFile (presetName);

    if (file == juce::File() || ! file.existsAsFile())
        return false;

    // A file that is not XML changes nothing, not even the current preset.
    const auto xml = XmlText::parseFile (file);

    if (xml == nullptr)
        return false;

    const auto loaded = juce::ValueTree::fromXml (*xml);

    // The tree takes the parameters' values on a timer. Brought up to date first, a value
    // changed a moment ago is not mistaken for the file's, and the file's value is applied.
    parameterTree.copyState();

    // The first live child with an id is the one a file child with that id updates.
    std::map<juce::String, juce::ValueTree> liveChildren;
    for (const auto& liveChild : parameterTree.state)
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
    return true;
}

juce::StringArray PresetManager::getAllPresets() const
{
    struct FileWithModificationTime
    {
        juce::File file;
        juce::int64 modified;
    };

    std::vector<FileWithModificationTime> entries;

    for (const auto& file : presetFolder.findChildFiles (juce::File::findFiles, false, "*." + extension,
                                                               juce::File::FollowSymlinks::yes))
        entries.push_back ({ file, file.getLastModificationTime().toMilliseconds() });

    // Equal times are ordered by name, so the list does not shuffle between refreshes.
    std::sort (entries.begin(), entries.end(), [] (const auto& a, const auto& b)
    {
        if (a.modified != b.modified)
            return a.modified < b.modified;

        return a.file.getFileName() < b.file.getFileName();
    });

    juce::StringArray names;

    for (const auto& entry : entries)
        names.add (entry.file.getFileNameWithoutExtension());

    return names;
}

bool PresetManager::savePreset (const juce::String& presetName)
{
    const auto file = presetFile (presetName);

    if (file == juce::File())
        return false;

    // Once the host has restored a state, the current preset's name is part of it, and the file
    // records the preset it is. The plug-in takes the new name only once the file is safely
    // written, so that nothing says a preset was saved when it was not.
    auto state = parameterTree.copyState();

    if (nameIsInState)
        state.setProperty (presetNameProperty, presetName, nullptr);
    const auto xml = state.createXml();

    if (xml == nullptr || ! PresetFiles::writeAtomically (*xml, file))
        return false;

    currentPreset.setValue (presetName);
    return true;
}

bool PresetManager::deletePreset (const juce::String& presetName)
{
    const auto file = presetFile (presetName);

    if (file == juce::File() || ! file.existsAsFile() || ! PresetFiles::moveToTrash (file))
        return false;

    currentPreset.setValue (juce::String());
    return true;
}

bool PresetManager::importPreset (const juce::File& source)
{
    const auto target = presetFile (source.getFileNameWithoutExtension());

    if (target == juce::File())
        return false;

    const auto xml = XmlText::parseFile (source);
    return xml != nullptr && PresetFiles::writeAtomically (*xml, target);
}

juce::String PresetManager::getCurrentPreset() const
{
    return currentPreset.toString();
}

void PresetManager::valueTreeRedirected (juce::ValueTree& newTree)
{
    currentPreset.referTo (newTree.getPropertyAsValue (presetNameProperty, nullptr));
    nameIsInState = true;
}
