#pragma once

#include "standalone/ForwardedInputs.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The app's menu bar, the one place for the app's commands: File (load and save a state, quit) and
// MIDI (the computer's inputs forwarded to the instrument).
class AppMenus final : public juce::MenuBarModel
{
public:
    struct Actions
    {
        std::function<void()> loadState, saveState, quit;
        std::function<void (const MidiPortInfo&, bool forward)> forwardInput;
    };

    enum ItemID
    {
        loadStateItem = 1,
        saveStateItem,
        quitItem,
        firstInputItem = 100
    };

    AppMenus (const ForwardedInputs& inputs, Actions actions);

    juce::StringArray getMenuBarNames() override;
    juce::PopupMenu getMenuForIndex (int topLevelMenuIndex, const juce::String& menuName) override;
    void menuItemSelected (int menuItemID, int topLevelMenuIndex) override;

private:
    juce::PopupMenu fileMenu() const;
    juce::PopupMenu midiMenu();

    const ForwardedInputs& inputs;
    Actions actions;

    // What the MIDI menu showed when it was last built, by item.
    std::vector<ForwardedInputs::Entry> shownInputs;
};
