#pragma once

#include "core/OutsideInput.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <string>

// Parses XML from bytes that come from outside (a host's state blob, a preset file). JUCE's own
// parser is not safe on such bytes: it reads past its buffer on malformed UTF-8 and loops forever
// on some short malformed documents. The bytes go to expat instead, which is made for untrusted
// input, and the XmlElement is built from what expat reports, so no outside byte reaches JUCE's
// parser.
//
// What is accepted: well-formed XML 1.0 in UTF-8 (whatever encoding it declares), with or without
// a byte order mark, ending at the first zero byte. Anything after the root element is ignored, as
// it always was. Text that is only whitespace is dropped.
//
// The limits of the kind of input being read (its size, its number of elements, the attributes of
// one element and how deep elements nest) are checked while expat reads, so a document far
// beyond them is refused after reading no more than the limits allow, and every later walk of the
// tree, which recurses, stays shallow. A document type with declarations of its own is refused:
// its entities and default attributes could make the tree far larger than the bytes, and nothing
// this program writes has one.
namespace XmlText
{
    // The parsed document, or why it was refused.
    struct Reading
    {
        std::unique_ptr<juce::XmlElement> xml;
        juce::String whyRefused;

        bool ok() const noexcept { return xml != nullptr; }
    };

    Reading parse (const void* data, size_t size, const InputLimits& limits);

    // The file through OutsideInput::readFile, then parsed: a file that cannot be read within the
    // limits says why, as one that is not XML does.
    Reading parseFile (const std::string& path, const InputLimits& limits);
    Reading parseFile (const juce::File& file, const InputLimits& limits);
}
