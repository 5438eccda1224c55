#pragma once

#include "core/EditorTooltipWindow.h"
#include "core/PortChoices.h"
#include "core/PresetBarState.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class LinkClock;
class MidiDeviceLayer;
class PresetManager;
class TMidiProcessor;

// The IDs of the parameters that have an open host change gesture. The editor's panels change
// it on the message thread and setParameterValue may run on another thread, so every access is
// a short critical section; a look-up in an empty list (no drag under way, the usual case) takes
// no lock at all.
class GestureList
{
public:
    bool contains (const juce::String& parameterID) const;
    void add (const juce::String& parameterID);
    void removeAll (const juce::String& parameterID);
    juce::StringArray snapshot() const;

private:
    juce::StringArray ids;
    std::atomic<int> count { 0 };
    mutable juce::CriticalSection lock;
};

// The plug-in instance a host creates. It owns everything that outlives an editor window: the
// parameters and state, the hardware link, the preset store, the port choices and link fields.
// Its construction, its audio callback and its editor are put together in the plug-in's
// composition, which knows the link, the presets and the editor.
class MyPluginAudioProcessor : public juce::AudioProcessor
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

    explicit MyPluginAudioProcessor (Setup setup);
    ~MyPluginAudioProcessor() override;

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

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    // The parameter tree's state (parameterTree.state, its properties and children, and the preset
    // store's current name, which refers to a property of it) is read and written by the message
    // thread and by a host's own thread. Everything outside JUCE that touches it holds this lock for
    // as long as it does. It is always taken first: before the parameter tree's own lock (which
    // copyState and replaceState take inside it) and before any parameter's. So it is never taken
    // on the audio thread, nor by a tree, value or parameter listener, since those run inside it.
    // Not recursive: nothing that holds it calls what takes it.
    [[nodiscard]] std::unique_lock<std::mutex> lockState() const;

    // Any thread but the audio thread: a copy of the state with every parameter's value up to
    // date, taken under the state lock.
    juce::ValueTree copyState();

    // Applies a value that must not be sent back to the instrument, as one complete host gesture.
    // Only this parameter's change, reported on the calling thread during the call, is held back:
    // other threads and other parameters keep reaching the instrument meanwhile.
    void setParameterValue (const juce::String& parameterID, float normalisedValue);

    // The same for a parameter already at hand, without looking its ID up.
    void setParameterValue (juce::RangedAudioParameter& parameter, float normalisedValue);

    // True while the calling thread is inside setParameterValue for this parameter: its change is
    // the value being applied, which must not go back where it came from.
    static bool isApplyingValue (const juce::AudioProcessorParameter& parameter) noexcept;

    std::atomic<bool> hostIsPlaying { false };
    GestureList parametersInGesture;
    std::unique_ptr<TMidiProcessor> midiProcessor;
    juce::AudioProcessorValueTreeState parameterTree;
    EditorTooltipWindow tooltipWindow { 700 };

    // The devices chosen for the link, by name, and the channel: the port panel's choices, or a
    // restored state's. Read freely on the message thread; changed only there and only through the
    // setters below, which hold a lock while they write, so that a host may save the state on
    // another thread.
    juce::String midiInputName;
    juce::String midiOutputName;
    int midiChannel = PortChoices::defaultChannel;
    void setMidiInputName (const juce::String& deviceName);
    void setMidiOutputName (const juce::String& deviceName);
    void setMidiChannel (int channel);

    // Where the port panel last found each chosen device in its list (item ID, position + 1).
    int midiInputId = 1;
    int midiOutputId = 1;

    // Any thread: the choices a saved state keeps, those of a restored state still on its way to
    // the message thread included.
    PortChoices portChoices() const;

    // Message thread: opens the ports of the choices that the latest restored state carried, if
    // any is still waiting. Runs by itself after a restore; tests call it to run it at a known
    // moment.
    void reconnectRestoredPorts();

    std::vector<juce::String> modSourceNames { "modSource1", "modSource2", "modSource3", "modSource4" };
    std::vector<juce::String> modModulatorNames { "modModulator1", "modModulator2", "modModulator3", "modModulator4" };
    std::vector<juce::String> modDestNames { "modDest1", "modDest2", "modDest3", "modDest4" };

    std::atomic<bool> linkAnswered { false };
    bool linked = false;
    std::atomic<juce::uint16> hardwareVersion { 0 };

    PresetBarState presetBar;
    std::unique_ptr<PresetManager> presetManager;

private:
    // Hands a restored state's choices over to the message thread, from whichever thread the host
    // restores on; nothing is handed over once the processor is gone.
    class RestoredPorts final : private juce::AsyncUpdater
    {
    public:
        explicit RestoredPorts (MyPluginAudioProcessor& p) : owner (p) {}
        ~RestoredPorts() override { cancelPendingUpdate(); }

        using juce::AsyncUpdater::triggerAsyncUpdate;

    private:
        void handleAsyncUpdate() override { owner.reconnectRestoredPorts(); }

        MyPluginAudioProcessor& owner;
    };

    void applyWorkingValues();

    // Message thread: makes these the choices and opens their ports, each where its device is
    // listed now; a device that is not listed leaves its direction closed. Ports already open on
    // the chosen devices stay as they are. Part of the plug-in's composition, which knows the link.
    void reconnect (const PortChoices& choices);

    mutable std::mutex stateLock;
    mutable std::mutex portChoiceLock;
    std::optional<PortChoices> restoredPortChoices;

    // Last, so that it goes first.
    RestoredPorts restoredPorts { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MyPluginAudioProcessor)
};
