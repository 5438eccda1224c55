#include "FuzzSupport.h"

#include "plugin/XerilProcessor.h"
#include "plugin/PluginFactory.h"
#include "link/HardwareLink.h"

#include <cstdint>

namespace
{
    // An editor stand-in, so that every editor-bound update is also exercised.
    class QuietView final : public LinkView
    {
    public:
        void flashSendIcon() override {}
        void flashReceiveIcon() override {}
        void refreshControl (int, float) override {}
        void markPresetModified() override {}
        void refreshModulationCaption (int) override {}
    };
}

// Arbitrary bytes as messages from the instrument's port. The first byte chooses between the raw
// bytes as one message and the bytes wrapped as frames of the protocol, so that both the parser's
// rejections and every address and type of the map are reached.
int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static QuietView view;
    static XerilProcessor processor { PluginFactory::standardSetup() };
    static const bool registered = [] { processor.hardwareLink->setView (&view); return true; }();
    juce::ignoreUnused (registered);

    if (size < 2)
        return 0;

    auto& link = *processor.hardwareLink;

    if ((data[0] & 1) == 0)
    {
        link.handleIncomingMidiMessage (nullptr, juce::MidiMessage (data + 1, static_cast<int> (size - 1)));
    }
    else
    {
        for (std::size_t i = 1; i + 4 <= size; i += 4)
        {
            const std::uint8_t frame[] = { 0xF0, 0x7D, 0x00, static_cast<std::uint8_t> (data[i] & 0x7F),
                                           static_cast<std::uint8_t> (data[i + 1] & 0x7F), static_cast<std::uint8_t> (data[i + 2] & 0x7F),
                                           static_cast<std::uint8_t> (data[i + 3] & 0x7F), 0xF7 };
            link.handleIncomingMidiMessage (nullptr, juce::MidiMessage (frame, static_cast<int> (sizeof (frame))));
        }
    }

    link.applyReceivedFrames();
    link.deliverViewUpdates();
    return 0;
}
