#include "core/XmlText.h"

#include <cstring>
#include <limits>

namespace XmlText
{
    std::unique_ptr<juce::XmlElement> parse (const void* data, size_t size)
    {
        if (data == nullptr)
            return nullptr;

        const auto* text = static_cast<const char*> (data);

        // The text ends at the first zero byte, as C strings and the state blob's terminator do.
        if (const auto* end = static_cast<const char*> (std::memchr (text, 0, size)))
            size = static_cast<size_t> (end - text);

        const juce::uint8 byteOrderMark[] = { 0xEF, 0xBB, 0xBF };
        if (size >= 3 && std::memcmp (text, byteOrderMark, 3) == 0)
        {
            text += 3;
            size -= 3;
        }

        if (size == 0 || size > static_cast<size_t> (std::numeric_limits<int>::max()))
            return nullptr;

        const auto length = static_cast<int> (size);

        if (! juce::CharPointer_UTF8::isValidString (text, length))
            return nullptr;

        return juce::parseXML (juce::String::fromUTF8 (text, length));
    }

    std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file)
    {
        juce::MemoryBlock bytes;

        if (! file.existsAsFile() || ! file.loadFileAsData (bytes))
            return nullptr;

        return parse (bytes.getData(), bytes.getSize());
    }
}
