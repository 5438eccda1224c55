#include "ScratchFolder.h"
#include "StateBlob.h"

#include "plugin/XerilProcessor.h"
#include "plugin/PluginFactory.h"
#include "presets/PresetStore.h"

#include <gtest/gtest.h>

// How deep the elements of a state blob or preset file may nest, written here as the number it
// is rather than read from the limits table, so that raising the table's limit fails these
// tests: JUCE's ValueTree and XmlElement are recursive, and a document tens of thousands of
// levels deep exhausts the stack wherever it is copied, converted or freed.
namespace
{
    constexpr int deepestAccepted = 32;

    // A preset or state whose root holds the cutoff and a chain of elements, nested depth levels
    // deep in all, the root included.
    std::string nestedState (int depth, float cutoff)
    {
        std::string text = "<?xml version=\"1.0\"?><Parameters><PARAM id=\"FLT_CUTOFF\" value=\""
                           + juce::String (cutoff, 1).toStdString() + "\"/>";
        text.reserve (text.size() + static_cast<size_t> (depth) * 7);

        for (int level = 1; level < depth; ++level)
            text += "<a>";

        for (int level = 1; level < depth; ++level)
            text += "</a>";

        return text + "</Parameters>";
    }

    class NestingLimit : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            PresetStore::defaultDirectory().deleteRecursively();
            processor = std::make_unique<XerilProcessor> (PluginFactory::standardSetup());
        }

        float cutoff()
        {
            auto& p = *processor->parameterTree.getParameter ("FLT_CUTOFF");
            return p.convertFrom0to1 (p.getValue());
        }

        void setCutoff (float plain)
        {
            auto& p = *processor->parameterTree.getParameter ("FLT_CUTOFF");
            p.setValueNotifyingHost (p.convertTo0to1 (plain));
        }

        std::unique_ptr<XerilProcessor> processor;
        const ScratchFolder scratch { "xeril-nesting" };
    };

    struct Case
    {
        const char* name;
        int depth;
        bool accepted;
    };

    const Case cases[] = {
        { "as deep as allowed", deepestAccepted, true },
        { "one level deeper", deepestAccepted + 1, false },
        { "a hundred thousand levels", 100000, false },
    };
}

TEST_F (NestingLimit, AStateRestoreTakesStatesUpTo32LevelsDeep)
{
    for (const auto& c : cases)
    {
        setCutoff (100);
        const auto blob = stateBlob (nestedState (c.depth, 700));
        processor->setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));

        EXPECT_FLOAT_EQ (cutoff(), c.accepted ? 700.0f : 100.0f) << c.name;
    }
}

TEST_F (NestingLimit, APresetLoadTakesFilesUpTo32LevelsDeep)
{
    auto& presets = *processor->presetStore;

    for (const auto& c : cases)
    {
        setCutoff (100);
        presets.folder().getChildFile ("Deep.preset").replaceWithText (nestedState (c.depth, 700));

        const auto loaded = presets.loadPreset ("Deep");

        EXPECT_EQ (loaded.wasOk(), c.accepted) << c.name;
        EXPECT_FLOAT_EQ (cutoff(), c.accepted ? 700.0f : 100.0f) << c.name;
        EXPECT_EQ (presets.getCurrentPreset(), c.accepted ? "Deep" : "DefaultPreset") << c.name;

        if (! c.accepted)
        {
            EXPECT_TRUE (loaded.getErrorMessage().contains ("nested more than 32 deep")) << c.name << ": " << loaded.getErrorMessage();
        }

        // Back to the state before the case.
        presets.loadPreset ("DefaultPreset");
    }
}

TEST_F (NestingLimit, AnImportTakesFilesUpTo32LevelsDeep)
{
    auto& presets = *processor->presetStore;

    for (const auto& c : cases)
    {
        const auto source = scratch.work.getChildFile (juce::String ("Deep") + juce::String (c.depth) + ".preset");
        source.replaceWithText (nestedState (c.depth, 700));
        const auto before = presets.getAllPresets();

        const auto imported = presets.importPreset (source);

        EXPECT_EQ (imported.wasOk(), c.accepted) << c.name;
        EXPECT_EQ (presets.folder().getChildFile (source.getFileName()).existsAsFile(), c.accepted) << c.name;
        EXPECT_EQ (presets.getAllPresets().size(), before.size() + (c.accepted ? 1 : 0)) << c.name;

        if (! c.accepted)
        {
            EXPECT_TRUE (imported.getErrorMessage().contains ("nested more than 32 deep")) << c.name << ": " << imported.getErrorMessage();
        }
    }
}
