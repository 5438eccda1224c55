#pragma once

#include "LinkTestSupport.h"
#include "ScopedEnvironment.h"
#include "ScratchFolder.h"

#include "plugin/XerilProcessor.h"
#include "presets/PresetStore.h"

#include <memory>

// A plug-in whose preset folder is a fresh one holding, oldest first, DefaultPreset, Bass, Lead
// and Pad, which set the filter cutoff to 50, 100, 200 and 300, written as another program would;
// the trash is in the test's own folder too. What the preset bar's and the preset browsing's
// tests share.
class PresetFolderRig
{
public:
    explicit PresetFolderRig (const char* scratchName) : scratch (scratchName) {}

    static juce::String presetText (float cutoff)
    {
        return "<?xml version=\"1.0\"?><Parameters><PARAM id=\"FLT_CUTOFF\" value=\"" + juce::String (cutoff, 1)
               + "\"/></Parameters>";
    }

    // Empties the folder, writes the four presets and starts a fresh plug-in on it.
    void startOnFourPresets()
    {
        processor.reset();
        folder.deleteRecursively();
        folder.createDirectory();
        writePreset ("DefaultPreset", 50, 0);
        writePreset ("Bass", 100, 1);
        writePreset ("Lead", 200, 2);
        writePreset ("Pad", 300, 3);

        processor = std::make_unique<XerilProcessor> (XerilProcessor::Setup { simulator, clock, true, folder });
    }

    // With a modification time that puts it in its place among the others.
    void writePreset (const juce::String& name, float cutoff, int age) const
    {
        const auto file = folder.getChildFile (name + ".preset");
        file.replaceWithText (presetText (cutoff));
        file.setLastModificationTime (juce::Time (baseTime + age * 1000));
    }

    PresetBarState& state() { return processor->presetBar; }
    PresetStore& store() { return *processor->presetStore; }

    float cutoff()
    {
        auto& p = *processor->parameterTree.getParameter ("FLT_CUTOFF");
        return p.convertFrom0to1 (p.getValue());
    }

    // A change of the cutoff as a knob or the host makes it, and the link's news reaching the
    // editor.
    void edit (float plain)
    {
        auto& p = *processor->parameterTree.getParameter ("FLT_CUTOFF");
        p.setValueNotifyingHost (p.convertTo0to1 (plain));
        processor->hardwareLink->deliverViewUpdates();
    }

    juce::StringArray files() const
    {
        juce::StringArray names;

        for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*"))
            names.add (file.getFileName());

        names.sort (false);
        return names;
    }

    // Everything an action might change, in one comparable line, with the entries the bar lists.
    juce::String snapshot (const juce::StringArray& entries)
    {
        return "cutoff " + juce::String (cutoff()) + ", name " + state().currentPresetName + ", index "
               + juce::String (state().currentPresetIndex.load()) + ", armed "
               + juce::String (state().modifiedMarkArmed.load()) + ", current " + store().getCurrentPreset()
               + ", entries " + entries.joinIntoString ("|") + ", files " + files().joinIntoString ("|");
    }

    const ScratchFolder scratch;
    const juce::File folder { scratch.work.getChildFile ("Presets") };
    const juce::File outside { scratch.work.getChildFile ("outside") };
    const juce::File trash { scratch.work.getChildFile ("data") };
    const ScopedEnvironment trashHome { "XDG_DATA_HOME", trash.getFullPathName() };
    const juce::int64 baseTime = juce::Time::getCurrentTime().toMilliseconds() - 1000000;

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<TestSimulator> simulator = std::make_shared<TestSimulator> (*clock);
    std::unique_ptr<XerilProcessor> processor;
};
