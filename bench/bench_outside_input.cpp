// What XML from outside costs: a hostile state blob or preset of 100,000 elements, refused,
// against the plug-in's own state and preset, read and applied; and the tree's building, which
// must grow with the document and not with its square.
#include "RatioReporter.h"
#include "ScratchHome.h"
#include "StateBlob.h"

#include "plugin/XerilProcessor.h"
#include "core/XmlText.h"
#include "plugin/PluginFactory.h"
#include "presets/PresetStore.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
    std::string manyElements (int count, const std::string& element)
    {
        std::string text = "<Parameters>";
        for (int i = 0; i < count; ++i)
            text += element;
        return text + "</Parameters>";
    }

    // Over 3 MB, refused for its size; and 400 KB, refused for its number of elements.
    const std::string& hugeDocument()
    {
        static const auto text = manyElements (100000, "<PARAM id=\"FLT_CUTOFF\" value=\"1.0\"/>");
        return text;
    }

    const std::string& denseDocument()
    {
        static const auto text = manyElements (100000, "<a/>");
        return text;
    }

    struct Plugin
    {
        XerilProcessor processor { PluginFactory::standardSetup() };
        PresetStore& presets = *processor.presetStore;

        void writePreset (const juce::String& name, const std::string& text)
        {
            presets.folder().getChildFile (name + ".preset").replaceWithData (text.data(), text.size());
        }
    };

    void restore (benchmark::State& state, const juce::MemoryBlock& blob, XerilProcessor& processor)
    {
        for (auto _ : state)
            processor.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
    }

    void restoreOwnState (benchmark::State& state)
    {
        Plugin plugin;
        juce::MemoryBlock blob;
        plugin.processor.getStateInformation (blob);
        restore (state, blob, plugin.processor);
    }

    void restoreHugeState (benchmark::State& state)
    {
        Plugin plugin;
        restore (state, stateBlob (hugeDocument()), plugin.processor);
    }

    void restoreDenseState (benchmark::State& state)
    {
        Plugin plugin;
        restore (state, stateBlob (denseDocument()), plugin.processor);
    }

    void load (benchmark::State& state, const std::string& text)
    {
        Plugin plugin;
        plugin.writePreset ("Measured", text);

        for (auto _ : state)
            benchmark::DoNotOptimize (plugin.presets.loadPreset ("Measured").wasOk());
    }

    void loadOwnPreset (benchmark::State& state)
    {
        Plugin plugin;
        const auto xml = plugin.processor.parameterTree.copyState().createXml();
        load (state, xml->toString().toStdString());
    }

    void loadHugePreset (benchmark::State& state) { load (state, hugeDocument()); }
    void loadDensePreset (benchmark::State& state) { load (state, denseDocument()); }

    // Limits far above both documents, so that the whole tree is built.
    constexpr InputLimits unlimited { 64 * InputLimit::megabyte, 1000000, 64, 32 };

    void buildTree (benchmark::State& state)
    {
        const auto text = manyElements (static_cast<int> (state.range (0)), "<PARAM id=\"FLT_CUTOFF\" value=\"1.0\"/>");

        for (auto _ : state)
            benchmark::DoNotOptimize (XmlText::parse (text.data(), text.size(), unlimited).xml);
    }

    void buildTree50k (benchmark::State& state)  { state.SetLabel ("50,000 elements");  buildTree (state); }
    void buildTree100k (benchmark::State& state) { state.SetLabel ("100,000 elements"); buildTree (state); }
}

BENCHMARK (restoreOwnState)->Unit (benchmark::kMicrosecond)->Repetitions (5)->ReportAggregatesOnly (true);
BENCHMARK (restoreHugeState)->Unit (benchmark::kMicrosecond)->Repetitions (5)->ReportAggregatesOnly (true);
BENCHMARK (restoreDenseState)->Unit (benchmark::kMicrosecond)->Repetitions (5)->ReportAggregatesOnly (true);
BENCHMARK (loadOwnPreset)->Unit (benchmark::kMicrosecond)->Repetitions (5)->ReportAggregatesOnly (true);
BENCHMARK (loadHugePreset)->Unit (benchmark::kMicrosecond)->Repetitions (5)->ReportAggregatesOnly (true);
BENCHMARK (loadDensePreset)->Unit (benchmark::kMicrosecond)->Repetitions (5)->ReportAggregatesOnly (true);
BENCHMARK (buildTree50k)->Arg (50000)->Unit (benchmark::kMillisecond)->Repetitions (5)->ReportAggregatesOnly (true);
BENCHMARK (buildTree100k)->Arg (100000)->Unit (benchmark::kMillisecond)->Repetitions (5)->ReportAggregatesOnly (true);

int main (int argc, char** argv)
{
    const ScratchHome home ("xeril-bench-home");
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;

    // A refusal costs about as much as reading the plug-in's own state (the goal is to stay far
    // below the 100 ms that a host would notice); twice the elements take twice the time.
    return runWithRatios (argc, argv, {
        { "3 MB state blob of 100,000 elements refused / own state restored", "restoreHugeState", "restoreOwnState", 1.0 },
        { "400 KB state blob of 100,000 elements refused / own state restored", "restoreDenseState", "restoreOwnState", 10.0 },
        { "3 MB preset of 100,000 elements refused / own preset loaded", "loadHugePreset", "loadOwnPreset", 1.0 },
        { "400 KB preset of 100,000 elements refused / own preset loaded", "loadDensePreset", "loadOwnPreset", 10.0 },
        { "tree of 100,000 elements built / of 50,000", "buildTree100k", "buildTree50k", 2.5 },
    });
}
