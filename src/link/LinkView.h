#pragma once

// What the hardware link tells the open editor. The editor registers itself with
// HardwareLink::setView right after it is built, withdraws (setView (nullptr)) first thing in
// its destructor, and asks for what happened with HardwareLink::deliverViewUpdates. Every call
// comes on the message thread, only while the editor is registered. How each event is shown (and
// whether, for a part of the window that is not showing) is the editor's decision.
class LinkView
{
public:
    virtual ~LinkView() = default;

    // A frame went to the instrument, or one came from it.
    virtual void flashSendIcon() = 0;
    virtual void flashReceiveIcon() = 0;

    // The parameter at this parameter row changed to this plain value (knob value, switch state,
    // or the choice index); its control follows without notifying anyone.
    virtual void refreshControl (int controllerRow, float plainValue) = 0;

    // A change that no preset load caused took the armed modified mark of the current preset.
    virtual void markPresetModified() = 0;

    // The routing of modulation slot (0-3) may have changed: its caption is due.
    virtual void refreshModulationCaption (int slot) = 0;
};
