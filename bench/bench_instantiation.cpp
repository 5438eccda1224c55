// A host creating an instance of the plug-in: the built VST3 bundle, loaded through JUCE's VST3
// hosting as a DAW loads it, against a bare plug-in with the same parameters and wrapper settings.
#include "RatioReporter.h"
#include "ScratchHome.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <string>
#include <vector>

namespace
{
    void instantiate (benchmark::State& state, juce::AudioPluginFormat* format, const juce::PluginDescription* description)
    {
        for (auto _ : state)
        {
            juce::String error;
            auto instance = format->createInstanceFromDescription (*description, 48000.0, 512, error);

            if (instance == nullptr)
            {
                state.SkipWithError (error.toRawUTF8());
                return;
            }

            // Only the creation is measured; an instance's end and the message loop that a host
            // runs between instances are not.
            state.PauseTiming();
            instance.reset();
            juce::MessageManager::getInstance()->runDispatchLoopUntil (0);
            state.ResumeTiming();
        }
    }

    // RatioReporter's ratio is of CPU time (here the host's and the plug-in's threads together);
    // this one also gives the ratio of the time the host waits for an instance, which includes
    // what the plug-in waits for (a child process, a thread).
    class InstantiationReporter final : public RatioReporter
    {
    public:
        InstantiationReporter() : RatioReporter ({ { "instantiate, CPU time", measured, baseline, 1.5 } }) {}

        void ReportRuns (const std::vector<Run>& runs) override
        {
            RatioReporter::ReportRuns (runs);

            for (const auto& run : runs)
                if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                    waited[run.run_name.function_name] = run.GetAdjustedRealTime();
        }

        void printWaitRatio() const
        {
            if (waited.count (measured) == 0 || waited.count (baseline) == 0 || waited.at (baseline) <= 0.0)
                return;

            const auto ratio = waited.at (measured) / waited.at (baseline);
            std::cout << "  instantiate, time the host waits: " << juce::String (ratio, 2) << " (at most 1.5)"
                      << (ratio <= 1.5 ? "" : "  ABOVE TARGET") << "\n";
        }

        static constexpr const char* measured = "BM_Instantiate_Plugin";
        static constexpr const char* baseline = "BM_Instantiate_Bare";

    private:
        std::map<std::string, double> waited;
    };

    std::unique_ptr<juce::PluginDescription> describe (juce::AudioPluginFormat& format, const char* bundle)
    {
        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile (types, juce::File (bundle).getFullPathName());

        if (types.size() != 1)
            return nullptr;

        return std::make_unique<juce::PluginDescription> (*types.getFirst());
    }
}

int main (int argc, char** argv)
{
    const ScratchHome home ("xeril-bench-home");
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;

    juce::VST3PluginFormat format;
    const auto plugin = describe (format, XERIL_VST3_BUNDLE);
    const auto bare = describe (format, XERIL_BARE_VST3_BUNDLE);

    if (plugin == nullptr || bare == nullptr)
    {
        std::cerr << "cannot find the plug-in in " << XERIL_VST3_BUNDLE << " or in " << XERIL_BARE_VST3_BUNDLE << "\n";
        return 1;
    }

    // Each instance of the plug-in creates its preset folder and default preset when missing: one
    // made here does it, so the measured ones find the default preset present and load it.
    juce::String error;
    format.createInstanceFromDescription (*plugin, 48000.0, 512, error);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (0);

    // The plug-in's own threads (the sender, the devices) count as well as the host's.
    for (const auto& [name, description] : { std::pair { InstantiationReporter::baseline, bare.get() },
                                             std::pair { InstantiationReporter::measured, plugin.get() } })
        benchmark::RegisterBenchmark (name, instantiate, &format, description)
            ->Unit (benchmark::kMicrosecond)
            ->MeasureProcessCPUTime()
            ->UseRealTime()
            ->Repetitions (5)
            ->ReportAggregatesOnly (true);

    // The two benchmarks' repetitions take turns, so that neither gains from running first or last.
    std::vector<char*> arguments (argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    arguments.insert (arguments.begin() + 1, interleave.data());
    argc = static_cast<int> (arguments.size());
    argv = arguments.data();

    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    InstantiationReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    reporter.printRatios();
    reporter.printWaitRatio();
    benchmark::Shutdown();
    return 0;
}
