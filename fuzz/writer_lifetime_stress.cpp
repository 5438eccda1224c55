#include "ScratchHome.h"
#include "TestSimulator.h"
#include "ThreadCount.h"
#include "WriteGate.h"

#include "core/ParameterRows.h"
#include "plugin/XerilProcessor.h"
#include "link/HardwareLink.h"
#include "presets/PresetStore.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <functional>
#include <memory>

// The last instance goes while the writer it let go is still inside a write to the simulator:
// the write is held at a gate until the instance, and every other owner of the simulator, is gone;
// then the writer resumes and must find the simulator whole, and take it with its port when it
// ends. Each way of reaching a write is tried, with and without an open input. Run under
// AddressSanitizer and ThreadSanitizer, which end the program at their first report.
namespace
{
    struct Write
    {
        const char* name;
        std::function<void (HardwareLink&)> start;
    };

    const Write writes[] = {
        { "a parameter frame",
          [] (HardwareLink& link) { link.parameterChanged (Rows::Vcf::cutoff, 1000.0f); } },
        { "a link request",
          [] (HardwareLink& link) { link.sendLinkRequest(); } },
        { "host MIDI",
          [] (HardwareLink& link)
          {
              juce::MidiBuffer block;
              block.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
              link.forwardHostMidi (block);
          } },
    };

    // One instance, its writer held inside a write when the instance goes. Returns what went
    // wrong, or null.
    const char* destroyWhileWriting (const Write& write, bool withInput, int threadsBefore)
    {
        const auto clock = std::make_shared<SystemLinkClock>();
        auto simulator = std::make_shared<TestSimulator> (*clock);
        const std::weak_ptr<TestSimulator> watched = simulator;
        auto gate = std::make_shared<WriteGate>();
        simulator->holdWritesAt (gate);

        auto processor = std::make_unique<XerilProcessor> (
            XerilProcessor::Setup { simulator, clock, false, PresetStore::defaultDirectory() });
        simulator.reset();

        auto& link = *processor->hardwareLink;

        if (! link.openOutput (XerilSimulator::deviceIdentifier))
            return "the simulator's output did not open";

        if (withInput && ! link.openInput (XerilSimulator::deviceIdentifier))
            return "the simulator's input did not open";

        write.start (link);

        if (! gate->waitUntilHolding())
            return "nothing reached the simulator's port";

        processor.reset();
        gate->open();
        gate.reset();

        // The writer ends once its write returns: then nothing holds the simulator any more.
        if (! eventually ([&] { return watched.expired(); }))
            return "the simulator outlived its last port";

        if (! threadCountBecomes (threadsBefore))
            return "a thread of the link outlived the instance";

        return nullptr;
    }
}

int main()
{
    const ScratchHome home ("xeril-writer-lifetime-stress");
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;

    if (! startJuceTimerThread())
    {
        std::printf ("writer lifetime stress: JUCE's timer thread did not start\n");
        return 1;
    }

    const auto threadsBefore = threadsInProcess();
    auto rounds = 0;

    for (const auto& write : writes)
    {
        for (const auto withInput : { false, true })
        {
            if (const auto* failure = destroyWhileWriting (write, withInput, threadsBefore))
            {
                std::printf ("writer lifetime stress: %s, writing %s%s\n", failure, write.name, withInput ? " with an input open" : "");
                return 1;
            }

            ++rounds;
        }
    }

    std::printf ("writer lifetime stress: %d instances destroyed while their writer was in a write; every simulator "
                 "stayed whole until the write returned\n",
                 rounds);
    return 0;
}
