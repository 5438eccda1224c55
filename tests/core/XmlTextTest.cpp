/*
 * Tests XmlText::parse. It must refuse documents that hang the library's parser, accept
 * well-formed UTF-8 whatever encoding is declared, and return null for malformed, invalid-UTF-8 or
 * over-deep input. One test feeds the hanging documents through each way outside XML reaches the
 * processor: a preset file, an imported file and a state blob. It checks that the parameter state
 * is left as it was. The last test checks that attributes, entities, CDATA and child elements
 * survive parsing and conversion to a ValueTree.
 */
#include "StateBlob.h"

#include "core/PluginProcessor.h"
#include "core/XmlText.h"
#include "plugin/PluginFactory.h"
#include "presets/PresetManager.h"

#include <gtest/gtest.h>

namespace
{
    // Documents on which JUCE 7.0.5's parser never returns.
    const char* const hangingDocuments[] = {
        "<A><?\?>?",
        "<?xml version=\"1.0\"?><A><?\?>?",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Parameters><?\?>?",
    };

    // The size is passed explicitly, so zero bytes embedded in the string stay inside the range
    // handed to the parser.
    std::unique_ptr<juce::XmlElement> parseText (const std::string& text)
    {
        return XmlText::parse (text.data(), text.size());
    }

    // Builds depth levels of nested elements; depth 2 gives <a><a></a></a>. It is used at
    // XmlText::maxDepth and one past it.
    std::string nested (int depth)
    {
        std::string text;
        for (int i = 0; i < depth; ++i)
            text += "<a>";
        for (int i = 0; i < depth; ++i)
            text += "</a>";
        return text;
    }
}

TEST (XmlText, DocumentsThatHangJucesParserAreRefused)
{
    for (const auto* text : hangingDocuments)
        EXPECT_EQ (parseText (text), nullptr) << text;
}

// The state is captured once before the loop, so each hanging document must leave it unchanged
// whether it arrives through loadPreset, importPreset or setStateInformation.
TEST (XmlText, HangingDocumentsChangeNothingWhereverOutsideXmlComesIn)
{
    MyPluginAudioProcessor processor { PluginFactory::standardSetup() };
    auto& presets = *processor.presetManager;
    const auto before = processor.parameterTree.copyState().toXmlString();

    // A temporary file outside the preset folder stands for an import from elsewhere; it is
    // deleted after the loop.
    const auto outside = juce::File::createTempFile ("xml");
    for (const auto* text : hangingDocuments)
    {
        presets.folder().getChildFile ("Hang.preset").replaceWithText (text);
        EXPECT_FALSE (presets.loadPreset ("Hang")) << text;

        outside.replaceWithText (text);
        EXPECT_FALSE (presets.importPreset (outside)) << text;

        const auto blob = stateBlob (text);
        processor.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));

        EXPECT_EQ (processor.parameterTree.copyState().toXmlString(), before) << text;
    }
    outside.deleteFile();
}

TEST (XmlText, AcceptsWellFormedUtf8WhateverTheDeclaration)
{
    // A null tag marks a document that must be refused; any other tag means parsing must succeed
    // with that root. The zero-byte case builds an 8-byte string so the bytes after the zero are
    // really passed in.
    const struct { const char* name; std::string text; const char* tag; } cases[] = {
        { "bare element", "<P a=\"1\"/>", "P" },
        { "declaration and CR LF", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<P>\r\n</P>\r\n", "P" },
        { "byte order mark", "\xEF\xBB\xBF<P/>", "P" },
        { "another declared encoding", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><P a=\"\xC3\xA9\"/>", "P" },
        { "comments, doctype and instructions", "<!DOCTYPE P><!-- c --><?pi x?><P><!-- c --></P><!-- c -->", "P" },
        { "text after the root element", "<P/>trailing <junk", "P" },
        { "ends at the first zero byte", std::string ("<P/>\0<<<", 8), "P" },
        { "the deepest nesting allowed", nested (XmlText::maxDepth), "a" },
        { "empty", "", nullptr },
        { "not xml", "this is not xml", nullptr },
        { "unclosed", "<P><PARAM id=\"x\"/>", nullptr },
        { "mismatched end tag", "<P><Q></P></Q>", nullptr },
        { "invalid utf-8", "<P a=\"\xFF\"/>", nullptr },
        { "invalid utf-8 in a comment", "<P><!-- \xC3 --></P>", nullptr },
        { "control character", "<P>\x01</P>", nullptr },
        { "undefined entity", "<P a=\"&nothing;\"/>", nullptr },
        { "nested too deep", nested (XmlText::maxDepth + 1), nullptr },
    };

    for (const auto& c : cases)
    {
        const auto xml = parseText (c.text);

        if (c.tag == nullptr)
            EXPECT_EQ (xml, nullptr) << c.name;
        else if (xml == nullptr)
            ADD_FAILURE() << c.name;
        else
            EXPECT_EQ (xml->getTagName(), c.tag) << c.name;
    }
}

TEST (XmlText, KeepsAttributesTextAndStructure)
{
    const auto xml = parseText ("<Parameters version=\"2\" note=\"a &amp; b&#10;&lt;c&gt; &#x263A;\">"
                                "  <PARAM id=\"FLT_CUTOFF\" value=\"100.0\"/>\n"
                                "  <Text>one <![CDATA[<two>]]> three</Text>"
                                "  <PARAM id=\"LFO_RATE\"/>"
                                "</Parameters>");
    ASSERT_NE (xml, nullptr);

    EXPECT_EQ (xml->getNumAttributes(), 2);
    EXPECT_EQ (xml->getAttributeName (0), "version");
    // Named entities, a decimal newline reference and a hex character reference must all be
    // decoded, the last into its UTF-8 bytes.
    EXPECT_EQ (xml->getStringAttribute ("note"), juce::String::fromUTF8 ("a & b\n<c> \xE2\x98\xBA"));

    ASSERT_EQ (xml->getNumChildElements(), 3) << "whitespace between elements is no text";
    EXPECT_EQ (xml->getChildElement (0)->getStringAttribute ("value"), "100.0");
    EXPECT_EQ (xml->getChildElement (1)->getAllSubText(), "one <two> three");
    EXPECT_EQ (xml->getChildElement (2)->getStringAttribute ("id"), "LFO_RATE");

    // The attribute must still be the string 100.0 after conversion to a ValueTree, the form the
    // parameter state takes.
    const auto tree = juce::ValueTree::fromXml (*xml);
    EXPECT_EQ (tree.getChildWithProperty ("id", "FLT_CUTOFF").getProperty ("value"), juce::var ("100.0"));
}
