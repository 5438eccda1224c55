#pragma once

#include "core/PresetBarState.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>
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

// The tooltip window of an instance's editors, made when an editor first asks for it. Any window
// brings up the desktop's windowing system (on Linux a display connection, and a child process that
// asks for the dark mode), which an instance that a host only creates, scans or restores never
// needs: made with the instance, it doubled the time a host waits for one.
class TooltipWindowOnDemand
{
public:
    void setLookAndFeel (juce::LookAndFeel* newLook) { window().setLookAndFeel (newLook); }
    juce::LookAndFeel& getLookAndFeel() { return window().getLookAndFeel(); }

private:
    juce::TooltipWindow& window()
    {
        if (tooltips == nullptr)
            tooltips = std::make_unique<juce::TooltipWindow> (nullptr, 700);

        return *tooltips;
    }

    std::unique_ptr<juce::TooltipWindow> tooltips;
};

// The plug-in instance a host creates. It owns everything that outlives an editor window: the
// parameters and state, the hardware link, the preset store, the port choices and link fields.
// Its construction, its audio callback and its editor are put together in the plug-in's
// composition, which knows the link, the presets and the editor; this class knows only JUCE.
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
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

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
    TooltipWindowOnDemand tooltipWindow;

    int midiInputId = 1;
    juce::String midiInputName;
    juce::String midiOutputName;
    int midiOutputId = 1;
    int midiChannel = 1;

    std::vector<juce::String> modSourceNames { "modSource1", "modSource2", "modSource3", "modSource4" };
    std::vector<juce::String> modModulatorNames { "modModulator1", "modModulator2", "modModulator3", "modModulator4" };
    std::vector<juce::String> modDestNames { "modDest1", "modDest2", "modDest3", "modDest4" };

    std::atomic<bool> linkAnswered { false };
    bool linked = false;
    std::atomic<juce::uint16> hardwareVersion { 0 };

    PresetBarState presetBar;
    std::unique_ptr<PresetManager> presetManager;

private:
    void applyWorkingValues();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MyPluginAudioProcessor)
};
