#pragma once

#include "link/MidiDevices.h"
#include "link/SysexFrame.h"
#include "link/SysexMap.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// A model of the XERIL instrument behind the device layer, for users without the hardware: one
// input and one output named "XERIL Simulator". It holds a wire value for every parameter of the
// address map, starting at the catalogue defaults, applies every parameter frame it receives, and
// answers link requests with its version word and dump requests with one frame per parameter.
// What it sends is delivered on a thread of its own, in order, as a real MIDI input delivers;
// that thread runs only while an input port is open, so a simulator that no instance connected to
// costs no thread, and what it sends with no input open reaches nobody. It keeps nothing of what
// it reads beyond those values, so a session of any length costs no memory.
//
// A simulator lives in a std::shared_ptr, and every port it opens shares it: a writer the plug-in
// let go while it was inside a write keeps the instrument whole until that write returns, even if
// the last instance has gone meanwhile; the last port or owner to let go takes it along.
//
// Its protected members let a subclass put a connection in front of the instrument, watch what
// it reads, choose its link answers and play its part; the instrument itself needs none of that.
class XerilSimulator : public MidiDeviceLayer,
                       public std::enable_shared_from_this<XerilSimulator>
{
public:
    static const juce::String deviceName;
    static const juce::String deviceIdentifier;

    XerilSimulator();
    ~XerilSimulator() override;

    juce::Array<MidiPortInfo> inputs() const override;
    juce::Array<MidiPortInfo> outputs() const override;
    std::unique_ptr<MidiInputPort> openInput (const juce::String& identifier, juce::MidiInputCallback& callback) override;
    std::unique_ptr<MidiOutputPort> openOutput (const juce::String& identifier) override;

protected:
    // The version the instrument reports: its first hardware and software release.
    static constexpr XerilVersion version { 1, 1, 1, 1 };

    // The three reading hooks below are called on the thread writing to an open output port,
    // under readLock: the instrument reads one message at a time, whichever output it came
    // through. They may send, but must not wait for deliveries (an input callback may be
    // writing, and so waiting for readLock).

    // Called for every message written to an output port, before the instrument reads it;
    // returning false loses the message on the way. The built-in instrument is reached directly,
    // so everything passes.
    virtual bool reachesInstrument (const juce::MidiMessage& message);

    // Called for every message that reached the instrument and is not one of its frames: notes,
    // other makers' SysEx, a damaged frame. The instrument has no use for them.
    virtual void messageIgnored (const juce::MidiMessage& message);

    // Called once for every link request that reached the instrument: the version word to answer
    // with, or nothing to leave the request unanswered. The instrument always answers with its
    // version.
    virtual std::optional<std::uint16_t> answerToLinkRequest();

    // The wire value held for an entry of the address map (an index into SysexMap::entries()),
    // read and written from any thread.
    int wireValue (int entry) const noexcept;
    void setWireValue (int entry, int value) noexcept;

    // Queues a message for the open inputs, after everything queued before; from any thread.
    void send (const juce::MidiMessage& message);

    // Blocks until everything queued so far has been delivered; from any thread but the delivery
    // thread, and not from a reading hook.
    void waitUntilDelivered();

private:
    class InputPort;
    class OutputPort;

    void receive (const juce::MidiMessage& message);
    void apply (const TSysexFrame& frame);
    void sendDump();
    void deliverLoop();
    void inputOpened();
    void inputClosed();

    std::array<std::atomic<int>, SysexMap::numEntries> values {};

    // Messages from several output ports (two plug-in instances share the instrument) are read
    // one at a time, as through the instrument's single MIDI in.
    std::mutex readLock;

    std::mutex outboxLock;
    std::condition_variable outboxChanged;
    std::deque<juce::MidiMessage> outbox;
    bool delivering = false;

    // Under outboxLock. The delivery thread runs while an input port is open (openInputs > 0);
    // it ends by itself once the last one closes, so closing never waits for it.
    int openInputs = 0;
    bool deliveryRunning = false;

    // Held while a message is handed to the open inputs, so a closing input waits for a delivery
    // in progress and is never called afterwards.
    std::mutex inputsLock;
    std::vector<juce::MidiInputCallback*> startedInputs;

    // A thread that ended is joined when the next one starts or the simulator goes (a std::thread
    // rather than a juce::Thread, whose stopThread polls every 2 ms).
    std::thread deliveryThread;
};
