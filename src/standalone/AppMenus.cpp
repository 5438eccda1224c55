/*
 * Builds the File and MIDI menus when they open and turns a chosen item ID back into one of the
 * app's actions. The MIDI menu numbers its items from firstInputItem by their place in a snapshot
 * of the inputs taken when the menu is built, and a selection is looked up in that same snapshot.
 */
#include "standalone/AppMenus.h"

namespace
{
    enum MenuIndex
    {
        file,
        midi
    };
}

AppMenus::AppMenus (const ForwardedInputs& i, Actions a) : inputs (i), actions (std::move (a))
{
}

juce::StringArray AppMenus::getMenuBarNames()
{
    return { "File", "MIDI" };
}

juce::PopupMenu AppMenus::getMenuForIndex (int topLevelMenuIndex, const juce::String&)
{
    // Any index other than midi gives the File menu.
    return topLevelMenuIndex == midi ? midiMenu() : fileMenu();
}

juce::PopupMenu AppMenus::fileMenu() const
{
    juce::PopupMenu menu;
    menu.addItem (loadStateItem, "Load State...");
    menu.addItem (saveStateItem, "Save State As...");
    menu.addSeparator();
    menu.addItem (quitItem, "Quit");
    return menu;
}

juce::PopupMenu AppMenus::midiMenu()
{
    // Built each time it opens, so that it lists the devices plugged in now.
    shownInputs = inputs.entries();

    juce::PopupMenu menu;
    menu.addSectionHeader ("Forward to the instrument from");

    if (shownInputs.empty())
        menu.addItem (firstInputItem - 1, "No MIDI inputs", false);

    for (size_t i = 0; i < shownInputs.size(); ++i)
    {
        const auto& entry = shownInputs[i];
        const auto text = entry.isListed ? entry.input.name : entry.input.name + " (missing)";
        menu.addItem (firstInputItem + static_cast<int> (i), text, true, entry.isChosen);
    }

    return menu;
}

void AppMenus::menuItemSelected (int menuItemID, int)
{
    switch (menuItemID)
    {
        case loadStateItem: actions.loadState(); return;
        case saveStateItem: actions.saveState(); return;
        case quitItem: actions.quit(); return;
        default: break;
    }

    // An ID below firstInputItem becomes a huge index once cast, but the first check rejects it
    // before the index is used. With three inputs shown, ID 102 gives index 2 and flips the third
    // input: forwarded if it was not chosen, stopped if it was.
    const auto index = static_cast<size_t> (menuItemID - firstInputItem);

    if (menuItemID >= firstInputItem && index < shownInputs.size())
        actions.forwardInput (shownInputs[index].input, ! shownInputs[index].isChosen);
}
