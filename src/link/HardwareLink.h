#pragma once

#include "core/ParameterEdits.h"
#include "core/PresetBarState.h"
#include "core/SoundParameters.h"
#include "core/StateLock.h"
#include "link/InstrumentEchoes.h"
#include "link/LinkClock.h"
#include "link/LinkOutput.h"
#include "link/LinkStatus.h"
#include "link/LinkView.h"
#include "link/MidiDevices.h"
#include "link/SysexFrame.h"
#include "link/SysexMap.h"
#include "link/ViewMailbox.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <array>
#include <memory>
#include <mutex>
#include <vector>

// The hardware link: turns every parameter change into a frame for the instrument, applies the
// frames the instrument sends, forwards the host's MIDI, and owns the open ports. What a change
// does here (whether it goes to the instrument, may be the instrument's own value coming back
// through the host, or marks the current preset) follows its origin (EditOrigins).
class HardwareLink : public SoundParameters::Listener,
                       public juce::MidiInputCallback,
                       private juce::AsyncUpdater
{
public:
    // What the link works with, all of which outlive it: the sound's parameters and state, the
    // edit path that applies the instrument's values, the lock of the state, the status the port
    // panel shows, and the preset bar's mark.
    struct Parts
    {
        SoundParameters& sound;
        ParameterEdits& edits;
        const StateLock& stateLock;
        LinkStatus& status;
        PresetBarState& presetBar;
    };

    // Where the link's devices, time and sending come from.
    struct Setup
    {
        std::shared_ptr<MidiDeviceLayer> devices;
        std::shared_ptr<const LinkClock> clock;
        LinkOutput::Driver driver = LinkOutput::Driver::ownThread;
    };

    // Message thread: listens to every parameter of the sound from now on.
    HardwareLink (Parts parts, Setup setup);
    ~HardwareLink() override;

    // Any thread: the parameter at this parameter row changed (plain value), or was announced
    // again (Send). Sent, mirrored and marked as the change's origin says.
    void parameterChanged (int row, float newValue) noexcept override;

    // The input's thread: every complete incoming message.
    void handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message) override;

    // Message thread: applies one received frame other than a link answer. A selection writes a
    // working value of the state under the state lock.
    void setParam (std::uint8_t address, std::uint8_t type, std::uint16_t value);

    // Audio thread: hands the block's host MIDI to the sender, whole and in order.
    void forwardHostMidi (const juce::MidiBuffer& midi) noexcept;

    // Any thread, lock-free: the host MIDI the sender's queue refused while full, since the
    // instance was made.
    HostMidiQueue::Dropped hostMidiDropped() const noexcept { return output.hostMidiDropped(); }

    // Ports, message thread. Opening replaces the port of that direction; a failed open leaves
    // none open.
    MidiDeviceLayer& devices() noexcept { return *deviceLayer; }
    bool openInput (const juce::String& identifier);
    void closeInput();
    bool hasInput() const noexcept { return midiInput != nullptr; }
    bool openOutput (const juce::String& identifier);
    void closeOutput();
    bool hasOutput() const noexcept { return output.isOpen(); }

    // Control requests to the instrument, sent when an output is open.
    void sendLinkRequest();
    void sendDumpRequest();

    // The editor's registration point, message thread. While a view is registered, changes are
    // collected for it; withdrawing it drops what it did not take, and registering one drops what
    // came for none.
    void setView (LinkView* newView);

    // Message thread: hands the registered view what happened since the last call. The editor
    // calls it at display rate.
    void deliverViewUpdates();

    // Message thread: applies what was received. Runs by itself; tests call it to run it at a
    // known moment.
    void applyReceivedFrames();

    LinkOutput& sender() noexcept { return output; }

    // What the control panel last saw of a device list, and which of its devices it opened. Kept
    // with the ports, so that a reopened editor neither reopens nor refreshes anything while the
    // lists stay the same. Message thread.
    struct SeenDevices
    {
        juce::Array<MidiPortInfo> devices;
        juce::String openIdentifier;
    };

    SeenDevices seenInputs, seenOutputs;

private:
    struct Row
    {
        int entry = -1;
        int modulationSlot = -1;
        int choiceCount = 0;
        float rangeEnd = 1.0f;
    };

    void handleAsyncUpdate() override;
    void setSelection (int index, int type, int value);
    void dropViewUpdates();
    void postControlFrame (int key, const TSysexFrame& frame);
    bool isEcho (int row, float newValue, bool canBeEcho) noexcept;

    const Parts parts;
    const std::shared_ptr<const LinkClock> clock;
    const std::shared_ptr<MidiDeviceLayer> deviceLayer;

    std::array<Row, ParameterTable::count> rows;
    std::array<int, SysexMap::numEntries> entryRows {};
    InstrumentEchoes<ParameterTable::count> echoes;

    LinkOutput output;
    std::unique_ptr<MidiInputPort> midiInput;

    std::mutex inboxLock;
    std::vector<TSysexFrame> inbox, applying;

    ViewMailbox mailbox;
    LinkView* view = nullptr;
    std::atomic<bool> viewRegistered { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HardwareLink)
};
