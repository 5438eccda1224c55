/*
 * Tests XmlText::parse, which reads XML coming from outside the plug-in, and checks that preset
 * loading, importing and state restore all refuse what it refuses. parse takes a pointer, a size
 * and an InputLimits of four counts (bytes, elements, attributes, nesting depth). It returns a
 * reading whose xml is null when the text is refused, with whyRefused giving the reason. The cases
 * cover documents that hang JUCE's parser, well-formed text under any declaration, what a reading
 * keeps, each limit at and one past its bound, and a hundred thousand elements arriving by every
 * outside route.
 */
#include "StateBlob.h"

#include "plugin/XerilProcessor.h"
#include "core/XmlText.h"
#include "plugin/PluginFactory.h"
#include "presets/PresetStore.h"

#include <gtest/gtest.h>

namespace
{
    // Documents on which JUCE 7.0.5's parser never returns.
    const char* const hangingDocuments[] = {
        "<A><?\?>?",
        "<?xml version=\"1.0\"?><A><?\?>?",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Parameters><?\?>?",
    };

    // Limits of this test's own, set by hand.
    constexpr InputLimits roomy { 64 * 1024, 1000, 10, 8 };

    // Returns only the parsed element, so a null result means the text was refused.
    std::unique_ptr<juce::XmlElement> parseText (const std::string& text, const InputLimits& limits = roomy)
    {
        return XmlText::parse (text.data(), text.size(), limits).xml;
    }

    // Builds depth nested a elements with nothing inside: nested(8) is 8 levels, the most the
    // roomy limits allow, and nested(9) is one level too many.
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

// Each hanging document arrives three ways: as a file in the preset folder, as an outside file to
// import, and as a host state blob.
TEST (XmlText, HangingDocumentsChangeNothingWhereverOutsideXmlComesIn)
{
    XerilProcessor processor { PluginFactory::standardSetup() };
    auto& presets = *processor.presetStore;
    // The tree written out as XML text is the yardstick, since any restore that got through would
    // change it.
    const auto before = processor.parameterTree.copyState().toXmlString();

    const auto outside = juce::File::createTempFile ("xml");
    for (const auto* text : hangingDocuments)
    {
        // The file is overwritten on each pass, so the load always reads the current document.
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
    // A null tag means the text must be refused; otherwise it must parse with that root tag. The
    // declared ISO-8859-1 is not acted on, because the attribute bytes are read as UTF-8 either
    // way. The zero-byte case builds an 8-byte string so that the zero and the junk after it are
    // really passed in.
    const struct { const char* name; std::string text; const char* tag; } cases[] = {
        { "bare element", "<P a=\"1\"/>", "P" },
        { "declaration and CR LF", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<P>\r\n</P>\r\n", "P" },
        { "byte order mark", "\xEF\xBB\xBF<P/>", "P" },
        { "another declared encoding", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><P a=\"\xC3\xA9\"/>", "P" },
        { "comments, doctype and instructions", "<!DOCTYPE P><!-- c --><?pi x?><P><!-- c --></P><!-- c -->", "P" },
        { "text after the root element", "<P/>trailing <junk", "P" },
        { "ends at the first zero byte", std::string ("<P/>\0<<<", 8), "P" },
        { "the deepest nesting allowed", nested (8), "a" },
        { "empty", "", nullptr },
        { "not xml", "this is not xml", nullptr },
        { "unclosed", "<P><PARAM id=\"x\"/>", nullptr },
        { "mismatched end tag", "<P><Q></P></Q>", nullptr },
        { "invalid utf-8", "<P a=\"\xFF\"/>", nullptr },
        { "invalid utf-8 in a comment", "<P><!-- \xC3 --></P>", nullptr },
        { "control character", "<P>\x01</P>", nullptr },
        { "undefined entity", "<P a=\"&nothing;\"/>", nullptr },
        { "nested too deep", nested (9), nullptr },
    };

    for (const auto& c : cases)
    {
        // Every case uses the roomy limits, so the depth limit of 8 is the only limit these cases
        // reach.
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
    // Entities, decimal and hex character references and CDATA must all be decoded into plain
    // text.
    const auto xml = parseText ("<Parameters version=\"2\" note=\"a &amp; b&#10;&lt;c&gt; &#x263A;\">"
                                "  <PARAM id=\"FLT_CUTOFF\" value=\"100.0\"/>\n"
                                "  <Text>one <![CDATA[<two>]]> three</Text>"
                                "  <PARAM id=\"LFO_RATE\"/>"
                                "</Parameters>");
    ASSERT_NE (xml, nullptr);

    EXPECT_EQ (xml->getNumAttributes(), 2);
    EXPECT_EQ (xml->getAttributeName (0), "version");
    EXPECT_EQ (xml->getStringAttribute ("note"), juce::String::fromUTF8 ("a & b\n<c> \xE2\x98\xBA"));

    ASSERT_EQ (xml->getNumChildElements(), 3) << "whitespace between elements is no text";
    EXPECT_EQ (xml->getChildElement (0)->getStringAttribute ("value"), "100.0");
    EXPECT_EQ (xml->getChildElement (1)->getAllSubText(), "one <two> three");
    EXPECT_EQ (xml->getChildElement (2)->getStringAttribute ("id"), "LFO_RATE");

    // After conversion to a ValueTree the value is still the string "100.0", which is what a
    // restore would see.
    const auto tree = juce::ValueTree::fromXml (*xml);
    EXPECT_EQ (tree.getChildWithProperty ("id", "FLT_CUTOFF").getProperty ("value"), juce::var ("100.0"));
}

TEST (XmlText, TextAndElementsKeepTheirOrder)
{
    // Text and elements are mixed at the same level.
    const auto xml = parseText ("<P>one<a/>two<b><c/>deep</b>three</P>");
    ASSERT_NE (xml, nullptr);

    juce::StringArray children;
    // Each text run is a child of its own, so the order of text and elements can be checked.
    for (auto* child : xml->getChildIterator())
        children.add (child->isTextElement() ? child->getText() : child->getTagName());

    EXPECT_EQ (children, juce::StringArray ({ "one", "a", "two", "b", "three" }));
    EXPECT_EQ (xml->getChildByName ("b")->getAllSubText(), "deep");
    EXPECT_EQ (xml->getChildByName ("b")->getChildElement (0)->getTagName(), "c");
}

TEST (XmlText, EachLimitOfTheKindBeingReadRefusesWithItsReason)
{
    // The four counts are bytes, elements, attributes and depth, in that order, matching the
    // refusal texts below.
    constexpr InputLimits small { 200, 5, 3, 3 };

    // The "<a>" and "</a>" tags take 7 bytes, so ofSize(200) fills the other 193 bytes with x for
    // a document of exactly 200 bytes; size must be at least 7.
    const auto ofSize = [] (size_t size)
    {
        return "<a>" + std::string (size - 7, 'x') + "</a>";
    };

    // The element count includes the root, so a with four b children makes 5 elements. An internal
    // document type subset is refused whatever it declares, while the bare DOCTYPE in the test
    // above is accepted.
    const struct { const char* name; std::string text; const char* refusal; } cases[] = {
        { "as many elements as allowed", "<a><b/><b/><b/><b/></a>", nullptr },
        { "one element more", "<a><b/><b/><b/><b/><b/></a>", "more than 5 elements" },
        { "as many attributes as allowed", "<a x='1' y='2' z='3'/>", nullptr },
        { "one attribute more", "<a><b w='0' x='1' y='2' z='3'/></a>", "more than 3 attributes" },
        { "as deep as allowed", "<a><b><c/></b></a>", nullptr },
        { "one level deeper", "<a><b><c><d/></c></b></a>", "nested more than 3 deep" },
        { "as many bytes as allowed", ofSize (200), nullptr },
        { "one byte more", ofSize (201), "larger than 200 bytes" },
        { "an entity that grows the text", "<!DOCTYPE a [<!ENTITY e \"xxxxxxxx\">]><a>&e;&e;</a>", "document type of its own" },
        { "a default attribute for every element", "<!DOCTYPE a [<!ATTLIST b d CDATA 'x'>]><a><b/></a>", "document type of its own" },
        { "unclosed", "<a><b/>", "not well-formed" },
        { "empty", "", "empty" },
    };

    for (const auto& c : cases)
    {
        const auto reading = XmlText::parse (c.text.data(), c.text.size(), small);

        if (c.refusal == nullptr)
        {
            EXPECT_TRUE (reading.ok()) << c.name << ": " << reading.whyRefused;
            // A successful reading leaves whyRefused empty.
            EXPECT_EQ (reading.whyRefused, "") << c.name;
        }
        else
        {
            EXPECT_FALSE (reading.ok()) << c.name;
            EXPECT_TRUE (reading.whyRefused.contains (c.refusal)) << c.name << ": " << reading.whyRefused;
        }
    }
}

TEST (XmlText, AHundredThousandElementsAreRefusedAtOnceWhereverOutsideXmlComesIn)
{
    XerilProcessor processor { PluginFactory::standardSetup() };
    auto& presets = *processor.presetStore;
    const auto before = processor.parameterTree.copyState().toXmlString();

    // Wraps 100,000 copies of one element in a Parameters root.
    const auto manyElements = [] (const std::string& element)
    {
        std::string text = "<Parameters>";
        for (int i = 0; i < 100000; ++i)
            text += element;
        return text + "</Parameters>";
    };

    // Over 3 MB; and 400 KB, as small as 100,000 elements can be.
    const struct { const char* name; std::string text; const char* refusal; } cases[] = {
        { "3 MB", manyElements ("<PARAM id=\"FLT_CUTOFF\" value=\"1.0\"/>"), "larger than" },
        { "400 KB", manyElements ("<a/>"), "elements" },
    };

    // One temporary file is reused for every import and deleted at the end.
    const auto outside = juce::File::createTempFile ("xml");

    for (const auto& c : cases)
    {
        // The clock covers all three routes for a case.
        const auto started = juce::Time::getMillisecondCounterHiRes();

        presets.folder().getChildFile ("Huge.preset").replaceWithData (c.text.data(), c.text.size());
        const auto loaded = presets.loadPreset ("Huge");
        EXPECT_FALSE (loaded.wasOk()) << c.name;
        // The 3 MB case is refused by its size before any element is counted; the 400 KB case
        // passes the size check and is refused by its element count.
        EXPECT_TRUE (loaded.getErrorMessage().contains (c.refusal)) << c.name << ": " << loaded.getErrorMessage();

        outside.replaceWithData (c.text.data(), c.text.size());
        const auto imported = presets.importPreset (outside);
        EXPECT_TRUE (imported.getErrorMessage().contains (c.refusal)) << c.name << ": " << imported.getErrorMessage();

        const auto blob = stateBlob (c.text);
        processor.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));

        // Neither the tree nor the current preset name may change.
        EXPECT_EQ (processor.parameterTree.copyState().toXmlString(), before) << c.name;
        EXPECT_EQ (presets.getCurrentPreset(), "DefaultPreset") << c.name;

        // Far beyond the time this takes (bench_outside_input measures it); JUCE's tree took
        // seconds to build for each of the three.
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 5000.0) << c.name;
    }

    // Deletes the temporary file used by the imports.
    outside.deleteFile();
}
