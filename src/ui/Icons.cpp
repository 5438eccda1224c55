#include "ui/Icons.h"

#include <BinaryData.h>

#include <map>

namespace
{
struct IconEntry
{
    const char* data;
    int size;
    const char* fileName;
    const char* actionTitle;
};

IconEntry entryFor (IconId id)
{
    switch (id)
    {
        case IconId::midiReceive: return { BinaryData::midireceive_svg, BinaryData::midireceive_svgSize, "midireceive.svg", "Request all values from the instrument" };
        case IconId::midiSend:    return { BinaryData::midisend_svg, BinaryData::midisend_svgSize, "midisend.svg", "Send all values to the instrument" };
        case IconId::bin:         return { BinaryData::bin_svg, BinaryData::bin_svgSize, "bin.svg", "Delete preset" };
        case IconId::load:        return { BinaryData::load_svg, BinaryData::load_svgSize, "load.svg", "Import preset file" };
        case IconId::previous:    return { BinaryData::previous_svg, BinaryData::previous_svgSize, "previous.svg", "Previous preset" };
        case IconId::save:        return { BinaryData::save_svg, BinaryData::save_svgSize, "save.svg", "Save preset" };
        case IconId::next:        return { BinaryData::next_svg, BinaryData::next_svgSize, "next.svg", "Next preset" };
    }

    return { nullptr, 0, "", "" };
}
} // namespace

namespace
{
// Parsing the SVG documents was a tenth of the cost of opening the window, so each is parsed once
// (on the message thread, where icons are made) and copied from then on. The parsed drawables are
// components, so they go when JUCE shuts down, not with the program's statics.
class ParsedIcons final : private juce::DeletedAtShutdown
{
public:
    ~ParsedIcons() override { clearSingletonInstance(); }

    std::unique_ptr<juce::Drawable> copyOf (IconId id)
    {
        auto& master = parsed[id];

        if (master == nullptr)
        {
            const auto entry = entryFor (id);

            if (entry.data == nullptr)
                return {};

            master = juce::Drawable::createFromImageData (entry.data, static_cast<size_t> (entry.size));
        }

        return master != nullptr ? master->createCopy() : nullptr;
    }

    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (ParsedIcons)

private:
    std::map<IconId, std::unique_ptr<juce::Drawable>> parsed;
};

JUCE_IMPLEMENT_SINGLETON (ParsedIcons)
} // namespace

std::unique_ptr<juce::Drawable> createIcon (IconId id)
{
    JUCE_ASSERT_MESSAGE_THREAD
    return ParsedIcons::getInstance()->copyOf (id);
}

juce::String iconActionTitle (IconId id)
{
    return entryFor (id).actionTitle;
}

juce::String iconFileName (IconId id)
{
    return entryFor (id).fileName;
}
