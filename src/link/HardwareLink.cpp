#include "link/HardwareLink.h"

#include "core/ParameterRows.h"
#include "core/ParameterRecords.h"
#include "core/WorkingValues.h"

namespace
{
    constexpr int numRows = ParameterRecords::numRows;
}

HardwareLink::HardwareLink (Parts p, Setup setup)
    : parts (p),
      clock (std::move (setup.clock)),
      deviceLayer (std::move (setup.devices)),
      output (clock, setup.driver)
{
    for (int row = 0; row < numRows; ++row)
    {
        const auto& record = parameterRecords[row];
        auto& info = rows[static_cast<size_t> (row)];
        info.choiceCount = record.choices.size();
        info.rangeEnd = juce::jmax (record.range.start, record.range.end);
        info.modulationSlot = Rows::Mod::isRouting (row) ? Rows::Mod::slotOf (row) : -1;
    }

    const auto& entries = SysexMap::entries();

    for (int i = 0; i < SysexMap::numEntries; ++i)
    {
        const auto row = entries[static_cast<size_t> (i)].row;
        rows[static_cast<size_t> (row)].entry = i;
        entryRows[static_cast<size_t> (i)] = row;
    }

    inbox.reserve (256);
    applying.reserve (256);

    parts.sound.addListener (*this);
}

HardwareLink::~HardwareLink()
{
    parts.sound.removeListener (*this);
    closeInput();
    cancelPendingUpdate();
    closeOutput();
}

void HardwareLink::parameterChanged (int row, float newValue) noexcept
{
    const auto& info = rows[static_cast<size_t> (row)];
    const auto showing = viewRegistered.load (std::memory_order_acquire);
    const auto& rules = EditOrigins::of (parts.edits.originOfChange (row));

    if (rules.sentToInstrument && ! isEcho (row, newValue, rules.canBeEcho) && output.isOpen())
    {
        if (showing)
            mailbox.requestSendFlash();

        if (info.entry >= 0)
        {
            const auto& entry = SysexMap::entries()[static_cast<size_t> (info.entry)];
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

    // The first change whose origin marks takes the armed mark, decided now, on the changing
    // thread, since by the time the editor looks the bar may have armed it again.
    auto armed = 1;

    if (rules.marksModified && parts.presetBar.modifiedMarkArmed.compare_exchange_strong (armed, 0))
        mailbox.requestPresetMark();

    if (info.modulationSlot >= 0)
        mailbox.requestCaption (info.modulationSlot);
}

// A value the instrument sent a moment ago, handed back by the host; any other value sent
// supersedes what the instrument sent.
bool HardwareLink::isEcho (int row, float newValue, bool canBeEcho) noexcept
{
    const auto& info = rows[static_cast<size_t> (row)];

    if (info.entry < 0)
        return false;

    const auto kind = SysexMap::entries()[static_cast<size_t> (info.entry)].kind;

    if (canBeEcho && echoes.isEcho (row, SysexMap::toWire (kind, newValue, info.choiceCount - 1), clock->nowMicros()))
        return true;

    echoes.forget (row);
    return false;
}

void HardwareLink::handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message)
{
    const auto frame = TSysexFrame::parse (message.getRawData(), message.getRawDataSize());

    if (! frame.has_value())
        return;

    if (frame->address == TSysexFrame::linkAddress)
    {
        parts.status.hardwareVersion.store (frame->value);
        parts.status.linkAnswered.store (true);
        return;
    }

    {
        const std::lock_guard<std::mutex> guard (inboxLock);
        inbox.push_back (*frame);
    }

    triggerAsyncUpdate();
}

void HardwareLink::handleAsyncUpdate() { applyReceivedFrames(); }

void HardwareLink::applyReceivedFrames()
{
    {
        const std::lock_guard<std::mutex> guard (inboxLock);
        std::swap (inbox, applying);
    }

    for (const auto& frame : applying)
        setParam (frame.address, frame.type, frame.value);

    applying.clear();
}

void HardwareLink::setParam (std::uint8_t address, std::uint8_t type, std::uint16_t value)
{
    if (viewRegistered.load())
        mailbox.requestReceiveFlash();

    const auto group = address >> 4;

    if (group == 0)
    {
        setSelection (address & 0x0F, type, value);
        return;
    }

    if (const auto entry = SysexMap::find (address, type); entry >= 0)
    {
        const auto row = entryRows[static_cast<size_t> (entry)];
        const auto& info = rows[static_cast<size_t> (row)];
        const auto kind = SysexMap::entries()[static_cast<size_t> (entry)].kind;
        const auto normalised = SysexMap::toNormalised (kind, value, info.choiceCount, info.rangeEnd);

        // Kept as the parameter will hold it: a value out of its range comes back limited.
        const auto held = parts.sound.heldPlainValue (row, normalised);
        echoes.record (row, SysexMap::toWire (kind, held, info.choiceCount - 1), clock->nowMicros());
        parts.edits.apply (row, normalised, EditOrigin::instrumentFrame);
    }

    if (const auto slot = SysexMap::modulationSlotOf (address, type); slot >= 0 && viewRegistered.load())
        mailbox.requestCaption (slot);
}

void HardwareLink::setSelection (int index, int type, int value)
{
    const juce::Identifier* property = nullptr;

    if (index == 1 && juce::isPositiveAndBelow (type, static_cast<int> (std::size (WorkingValues::slots))))
        property = WorkingValues::slots[type];
    else if (index == 2 && juce::isPositiveAndBelow (type, static_cast<int> (std::size (WorkingValues::parameters))))
        property = WorkingValues::parameters[type];

    if (property == nullptr)
        return;

    // A host may be saving or restoring the state on its own thread meanwhile.
    const auto lock = parts.stateLock.hold();
    parts.sound.state().setProperty (*property, value, nullptr);
}

void HardwareLink::forwardHostMidi (const juce::MidiBuffer& midi) noexcept
{
    if (! output.isOpen())
        return;

    auto posted = false;

    for (const auto event : midi)
        posted = output.postHostMidi (event.data, event.numBytes) || posted;

    if (posted)
        output.dispatch();
}

bool HardwareLink::openInput (const juce::String& identifier)
{
    closeInput();
    midiInput = deviceLayer->openInput (identifier, *this);

    if (midiInput != nullptr)
        midiInput->start();

    return midiInput != nullptr;
}

void HardwareLink::closeInput()
{
    if (midiInput != nullptr)
        midiInput->stop();

    midiInput.reset();
}

bool HardwareLink::openOutput (const juce::String& identifier)
{
    output.setPort (deviceLayer->openOutput (identifier));
    return output.isOpen();
}

void HardwareLink::closeOutput() { output.setPort (nullptr); }

void HardwareLink::postControlFrame (int key, const TSysexFrame& frame)
{
    if (! output.isOpen())
        return;

    output.postFrame (key, frame);
}

void HardwareLink::sendLinkRequest() { postControlFrame (LinkOutput::linkRequestKey, TSysexFrame::linkRequest()); }

void HardwareLink::sendDumpRequest() { postControlFrame (LinkOutput::dumpRequestKey, TSysexFrame::dumpRequest()); }

void HardwareLink::setView (LinkView* newView)
{
    viewRegistered.store (false, std::memory_order_release);

    // Whatever was meant for a window that left is dropped, when it leaves and again when the next
    // one comes: a change that saw the last window registered may post after it left, and the
    // window that comes has read every value as it opened. Anything posted from now on is news.
    dropViewUpdates();

    view = newView;
    viewRegistered.store (newView != nullptr, std::memory_order_release);
}

void HardwareLink::dropViewUpdates()
{
    int row = 0;
    float value = 0.0f;

    while (mailbox.takeControl (row, value)) {}

    mailbox.takeSendFlash();
    mailbox.takeReceiveFlash();
    mailbox.takeCaptions();

    // A mark that no bar showed is still to be taken.
    if (mailbox.takePresetMark())
        parts.presetBar.modifiedMarkArmed.store (1);
}

void HardwareLink::deliverViewUpdates()
{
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

    const auto captions = mailbox.takeCaptions();

    for (int slot = 0; slot < Rows::Mod::numSlots; ++slot)
        if ((captions & (1u << slot)) != 0)
            target.refreshModulationCaption (slot);
}
