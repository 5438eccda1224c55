/*
 * Tests the hardware link end to end: the sender that turns host parameter changes into frames and
 * view updates, the receiver that applies incoming frames without echoing them, link requests and
 * answers, host MIDI passed on to the instrument, and device listing and loss. WiredPlugin binds
 * the link to in-memory devices under one port name, so a test reads every message sent and
 * delivers any it likes, then applies it with applyReceivedFrames. Other tests use LinkedPlugin
 * and its simulator, draining output and waiting for delivery. View updates queue, and a
 * registered RecordingView sees them only when deliverViewUpdates runs.
 */
#include "LinkTestSupport.h"

#include "core/ParameterRows.h"

#include "AllocationCounter.h"
#include "VirtualMidiDevices.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <thread>
#include <utility>

namespace
{
    // One name serves as both input and output id, so a test can send to and read from the same
    // port.
    const juce::String wire { "wire" };

    // A plug-in whose link talks to in-memory devices, so a test sees every byte and can inject any.
    struct WiredPlugin : LinkedPlugin
    {
        std::shared_ptr<VirtualMidiDevices> devices;

        WiredPlugin() : WiredPlugin (std::make_shared<VirtualMidiDevices>()) {}

        // The base is built from a copy of d before d is moved into devices, because a base is
        // initialised before any member.
        explicit WiredPlugin (std::shared_ptr<VirtualMidiDevices> d) : LinkedPlugin (d), devices (std::move (d))
        {
            devices->addInput ("XERIL", wire);
            devices->addOutput ("XERIL", wire);
            link().openOutput (wire);
            link().openInput (wire);
        }

        // Drains first so queued frames reach the device, then returns the bytes of every message
        // the port has received since it was last cleared.
        std::vector<std::vector<juce::uint8>> sent()
        {
            drainOutput();
            std::vector<std::vector<juce::uint8>> result;
            for (const auto& message : devices->received (wire))
                result.push_back (bytesOf (message));
            return result;
        }

        void receive (const juce::MidiMessage& message)
        {
            devices->deliver (wire, message);
            // Delivery alone applies nothing; the frame takes effect only when applyReceivedFrames
            // runs.
            link().applyReceivedFrames();
        }

        // Puts a value in place without sending it, as a value from the instrument would.
        void place (const juce::String& id, float plain)
        {
            // Goes through the edit path with the instrument-frame origin, which the sender does
            // not echo, so nothing is written to the port.
            processor->edits.apply (parameterRecords.rowOf (id), parameter (id).convertTo0to1 (plain), EditOrigin::instrumentFrame);
        }
    };

    class CountingHostListener final : public juce::AudioProcessorListener
    {
    public:
        int changes = 0, gestureBegins = 0;

        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++changes; }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++gestureBegins; }
    };

    // Draws a plain value in each kind's range: 0 to 1023 for continuous, 0 to the last choice
    // index for lists, and 0 or 1 otherwise.
    float randomPlain (const ParameterRecord& record, std::mt19937& random)
    {
        switch (record.kind)
        {
            case ParameterRecord::continuous: return static_cast<float> (std::uniform_int_distribution<int> (0, 1023) (random));
            case ParameterRecord::list: return static_cast<float> (std::uniform_int_distribution<int> (0, record.choices.size() - 1) (random));
            default: return static_cast<float> (std::uniform_int_distribution<int> (0, 1) (random));
        }
    }

    // A clock through which a test steps in while a change is under way: the sender reads the time
    // to tell an echo after it has looked whether a window is registered and before it posts the
    // window's update.
    class InterleavingClock final : public LinkClock
    {
    public:
        // std::exchange clears the step before running it, so it runs on the first reading only
        // and a reading made from inside the step does not run it again.
        std::int64_t nowMicros() const noexcept override
        {
            if (const auto step = std::exchange (atNextReading, nullptr))
                step();

            // The time is fixed; only the moment of the reading matters here.
            return 1000000;
        }

        // Mutable so the const nowMicros can clear it.
        mutable std::function<void()> atNextReading;
    };

    // Finds the map entry for id and converts with the record's last choice index as the top; -1
    // marks an id with no entry.
    int wireOf (const juce::String& id, float plain)
    {
        const auto& record = parameterRecords[parameterRecords.rowOf (id)];

        for (const auto& entry : SysexMap::entries())
            if (id == entry.parameterID)
                return SysexMap::toWire (entry.kind, plain, record.choices.size() - 1);

        return -1;
    }
}

TEST (ParameterSender, SendsTheWorkedFrames)
{
    const struct { const char* id; float value; std::vector<juce::uint8> frame; } cases[] = {
        { "FLT_CUTOFF", 1023, { 0xF0, 0x7D, 0x00, 0x20, 0x00, 0x07, 0x7F, 0xF7 } },
        { "OSC3_FMDEPTH", 512, { 0xF0, 0x7D, 0x00, 0x12, 0x0E, 0x04, 0x00, 0xF7 } },
        { "OSC2_WAVESHAPE", 300, { 0xF0, 0x7D, 0x00, 0x11, 0x0B, 0x02, 0x2C, 0xF7 } },
        { "MOD1_DEST", 0, { 0xF0, 0x7D, 0x00, 0x40, 0x06, 0x00, 0x07, 0xF7 } },
        { "MOD4_SRC", 3, { 0xF0, 0x7D, 0x00, 0x43, 0x04, 0x00, 0x02, 0xF7 } },
        { "EG2_CYCLE", 1, { 0xF0, 0x7D, 0x00, 0x51, 0x06, 0x00, 0x01, 0xF7 } },
        { "LFO_FORM", 2, { 0xF0, 0x7D, 0x00, 0x60, 0x01, 0x00, 0x02, 0xF7 } },
        { "MOD2_CTRL", 12, { 0xF0, 0x7D, 0x00, 0x41, 0x05, 0x00, 0x0B, 0xF7 } },
        { "MOD2_CTRL", 0, { 0xF0, 0x7D, 0x00, 0x41, 0x05, 0x00, 0x0C, 0xF7 } },
        { "MOD3_DEST", 7, { 0xF0, 0x7D, 0x00, 0x42, 0x06, 0x00, 0x06, 0xF7 } },
        { "OSCS_PBRANGE", 1000, { 0xF0, 0x7D, 0x00, 0x10, 0x03, 0x07, 0x68, 0xF7 } },
    };

    WiredPlugin plugin;

    for (const auto& c : cases)
    {
        // Places a different value first (1 when the target is 0, else 0) so setPlain is a real
        // change and sends a frame.
        plugin.place (c.id, c.value == 0 ? 1.0f : 0.0f);
        // Clearing the port afterwards keeps only the frame from setPlain.
        plugin.devices->clearReceived (wire);
        plugin.setPlain (c.id, c.value);
        EXPECT_EQ (plugin.sent(), std::vector<std::vector<juce::uint8>> { c.frame }) << c.id << " = " << c.value;
    }
}

// Both ids have no frame, yet the change still flashes the send light once and refreshes its row
// with the plain value.
TEST (ParameterSender, VolumeAndVibratoRateSendNothingButStillFlashAndRefresh)
{
    WiredPlugin plugin;
    RecordingView view;
    plugin.link().setView (&view);

    for (const auto* id : { "AMP_VOLUME", "VIBR_RATE" })
    {
        plugin.devices->clearReceived (wire);
        view = RecordingView();
        plugin.setPlain (id, 100);
        plugin.link().deliverViewUpdates();

        EXPECT_TRUE (plugin.sent().empty()) << id;
        EXPECT_EQ (view.sendFlashes, 1) << id;
        ASSERT_EQ (view.refreshes.size(), 1u) << id;
        EXPECT_EQ (view.refreshes[0].row, parameterRecords.rowOf (id));
        EXPECT_FLOAT_EQ (view.refreshes[0].value, 100.0f);
    }

    plugin.link().setView (nullptr);
}

// A change made while the output is closed is not queued for later: opening the output afterwards
// sends nothing.
TEST (ParameterSender, WithNoOutputSendsNothingNowOrAfterOpening)
{
    WiredPlugin plugin;
    plugin.link().closeOutput();
    plugin.setPlain ("FLT_RESONANCE", 10);
    plugin.link().openOutput (wire);
    EXPECT_TRUE (plugin.sent().empty());
}

// A change from before a view was registered is never shown to it.
TEST (ParameterSender, UpdatesTheEditorOnlyWhileOneIsRegistered)
{
    WiredPlugin plugin;
    RecordingView view;

    plugin.setPlain ("FLT_RESONANCE", 11);
    plugin.link().setView (&view);
    plugin.link().deliverViewUpdates();
    EXPECT_TRUE (view.refreshes.empty());

    plugin.setPlain ("FLT_RESONANCE", 12);
    plugin.setPlain ("FLT_RESONANCE", 13);
    plugin.setPlain ("MOD3_DEST", 2);
    // Two changes to resonance arrive as one refresh with the latest value, 13, followed by the
    // MOD3_DEST row, whose slot 2 gets a caption update.
    plugin.link().deliverViewUpdates();

    ASSERT_EQ (view.refreshes.size(), 2u);
    EXPECT_EQ (view.refreshes[0].row, Rows::Vcf::resonance);
    EXPECT_FLOAT_EQ (view.refreshes[0].value, 13.0f);
    EXPECT_EQ (view.refreshes[1].row, Rows::Mod::destination[2]);
    EXPECT_EQ (view.captionSlots, std::vector<int> { 2 });

    plugin.link().setView (nullptr);
    // Once the view is unregistered, later changes no longer reach it; the count stays at 2.
    plugin.setPlain ("FLT_RESONANCE", 14);
    plugin.link().deliverViewUpdates();
    EXPECT_EQ (view.refreshes.size(), 2u);
}

// The clock step unregisters the first view between the sender's check for a view and its posting
// of the update, so the change to 100 was aimed at a view that has gone.
TEST (ParameterSender, AChangeThatSawTheLastWindowNeverReachesTheNext)
{
    const auto clock = std::make_shared<InterleavingClock>();
    XerilProcessor processor ({ std::make_shared<VirtualMidiDevices>(), clock, true, PresetStore::defaultDirectory() });
    auto& link = *processor.hardwareLink;
    auto& cutoff = *processor.parameterTree.getParameter ("FLT_CUTOFF");
    RecordingView first, second;
    link.setView (&first);

    // The change to 100 has seen the first window registered when that window leaves; the change
    // to 200 comes while no window is open, and the second window opens showing 200.
    clock->atNextReading = [&] { link.setView (nullptr); };
    cutoff.setValueNotifyingHost (cutoff.convertTo0to1 (100.0f));
    cutoff.setValueNotifyingHost (cutoff.convertTo0to1 (200.0f));
    link.setView (&second);
    // Neither the stale update nor the change to 200, made with no view open, may reach the second
    // view.
    link.deliverViewUpdates();

    EXPECT_TRUE (first.refreshes.empty());
    ASSERT_TRUE (second.refreshes.empty()) << "the second window was moved to " << second.refreshes.front().value;
    EXPECT_EQ (second.presetMarks, 0);
    // No view took the preset mark, so it is still armed for the next change.
    EXPECT_EQ (processor.presetBar.modifiedMarkArmed.load(), 1);

    // A change made while the second view is registered reaches it with its value, and the mark is
    // taken once.
    cutoff.setValueNotifyingHost (cutoff.convertTo0to1 (300.0f));
    link.deliverViewUpdates();
    ASSERT_EQ (second.refreshes.size(), 1u);
    EXPECT_FLOAT_EQ (second.refreshes[0].value, 300.0f);
    EXPECT_EQ (second.presetMarks, 1);
    link.setView (nullptr);
}

// The mark goes out only while armed, and two changes in one batch mark once and disarm it.
TEST (ParameterSender, AChangeMarksThePresetModifiedOnceAndNotWhileDisarmed)
{
    WiredPlugin plugin;
    RecordingView view;
    plugin.link().setView (&view);
    auto& bar = plugin.processor->presetBar;

    bar.modifiedMarkArmed = 0;
    plugin.setPlain ("FLT_AMOUNT", 3);
    plugin.link().deliverViewUpdates();
    EXPECT_EQ (view.presetMarks, 0);

    bar.modifiedMarkArmed = 1;
    plugin.setPlain ("FLT_AMOUNT", 4);
    plugin.setPlain ("FLT_AMOUNT", 5);
    plugin.link().deliverViewUpdates();

    EXPECT_EQ (view.presetMarks, 1);
    EXPECT_EQ (bar.modifiedMarkArmed.load(), 0);
    plugin.link().setView (nullptr);
}

// Each frame's plain value is compared in normalised form; the last frame lies above the range and
// is expected to be limited to 1.
TEST (Receiver, AppliesTheWorkedFrames)
{
    const struct { std::vector<int> frame; const char* id; float normalised; } cases[] = {
        { { 0xF0, 0x7D, 0x00, 0x20, 0x00, 0x04, 0x00, 0xF7 }, "FLT_CUTOFF", 512.0f / 1023.0f },
        { { 0xF0, 0x7D, 0x00, 0x12, 0x0E, 0x03, 0x7F, 0xF7 }, "OSC3_FMDEPTH", 511.0f / 1023.0f },
        { { 0xF0, 0x7D, 0x00, 0x11, 0x0A, 0x00, 0x02, 0xF7 }, "OSC2_WAVEMODE", 2.0f / 3.0f },
        { { 0xF0, 0x7D, 0x00, 0x40, 0x04, 0x00, 0x0C, 0xF7 }, "MOD1_SRC", 0.0f },
        { { 0xF0, 0x7D, 0x00, 0x42, 0x06, 0x00, 0x00, 0xF7 }, "MOD3_DEST", 1.0f / 7.0f },
        { { 0xF0, 0x7D, 0x00, 0x60, 0x05, 0x00, 0x01, 0xF7 }, "LFO_SYNC", 1.0f },
        { { 0xF0, 0x7D, 0x00, 0x41, 0x05, 0x00, 0x0C, 0xF7 }, "MOD2_CTRL", 0.0f },
        { { 0xF0, 0x7D, 0x00, 0x41, 0x05, 0x00, 0x00, 0xF7 }, "MOD2_CTRL", 1.0f / 12.0f },
        { { 0xF0, 0x7D, 0x00, 0x15, 0x03, 0x01, 0x00, 0xF7 }, "OSCS_PBRANGE", 128.0f / 1023.0f },
        { { 0xF0, 0x7D, 0x00, 0x61, 0x00, 0x02, 0x00, 0xF7 }, "LFO_RATE", 256.0f / 1023.0f },
        { { 0xF0, 0x7D, 0x00, 0x20, 0x00, 0x7F, 0x7F, 0xF7 }, "FLT_CUTOFF", 1.0f },  // beyond the range: limited
    };

    WiredPlugin plugin;

    for (const auto& c : cases)
    {
        // Places a value far from the expected one, 0 when the target is in the upper half and
        // plain 1 otherwise, so the frame has to move the parameter.
        plugin.place (c.id, c.normalised > 0.5f ? 0.0f : 1.0f);
        juce::MidiMessage message = frameMessage ({ c.frame[0], c.frame[1], c.frame[2], c.frame[3], c.frame[4], c.frame[5], c.frame[6], c.frame[7] });
        plugin.receive (message);
        EXPECT_NEAR (plugin.parameter (c.id).getValue(), c.normalised, 1.0e-6) << c.id;
    }

    // The received values were applied with an origin the sender does not echo.
    EXPECT_TRUE (plugin.sent().empty()) << "received values are never echoed";
}

TEST (Receiver, IgnoresFramesOutsideTheMapAndForeignSysex)
{
    WiredPlugin plugin;
    CountingHostListener host;
    plugin.processor->addListener (&host);

    // None of these may change a parameter or count as the instrument's answer, whatever their
    // address.
    plugin.receive (frameMessage ({ 0xF0, 0x7D, 0x00, 0x15, 0x08, 0x00, 0x05, 0xF7 }));  // no oscillator 6
    plugin.receive (frameMessage ({ 0xF0, 0x7D, 0x00, 0x30, 0x00, 0x00, 0x00, 0xF7 }));  // group 3
    plugin.receive (frameMessage ({ 0xF0, 0x41, 0x00, 0x20, 0x00, 0x00, 0x00, 0xF7 }));  // another maker's, filter address
    plugin.receive (frameMessage ({ 0xF0, 0x43, 0x00, 0x0F, 0x00, 0x08, 0x11, 0xF7 }));  // another maker's, link address
    plugin.receive (frameMessage ({ 0xF0, 0x7D, 0x00, 0x20, 0x00, 0x00, 0xF7 }));        // too short
    plugin.receive (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));

    EXPECT_EQ (host.changes, 0);
    EXPECT_FALSE (plugin.processor->linkStatus.linkAnswered.load());
    plugin.processor->removeListener (&host);
}

// Index 1 frames set a slot property and index 2 frames a param property, chosen by the type byte;
// the value byte is stored as is.
TEST (Receiver, SelectionFramesSetWorkingValuesButNoParameter)
{
    const struct { int index, type; const char* property; } cases[] = {
        { 1, 0, "MOD_SLOT" }, { 1, 1, "OSC_SLOT" }, { 1, 2, "EG_SLOT" }, { 1, 3, "LFO_SLOT" },
        { 2, 0, "MOD_PARAM" }, { 2, 1, "OSC_PARAM" }, { 2, 2, "EG_PARAM" }, { 2, 3, "LFO_PARAM" }, { 2, 4, "FLT_PARAM" },
    };

    WiredPlugin plugin;
    CountingHostListener host;
    plugin.processor->addListener (&host);
    auto& state = plugin.processor->parameterTree.state;
    // Pre-incremented in each frame, so the first case stores 41.
    int value = 40;

    for (const auto& c : cases)
    {
        plugin.receive (frameMessage ({ 0xF0, 0x7D, 0x00, c.index, c.type, 0x00, ++value, 0xF7 }));
        EXPECT_EQ (static_cast<int> (state.getProperty (c.property)), value) << c.property;
    }

    // Index 1 with type 4 and index 3 have no property in the table; the state must stay exactly
    // as it was.
    const auto before = state.createCopy();
    plugin.receive (frameMessage ({ 0xF0, 0x7D, 0x00, 0x01, 0x04, 0x00, 0x01, 0xF7 }));
    plugin.receive (frameMessage ({ 0xF0, 0x7D, 0x00, 0x03, 0x00, 0x00, 0x01, 0xF7 }));
    EXPECT_TRUE (state.isEquivalentTo (before));
    EXPECT_EQ (host.changes, 0);
    plugin.processor->removeListener (&host);
}

// Three received frames, one refresh per changed row, yet one receive flash and one preset mark
// for the whole batch and no send flash.
TEST (Receiver, AReceivedValueMovesTheControlAndMarksThePresetOnce)
{
    WiredPlugin plugin;
    RecordingView view;
    plugin.link().setView (&view);

    plugin.receive (frameMessage ({ 0xF0, 0x7D, 0x00, 0x20, 0x01, 0x02, 0x00, 0xF7 }));
    plugin.receive (frameMessage ({ 0xF0, 0x7D, 0x00, 0x20, 0x03, 0x01, 0x00, 0xF7 }));
    plugin.receive (frameMessage ({ 0xF0, 0x7D, 0x00, 0x43, 0x02, 0x00, 0x00, 0xF7 }));
    plugin.link().deliverViewUpdates();

    EXPECT_EQ (view.receiveFlashes, 1);
    EXPECT_EQ (view.sendFlashes, 0);
    ASSERT_EQ (view.refreshes.size(), 2u);
    EXPECT_EQ (view.refreshes[0].row, Rows::Vcf::resonance);
    EXPECT_FLOAT_EQ (view.refreshes[0].value, 256.0f);
    EXPECT_EQ (view.refreshes[1].row, Rows::Vcf::amount);
    EXPECT_EQ (view.presetMarks, 1);
    EXPECT_EQ (view.captionSlots, std::vector<int> { 3 });
    // Received values are not sent back.
    EXPECT_TRUE (plugin.sent().empty());
    plugin.link().setView (nullptr);
}

// The view is unregistered before it is destroyed; neither delivery nor running the message loop
// may touch it, so the preset mark stays armed.
TEST (Receiver, ARegisteredEditorThatLeftIsNeverReached)
{
    WiredPlugin plugin;
    {
        RecordingView view;
        plugin.link().setView (&view);
        plugin.receive (frameMessage ({ 0xF0, 0x7D, 0x00, 0x20, 0x01, 0x02, 0x00, 0xF7 }));
        plugin.link().setView (nullptr);
    }

    plugin.link().deliverViewUpdates();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (plugin.processor->presetBar.modifiedMarkArmed.load(), 1);
}

// Nothing here clears the answered flag between requests, so the test resets it by hand before
// each one.
TEST (Link, AnswersCarryTheInstrumentsVersion)
{
    LinkedPlugin plugin;
    plugin.connect();
    auto& processor = *plugin.processor;

    plugin.link().sendLinkRequest();
    plugin.drainOutput();
    plugin.simulator->waitUntilDelivered();
    EXPECT_TRUE (processor.linkStatus.linkAnswered.load());
    EXPECT_EQ (XerilVersion::fromWord (processor.linkStatus.hardwareVersion.load()).toText(), "HW:1.1 SW:1.1");

    processor.linkStatus.linkAnswered = false;
    plugin.simulator->setVersion (0x0411);
    plugin.link().sendLinkRequest();
    plugin.drainOutput();
    plugin.simulator->waitUntilDelivered();
    EXPECT_EQ (XerilVersion::fromWord (processor.linkStatus.hardwareVersion.load()).toText(), "HW:0.8 SW:1.1");

    processor.linkStatus.linkAnswered = false;
    plugin.simulator->setAnswering (false);
    plugin.link().sendLinkRequest();
    plugin.drainOutput();
    plugin.simulator->waitUntilDelivered();
    EXPECT_FALSE (processor.linkStatus.linkAnswered.load());
    // The unanswered request still reached the simulator, which counts all three.
    EXPECT_EQ (plugin.simulator->linkRequestsReceived(), 3);
}

// The simulator answers the first of each pair, so answers alternate starting with true.
TEST (Link, AnInstrumentAnsweringEveryOtherRequestAlternates)
{
    LinkedPlugin plugin;
    plugin.connect();
    plugin.simulator->setAnswerEveryOther (true);
    std::vector<bool> answers;

    for (int i = 0; i < 4; ++i)
    {
        plugin.processor->linkStatus.linkAnswered = false;
        plugin.link().sendLinkRequest();
        plugin.drainOutput();
        plugin.simulator->waitUntilDelivered();
        answers.push_back (plugin.processor->linkStatus.linkAnswered.load());
    }

    EXPECT_EQ (answers, (std::vector<bool> { true, false, true, false }));
}

TEST (Link, EveryValueMakesTheRoundTripToTheInstrumentAndBack)
{
    LinkedPlugin plugin;
    plugin.connect();

    // Step k gives every parameter its k-th value: all list entries (the rotated ones included),
    // both switch states, and continuous values across the range.
    for (int k = 0; k <= 12; ++k)
    {
        std::map<juce::String, float> sentValues;

        for (const auto& entry : SysexMap::entries())
        {
            const auto& record = parameterRecords[parameterRecords.rowOf (entry.parameterID)];
            const auto top = record.kind == ParameterRecord::continuous ? 1023 : (record.kind == ParameterRecord::list ? record.choices.size() - 1 : 1);
            const auto value = static_cast<float> (record.kind == ParameterRecord::continuous ? (k * 1023) / 12 : std::min (k, top));
            plugin.setPlain (entry.parameterID, value);
            // Records the value the parameter settled on, which is what the instrument should
            // hold.
            sentValues[entry.parameterID] = plugin.plainValue (entry.parameterID);
        }

        plugin.drainOutput();

        for (const auto& [id, value] : sentValues)
            EXPECT_EQ (plugin.simulator->valueOf (id), wireOf (id, value)) << id << " step " << k;

        // Forget the values here, then ask the instrument for them.
        for (const auto& [id, value] : sentValues)
            plugin.processor->edits.apply (parameterRecords.rowOf (id), value == 0.0f ? 1.0f : 0.0f, EditOrigin::instrumentFrame);

        plugin.link().sendDumpRequest();
        plugin.drainOutput();
        plugin.receiveAll();

        for (const auto& [id, value] : sentValues)
            EXPECT_EQ (plugin.plainValue (id), value) << id << " step " << k;
    }
}

// A fixed seed makes the random panel the same on every run.
TEST (Link, ADumpLeavesEveryInstrumentValueApplied)
{
    LinkedPlugin plugin;
    std::mt19937 random (7);

    // The instrument's panel changes while nothing listens.
    std::map<juce::String, float> panel;
    for (const auto& entry : SysexMap::entries())
    {
        const auto value = randomPlain (parameterRecords[parameterRecords.rowOf (entry.parameterID)], random);
        panel[entry.parameterID] = value;
        plugin.simulator->turnControl (entry.parameterID, wireOf (entry.parameterID, value));
    }
    // All panel changes are delivered before connecting, so the plug-in never hears them and only
    // the dump carries them.
    plugin.simulator->waitUntilDelivered();

    plugin.connect();
    plugin.link().sendDumpRequest();
    plugin.drainOutput();
    plugin.receiveAll();

    for (const auto& [id, value] : panel)
        EXPECT_EQ (plugin.plainValue (id), value) << id;

    // Applying the dump must not echo any value back.
    EXPECT_EQ (plugin.simulator->arrivals().size(), 1u) << "only the dump request went out";
}

TEST (Link, TheInstrumentsPanelReachesThePluginWithoutEcho)
{
    LinkedPlugin plugin;
    plugin.connect();

    // Wire value 12 for MOD2_CTRL comes back as plain 0, as in the sender and receiver cases
    // above.
    plugin.simulator->turnControl ("MOD2_CTRL", 12);
    plugin.simulator->turnControl ("EG1_ATTACK", 900);
    // Index 1, type 2 is the EG slot selection, so EG_SLOT becomes 1.
    plugin.simulator->select (0x01, 2, 1);
    plugin.receiveAll();
    plugin.drainOutput();

    EXPECT_EQ (plugin.plainValue ("MOD2_CTRL"), 0.0f);
    EXPECT_EQ (plugin.plainValue ("EG1_ATTACK"), 900.0f);
    EXPECT_EQ (static_cast<int> (plugin.processor->parameterTree.state.getProperty ("EG_SLOT")), 1);
    // Neither the values nor the selection may be sent back to the instrument.
    EXPECT_TRUE (plugin.simulator->arrivals().empty());
}

TEST (Link, AnotherDevicesSysexOnTheInstrumentsPortNeitherMovesNorLinks)
{
    LinkedPlugin plugin;
    plugin.connect();
    const auto before = plugin.plainValue ("FLT_CUTOFF");

    plugin.simulator->sendRaw (frameMessage ({ 0xF0, 0x41, 0x00, 0x20, 0x00, 0x00, 0x05, 0xF7 }));
    plugin.simulator->sendRaw (frameMessage ({ 0xF0, 0x43, 0x00, 0x0F, 0x00, 0x08, 0x11, 0xF7 }));
    // The third frame has one byte more than the eight-byte frames above and is ignored as well.
    plugin.simulator->sendRaw (frameMessage ({ 0xF0, 0x7D, 0x00, 0x20, 0x00, 0x00, 0x05, 0x00, 0xF7 }));
    plugin.receiveAll();

    EXPECT_EQ (plugin.plainValue ("FLT_CUTOFF"), before);
    EXPECT_FALSE (plugin.processor->linkStatus.linkAnswered.load());
}

TEST (HostMidi, ReachesTheInstrumentWholeAndGoesBackToTheHost)
{
    LinkedPlugin plugin;
    plugin.connect();

    const juce::uint8 sysex[] = { 0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7 };
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    midi.addEvent (juce::MidiMessage (sysex, (int) sizeof (sysex)), 50);
    midi.addEvent (juce::MidiMessage::noteOff (1, 60), 100);
    // A copy to check that the block leaves the host's MIDI unchanged.
    const auto original = midi;

    juce::AudioBuffer<float> audio (2, 256);
    // A non-zero sample that the block is expected to clear, so the output is silent.
    audio.setSample (0, 10, 0.5f);
    plugin.processor->processBlock (audio, midi);
    plugin.drainOutput();

    const auto arrived = plugin.simulator->otherMessagesReceived();
    // The note-on, the sysex and the note-off arrive in order, the sysex byte for byte.
    ASSERT_EQ (arrived.size(), 3u);
    EXPECT_TRUE (arrived[0].isNoteOn());
    EXPECT_EQ (bytesOf (arrived[1]), std::vector<juce::uint8> (std::begin (sysex), std::end (sysex)));
    EXPECT_TRUE (arrived[2].isNoteOff());

    ASSERT_EQ (midi.getNumEvents(), original.getNumEvents());
    for (auto a = midi.begin(), b = original.begin(); a != midi.end(); ++a, ++b)
    {
        EXPECT_EQ ((*a).samplePosition, (*b).samplePosition);
        EXPECT_EQ (bytesOf ((*a).getMessage()), bytesOf ((*b).getMessage()));
    }

    EXPECT_EQ (audio.getMagnitude (0, 256), 0.0f);
}

// A block with more host MIDI than the queue holds: the audio thread counts what the queue
// refused without allocating, and the link reports it, from any thread, as exactly what never
// reached the instrument.
TEST (HostMidi, WhatAFullQueueRefusesIsCountedOnTheAudioThreadWithoutAllocating)
{
    LinkedPlugin plugin;
    plugin.connect();
    plugin.processor->prepareToPlay (48000.0, 512);

    std::vector<juce::uint8> sysex (300, 0x11);
    sysex.front() = 0xF0;
    sysex.back() = 0xF7;

    juce::MidiBuffer midi;
    std::uint64_t postedBytes = 0;

    for (int i = 0; postedBytes < static_cast<std::uint64_t> (3 * LinkOutput::hostMidiCapacity); ++i)
    {
        // Even events are 300-byte sysex and odd ones note-ons, at positions wrapping within the
        // 512-sample block.
        const auto message = i % 2 == 0 ? juce::MidiMessage (sysex.data(), (int) sysex.size()) : juce::MidiMessage::noteOn (1, i % 128, (juce::uint8) 100);
        midi.addEvent (message, i % 512);
        postedBytes += static_cast<std::uint64_t> (message.getRawDataSize());
    }

    juce::AudioBuffer<float> audio (2, 512);
    HostMidiQueue::Dropped seenByAudioThread;

    {
        // Allocations are counted across processBlock and the first read of the dropped totals,
        // both made on this thread.
        const AllocationCounter counter;
        plugin.processor->processBlock (audio, midi);
        seenByAudioThread = plugin.link().hostMidiDropped();
        EXPECT_EQ (counter.count(), 0u);
    }

    HostMidiQueue::Dropped seenElsewhere;
    // A read from another thread must report the same totals.
    std::thread ([&] { seenElsewhere = plugin.link().hostMidiDropped(); }).join();

    plugin.drainOutput();

    const auto arrived = plugin.simulator->otherMessagesReceived();
    std::uint64_t arrivedBytes = 0;

    for (const auto& message : arrived)
        arrivedBytes += static_cast<std::uint64_t> (message.getRawDataSize());

    EXPECT_GT (seenByAudioThread.messages, 0u);
    // Everything posted either arrived or was counted as dropped, by message and by byte.
    EXPECT_EQ (seenByAudioThread.messages, static_cast<std::uint64_t> (midi.getNumEvents()) - arrived.size());
    EXPECT_EQ (seenByAudioThread.bytes, postedBytes - arrivedBytes);
    EXPECT_EQ (seenElsewhere.messages, seenByAudioThread.messages);
    EXPECT_EQ (seenElsewhere.bytes, seenByAudioThread.bytes);
}

// With no connection nothing is sent or pending, yet the host's note stays in the buffer.
TEST (HostMidi, WithNoOutputStillGoesBackToTheHost)
{
    LinkedPlugin plugin;
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    juce::AudioBuffer<float> audio (2, 64);
    plugin.processor->processBlock (audio, midi);
    plugin.drainOutput();

    EXPECT_EQ (midi.getNumEvents(), 1);
    EXPECT_FALSE (plugin.link().sender().hasPending());
    EXPECT_TRUE (plugin.simulator->arrivals().empty());
}

TEST (Devices, TheSimulatorIsListedAfterTheSystemsDevices)
{
    const auto system = std::make_shared<VirtualMidiDevices>();
    system->addInput ("USB MIDI", "usb-in");
    system->addOutput ("USB MIDI", "usb-out");
    CombinedMidiDevices devices (system, std::make_shared<XerilSimulator>());

    // System devices come first in each list and the simulator after them; an unknown id opens
    // nothing.
    EXPECT_EQ (devices.inputs(), (juce::Array<MidiPortInfo> { MidiPortInfo { "USB MIDI", "usb-in" }, MidiPortInfo { "XERIL Simulator", "xeril-simulator" } }));
    EXPECT_EQ (devices.outputs(), (juce::Array<MidiPortInfo> { MidiPortInfo { "USB MIDI", "usb-out" }, MidiPortInfo { "XERIL Simulator", "xeril-simulator" } }));
    EXPECT_NE (devices.openOutput ("usb-out"), nullptr);
    EXPECT_NE (devices.openOutput ("xeril-simulator"), nullptr);
    EXPECT_EQ (devices.openOutput ("missing"), nullptr);
}

TEST (Devices, AVanishedOutputCanBeReplacedAndAVanishedInputIsNotReached)
{
    WiredPlugin plugin;
    plugin.devices->addOutput ("Other", "other");
    plugin.devices->remove (wire);

    // The input port has gone, so this frame is never applied and does not mark the link answered.
    plugin.receive (frameMessage ({ 0xF0, 0x7D, 0x00, 0x0F, 0x00, 0x08, 0x11, 0xF7 }));
    EXPECT_FALSE (plugin.processor->linkStatus.linkAnswered.load());

    // Reopening the removed output fails and leaves the link with no output, but another port can
    // replace it.
    EXPECT_FALSE (plugin.link().openOutput (wire));
    EXPECT_FALSE (plugin.link().hasOutput());
    EXPECT_TRUE (plugin.link().openOutput ("other"));

    plugin.setPlain ("FLT_RESONANCE", 77);
    plugin.drainOutput();
    ASSERT_EQ (plugin.devices->received ("other").size(), 1u);

    plugin.link().closeInput();
    // Closing the input leaves no open handle on the removed port.
    EXPECT_EQ (plugin.devices->openInputCount (wire), 0);
}
