/*
 * Connects the plug-in's parameters to the instrument over MIDI, both ways. A tap per row hands
 * each parameter change to parameterChangedAt, which turns it into a SysEx frame posted to the
 * LinkOutput unless it is an echo or no port is open. Incoming messages arrive on the input's
 * thread: link answers are stored at once, and other frames are collected in the inbox and applied
 * on the message thread through the async update, which sets parameters and records echoes. Editor
 * updates go through the mailbox, which deliverViewUpdates drains on the message thread and
 * setView empties.
 */
#include "link/MidiProcessor.h"

#include "core/ControllerRows.h"
#include "core/Params.h"
#include "core/PluginProcessor.h"

namespace
{
    constexpr int numRows = TControllers::numRows;
}

// Listens to one parameter, so that a change reaches the link with its row already known.
class TMidiProcessor::ParameterTap final : public juce::AudioProcessorValueTreeState::Listener
{
public:
    ParameterTap (TMidiProcessor& l, int r) : link (l), row (r) {}

    void parameterChanged (const juce::String&, float newValue) override { link.parameterChangedAt (row, newValue); }

private:
    TMidiProcessor& link;
    const int row;
};

TMidiProcessor::TMidiProcessor (MyPluginAudioProcessor& owner, Setup setup)
    : processor (owner),
      clock (std::move (setup.clock)),
      deviceLayer (std::move (setup.devices)),
      output (clock, setup.driver)
{
    // rangeEnd takes the larger end, so a reversed range still gives its upper value.
    // modulationSlot stays -1 for rows that route no modulation.
    for (int row = 0; row < numRows; ++row)
    {
        const auto& record = Controllers[row];
        auto& info = rows[static_cast<size_t> (row)];
        info.parameter = processor.parameterTree.getParameter (record.ID);
        info.choiceCount = record.choices.size();
        info.rangeEnd = juce::jmax (record.range.start, record.range.end);
        info.modulationSlot = Rows::Mod::isRouting (row) ? Rows::Mod::slotOf (row) : -1;
    }

    const auto& entries = SysexMap::entries();

    // Each entry is linked to its row both ways: outgoing changes find the entry by row, and
    // incoming frames find the row by entry. A row that no entry names has no entry; the code
    // treats a negative entry as none.
    for (int i = 0; i < SysexMap::numEntries; ++i)
    {
        const auto row = entries[static_cast<size_t> (i)].row;
        rows[static_cast<size_t> (row)].entry = i;
        entryRows[static_cast<size_t> (i)] = row;
    }

    // The two vectors are swapped rather than copied, so this capacity passes back and forth and
    // the first 256 frames of a batch need no reallocation under inboxLock.
    inbox.reserve (256);
    applying.reserve (256);

    // Listeners are added only after every row and entry is filled in, because a tap may call
    // parameterChangedAt as soon as it is registered.
    for (int row = 0; row < numRows; ++row)
    {
        taps.push_back (std::make_unique<ParameterTap> (*this, row));
        processor.parameterTree.addParameterListener (Controllers[row].ID, taps.back().get());
    }
}

TMidiProcessor::~TMidiProcessor()
{
    // Listeners go first, so no change posts to the output once it is closing. The input closes
    // before the pending update is cancelled, so no incoming frame can trigger another one
    // afterwards.
    for (int row = 0; row < numRows; ++row)
        processor.parameterTree.removeParameterListener (Controllers[row].ID, taps[static_cast<size_t> (row)].get());

    closeInput();
    cancelPendingUpdate();
    closeOutput();
}

void TMidiProcessor::parameterChanged (const juce::String& parameterID, float newValue)
{
    // An ID that is no row is ignored.
    const auto row = Controllers.rowOf (parameterID);

    if (row >= 0)
        parameterChangedAt (row, newValue);
}

void TMidiProcessor::parameterChangedAt (int row, float newValue) noexcept
{
    const auto& info = rows[static_cast<size_t> (row)];
    // Read once, so the send flash, the control refresh and the preset mark all agree on one
    // registration state even if setView changes it meanwhile.
    const auto showing = viewRegistered.load (std::memory_order_acquire);

    // An echo of the link's own write, or a change while no port is open, is not sent. The view
    // still hears about it below.
    if (! isEcho (row, newValue) && output.isOpen())
    {
        if (showing)
            mailbox.requestSendFlash();

        if (info.entry >= 0)
        {
            const auto& entry = SysexMap::entries()[static_cast<size_t> (info.entry)];
            // choiceCount - 1 is the highest choice index: a parameter with 4 choices passes 3.
            const auto wire = SysexMap::toWire (entry.kind, newValue, info.choiceCount - 1);
            const TSysexFrame frame { entry.address, entry.type, static_cast<std::uint16_t> (wire) };

            // Handed over, never written here: a listener runs inside its parameter's listener
            // lock, which the host's automation on the audio thread takes too.
            output.postFrame (info.entry, frame);
        }
    }

    if (! showing)
        return;

    mailbox.postControl (row, newValue);

    // The preset bar disarms the mark while it loads a preset; the first other change takes it,
    // decided now, on the changing thread, since by the time the editor looks the bar may have
    // armed it again.
    auto armed = 1;

    // Only the change that finds the mark armed (1) and swaps it to 0 asks for the mark, so
    // changes on several threads at once ask for it once.
    if (processor.presetBar.modifiedMarkArmed.compare_exchange_strong (armed, 0))
        mailbox.requestPresetMark();

    if (info.modulationSlot >= 0)
        mailbox.requestCaption (info.modulationSlot);
}

bool TMidiProcessor::isEcho (int row, float newValue) noexcept
{
    const auto& info = rows[static_cast<size_t> (row)];

    // A value the processor itself is applying counts as an echo, whatever its wire value.
    if (MyPluginAudioProcessor::isApplyingValue (*info.parameter))
        return true;

    if (info.entry < 0)
        return false;

    const auto kind = SysexMap::entries()[static_cast<size_t> (info.entry)].kind;

    // Compared in wire units with the same conversion that setParam records, so float rounding in
    // the parameter cannot hide a match.
    if (echoes.isEcho (row, SysexMap::toWire (kind, newValue, info.choiceCount - 1), clock->nowMicros()))
        return true;

    // Once a change proves not to be an echo, the row's record is forgotten, so it cannot hide
    // later changes.
    echoes.forget (row);
    return false;
}

void TMidiProcessor::handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message)
{
    const auto frame = TSysexFrame::parse (message.getRawData(), message.getRawDataSize());

    // Anything that does not parse as a frame is ignored.
    if (! frame.has_value())
        return;

    if (frame->address == TSysexFrame::linkAddress)
    {
        // The version is stored before the flag, so a reader that sees the answer flag set also
        // reads that answer's version.
        processor.hardwareVersion.store (frame->value);
        processor.linkAnswered.store (true);
        return;
    }

    {
        const std::lock_guard<std::mutex> guard (inboxLock);
        inbox.push_back (*frame);
    }

    // JUCE merges triggers that arrive before the update runs into one handleAsyncUpdate, which
    // then applies the whole batch.
    triggerAsyncUpdate();
}

void TMidiProcessor::handleAsyncUpdate() { applyReceivedFrames(); }

void TMidiProcessor::applyReceivedFrames()
{
    {
        const std::lock_guard<std::mutex> guard (inboxLock);
        // The lock is held only for the swap. The input thread then pushes into the emptied buffer
        // while this thread applies the batch without the lock.
        std::swap (inbox, applying);
    }

    for (const auto& frame : applying)
        setParam (frame.address, frame.type, frame.value);

    // clear keeps the capacity for the next swap.
    applying.clear();
}

void TMidiProcessor::setParam (std::uint8_t address, std::uint8_t type, std::uint16_t value)
{
    if (viewRegistered.load())
        mailbox.requestReceiveFlash();

    // The high nibble of the address picks the group. Address 0x12 is group 1, a parameter, while
    // 0x01 is group 0, where selection index 1 is set.
    const auto group = address >> 4;

    if (group == 0)
    {
        setSelection (address & 0x0F, type, value);
        return;
    }

    // A frame outside the address map sets no parameter but may still refresh a caption below.
    if (const auto entry = SysexMap::find (address, type); entry >= 0)
    {
        const auto row = entryRows[static_cast<size_t> (entry)];
        const auto& info = rows[static_cast<size_t> (row)];
        const auto kind = SysexMap::entries()[static_cast<size_t> (entry)].kind;
        const auto normalised = SysexMap::toNormalised (kind, value, info.choiceCount, info.rangeEnd);

        // Kept as the parameter will hold it: a value out of its range comes back limited.
        const auto held = info.parameter->convertFrom0to1 (normalised);
        echoes.record (row, SysexMap::toWire (kind, held, info.choiceCount - 1), clock->nowMicros());
        processor.setParameterValue (*info.parameter, normalised);
    }

    if (const auto slot = SysexMap::modulationSlotOf (address, type); slot >= 0 && viewRegistered.load())
        mailbox.requestCaption (slot);
}

void TMidiProcessor::setSelection (int index, int type, int value)
{
    static const char* const slotProperties[] = { "MOD_SLOT", "OSC_SLOT", "EG_SLOT", "LFO_SLOT" };
    static const char* const parameterProperties[] = { "MOD_PARAM", "OSC_PARAM", "EG_PARAM", "LFO_PARAM", "FLT_PARAM" };

    const char* property = nullptr;

    // Index 1 with type 0 to 3 names a slot property, and index 2 with type 0 to 4 a parameter
    // property: index 2, type 4 sets FLT_PARAM. Every other pair is ignored.
    if (index == 1 && type <= 3)
        property = slotProperties[type];
    else if (index == 2 && type <= 4)
        property = parameterProperties[type];

    if (property == nullptr)
        return;

    // A host may be saving or restoring the state on its own thread meanwhile.
    const auto lock = processor.lockState();
    processor.parameterTree.state.setProperty (property, value, nullptr);
}

void TMidiProcessor::forwardHostMidi (const juce::MidiBuffer& midi) noexcept
{
    // Checked once per buffer; postHostMidi checks again for each message.
    if (! output.isOpen())
        return;

    auto posted = false;

    // The call comes before ||, so every event is offered even after one has succeeded. A single
    // dispatch then wakes the writer for the whole buffer.
    for (const auto event : midi)
        posted = output.postHostMidi (event.data, event.numBytes) || posted;

    if (posted)
        output.dispatch();
}

bool TMidiProcessor::openInput (const juce::String& identifier)
{
    // The previous input is closed first, so at most one input delivers to this object, and none
    // stays open if the new one fails.
    closeInput();
    midiInput = deviceLayer->openInput (identifier, *this);

    if (midiInput != nullptr)
        midiInput->start();

    return midiInput != nullptr;
}

void TMidiProcessor::closeInput()
{
    if (midiInput != nullptr)
        midiInput->stop();

    midiInput.reset();
}

bool TMidiProcessor::openOutput (const juce::String& identifier)
{
    // A failed open passes null, which closes the output; the result tells whether a port is now
    // open.
    output.setPort (deviceLayer->openOutput (identifier));
    return output.isOpen();
}

void TMidiProcessor::closeOutput() { output.setPort (nullptr); }

void TMidiProcessor::postControlFrame (int key, const TSysexFrame& frame)
{
    // Requests are not queued while closed; the next setPort would drop them anyway.
    if (! output.isOpen())
        return;

    output.postFrame (key, frame);
}

// Each control request has a key of its own, so repeated requests while one still waits leave as
// one.
void TMidiProcessor::sendLinkRequest() { postControlFrame (LinkOutput::linkRequestKey, TSysexFrame::linkRequest()); }

void TMidiProcessor::sendDumpRequest() { postControlFrame (LinkOutput::dumpRequestKey, TSysexFrame::dumpRequest()); }

void TMidiProcessor::setView (LinkView* newView)
{
    // Cleared before draining, so changes stop posting view updates while the mailbox is being
    // emptied.
    viewRegistered.store (false, std::memory_order_release);

    // Whatever was meant for a window that left is dropped, when it leaves and again when the next
    // one comes: a change that saw the last window registered may post after it left, and the
    // window that comes has read every value as it opened. Anything posted from now on is news.
    dropViewUpdates();

    view = newView;
    viewRegistered.store (newView != nullptr, std::memory_order_release);
}

void TMidiProcessor::dropViewUpdates()
{
    int row = 0;
    float value = 0.0f;

    // Every control value waiting is taken and dropped.
    while (mailbox.takeControl (row, value)) {}

    mailbox.takeSendFlash();
    mailbox.takeReceiveFlash();
    mailbox.takeCaptions();

    // A mark that no bar showed is still to be taken.
    if (mailbox.takePresetMark())
        processor.presetBar.modifiedMarkArmed.store (1);
}

void TMidiProcessor::deliverViewUpdates()
{
    // Without a view, updates stay in the mailbox until setView drops them.
    if (view == nullptr)
        return;

    auto& target = *view;

    if (mailbox.takeSendFlash())
        target.flashSendIcon();

    if (mailbox.takeReceiveFlash())
        target.flashReceiveIcon();

    int row = 0;
    float value = 0.0f;

    while (mailbox.takeControl (row, value))
        target.refreshControl (row, value);

    if (mailbox.takePresetMark())
        target.markPresetModified();

    // One bit per slot: 0b0101 refreshes the captions of slots 0 and 2.
    const auto captions = mailbox.takeCaptions();

    for (int slot = 0; slot < Rows::Mod::numSlots; ++slot)
        if ((captions & (1u << slot)) != 0)
            target.refreshModulationCaption (slot);
}
