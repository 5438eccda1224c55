#include "LinkTestSupport.h"
#include "core/ParameterRecords.h"
#include "plugin/XerilProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <thread>

namespace
{
    // The built bundle, loaded through JUCE's VST3 hosting as a DAW would load it.
    class HostedPlugin : public ::testing::Test
    {
    protected:
        static void SetUpTestSuite()
        {
            format = std::make_unique<juce::VST3PluginFormat>();
            types = std::make_unique<juce::OwnedArray<juce::PluginDescription>>();
            format->findAllTypesForFile (*types, juce::File (XERIL_VST3_BUNDLE).getFullPathName());
        }

        static void TearDownTestSuite()
        {
            types.reset();
            format.reset();
        }

        std::unique_ptr<juce::AudioPluginInstance> create (double sampleRate = 48000.0, int blockSize = 512)
        {
            EXPECT_EQ (types->size(), 1);
            if (types->isEmpty())
                return nullptr;

            juce::String error;
            auto instance = format->createInstanceFromDescription (*types->getFirst(), sampleRate, blockSize, error);
            EXPECT_NE (instance, nullptr) << error;
            return instance;
        }

        static std::unique_ptr<juce::VST3PluginFormat> format;
        static std::unique_ptr<juce::OwnedArray<juce::PluginDescription>> types;
    };

    std::unique_ptr<juce::VST3PluginFormat> HostedPlugin::format;
    std::unique_ptr<juce::OwnedArray<juce::PluginDescription>> HostedPlugin::types;

    // A host's plug-in window: the plug-in's editor in a desktop window of its own.
    class HostWindow final : public juce::DocumentWindow
    {
    public:
        explicit HostWindow (juce::AudioPluginInstance& instance)
            : juce::DocumentWindow (instance.getName(), juce::Colours::black, 0)
        {
            editor.reset (instance.createEditorIfNeeded());

            if (editor != nullptr)
                setContentNonOwned (editor.get(), true);

            setTopLeftPosition (20 + 40 * count++, 20);
            setVisible (true);
        }

        ~HostWindow() override
        {
            clearContentComponent();
            editor.reset();
        }

        // The editor's rectangle on the screen.
        juce::Rectangle<int> editorArea() const { return editor->getScreenBounds(); }

        std::unique_ptr<juce::AudioProcessorEditor> editor;

    private:
        static inline int count = 0;
    };

    // What the X server shows, as a user would see it.
    juce::Image screenshot()
    {
        juce::ChildProcess import;

        if (! import.start ("import -window root png:-", juce::ChildProcess::wantStdOut))
            return {};

        juce::MemoryBlock png;
        juce::MemoryOutputStream out (png, false);

        for (;;)
        {
            char chunk[65536];
            const auto n = import.readProcessOutput (chunk, sizeof (chunk));

            if (n <= 0)
                break;

            out.write (chunk, static_cast<size_t> (n));
        }

        out.flush();
        return juce::ImageFileFormat::loadFrom (png.getData(), png.getSize());
    }

    // Pixels of the link label's "Linked" green inside the editor's area of the screen.
    int linkedGreenPixels (const juce::Image& screen, juce::Rectangle<int> editorArea)
    {
        const juce::Rectangle<int> label (480, 20, 100, 20);
        const auto area = label + editorArea.getPosition();
        const juce::Colour green (0xFF7DF00A);
        auto count = 0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto c = screen.getPixelAt (x, y);
                count += std::abs (c.getRed() - green.getRed()) < 40 && std::abs (c.getGreen() - green.getGreen()) < 40
                      && std::abs (c.getBlue() - green.getBlue()) < 40;
            }

        return count;
    }

    // Lets the windows and the plug-ins' timers run until the condition holds or the time is up.
    bool runUntil (const std::function<bool()>& condition, int timeoutMs)
    {
        for (int waited = 0; waited < timeoutMs; waited += 250)
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil (250);

            if (condition())
                return true;
        }

        return false;
    }

    // Blocks with notes, as a host's audio thread runs them, until stopped.
    class AudioThread
    {
    public:
        explicit AudioThread (juce::AudioPluginInstance& instance)
            : thread ([this, &instance]
              {
                  juce::AudioBuffer<float> buffer (2, 256);
                  juce::MidiBuffer midi;

                  for (int block = 0; ! stop.load(); ++block)
                  {
                      midi.clear();
                      midi.addEvent (juce::MidiMessage::noteOn (1, 36 + block % 48, 0.5f), 0);
                      midi.addEvent (juce::MidiMessage::noteOff (1, 36 + block % 48), 128);
                      instance.processBlock (buffer, midi);
                      ++blocks;
                      std::this_thread::sleep_for (std::chrono::milliseconds (5));
                  }
              })
        {
        }

        ~AudioThread()
        {
            stop = true;
            thread.join();
        }

        std::atomic<int> blocks { 0 };

    private:
        std::atomic<bool> stop { false };
        std::thread thread;
    };

    std::vector<std::pair<int, std::vector<juce::uint8>>> eventsOf (const juce::MidiBuffer& midi)
    {
        std::vector<std::pair<int, std::vector<juce::uint8>>> events;
        for (const auto m : midi)
            events.push_back ({ m.samplePosition, std::vector<juce::uint8> (m.data, m.data + m.numBytes) });
        return events;
    }

    // What is automatable, as a host's automation list shows it.
    juce::Array<juce::AudioProcessorParameter*> automatableParameters (const juce::AudioProcessor& processor)
    {
        juce::Array<juce::AudioProcessorParameter*> result;
        for (auto* parameter : processor.getParameters())
            if (parameter->isAutomatable())
                result.add (parameter);
        return result;
    }

    // The value of each controller, pitch bend and channel pressure in a block, by status byte and
    // controller number (-1 for the others).
    std::map<std::pair<int, int>, int> valuesByControl (const juce::MidiBuffer& midi)
    {
        std::map<std::pair<int, int>, int> values;

        for (const auto m : midi)
        {
            const auto message = m.getMessage();
            const auto value = message.isController()  ? message.getControllerValue()
                             : message.isPitchWheel()  ? message.getPitchWheelValue()
                                                        : message.getChannelPressureValue();
            values[{ m.data[0], message.isController() ? message.getControllerNumber() : -1 }] = value;
        }

        return values;
    }
}

TEST_F (HostedPlugin, IdentityAsTheHostSeesIt)
{
    ASSERT_EQ (types->size(), 1);
    const auto& d = *types->getFirst();

    EXPECT_EQ (d.name, "XERIL Control");
    EXPECT_EQ (d.manufacturerName, "Quenthal");
    EXPECT_EQ (d.version, "1.0.0");
    EXPECT_EQ (d.category, "Instrument|Synth");
    EXPECT_TRUE (d.isInstrument);
    EXPECT_EQ (d.numInputChannels, 0);
    EXPECT_EQ (d.numOutputChannels, 2);
    EXPECT_EQ (d.pluginFormatName, "VST3");

    const auto instance = create();
    ASSERT_NE (instance, nullptr);
    EXPECT_TRUE (instance->acceptsMidi());
    EXPECT_TRUE (instance->producesMidi());
    EXPECT_TRUE (instance->hasEditor());
    EXPECT_EQ (instance->getBusCount (true), 0);
    EXPECT_EQ (instance->getBusCount (false), 1);
}

TEST_F (HostedPlugin, AutomatableParametersInHostOrderPlusTheWrapperBypass)
{
    const auto instance = create();
    ASSERT_NE (instance, nullptr);

    // The parameters that carry MIDI controllers are not automatable, so hosts leave them out.
    const auto parameters = automatableParameters (*instance);
    constexpr int numParameters = ParameterRecords::numRows;
    ASSERT_EQ (parameters.size(), numParameters + 1);

    for (int i = 0; i < numParameters; ++i)
        EXPECT_EQ (parameters[i]->getName (100), parameterRecords[i].name) << "index " << i;

    EXPECT_EQ (parameters[numParameters], instance->getBypassParameter());
}

TEST_F (HostedPlugin, StartsWithTheDefaultPreset)
{
    const auto instance = create();
    ASSERT_NE (instance, nullptr);
    const auto& parameters = instance->getParameters();
    const auto indexOf = [] (const char* id) { return parameterRecords.rowOf (id); };

    struct Case { const char* id; float normalised; const char* text; };
    const Case cases[] = {
        { "FLT_CUTOFF", 512.0f / 1023.0f, "50" },  { "FLT_RESONANCE", 830.0f / 1023.0f, "80" },
        { "MOD4_DEST", 3.0f / 7.0f, "OSC FREQ" },  { "KBD_MODE", 1.0f / 3.0f, "DUO" },
        { "OSC1_WAVEMODE", 1.0f / 3.0f, "PULSE" }, { "LFO_SLOPE", 512.0f / 1023.0f, "0" },
        { "EG1_HOLD", 0.0f, "0" },
    };

    for (const auto& c : cases)
    {
        auto* p = parameters[indexOf (c.id)];
        EXPECT_NEAR (p->getValue(), c.normalised, 1.0e-6f) << c.id;
        EXPECT_EQ (p->getCurrentValueAsText(), c.text) << c.id;
    }
}

TEST_F (HostedPlugin, ProcessesSilenceAndHandsMidiBackAtEveryRateAndBlockSize)
{
    for (const double sampleRate : { 44100.0, 48000.0, 96000.0 })
    {
        const auto instance = create (sampleRate, 2048);
        ASSERT_NE (instance, nullptr);
        instance->prepareToPlay (sampleRate, 2048);

        for (const int blockSize : { 1, 2, 17, 64, 128, 500, 512, 1024, 2048 })
        {
            juce::AudioBuffer<float> buffer (2, blockSize);
            for (int ch = 0; ch < 2; ++ch)
                juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.25f, blockSize);

            // What VST3 carries as events: notes, poly pressure and SysEx. parameterRecords travel as
            // mapped parameters, below.
            const juce::uint8 sysex[] = { 0xF0, 0x7D, 0x00, 0x20, 0x00, 0x04, 0x00, 0xF7 };
            juce::MidiBuffer midi;
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), 0);
            midi.addEvent (juce::MidiMessage::aftertouchChange (1, 60, 70), blockSize / 2);
            midi.addEvent (sysex, sizeof (sysex), blockSize / 2);
            midi.addEvent (juce::MidiMessage::noteOff (1, 60), blockSize - 1);
            const auto sent = eventsOf (midi);

            instance->processBlock (buffer, midi);

            EXPECT_EQ (buffer.getMagnitude (0, blockSize), 0.0f) << sampleRate << " Hz, " << blockSize;
            EXPECT_EQ (eventsOf (midi), sent) << sampleRate << " Hz, " << blockSize;
        }

        instance->releaseResources();
    }
}

TEST_F (HostedPlugin, ControllersPitchBendAndPressureOnEveryChannelReachTheInstrumentAndComeBack)
{
    const auto instance = create (48000.0, 256);
    ASSERT_NE (instance, nullptr);
    instance->prepareToPlay (48000.0, 256);

    // The hosted instance's ports are in its own module, out of the test's reach; the instrument's
    // side is checked on an instance built here, fed with exactly what the hosted one received,
    // its sender on a manual clock and a simulator that records what reaches it.
    LinkedPlugin instrumentSide;
    instrumentSide.connect();
    juce::AudioBuffer<float> audio (2, 256);

    // The host hands a mapped value over as a float: the ends and the centre of the bend come out
    // exact, a bend just under the top may come out a step higher.
    const int bends[] = { 0, 8192, 16383, 1, 8191, 8193, 16382 };
    const auto isExactBend = [] (int bend) { return bend == 0 || bend == 8192 || bend == 16383; };

    size_t forwarded = 0;

    // Over the rounds every controller of every channel takes every value, one value per
    // controller and block, as the host's mapping delivers them. JUCE's wrapper hands at most 2048
    // events a block back to the host, so the channels take two blocks.
    for (int round = 0; round < 128; ++round)
    {
        for (const int firstChannel : { 1, 9 })
        {
            juce::MidiBuffer midi;

            for (int channel = firstChannel; channel < firstChannel + 8; ++channel)
            {
                for (int number = 0; number < 128; ++number)
                    midi.addEvent (juce::MidiMessage::controllerEvent (channel, number, (round + number + channel) % 128), 0);

                midi.addEvent (juce::MidiMessage::pitchWheel (channel, bends[(round + channel) % 7]), 0);
                midi.addEvent (juce::MidiMessage::channelPressureChange (channel, (round + 5 * channel) % 128), 0);
            }

            const auto sent = valuesByControl (midi);
            instance->processBlock (audio, midi);
            const auto back = valuesByControl (midi);
            const auto where = "round " + std::to_string (round) + ", channels from " + std::to_string (firstChannel);

            ASSERT_EQ (midi.getNumEvents(), static_cast<int> (sent.size())) << where;
            ASSERT_EQ (back.size(), sent.size()) << where;

            for (const auto& [control, value] : sent)
            {
                const auto isBend = (control.first & 0xF0) == 0xE0;
                const auto tolerance = isBend && ! isExactBend (value) ? 1 : 0;
                ASSERT_EQ (back.count (control), 1u) << where << ", status " << control.first << ", number " << control.second;
                EXPECT_NEAR (back.at (control), value, tolerance) << where << ", status " << control.first << ", number " << control.second;
            }

            // What the plug-in received goes to the instrument whole, in the same order, and only
            // once; the simulator keeps the latest messages.
            const auto received = eventsOf (midi);
            instrumentSide.processor->processBlock (audio, midi);
            instrumentSide.drainOutput();
            forwarded += received.size();
            const auto arrived = instrumentSide.simulator->otherMessagesReceived();
            ASSERT_EQ (arrived.size(), std::min (forwarded, TestSimulator::recordLimit)) << where;

            for (size_t i = 0; i < received.size(); ++i)
                ASSERT_EQ (bytesOf (arrived[arrived.size() - received.size() + i]), received[i].second) << where << ", message " << i;
        }
    }

    instance->releaseResources();
}

TEST_F (HostedPlugin, StateRestoresIntoASecondInstance)
{
    const auto first = create();
    ASSERT_NE (first, nullptr);
    juce::Random random (7);

    for (int i = 0; i < 95; ++i)
        first->getParameters()[i]->setValueNotifyingHost (random.nextFloat());

    juce::MemoryBlock state;
    first->getStateInformation (state);
    ASSERT_GT (state.getSize(), 100u);

    const auto second = create();
    ASSERT_NE (second, nullptr);
    second->setStateInformation (state.getData(), static_cast<int> (state.getSize()));

    // The host caches what it sent; the text is the plug-in's reading of a value, snapped to
    // the parameter's steps, so equal texts mean equal plug-in values.
    for (int i = 0; i < 95; ++i)
        EXPECT_EQ (second->getParameters()[i]->getCurrentValueAsText(), first->getParameters()[i]->getCurrentValueAsText())
            << "index " << i;

    juce::MemoryBlock restored;
    second->getStateInformation (restored);
    EXPECT_EQ (restored, state);
}

TEST_F (HostedPlugin, EditorOpensInAWindowAndLinksToTheSimulatorWhileAudioRuns)
{
    const auto instance = create (48000.0, 256);
    ASSERT_NE (instance, nullptr);
    instance->prepareToPlay (48000.0, 256);
    AudioThread audio (*instance);

    for (int round = 0; round < 4; ++round)
    {
        HostWindow window (*instance);
        ASSERT_NE (window.editor, nullptr);
        EXPECT_EQ (window.editor->getWidth(), 1000);
        EXPECT_EQ (window.editor->getHeight(), 670);

        // The ports open at the panel's first tick and the link shows at the next check; a
        // reopened editor shows it at once.
        EXPECT_TRUE (runUntil ([&] { return linkedGreenPixels (screenshot(), window.editorArea()) > 20; }, 5000))
            << "round " << round;
    }

    EXPECT_GT (audio.blocks.load(), 0);
    instance->releaseResources();
}

TEST_F (HostedPlugin, TwoInstancesWithOpenEditorsAndOneClosed)
{
    const auto first = create();
    const auto second = create();
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);

    auto firstWindow = std::make_unique<HostWindow> (*first);
    HostWindow secondWindow (*second);

    const auto bothLinked = [&]
    {
        const auto screen = screenshot();
        return linkedGreenPixels (screen, firstWindow->editorArea()) > 20
            && linkedGreenPixels (screen, secondWindow.editorArea()) > 20;
    };

    ASSERT_TRUE (runUntil (bothLinked, 5000));

    const auto area = secondWindow.editorArea();
    const auto before = screenshot().getClippedImage (area);
    firstWindow.reset();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (500);
    const auto after = screenshot().getClippedImage (area);

    // The remaining window draws as before, and is still linked.
    auto differing = 0;

    for (int y = 0; y < before.getHeight(); ++y)
        for (int x = 0; x < before.getWidth(); ++x)
            differing += before.getPixelAt (x, y) != after.getPixelAt (x, y);

    EXPECT_EQ (differing, 0);
    EXPECT_GT (linkedGreenPixels (screenshot(), secondWindow.editorArea()), 20);
}
