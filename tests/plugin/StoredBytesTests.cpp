// What the plug-in stores (the host's state blob, a preset file, a .syx export) stays byte for
// byte what it was when the files in data/stored were written, for three sounds: the one a fresh
// instance starts with, every parameter at its default, and every parameter at a random legal
// value. Set XERIL_STORED_BYTES_OUT to a folder to have the bytes written there as well.
#include "plugin/XerilProcessor.h"
#include "librarian/SoundSysex.h"
#include "plugin/PluginFactory.h"
#include "presets/PresetStore.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
    juce::File storedFile (const juce::String& name)
    {
        return juce::File (XERIL_TEST_DATA_DIR).getChildFile ("stored").getChildFile (name);
    }

    juce::MemoryBlock bytesOf (const juce::File& file)
    {
        juce::MemoryBlock block;
        file.loadFileAsData (block);
        return block;
    }

    // The offset of the first byte that differs, or -1 when both are the same.
    juce::int64 firstDifference (const juce::MemoryBlock& a, const juce::MemoryBlock& b)
    {
        const auto common = std::min (a.getSize(), b.getSize());

        for (size_t i = 0; i < common; ++i)
            if (a[i] != b[i])
                return static_cast<juce::int64> (i);

        return a.getSize() == b.getSize() ? -1 : static_cast<juce::int64> (common);
    }

    void expectStored (const juce::String& name, const juce::MemoryBlock& actual)
    {
        if (const auto out = juce::SystemStats::getEnvironmentVariable ("XERIL_STORED_BYTES_OUT", {}); out.isNotEmpty())
            juce::File (out).getChildFile (name).replaceWithData (actual.getData(), actual.getSize());

        const auto file = storedFile (name);
        ASSERT_TRUE (file.existsAsFile()) << file.getFullPathName();
        const auto kept = bytesOf (file);
        EXPECT_EQ (firstDifference (kept, actual), -1) << name << ": " << kept.getSize() << " bytes kept, "
                                                       << actual.getSize() << " made";
    }

    // A fresh instance in an empty preset folder: it writes the factory sound as its default preset.
    struct FreshInstance
    {
        FreshInstance() : processor ((PresetStore::defaultDirectory().deleteRecursively(), PluginFactory::standardSetup())) {}

        // Stores the sound as the plug-in stores it, under the names <sound>.state, .preset and .syx.
        void expectStoredAs (const juce::String& sound)
        {
            juce::MemoryBlock blob;
            processor.getStateInformation (blob);
            expectStored (sound + ".state", blob);

            ASSERT_TRUE (processor.presetStore->savePreset (sound));
            expectStored (sound + ".preset", bytesOf (processor.presetStore->presetFile (sound)));

            expectStored (sound + ".syx", SoundSysex::fromState (processor.copyState()));
        }

        XerilProcessor processor;
    };
}

TEST (StoredBytes, TheFactorySoundIsStoredAsBefore)
{
    FreshInstance fresh;
    expectStored ("DefaultPreset.preset", bytesOf (fresh.processor.presetStore->presetFile (PresetStore::defaultPresetName)));
    fresh.expectStoredAs ("factory");
}

TEST (StoredBytes, EveryParameterAtItsDefaultIsStoredAsBefore)
{
    FreshInstance fresh;

    for (auto* parameter : fresh.processor.getParameters())
        parameter->setValueNotifyingHost (parameter->getDefaultValue());

    fresh.expectStoredAs ("defaults");
}

TEST (StoredBytes, ARandomSoundIsStoredAsBefore)
{
    FreshInstance fresh;
    std::mt19937 random (20261213);

    // Any fraction of the range, which the parameter holds as one of its legal values: a whole
    // number of a continuous parameter's range (JUCE counts its steps as a float's), a choice of a
    // list, off or on.
    for (auto* parameter : fresh.processor.getParameters())
    {
        const auto steps = parameter->getNumSteps();
        const auto step = std::uniform_int_distribution<int> (0, steps - 1) (random);
        parameter->setValueNotifyingHost (static_cast<float> (step) / static_cast<float> (steps - 1));
    }

    fresh.expectStoredAs ("random");
}
