#pragma once

#include "core/ParameterEdits.h"
#include "core/PortChoices.h"
#include "core/PresetBarState.h"
#include "core/StateLock.h"
#include "editor/EditorParts.h"
#include "link/HardwareLink.h"
#include "link/LinkStatus.h"
#include "link/PortSelection.h"
#include "plugin/HostParameters.h"
#include "ui/EditorTooltipWindow.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>
#include <vector>

class LinkClock;
class MidiDeviceLayer;
class PresetStore;

// The plug-in instance a host creates. It assembles, owns and wires everything that outlives an
// editor window: the parameters and their state with its lock, the edit path, the hardware link,
// the preset store, the port choices, the link's status and the preset bar's state. Each part is
// handed by reference to the parts that need it; none of them knows this class.
class XerilProcessor : public juce::AudioProcessor
{
public:
    // Where an instance's devices, time and presets come from. The plug-in's entry point uses the
    // system's devices with the simulator, the system clock and the user's preset folder; tests
    // build their own.
    struct Setup
    {
        std::shared_ptr<MidiDeviceLayer> devices;
        std::shared_ptr<const LinkClock> clock;

        // False: a sender thread writes what is due. True: nothing is written until the owner
        // pumps the sender (deterministic tests and benchmarks).
        bool senderPumpedByOwner = false;

        juce::File presetFolder;
    };

    explicit XerilProcessor (Setup setup);
    ~XerilProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    void reset() override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int) override;
    const juce::String getProgramName (int) override;
    void changeProgramName (int, const juce::String&) override;
    // Any thread but the audio thread: a host may save and restore on a thread of its own while the
    // message thread loads presets and applies the instrument's selections. Both hold the state
    // lock; a restore is applied at once, on the calling thread.
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // Any thread but the audio thread: a copy of the state with every parameter's value up to
    // date, taken under the state lock.
    juce::ValueTree copyState();

    // What the window is given of this instance.
    EditorParts editorParts() noexcept;

    // What the hardware link is given of this instance (for a link built anew by a test).
    HardwareLink::Parts linkParts() noexcept { return { sound, edits, stateLock, linkStatus, presetBar }; }

    // Message thread: opens the ports of the choices that the latest restored state carried, if
    // any is still waiting. Runs by itself after a restore; tests call it to run it at a known
    // moment.
    void reconnectRestoredPorts();

    // The host transport's playing flag, copied by the audio thread in every block; the edit path
    // reads it.
    std::atomic<bool> hostIsPlaying { false };

    // The parts, in the order they are built. Read and changed as each part's own contract says.
    juce::AudioProcessorValueTreeState parameterTree;
    HostParameters sound { parameterTree };
    StateLock stateLock;
    ParameterEdits edits { sound, hostIsPlaying };
    LinkStatus linkStatus;
    PortSelection ports;
    PresetBarState presetBar;
    std::unique_ptr<HardwareLink> hardwareLink;
    std::unique_ptr<PresetStore> presetStore;

    EditorTooltipWindow tooltipWindow { 700 };

    ModulationCaptionTexts captions;

private:
    // Hands a restored state's choices over to the message thread, from whichever thread the host
    // restores on; nothing is handed over once the processor is gone.
    class RestoredPorts final : private juce::AsyncUpdater
    {
    public:
        explicit RestoredPorts (XerilProcessor& p) : owner (p) {}
        ~RestoredPorts() override { cancelPendingUpdate(); }

        using juce::AsyncUpdater::triggerAsyncUpdate;

    private:
        void handleAsyncUpdate() override { owner.reconnectRestoredPorts(); }

        XerilProcessor& owner;
    };

    void applyWorkingValues();

    // Message thread: makes these the choices and opens their ports, each where its device is
    // listed now; a device that is not listed leaves its direction closed. Ports already open on
    // the chosen devices stay as they are.
    void reconnect (const PortChoices& choices);

    // Last, so that it goes first.
    RestoredPorts restoredPorts { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XerilProcessor)
};
