#pragma once

#include <benchmark/benchmark.h>
#include <juce_core/juce_core.h>

#include <iostream>
#include <map>
#include <string>
#include <vector>

// Keeps the median CPU time per iteration of every benchmark, and after the usual table prints
// each measured benchmark as a ratio to its baseline from the same run. Other processes on the
// machine disturb single runs; the median of several repetitions resists that.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    struct Pair
    {
        const char* name;
        const char* measured;
        const char* baseline;
        double target; // the ratio to stay under; 0 when there is none yet
    };

    explicit RatioReporter (std::vector<Pair> pairsToReport) : pairs (std::move (pairsToReport)) {}

    void ReportRuns (const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns (runs);

        for (const auto& run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                nanosPerIteration[run.run_name.function_name] = run.GetAdjustedCPUTime();
    }

    void printRatios() const
    {
        std::cout << "\nratio measured / baseline\n";

        for (const auto& pair : pairs)
        {
            const auto measured = nanosPerIteration.find (pair.measured);
            const auto baseline = nanosPerIteration.find (pair.baseline);

            if (measured == nanosPerIteration.end() || baseline == nanosPerIteration.end() || baseline->second <= 0.0)
                continue;

            const auto ratio = measured->second / baseline->second;
            std::cout << "  " << pair.name << ": " << juce::String (ratio, 2);

            if (pair.target > 0.0)
                std::cout << " (at most " << pair.target << ")" << (ratio <= pair.target ? "" : "  ABOVE TARGET");

            std::cout << "\n";
        }
    }

private:
    std::vector<Pair> pairs;
    std::map<std::string, double> nanosPerIteration;
};

// Runs the benchmarks named on the command line (all by default) and prints the ratios.
inline int runWithRatios (int argc, char** argv, std::vector<RatioReporter::Pair> pairs)
{
    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    RatioReporter reporter (std::move (pairs));
    benchmark::RunSpecifiedBenchmarks (&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}
