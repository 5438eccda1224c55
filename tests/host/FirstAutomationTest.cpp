#include "AllocationCounter.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>
#include <public.sdk/source/common/memorystream.h>

#include <lv2/atom/forge.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/patch/patch.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

// A host's audio thread is a thread the plug-in module has never seen when the host's first
// automation reaches it. These tests load the built modules as hosts do (dlopen, the format's own
// entry points) and count the heap allocations on a brand-new thread that makes one call of the
// format's audio callback with a parameter change in it. A library linked into the test program
// cannot show this: only a module loaded at run time reaches its thread-local variables through
// the dynamic loader.
namespace
{
    // Values of the cutoff, 0 to 1023, that the new threads set one after the other; each differs
    // from the one before and from the default preset's, so each is a change.
    constexpr std::array<int, 3> cutoffs { 100, 200, 300 };
    constexpr int blockSize = 256;

    // The value of one parameter in a plug-in state: JUCE's binary XML wrapper around the tree.
    double valueInState (const juce::MemoryBlock& state, const juce::String& id)
    {
        if (state.getSize() < 9)
            return -1.0;

        const auto* text = static_cast<const char*> (state.getData()) + 8;
        const auto xml = juce::parseXML (juce::String::fromUTF8 (text, static_cast<int> (strnlen (text, state.getSize() - 8))));

        if (xml == nullptr)
            return -1.0;

        for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
            if (param->getStringAttribute ("id") == id)
                return param->getDoubleAttribute ("value", -1.0);

        return -1.0;
    }

    // Runs the call on a thread of its own, counting the allocations made on that thread.
    template <typename Call>
    std::size_t allocationsOnANewThread (Call&& call)
    {
        std::size_t allocations = 0;

        std::thread thread ([&]
        {
            const AllocationCounter counter;
            call();
            allocations = counter.count();
        });

        thread.join();
        return allocations;
    }

    //==============================================================================
    // The host's side of a VST3 parameter change: one queue holding one point, at the block's start.
    class OneParameterChange final : public Steinberg::Vst::IParameterChanges,
                                     private Steinberg::Vst::IParamValueQueue
    {
    public:
        OneParameterChange (Steinberg::Vst::ParamID idIn, Steinberg::Vst::ParamValue valueIn) : id (idIn), value (valueIn) {}

        Steinberg::int32 PLUGIN_API getParameterCount() override { return 1; }

        Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData (Steinberg::int32 index) override
        {
            return index == 0 ? this : nullptr;
        }

        Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData (const Steinberg::Vst::ParamID&, Steinberg::int32&) override
        {
            return nullptr;
        }

        // Lives on the host's stack for the one call, so counts no references.
        Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID, void**) override { return Steinberg::kNoInterface; }
        Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
        Steinberg::uint32 PLUGIN_API release() override { return 1; }

    private:
        Steinberg::Vst::ParamID PLUGIN_API getParameterId() override { return id; }
        Steinberg::int32 PLUGIN_API getPointCount() override { return 1; }

        Steinberg::tresult PLUGIN_API getPoint (Steinberg::int32 index, Steinberg::int32& sampleOffset, Steinberg::Vst::ParamValue& pointValue) override
        {
            if (index != 0)
                return Steinberg::kResultFalse;

            sampleOffset = 0;
            pointValue = value;
            return Steinberg::kResultTrue;
        }

        Steinberg::tresult PLUGIN_API addPoint (Steinberg::int32, Steinberg::Vst::ParamValue, Steinberg::int32&) override
        {
            return Steinberg::kResultFalse;
        }

        const Steinberg::Vst::ParamID id;
        const Steinberg::Vst::ParamValue value;
    };

    //==============================================================================
    // A host's URID map. The module maps its URIs while it is created; a lookup of a known URI
    // allocates nothing, so it would not hide in the count if the module mapped on the audio thread.
    class UridMap
    {
    public:
        LV2_URID map (const char* uri)
        {
            const std::lock_guard<std::mutex> guard (lock);
            const auto known = std::find (uris.begin(), uris.end(), uri);

            if (known != uris.end())
                return static_cast<LV2_URID> (known - uris.begin() + 1);

            uris.emplace_back (uri);
            return static_cast<LV2_URID> (uris.size());
        }

        LV2_URID_Map feature { this, [] (LV2_URID_Map_Handle self, const char* uri) { return static_cast<UridMap*> (self)->map (uri); } };

    private:
        std::mutex lock;
        std::vector<std::string> uris;
    };

    // The index of each port of the bundle's Turtle, by its symbol.
    std::map<std::string, uint32_t> portIndices (const juce::File& dspTurtle)
    {
        const auto text = dspTurtle.loadFileAsString().toStdString();
        const std::regex block (R"(\[([^\[\]]*)\])");
        const std::regex index (R"(lv2:index\s+(\d+))");
        const std::regex symbol (R"(lv2:symbol\s+"([^"]+)\")");
        std::map<std::string, uint32_t> result;

        for (auto it = std::sregex_iterator (text.begin(), text.end(), block); it != std::sregex_iterator(); ++it)
        {
            const auto body = (*it)[1].str();
            std::smatch i, s;

            if (std::regex_search (body, i, index) && std::regex_search (body, s, symbol))
                result[s[1].str()] = static_cast<uint32_t> (std::stoul (i[1].str()));
        }

        return result;
    }

    // An atom sequence port's buffer.
    struct alignas (8) AtomBuffer
    {
        LV2_Atom_Sequence* sequence() { return reinterpret_cast<LV2_Atom_Sequence*> (bytes.data()); }
        std::array<uint8_t, 8192> bytes {};
    };
}

TEST (FirstAutomationOnANewThread, Vst3ModuleAllocatesNothing)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, juce::File (XERIL_VST3_BUNDLE).getFullPathName());
    ASSERT_EQ (types.size(), 1);

    // JUCE's hosting creates, connects and activates the plug-in as a DAW does; the audio
    // callback is then made through the module's own interface, so that nothing of the hosting
    // code runs on the counted thread.
    juce::String error;
    const auto instance = format.createInstanceFromDescription (*types.getFirst(), 48000.0, blockSize, error);
    ASSERT_NE (instance, nullptr) << error;
    instance->prepareToPlay (48000.0, blockSize);

    struct ComponentOf final : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
        Steinberg::Vst::IComponent* component = nullptr;
    } visitor;

    instance->getExtensions (visitor);
    auto* component = visitor.component;
    ASSERT_NE (component, nullptr);
    const Steinberg::FUnknownPtr<Steinberg::Vst::IAudioProcessor> processor (component);
    ASSERT_NE (processor, nullptr);

    // The parameter's VST3 ID, as the module's controller tells the host.
    Steinberg::Vst::ParamID cutoff = 0;
    bool found = false;

    for (int i = 0; i < instance->getParameters().size(); ++i)
        if (auto* parameter = instance->getHostedParameter (i); parameter != nullptr && parameter->getName (100) == "FLT Cutoff")
        {
            cutoff = static_cast<Steinberg::Vst::ParamID> (parameter->getParameterID().getLargeIntValue());
            found = true;
        }

    ASSERT_TRUE (found);

    std::array<std::array<float, blockSize>, 2> channels {};
    std::array<float*, 2> channelPointers { channels[0].data(), channels[1].data() };

    for (const auto value : cutoffs)
    {
        OneParameterChange change (cutoff, value / 1023.0);
        Steinberg::Vst::AudioBusBuffers output {};
        output.numChannels = 2;
        output.channelBuffers32 = channelPointers.data();
        Steinberg::Vst::ProcessData data {};
        data.processMode = Steinberg::Vst::kRealtime;
        data.symbolicSampleSize = Steinberg::Vst::kSample32;
        data.numSamples = blockSize;
        data.numOutputs = 1;
        data.outputs = &output;
        data.inputParameterChanges = &change;

        const auto allocations = allocationsOnANewThread ([&] { EXPECT_EQ (processor->process (data), Steinberg::kResultTrue); });
        EXPECT_EQ (allocations, 0u) << "cutoff " << value;

        // The change reached the plug-in: its state holds the new value.
        const Steinberg::IPtr<Steinberg::MemoryStream> stream (new Steinberg::MemoryStream(), false);
        ASSERT_EQ (component->getState (stream), Steinberg::kResultOk);
        const juce::MemoryBlock state (stream->getData(), static_cast<size_t> (stream->getSize()));
        EXPECT_EQ (valueInState (state, "FLT_CUTOFF"), value);
    }

    instance->releaseResources();
}

TEST (FirstAutomationOnANewThread, Lv2ModuleAllocatesNothing)
{
    // The plug-in's binary, as the bundle's manifest names it.
    const juce::File bundle (XERIL_LV2_BUNDLE);
    const auto manifest = bundle.getChildFile ("manifest.ttl").loadFileAsString().toStdString();
    std::smatch binary;
    ASSERT_TRUE (std::regex_search (manifest, binary, std::regex (R"(a lv2:Plugin\s*;\s*lv2:binary\s*<([^>]+)>)")));
    const auto library = bundle.getChildFile (juce::URL::removeEscapeChars (binary[1].str()));
    void* module = dlopen (library.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE (module, nullptr) << dlerror();

    using DescriptorFunction = const LV2_Descriptor* (*) (uint32_t);
    const auto descriptorOf = reinterpret_cast<DescriptorFunction> (dlsym (module, "lv2_descriptor"));
    ASSERT_NE (descriptorOf, nullptr);
    const auto* descriptor = descriptorOf (0);
    ASSERT_NE (descriptor, nullptr);

    UridMap urids;
    const int32_t maxBlockLength = blockSize;
    const LV2_Options_Option options[] {
        { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), urids.map (LV2_ATOM__Int), &maxBlockLength },
        { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
    };
    const LV2_Feature mapFeature { LV2_URID__map, &urids.feature };
    const LV2_Feature optionsFeature { LV2_OPTIONS__options, const_cast<LV2_Options_Option*> (options) };
    const LV2_Feature boundedFeature { LV2_BUF_SIZE__boundedBlockLength, nullptr };
    const LV2_Feature* features[] { &mapFeature, &optionsFeature, &boundedFeature, nullptr };

    const auto bundlePath = bundle.getFullPathName() + "/";
    const auto handle = descriptor->instantiate (descriptor, 48000.0, bundlePath.toRawUTF8(), features);
    ASSERT_NE (handle, nullptr);

    // Every port is connected, as hosts do before running; the control inputs say "enabled".
    const auto ports = portIndices (bundle.getChildFile ("dsp.ttl"));
    ASSERT_EQ (ports.count ("in"), 1u);
    ASSERT_EQ (ports.count ("out"), 1u);
    uint32_t portCount = 0;

    for (const auto& port : ports)
        portCount = std::max (portCount, port.second + 1);

    std::vector<std::array<float, blockSize>> floatPorts (portCount);
    AtomBuffer input, output;

    for (const auto& [symbol, index] : ports)
    {
        floatPorts[index].fill (symbol == "enabled" ? 1.0f : 0.0f);
        descriptor->connect_port (handle, index, symbol == "in"    ? static_cast<void*> (input.sequence())
                                               : symbol == "out"   ? static_cast<void*> (output.sequence())
                                                                   : static_cast<void*> (floatPorts[index].data()));
    }

    descriptor->activate (handle);

    const auto cutoff = urids.map ("https://quenthal.example/plugins/xeril-control:FLT_CUTOFF");
    const auto chunk = urids.map (LV2_ATOM__Chunk);
    LV2_Atom_Forge forge;
    lv2_atom_forge_init (&forge, &urids.feature);

    const auto* stateInterface = static_cast<const LV2_State_Interface*> (descriptor->extension_data (LV2_STATE__interface));
    ASSERT_NE (stateInterface, nullptr);

    for (const auto value : cutoffs)
    {
        // The block's events, written before the thread starts: one patch:Set of the cutoff.
        LV2_Atom_Forge_Frame sequenceFrame, objectFrame;
        lv2_atom_forge_set_buffer (&forge, input.bytes.data(), input.bytes.size());
        lv2_atom_forge_sequence_head (&forge, &sequenceFrame, 0);
        lv2_atom_forge_frame_time (&forge, 0);
        lv2_atom_forge_object (&forge, &objectFrame, 0, urids.map (LV2_PATCH__Set));
        lv2_atom_forge_key (&forge, urids.map (LV2_PATCH__property));
        lv2_atom_forge_urid (&forge, cutoff);
        lv2_atom_forge_key (&forge, urids.map (LV2_PATCH__value));
        lv2_atom_forge_float (&forge, static_cast<float> (value));
        lv2_atom_forge_pop (&forge, &objectFrame);
        lv2_atom_forge_pop (&forge, &sequenceFrame);

        // The output port offers its whole buffer, as hosts do before each run.
        output.sequence()->atom.size = static_cast<uint32_t> (output.bytes.size() - sizeof (LV2_Atom));
        output.sequence()->atom.type = chunk;

        const auto allocations = allocationsOnANewThread ([&] { descriptor->run (handle, blockSize); });
        EXPECT_EQ (allocations, 0u) << "cutoff " << value;

        // The change reached the plug-in: its saved state holds the new value.
        juce::String saved;
        const auto store = [] (LV2_State_Handle target, uint32_t, const void* data, size_t size, uint32_t, uint32_t)
        {
            const auto* text = static_cast<const char*> (data);
            *static_cast<juce::String*> (target) = juce::String::fromUTF8 (text, static_cast<int> (strnlen (text, size)));
            return LV2_STATE_SUCCESS;
        };
        ASSERT_EQ (stateInterface->save (handle, store, &saved, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, features), LV2_STATE_SUCCESS);
        juce::MemoryBlock state;
        ASSERT_TRUE (state.fromBase64Encoding (saved));
        EXPECT_EQ (valueInState (state, "FLT_CUTOFF"), value);
    }

    descriptor->deactivate (handle);
    descriptor->cleanup (handle);
}
