#include "FuzzSupport.h"

#include "StateBlob.h"

#include "plugin/XerilProcessor.h"
#include "core/XmlText.h"
#include "plugin/PluginFactory.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

// Documents far larger than an input can be: the input says which kind of outside XML is read
// and how many times its fragment repeats inside a root element, so that a few bytes become
// megabytes and hundreds of thousands of elements, attributes or levels. Whatever the parser
// accepts must lie within the limits of its kind; and a state blob of it leaves the processor
// able to save its state.
//
// Input: one byte for the kind, two for the repeat count (little-endian, doubled), then the
// fragment.
namespace
{
    const InputLimits kinds[] = { InputLimit::stateBlob, InputLimit::preset, InputLimit::settings,
                                  InputLimit::bank, InputLimit::favourites };

    constexpr size_t largestDocument = 4 * InputLimit::megabyte;

    struct Shape
    {
        int elements = 0, deepest = 0, mostAttributes = 0;

        void measure (const juce::XmlElement& element, int depth)
        {
            if (element.isTextElement())
                return;

            ++elements;
            deepest = std::max (deepest, depth);
            mostAttributes = std::max (mostAttributes, element.getNumAttributes());

            for (auto* child : element.getChildIterator())
                measure (*child, depth + 1);
        }
    };

    void check (bool holds)
    {
        if (! holds)
            std::abort();
    }
}

int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size < 4)
        return 0;

    static XerilProcessor processor { PluginFactory::standardSetup() };

    const auto kind = static_cast<size_t> (data[0]) % std::size (kinds);
    const auto& limits = kinds[kind];
    const std::string fragment (reinterpret_cast<const char*> (data + 3), size - 3);
    const auto wanted = 2 * (static_cast<size_t> (data[1]) | (static_cast<size_t> (data[2]) << 8));
    const auto repeats = std::min (wanted, largestDocument / fragment.size());

    std::string text = "<Root>";
    text.reserve (repeats * fragment.size() + 16);
    for (size_t i = 0; i < repeats; ++i)
        text += fragment;
    text += "</Root>";

    const auto reading = XmlText::parse (text.data(), text.size(), limits);
    check (reading.ok() != reading.whyRefused.isNotEmpty());

    if (reading.ok())
    {
        Shape shape;
        shape.measure (*reading.xml, 1);
        check (text.size() <= limits.maxBytes || std::memchr (text.data(), 0, limits.maxBytes + 1) != nullptr);
        check (shape.elements <= limits.maxElements);
        check (shape.deepest <= limits.maxDepth);
        check (shape.mostAttributes <= limits.maxAttributesPerElement);
    }

    if (kind == 0)
    {
        const auto blob = stateBlob (text);
        processor.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));

        juce::MemoryBlock saved;
        processor.getStateInformation (saved);
        processor.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    }

    return 0;
}
