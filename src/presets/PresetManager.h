#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

class MyPluginAudioProcessor;

// Named snapshots of the whole plug-in state, as XML files in one per-user folder.
class PresetManager : public juce::ValueTree::Listener
{
public:
    // The folder the presets live in: "Audio/Presets/Quenthal/XERIL Control" under the user's
    // application-data folder. Worked out on each call, so it follows the user's folders as they
    // are when the plug-in runs.
    static juce::File defaultDirectory();
    static const juce::String extension;
    static const juce::String presetNameProperty;
    static const juce::String defaultPresetName;

    PresetManager (MyPluginAudioProcessor& processor, juce::AudioProcessorValueTreeState& parameterTree);
    ~PresetManager() override;

    void loadPreset (const juce::String& presetName);
    juce::StringArray getAllPresets() const;
    void savePreset (const juce::String& presetName);
    void deletePreset (const juce::String& presetName);
    void importPreset (const juce::File& source);
    juce::String getCurrentPreset() const;

    void valueTreeRedirected (juce::ValueTree& newTree) override;

    // The preset file that a name stands for, or an invalid File when the name cannot be one
    // (empty, or naming anything outside the preset folder).
    static juce::File presetFile (const juce::String& presetName);

    // Preset-bar state, shared with the preset bar and the hardware link.
    std::atomic<int> currentPresetIndex { 0 };
    juce::String currentPresetName;
    std::atomic<int> modifiedMarkArmed { 1 };

private:
    void buildDefaultPreset (const juce::File& file);

    MyPluginAudioProcessor& processor;
    juce::AudioProcessorValueTreeState& parameterTree;
    juce::Value currentPreset;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManager)
};
