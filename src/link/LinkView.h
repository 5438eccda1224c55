#pragma once

#include <juce_core/juce_core.h>

// What the hardware link asks of the open editor. The editor registers itself with
// TMidiProcessor::setView right after it is built and withdraws (setView (nullptr)) first thing in
// its destructor. Every call comes on the message thread, only while the editor is registered.
class LinkView
{
public:
    virtual ~LinkView() = default;

    virtual bool isControlPanelShowing() const = 0;
    virtual bool isPresetBarShowing() const = 0;

    // The activity flash of the control panel's send or receive icon.
    virtual void flashSendIcon() = 0;
    virtual void flashReceiveIcon() = 0;

    // Moves the control of the parameter at this controller row to the parameter's plain value
    // (knob value, switch state, or list row = the choice index), without notifying anyone.
    virtual void refreshControl (int controllerRow, float plainValue) = 0;

    // Retitles tab slot (0-3) of the modulation tabs, if they exist.
    virtual void setModulationTabName (int slot, const juce::String& caption) = 0;

    // The preset bar: the text of its list entry at index, and the display of the store's
    // current preset name.
    virtual juce::String presetListEntry (int index) const = 0;
    virtual void showCurrentPresetName() = 0;
};
