/*
 * Measures the hardware link's costs, each next to a baseline that does the least the same job
 * needs: a change handed over from the audio thread, a change written to a port on the message
 * thread, a frame received from the instrument, and the delay from an idle change to its frame
 * leaving. One Bench, made on first use, owns the scratch home, JUCE's initialisation and a
 * processor. Each link benchmark gives that processor a fresh HardwareLink over in-memory devices,
 * so no run inherits another's queue or port. The manual driver with a stepping clock lets a
 * benchmark pump the sender itself with no pacing waits, while the latency measures use the link's
 * own thread and the system clock.
 */
#include "ScratchHome.h"

#include "core/ParameterRecords.h"
#include "plugin/XerilProcessor.h"
#include "plugin/PluginFactory.h"
#include "link/HardwareLink.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

// Each measure of the link next to a baseline in the same binary: compare the pairs, not the
// absolute figures.
namespace
{
    // A clock that moves three milliseconds, more than a frame's time on the cable, at every
    // reading, so the pacing never holds a frame back.
    class SteppingClock final : public LinkClock
    {
    public:
        // Each reading adds 3000 first, so readings go 3000, 6000, 9000; the field is mutable
        // because the method is const.
        std::int64_t nowMicros() const noexcept override { return now += 3000; }

    private:
        mutable std::int64_t now = 0;
    };

    // An output in memory that keeps the last message it was sent.
    class MemoryPort final : public MidiOutputPort
    {
    public:
        void sendMessageNow (const juce::MidiMessage& message) override
        {
            // Only a size and a count are kept, so sending costs little more than the bookkeeping
            // the checks read.
            lastSize = message.getRawDataSize();
            ++count;
        }

        int lastSize = 0;
        std::int64_t count = 0;
    };

    class MemoryDevices final : public MidiDeviceLayer
    {
    public:
        juce::Array<MidiPortInfo> inputs() const override { return {}; }
        // A single output, named "memory", which is the name useLink opens.
        juce::Array<MidiPortInfo> outputs() const override { return { MidiPortInfo { "Memory", "memory" } }; }
        std::unique_ptr<MidiInputPort> openInput (const juce::String&, juce::MidiInputCallback&) override { return nullptr; }
        std::unique_ptr<MidiOutputPort> openOutput (const juce::String&) override
        {
            auto port = std::make_unique<MemoryPort>();
            // The caller owns the port; last lets a benchmark read the count of the port opened
            // most recently.
            last = port.get();
            return port;
        }

        MemoryPort* last = nullptr;
    };

    // A bounded lock-free queue of ints for the baselines. Several threads hand parameter changes
    // over (the audio thread, host automation threads, the message thread), so it takes pushes from
    // any number of producers, like the link's own queue.
    class IntQueue
    {
    public:
        IntQueue()
        {
            // Each cell's sequence starts at its index: cell 5 holds 5, which tells the push at
            // position 5 that the cell is free.
            for (size_t i = 0; i < cells.size(); ++i)
                cells[i].sequence.store (i, std::memory_order_relaxed);
        }

        bool push (int value) noexcept
        {
            auto position = enqueue.load (std::memory_order_relaxed);

            for (;;)
            {
                auto& cell = cells[position % cells.size()];
                const auto difference = static_cast<std::ptrdiff_t> (cell.sequence.load (std::memory_order_acquire)) - static_cast<std::ptrdiff_t> (position);

                // A difference of 0 means the cell is free for this lap; the position is claimed
                // before the value is written, and the release store of position + 1 hands the
                // value to the pop waiting for that sequence.
                if (difference == 0 && enqueue.compare_exchange_weak (position, position + 1, std::memory_order_relaxed))
                {
                    cell.value = value;
                    cell.sequence.store (position + 1, std::memory_order_release);
                    return true;
                }

                // Negative means the cell still holds last lap's value, so the queue is full:
                // after 128 pushes and no pop, the push at position 128 finds cell 0 at sequence
                // 1. Positive means another producer took the position first, so it reloads and
                // retries.
                if (difference < 0)
                    return false;

                position = enqueue.load (std::memory_order_relaxed);
            }
        }

        bool pop (int& value) noexcept
        {
            auto position = dequeue.load (std::memory_order_relaxed);

            for (;;)
            {
                auto& cell = cells[position % cells.size()];
                // A cell is filled when its sequence is position + 1, as the push at position 5
                // leaves cell 5 at 6; negative means no push has reached it yet, so the queue is
                // empty.
                const auto difference = static_cast<std::ptrdiff_t> (cell.sequence.load (std::memory_order_acquire)) - static_cast<std::ptrdiff_t> (position + 1);

                if (difference == 0 && dequeue.compare_exchange_weak (position, position + 1, std::memory_order_relaxed))
                {
                    value = cell.value;
                    // Adding 128 frees the cell for the push one lap later: cell 5, read at
                    // position 5, becomes 133, which the push at position 133 waits for.
                    cell.sequence.store (position + cells.size(), std::memory_order_release);
                    return true;
                }

                if (difference < 0)
                    return false;

                position = dequeue.load (std::memory_order_relaxed);
            }
        }

    private:
        struct Cell
        {
            std::atomic<size_t> sequence { 0 };
            int value = 0;
        };

        std::array<Cell, 128> cells;
        std::atomic<size_t> enqueue { 0 }, dequeue { 0 };
    };

    struct Bench
    {
        // Members are built in this order and destroyed in reverse, so the processor goes before
        // JUCE shuts down and JUCE before the scratch home.
        ScratchHome home { "xeril-bench-home" };
        std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        std::unique_ptr<XerilProcessor> processor = std::make_unique<XerilProcessor> (PluginFactory::standardSetup());
        std::shared_ptr<MemoryDevices> devices = std::make_shared<MemoryDevices>();

        void useLink (LinkOutput::Driver driver, std::shared_ptr<const LinkClock> clock)
        {
            // Replaces any earlier link, so each benchmark starts with empty queues; opening
            // "memory" makes devices->last point at this link's new port.
            processor->hardwareLink = std::make_unique<HardwareLink> (processor->linkParts(), HardwareLink::Setup { devices, clock, driver });
            processor->hardwareLink->openOutput ("memory");
        }

        static Bench& get()
        {
            // Made on first use, so the baselines that never call get() run without it.
            static Bench bench;
            return bench;
        }
    };

    const std::vector<int>& travellingRows()
    {
        // One row per SysexMap entry, in entry order, worked out once.
        static const auto rows = [] {
            std::vector<int> result;
            for (const auto& entry : SysexMap::entries())
                result.push_back (parameterRecords.rowOf (entry.parameterID));
            return result;
        }();
        return rows;
    }

    void BM_AudioThreadChange_Baseline (benchmark::State& state)
    {
        std::atomic<float> value { 0.0f };
        IntQueue queue;
        int i = 0, popped = 0;

        for (auto _ : state)
        {
            value.store (static_cast<float> (i & 1023));
            queue.push (i % 93);
            ++i;

            // Draining after every 93 pushes, outside the timing, keeps the queue under its 128
            // cells, so no push fails for lack of room.
            if (i % 93 == 0)
            {
                state.PauseTiming();
                while (queue.pop (popped)) {}
                state.ResumeTiming();
            }
        }

        benchmark::DoNotOptimize (popped);
    }

    HardwareLink& manualLink()
    {
        auto& bench = Bench::get();
        bench.useLink (LinkOutput::Driver::manual, std::make_shared<SteppingClock>());
        return *bench.processor->hardwareLink;
    }

    void BM_AudioThreadChange_Link (benchmark::State& state)
    {
        auto& link = manualLink();
        const auto& rows = travellingRows();
        size_t i = 0;

        // The sender takes everything out after each round over the parameters, so every change
        // is queued anew rather than replacing a waiting value.
        for (auto _ : state)
        {
            link.parameterChanged (rows[i % rows.size()], static_cast<float> (i & 1));
            ++i;

            if (i % rows.size() == 0)
            {
                state.PauseTiming();
                // The loop stops once pump returns a negative value, so every queued change has
                // left before the next round.
                while (link.sender().pump() >= 0) {}
                state.ResumeTiming();
            }
        }
    }

    void BM_AudioThreadChange_LinkReplacingWaitingValues (benchmark::State& state)
    {
        auto& link = manualLink();
        const auto& rows = travellingRows();
        size_t i = 0;

        // Never pumped, so from the second round on every change meets a value still waiting for
        // its row.
        for (auto _ : state)
        {
            link.parameterChanged (rows[i % rows.size()], static_cast<float> (i & 1));
            ++i;
        }
    }

    void BM_MessageThreadChange_Baseline (benchmark::State& state)
    {
        MemoryPort port;
        int i = 0;

        for (auto _ : state)
        {
            // The count goes as two data bytes, its bits above the seventh (masked to three) and
            // then its low seven, keeping each data byte below 0x80.
            const juce::uint8 bytes[] = { 0xF0, 0x7D, 0x00, 0x20, 0x00, static_cast<juce::uint8> ((i >> 7) & 7),
                                          static_cast<juce::uint8> (i & 0x7F), 0xF7 };
            port.sendMessageNow (juce::MidiMessage (bytes, 8));
            ++i;
        }

        benchmark::DoNotOptimize (port.count);
    }

    void BM_MessageThreadChange_Link (benchmark::State& state)
    {
        auto& bench = Bench::get();
        bench.useLink (LinkOutput::Driver::manual, std::make_shared<SteppingClock>());
        auto& link = *bench.processor->hardwareLink;
        const auto& rows = travellingRows();
        size_t i = 0;

        // The change handed over and written on one thread: the whole cost of a change.
        for (auto _ : state)
        {
            link.parameterChanged (rows[i % rows.size()], static_cast<float> (i & 1));
            link.sender().pump();
            ++i;
        }

        // Each run of this function opens a fresh port whose count starts at 0, so it must equal
        // the iterations exactly: one frame per change.
        if (bench.devices->last->count != static_cast<std::int64_t> (state.iterations()))
            state.SkipWithError ("a frame did not reach the port");
    }

    void BM_ReceivedFrame_Baseline (benchmark::State& state)
    {
        auto& bench = Bench::get();
        bench.useLink (LinkOutput::Driver::manual, std::make_shared<SteppingClock>());
        // With no output open, setting the parameter sends nothing, leaving only the parameter's
        // own work to compare with applying a frame.
        bench.processor->hardwareLink->closeOutput();
        auto* parameter = bench.processor->parameterTree.getParameter ("FLT_RESONANCE");
        int i = 0;

        // ++i & 1023 runs 1 to 1023 and then 0, divided by 1023 into the normalised range.
        for (auto _ : state)
            parameter->setValueNotifyingHost (static_cast<float> (++i & 1023) / 1023.0f);
    }

    void BM_ReceivedFrame_Link (benchmark::State& state)
    {
        auto& bench = Bench::get();
        bench.useLink (LinkOutput::Driver::manual, std::make_shared<SteppingClock>());
        auto& link = *bench.processor->hardwareLink;
        auto* parameter = bench.processor->parameterTree.getParameter ("FLT_RESONANCE");
        int i = 0;

        for (auto _ : state)
        {
            const auto value = ++i & 1023;
            // The value split into two 7-bit bytes: 1000 goes as 7 and 104, and 7 * 128 + 104
            // gives 1000 back.
            const juce::uint8 bytes[] = { 0xF0, 0x7D, 0x00, 0x20, 0x01, static_cast<juce::uint8> (value >> 7),
                                          static_cast<juce::uint8> (value & 0x7F), 0xF7 };
            link.handleIncomingMidiMessage (nullptr, juce::MidiMessage (bytes, 8));
            link.applyReceivedFrames();
        }

        // The parameter's plain value must equal the last value sent, showing the final frame was
        // applied.
        if (parameter->convertFrom0to1 (parameter->getValue()) != static_cast<float> (i & 1023))
            state.SkipWithError ("the last frame was not applied");
    }

    // A change while the link is idle, up to its frame leaving through the port: median and 99th
    // percentile over many changes, each after the cable is free again, made on the message thread
    // or on a host thread of its own.
    void measureIdleLatency (benchmark::State& state, bool onMessageThread)
    {
        auto& bench = Bench::get();
        // The link's own thread sends here, paced by the real clock, so the delay includes handing
        // the change to that thread.
        bench.useLink (LinkOutput::Driver::ownThread, std::make_shared<SystemLinkClock>());
        auto& link = *bench.processor->hardwareLink;

        struct TimingPort final : public MidiOutputPort
        {
            void sendMessageNow (const juce::MidiMessage&) override
            {
                arrived.store (std::chrono::steady_clock::now().time_since_epoch().count(), std::memory_order_release);
            }

            std::atomic<std::int64_t> arrived { 0 };
        };

        auto port = std::make_unique<TimingPort>();
        auto& timing = *port;
        // The timing port replaces the memory port and stamps when a frame is sent, on the same
        // clock as the start.
        link.sender().setPort (std::move (port));
        std::vector<double> latencies;
        int i = 0;

        const auto changeAndWait = [&]
        {
            // Zero marks that nothing has arrived; the wait below spins until the sending thread
            // stores a time.
            timing.arrived = 0;
            const auto start = std::chrono::steady_clock::now().time_since_epoch().count();
            link.parameterChanged (66, static_cast<float> (++i & 1023));

            while (timing.arrived.load (std::memory_order_acquire) == 0)
                std::this_thread::yield();

            latencies.push_back (static_cast<double> (timing.arrived.load() - start) / 1000.0);
        };

        for (auto _ : state)
        {
            std::this_thread::sleep_for (std::chrono::microseconds (3000));

            // On the host-thread path a new thread is made for each change; the start is stamped
            // inside it, so making the thread counts in the iteration time but not in the latency.
            if (onMessageThread)
                changeAndWait();
            else
                std::thread (changeAndWait).join();
        }

        std::sort (latencies.begin(), latencies.end());
        // With 1000 iterations the median is the sorted latency at index 500 and the 99th
        // percentile the one at index 990.
        state.counters["median_us"] = latencies[latencies.size() / 2];
        state.counters["p99_us"] = latencies[latencies.size() * 99 / 100];
    }

    void BM_IdleLatency_HostThread (benchmark::State& state) { measureIdleLatency (state, false); }
    void BM_IdleLatency_MessageThread (benchmark::State& state) { measureIdleLatency (state, true); }
}

BENCHMARK (BM_AudioThreadChange_Baseline);
BENCHMARK (BM_AudioThreadChange_Link);
BENCHMARK (BM_AudioThreadChange_LinkReplacingWaitingValues);
BENCHMARK (BM_MessageThreadChange_Baseline);
BENCHMARK (BM_MessageThreadChange_Link);
BENCHMARK (BM_ReceivedFrame_Baseline);
BENCHMARK (BM_ReceivedFrame_Link);
// A fixed 1000 iterations gives the percentiles 1000 samples each; with the 3 ms sleeps a run
// takes at least three seconds.
BENCHMARK (BM_IdleLatency_HostThread)->Iterations (1000)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_IdleLatency_MessageThread)->Iterations (1000)->Unit (benchmark::kMicrosecond);

// The generated main only runs the benchmarks; JUCE is initialised by Bench when a benchmark first
// needs it.
BENCHMARK_MAIN();
