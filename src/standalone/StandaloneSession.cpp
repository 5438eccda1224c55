/*
 * Builds a run in dependency order: the processor, the pump that feeds it MIDI, the forwarded
 * inputs that post to the pump, and the menus whose commands call back here. It then restores the
 * remembered settings, opens the window and starts refreshing inputs. State files are chosen
 * through the parts' dialogs, checked, then loaded or saved. Each change to the last state file or
 * to the forwarded inputs writes the settings at once, and any failure becomes a notice in the
 * window.
 */
#include "standalone/StandaloneSession.h"

#include "core/OutsideInput.h"
#include "presets/PresetFiles.h"

namespace
{
    // JUCE's binary XML wrapper, in which the plug-in's state travels: "VC2!", a length, the text.
    bool looksLikeState (const juce::MemoryBlock& bytes)
    {
        constexpr juce::uint32 magic = 0x21324356;
        // At least the 4-byte marker, the 4-byte length and one more byte; only the marker is
        // checked, read little-endian from the first four bytes.
        return bytes.getSize() >= 9 && juce::ByteOrder::littleEndianInt (bytes.getData()) == magic;
    }
}

StandaloneSession::StandaloneSession (Parts p)
    : parts (std::move (p)),
      plugin (parts.createProcessor()),
      pump (*plugin),
      inputs (parts.midiInputs, pump),
      appMenus (inputs, { [this] { loadState(); }, [this] { saveState(); }, [this] { parts.quit(); },
                          [this] (const MidiPortInfo& input, bool forward) { forwardInput (input, forward); } })
{
    // The settings are read before the window exists but reported only after it does, since tell
    // draws into the window's content.
    const auto remembered = SettingsFile::read (parts.settingsFile);
    settings = remembered.settings;

    // An empty block, as on a first start, leaves the plug-in's own defaults.
    if (! settings.pluginState.isEmpty())
        plugin->setStateInformation (settings.pluginState.getData(), static_cast<int> (settings.pluginState.getSize()));

    inputs.chooseOnly (settings.forwardedInputs);

    auto editor = std::unique_ptr<juce::AudioProcessorEditor> (plugin->createEditorIfNeeded());
    appWindow = std::make_unique<AppWindow> (appMenus, std::make_unique<AppContent> (*plugin, std::move (editor)),
                                             [this] { parts.quit(); });
    appWindow->placeAt (settings.windowPosition);

    if (const auto problem = SettingsFile::describeProblem (remembered, parts.settingsFile); problem.isNotEmpty())
        tell (problem);

    appWindow->setVisible (true);
    startTimer (inputRefreshMs);
}

StandaloneSession::~StandaloneSession()
{
    // The timer stops first so no refresh runs during teardown; the settings are saved while the
    // window and plug-in they are read from still exist.
    stopTimer();
    saveSettings();

    // The editor goes before the processor it belongs to.
    dialog.reset();
    appWindow.reset();
}

void StandaloneSession::timerCallback()
{
    inputs.refresh();
}

AppSettings StandaloneSession::currentSettings() const
{
    auto current = settings;
    current.windowPosition = appWindow->getPosition();
    current.forwardedInputs = inputs.chosen();
    current.pluginState.reset();
    // Starts from an empty block, so the saved state holds only what the plug-in writes now.
    plugin->getStateInformation (current.pluginState);
    return current;
}

bool StandaloneSession::saveSettings()
{
    return SettingsFile::write (currentSettings(), parts.settingsFile);
}

void StandaloneSession::saveSettingsOrTell()
{
    if (! saveSettings())
        tell ("The settings could not be saved to " + parts.settingsFile.getFullPathName() + ".");
}

FileDialogs::Request StandaloneSession::stateFileRequest (FileDialogs::Mode mode, const juce::String& title) const
{
    const auto& last = settings.lastStateFile;
    // Opens in the last state file's folder and suggests its name; with none yet, opens in the
    // user's documents with no name.
    const auto folder = last != juce::File() ? last.getParentDirectory()
                                             : juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    return { mode, title, folder, "*", last.getFileName() };
}

void StandaloneSession::loadState()
{
    // Held in dialog so it lives while open; a later launch replaces the earlier dialog, which
    // destroys it. A default File loads nothing.
    dialog = parts.dialogs->launch (stateFileRequest (FileDialogs::Mode::openExisting, "Load a saved state"),
                                    [this] (const juce::File& file)
                                    {
                                        if (file != juce::File())
                                            loadStateFrom (file);
                                    });
}

void StandaloneSession::saveState()
{
    dialog = parts.dialogs->launch (stateFileRequest (FileDialogs::Mode::save, "Save the current state"),
                                    [this] (const juce::File& file)
                                    {
                                        if (file != juce::File())
                                            saveStateTo (file);
                                    });
}

void StandaloneSession::loadStateFrom (const juce::File& file)
{
    const auto cannotLoad = "The state in " + file.getFullPathName() + " could not be loaded: ";
    // A file refused by the reader, or one without the wrapper's marker, leaves the plug-in's
    // state untouched.
    const auto bytes = OutsideInput::readFile (file, InputLimit::stateBlob);

    if (! bytes.ok())
    {
        tell (cannotLoad + bytes.whyRefused);
        return;
    }

    if (! looksLikeState (*bytes.bytes))
    {
        tell (cannotLoad + "It is not a saved state.");
        return;
    }

    plugin->setStateInformation (bytes.bytes->getData(), static_cast<int> (bytes.bytes->getSize()));
    // Remembered only after a successful load, and the settings are written at once.
    rememberStateFile (file);
}

void StandaloneSession::saveStateTo (const juce::File& file)
{
    juce::MemoryBlock state;
    plugin->getStateInformation (state);

    // The last state file changes only when this write succeeded.
    if (! PresetFiles::writeAtomically (state.getData(), state.getSize(), file.getFullPathName().toStdString()))
    {
        tell ("The state could not be saved to " + file.getFullPathName() + ".");
        return;
    }

    rememberStateFile (file);
}

void StandaloneSession::rememberStateFile (const juce::File& file)
{
    settings.lastStateFile = file;
    saveSettingsOrTell();
}

void StandaloneSession::forwardInput (const MidiPortInfo& input, bool forward)
{
    // The choice is saved at once, not only when the session ends.
    inputs.choose (input, forward);
    saveSettingsOrTell();
}

void StandaloneSession::tell (const juce::String& text)
{
    appWindow->content().showNotice (text);
}
