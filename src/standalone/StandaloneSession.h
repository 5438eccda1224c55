#pragma once

#include "editor/FileDialogs.h"
#include "standalone/AppMenus.h"
#include "standalone/AppWindow.h"
#include "standalone/ForwardedInputs.h"
#include "standalone/ProcessorPump.h"
#include "standalone/SettingsFile.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

// One run of the standalone app: the plug-in instance, the window that shows its editor under the
// app's menus, the computer's MIDI inputs forwarded to it, and the settings that outlive the run.
// It starts with the remembered settings, or with the defaults and a notice in the window when the
// settings file is damaged, and writes the settings back whenever they change and when it ends.
// Message thread only.
class StandaloneSession final : private juce::Timer
{
public:
    // What a run is made of: the app's entry point gives the plug-in's own, tests their own.
    struct Parts
    {
        std::function<std::unique_ptr<juce::AudioProcessor>()> createProcessor;

        // The computer's MIDI inputs that can be forwarded.
        std::shared_ptr<MidiDeviceLayer> midiInputs;

        std::shared_ptr<FileDialogs> dialogs;
        juce::File settingsFile;

        // Asks the app to end, which ends this run.
        std::function<void()> quit;
    };

    explicit StandaloneSession (Parts parts);
    ~StandaloneSession() override;

    // The menus' commands.
    void loadState();
    void saveState();
    void forwardInput (const MidiPortInfo& input, bool forward);

    // Writes the settings as they are now; false when the file could not be written.
    bool saveSettings();

    juce::AudioProcessor& processor() noexcept { return *plugin; }
    AppWindow& window() noexcept { return *appWindow; }
    AppMenus& menus() noexcept { return appMenus; }
    ForwardedInputs& forwardedInputs() noexcept { return inputs; }

    // How often chosen inputs that were unplugged are looked for.
    static constexpr int inputRefreshMs = 2000;

private:
    void timerCallback() override;

    AppSettings currentSettings() const;
    FileDialogs::Request stateFileRequest (FileDialogs::Mode mode, const juce::String& title) const;
    void loadStateFrom (const juce::File& file);
    void saveStateTo (const juce::File& file);
    void rememberStateFile (const juce::File& file);
    void saveSettingsOrTell();
    void tell (const juce::String& text);

    Parts parts;
    AppSettings settings;
    std::unique_ptr<juce::AudioProcessor> plugin;
    ProcessorPump pump;
    ForwardedInputs inputs;
    AppMenus appMenus;
    std::unique_ptr<FileDialog> dialog;
    std::unique_ptr<AppWindow> appWindow;
};
