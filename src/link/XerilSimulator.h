#pragma once

#include "link/LinkClock.h"
#include "link/MidiDevices.h"
#include "link/SysexFrame.h"
#include "link/SysexMap.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

// A model of the XERIL instrument behind the device layer: one input and one output named
// "XERIL Simulator". It holds a wire value for every parameter of the address map, starting at
// the catalogue defaults, applies every parameter frame it receives, answers link and dump
// requests, and sends what its front panel does. What it sends is delivered on a thread of its
// own, in order, as a real MIDI input delivers. With the DIN cable switched on, bytes reach it at
// 3125 bytes a second through a small buffer, and a message that would overflow it is lost, as
// behind a USB-to-DIN interface.
class XerilSimulator final : public MidiDeviceLayer
{
public:
    static const juce::String deviceName;
    static const juce::String deviceIdentifier;

    explicit XerilSimulator (const LinkClock& clock);
    ~XerilSimulator() override;

    // Device layer.
    juce::Array<MidiPortInfo> inputs() const override;
    juce::Array<MidiPortInfo> outputs() const override;
    std::unique_ptr<MidiInputPort> openInput (const juce::String& identifier, juce::MidiInputCallback& callback) override;
    std::unique_ptr<MidiOutputPort> openOutput (const juce::String& identifier) override;

    // What arrives through an open output port.
    void receive (const juce::MidiMessage& message);

    // The cable between the plug-in and the instrument.
    void setDinCable (bool enabled, int bufferBytes = 32);
    int droppedBytes() const;

    // Front panel and behaviour.
    void turnControl (const juce::String& parameterID, int wireValue);
    void select (std::uint8_t address, std::uint8_t type, std::uint16_t value);
    void sendRaw (const juce::MidiMessage& message);
    void setAnswering (bool shouldAnswer) noexcept { answering = shouldAnswer; }
    void setAnswerEveryOther (bool shouldSkip) noexcept { answerEveryOther = shouldSkip; }
    void setVersion (std::uint16_t word) noexcept { versionWord = word; }

    // Read-back.
    int valueOf (const juce::String& parameterID) const;
    int linkRequestsReceived() const noexcept { return linkRequests.load(); }
    int malformedFramesReceived() const noexcept { return malformedFrames.load(); }

    // Every message that reached the instrument and is not one of its frames (notes, other SysEx).
    std::vector<juce::MidiMessage> otherMessagesReceived() const;

    struct Arrival
    {
        std::int64_t time;
        int bytes;
    };

    // When and how large every message that came through the port was, dropped ones included.
    std::vector<Arrival> arrivals() const;

    // Blocks until everything the instrument has sent so far has been delivered.
    void waitUntilDelivered();

private:
    class InputPort;
    class OutputPort;

    void send (const juce::MidiMessage& message);
    void apply (const TSysexFrame& frame);
    void sendDump();
    bool passesCable (int numBytes, std::int64_t now);
    void deliverLoop();

    const LinkClock& clock;

    std::array<std::atomic<int>, SysexMap::numEntries> values {};
    std::atomic<bool> answering { true }, answerEveryOther { false };
    std::atomic<std::uint16_t> versionWord { XerilVersion { 1, 1, 1, 1 }.toWord() };
    std::atomic<int> linkRequests { 0 }, malformedFrames { 0 };

    mutable std::mutex receiveLock;
    bool dinCable = false;
    int cableBufferBytes = 32, dropped = 0;
    double cableLevel = 0.0;
    std::int64_t cableTime = 0;
    int linkAnswersSkipped = 0;
    std::vector<juce::MidiMessage> others;
    std::vector<Arrival> arrivalLog;

    std::mutex outboxLock;
    std::condition_variable outboxChanged;
    std::deque<juce::MidiMessage> outbox;
    bool delivering = false, stopping = false;

    // Held while a message is handed to the open inputs, so a closing input waits for a delivery
    // in progress and is never called afterwards.
    std::mutex inputsLock;
    std::vector<juce::MidiInputCallback*> startedInputs;

    // Joined at once when the simulator goes (juce::Thread::stopThread polls every 2 ms).
    std::thread deliveryThread;
};
