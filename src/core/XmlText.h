#pragma once

#include <juce_core/juce_core.h>

// Parses XML from bytes that come from outside (a host's state blob, a preset file). JUCE's own
// parser is not safe on such bytes: it reads past its buffer on malformed UTF-8 and loops forever
// on some short malformed documents. The bytes go to expat instead, which is made for untrusted
// input, and the XmlElement is built from what expat reports, so no outside byte reaches JUCE's
// parser.
//
// What is accepted: well-formed XML 1.0 in UTF-8 (whatever encoding it declares), with or without
// a byte order mark, ending at the first zero byte. Anything after the root element is ignored, as
// it always was. Text that is only whitespace is dropped, and elements nested deeper than
// maxDepth are refused, since every later walk of the tree recurses.
namespace XmlText
{
    constexpr int maxDepth = 256;

    std::unique_ptr<juce::XmlElement> parse (const void* data, size_t size);
    std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file);
}
