// What the plug-in's window costs, each measured in the same run against a baseline:
// - opening it against JUCE's generic editor on the same processor: construction, registration
//   with the link, and the first paint into an opaque image of the window's size, as a host's
//   window on Linux has (closing is not timed);
// - a burst of 1,000 frames from the instrument, applied on the message thread and shown, the
//   window then painted, against the same 1,000 changes set straight into the controls and
//   painted the same way. It also reports the heap allocations per change once the window is open.
// After the usual table it prints the ratios.
#include "AllocationCounter.h"
#include "LinkTestSupport.h"
#include "RatioReporter.h"
#include "ScratchHome.h"

#include "editor/FileDialogs.h"
#include "editor/PluginEditor.h"
#include "plugin/PluginFactory.h"

#include <iostream>

#include <benchmark/benchmark.h>

#include <random>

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

    // An instance linked to the simulated instrument, its window open, and 1,000 changes as the
    // instrument would send them: random parameters, random values.
    struct Burst
    {
        static constexpr int size = 1000;

        struct Change
        {
            int row;
            float plain;
            juce::MidiMessage frame;
        };

        LinkedPlugin plugin;
        std::unique_ptr<MyPluginAudioProcessorEditor> editor;
        std::vector<Change> changes;
        juce::Image canvas { juce::Image::RGB, MyPluginAudioProcessorEditor::width, MyPluginAudioProcessorEditor::height,
                             true, juce::SoftwareImageType() };

        Burst()
        {
            plugin.connect();
            editor = PluginFactory::createEditor (*plugin.processor, FileDialogs::native());

            std::mt19937 random (5);
            const auto& entries = SysexMap::entries();

            for (int i = 0; i < size; ++i)
            {
                const auto& entry = entries[static_cast<size_t> (random() % entries.size())];
                const auto row = Controllers.rowOf (entry.parameterID);
                const auto& record = Controllers[row];
                const auto top = record.kind == TController::continuous ? 1023 : (record.kind == TController::list ? record.choices.size() - 1 : 1);
                const auto plain = static_cast<float> (random() % static_cast<unsigned> (top + 1));
                const auto wire = SysexMap::toWire (entry.kind, plain, record.choices.size() - 1);
                const auto bytes = TSysexFrame { entry.address, entry.type, static_cast<std::uint16_t> (wire) }.toBytes();
                changes.push_back ({ row, plain, juce::MidiMessage (bytes.data(), static_cast<int> (bytes.size())) });
            }
        }

        void fromInstrument()
        {
            auto& link = plugin.link();

            for (const auto& change : changes)
                link.handleIncomingMidiMessage (nullptr, change.frame);

            link.applyReceivedFrames();
            link.deliverViewUpdates();
        }

        void straightIntoTheControls()
        {
            for (const auto& change : changes)
                editor->refreshControl (change.row, change.plain);
        }

        void paint()
        {
            juce::Graphics g (canvas);
            editor->paintEntireComponent (g, true);
            benchmark::DoNotOptimize (canvas.getPixelAt (0, 0));
        }
    };

    Burst* burst = nullptr;

    void BM_Burst_Controls (benchmark::State& state)
    {
        for (auto _ : state)
        {
            burst->straightIntoTheControls();
            burst->paint();
        }
    }

    void BM_Burst_Instrument (benchmark::State& state)
    {
        for (auto _ : state)
        {
            burst->fromInstrument();
            burst->paint();
        }
    }

    BENCHMARK (BM_Burst_Controls)->Unit (benchmark::kMicrosecond)->Repetitions (5)->ReportAggregatesOnly (true);
    BENCHMARK (BM_Burst_Instrument)->Unit (benchmark::kMicrosecond)->Repetitions (5)->ReportAggregatesOnly (true);

    // Allocations per change of a burst from the instrument, once a few bursts have warmed up
    // whatever grows to its working size (queues, the picture cache).
    double allocationsPerChange (Burst& b)
    {
        for (int i = 0; i < 3; ++i)
            b.fromInstrument();

        const AllocationCounter counter;
        b.fromInstrument();
        return static_cast<double> (counter.count()) / Burst::size;
    }
}

int main (int argc, char** argv)
{
    const ScratchHome home ("xeril-bench-home");
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    MyPluginAudioProcessor processor { PluginFactory::standardSetup() };
    processorUnderTest = &processor;

    Burst b;
    burst = &b;

    const auto result = runWithRatios (argc, argv, { { "open the editor", "BM_OpenEditor_Plugin", "BM_OpenEditor_Generic", 1.5 },
                                                     { "a burst from the instrument", "BM_Burst_Instrument", "BM_Burst_Controls", 1.5 } });

    std::cout << "heap allocations per change of a burst from the instrument: " << allocationsPerChange (b) << "\n";
    return result;
}
