// Cost of opening the plug-in's window, measured in the same run against JUCE's generic editor on
// the same processor: construction, registration with the link, and the first paint into an
// opaque image of the window's size, as a host's window on Linux has. Closing the window is not
// timed. After the usual table it prints the ratio.
#include "RatioReporter.h"
#include "ScratchHome.h"

#include "editor/FileDialogs.h"
#include "editor/PluginEditor.h"
#include "plugin/PluginFactory.h"

#include <benchmark/benchmark.h>

namespace
{
    // One instance for every iteration, made in main while JUCE is initialised.
    MyPluginAudioProcessor* processorUnderTest = nullptr;

    void firstPaint (juce::Component& editor)
    {
        juce::Image image (juce::Image::RGB, editor.getWidth(), editor.getHeight(), true, juce::SoftwareImageType());
        juce::Graphics g (image);
        editor.paintEntireComponent (g, true);
        benchmark::DoNotOptimize (image.getPixelAt (0, 0));
    }

    void BM_OpenEditor_Generic (benchmark::State& state)
    {
        auto& processor = *processorUnderTest;

        for (auto _ : state)
        {
            auto editor = std::make_unique<juce::GenericAudioProcessorEditor> (processor);
            firstPaint (*editor);

            state.PauseTiming();
            editor.reset();
            state.ResumeTiming();
        }
    }

    void BM_OpenEditor_Plugin (benchmark::State& state)
    {
        auto& processor = *processorUnderTest;
        const auto dialogs = FileDialogs::native();

        for (auto _ : state)
        {
            auto editor = PluginFactory::createEditor (processor, dialogs);
            firstPaint (*editor);

            state.PauseTiming();
            editor.reset();
            state.ResumeTiming();
        }
    }

    BENCHMARK (BM_OpenEditor_Generic)->Unit (benchmark::kMicrosecond)->Repetitions (5)->ReportAggregatesOnly (true);
    BENCHMARK (BM_OpenEditor_Plugin)->Unit (benchmark::kMicrosecond)->Repetitions (5)->ReportAggregatesOnly (true);
}

int main (int argc, char** argv)
{
    const ScratchHome home ("xeril-bench-home");
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    MyPluginAudioProcessor processor { PluginFactory::standardSetup() };
    processorUnderTest = &processor;

    return runWithRatios (argc, argv, { { "open the editor", "BM_OpenEditor_Plugin", "BM_OpenEditor_Generic", 0.0 } });
}
