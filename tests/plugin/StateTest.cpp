/*
 * Checks how the processor saves and restores its host state: a blob of an 8-byte header (four
 * magic bytes, then a little-endian length), the XML text on one line, and a closing zero byte.
 * saveState and restore go through getStateInformation and setStateInformation as a host would.
 * plain and allValues read parameters back as denormalised values so that results can be compared.
 * Restores are checked for what they keep, replace and refuse: malformed blobs leave the state as
 * it was, partial XML changes only the parameters it names, and root attributes replace the tree's
 * properties.
 */
#include "StateBlob.h"

#include "plugin/XerilProcessor.h"
#include "plugin/PluginFactory.h"
#include "presets/PresetStore.h"

#include <gtest/gtest.h>

namespace
{
    juce::MemoryBlock saveState (XerilProcessor& processor)
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return block;
    }


    void restore (XerilProcessor& processor, const juce::MemoryBlock& block)
    {
        processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
    }

    // Converts the parameter's normalised 0..1 value through its range into a plain value; the id
    // must name a parameter of the tree.
    float plain (XerilProcessor& processor, const char* id)
    {
        auto* p = processor.parameterTree.getParameter (id);
        return p->convertFrom0to1 (p->getValue());
    }

    // Keys each value by paramID so that two processors compare with one map equality; parameters
    // that are not RangedAudioParameter are left out.
    std::map<juce::String, float> allValues (XerilProcessor& processor)
    {
        std::map<juce::String, float> values;
        for (auto* p : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
                values[ranged->paramID] = ranged->convertFrom0to1 (ranged->getValue());
        return values;
    }

    // Skips the 8 header bytes and drops 9 bytes in all, the header plus the closing zero, so a
    // 100-byte blob yields 91 bytes of XML text.
    juce::String xmlText (const juce::MemoryBlock& block)
    {
        return juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8,
                                       static_cast<int> (block.getSize()) - 9);
    }

    class PluginState : public ::testing::Test
    {
    protected:
        // Each test starts with no preset folder, so nothing an earlier test saved is found by the
        // next processor.
        void SetUp() override { PresetStore::defaultDirectory().deleteRecursively(); }
    };
}

TEST_F (PluginState, FreshBlobHasTheWrapperLayoutAndTheWorkingValues)
{
    XerilProcessor processor { PluginFactory::standardSetup() };
    const auto block = saveState (processor);
    const auto* bytes = static_cast<const juce::uint8*> (block.getData());

    // Requires at least one byte beyond the header and the trailing zero, so the reads below have
    // a document to look at.
    ASSERT_GT (block.getSize(), 9u);
    // Checks the magic word as one little-endian integer and again by its first and fourth bytes,
    // which pins down the byte order.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes), 0x21324356u);
    EXPECT_EQ (bytes[0], 'V');
    EXPECT_EQ (bytes[3], '!');
    const auto length = juce::ByteOrder::littleEndianInt (bytes + 4);
    // The stored length counts only the XML; adding the 8 header bytes and the closing zero gives
    // the size of the whole block.
    EXPECT_EQ (length + 9, block.getSize());
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    const auto text = xmlText (block);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_FALSE (text.containsChar ('\n'));

    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "Parameters");

    const juce::StringArray workingNames { "presetName", "PresetNumber", "MOD_SLOT", "MOD_PARAM", "OSC_SLOT", "OSC_PARAM",
                                           "EG_SLOT", "EG_PARAM", "LFO_SLOT", "LFO_PARAM", "FLT_PARAM", "version" };
    const juce::StringArray workingValues { "", "", "3", "0", "0", "0", "1", "67", "85", "93", "72", "1.0.0" };
    // The root carries exactly these 12 attributes in this order, holding a fresh instance's
    // working values.
    ASSERT_EQ (xml->getNumAttributes(), 12);
    for (int i = 0; i < 12; ++i)
    {
        EXPECT_EQ (xml->getAttributeName (i), workingNames[i]);
        EXPECT_EQ (xml->getAttributeValue (i), workingValues[i]) << workingNames[i];
    }

    juce::StringArray ids;
    for (auto* child : xml->getChildIterator())
    {
        EXPECT_EQ (child->getTagName(), "PARAM");
        EXPECT_EQ (child->getAttributeName (0), "id");
        EXPECT_EQ (child->getAttributeName (1), "value");
        ids.add (child->getStringAttribute ("id"));
    }

    // There is one PARAM child per parameter, 95 in all, sorted by id; because each id must be
    // strictly greater than the one before it, no id can appear twice.
    ASSERT_EQ (ids.size(), 95);
    EXPECT_EQ (ids[0], "AMP_AMOUNT");
    EXPECT_EQ (ids[94], "VIBR_RATE");
    for (int i = 1; i < ids.size(); ++i)
        EXPECT_LT (ids[i - 1].compare (ids[i]), 0) << ids[i - 1] << " before " << ids[i];

    // Default preset values, written as the framework writes numbers.
    EXPECT_TRUE (text.contains ("<PARAM id=\"FLT_CUTOFF\" value=\"512.0\"/>"));
    EXPECT_TRUE (text.contains ("<PARAM id=\"MOD4_DEST\" value=\"3.0\"/>"));
    EXPECT_TRUE (text.contains ("<PARAM id=\"OSC2_DETUNE\" value=\"512.0\"/>"));
}

TEST_F (PluginState, RoundTripIntoASecondInstance)
{
    XerilProcessor source { PluginFactory::standardSetup() };
    juce::Random random (42);

    // Gives every parameter a pseudo-random normalised value from a fixed seed, so each run sets
    // the same values.
    for (auto* p : source.getParameters())
        p->setValueNotifyingHost (random.nextFloat());

    // These root properties are not parameters, yet they must travel in the blob too.
    source.parameterTree.state.setProperty ("EG_SLOT", 2, nullptr);
    source.parameterTree.state.setProperty ("FLT_PARAM", 77, nullptr);

    const auto block = saveState (source);

    XerilProcessor target { PluginFactory::standardSetup() };
    restore (target, block);

    EXPECT_EQ (allValues (source), allValues (target));
    EXPECT_EQ (target.parameterTree.state.getProperty ("EG_SLOT"), juce::var (2));
    EXPECT_EQ (target.parameterTree.state.getProperty ("FLT_PARAM"), juce::var (77));
    // Saving the restored instance must give the same bytes, so a restore loses nothing that a
    // save writes.
    EXPECT_EQ (saveState (target), block);
}

TEST_F (PluginState, BlobsThatAreNotStateChangeNothing)
{
    XerilProcessor processor { PluginFactory::standardSetup() };
    processor.parameterTree.getParameter ("FLT_CUTOFF")->setValueNotifyingHost (0.25f);
    const auto before = saveState (processor);

    // Each damaged copy starts from the saved blob and breaks one thing.
    auto wrongMagic = before;
    static_cast<char*> (wrongMagic.getData())[0] = 'X';
    auto zeroLength = before;
    std::memset (static_cast<char*> (zeroLength.getData()) + 4, 0, 4);
    auto negativeLength = before;
    // Setting the top bit of the last length byte makes the little-endian length negative when it
    // is read as a signed 32-bit number.
    static_cast<juce::uint8*> (negativeLength.getData())[7] = 0x80;
    auto invalidUtf8 = stateBlob ("<Parameters a=\"xx\"/>");
    // Offset 8 skips the header, and 16 more lands on the second x inside the attribute value,
    // which becomes 0xFF, a byte that is invalid in UTF-8.
    static_cast<juce::uint8*> (invalidUtf8.getData())[8 + 16] = 0xFF;

    const std::vector<std::pair<const char*, juce::MemoryBlock>> cases {
        { "empty", {} },
        { "eight bytes", juce::MemoryBlock (before.getData(), 8) },
        { "wrong magic", wrongMagic },
        { "zero length", zeroLength },
        { "negative length", negativeLength },
        { "not xml", stateBlob ("this is not xml") },
        { "invalid utf-8", invalidUtf8 },
    };

    for (const auto& [name, block] : cases)
    {
        restore (processor, block);
        // Every refused blob must leave the saved bytes exactly as before, including the
        // FLT_CUTOFF value set above.
        EXPECT_EQ (saveState (processor), before) << name;
    }

    // A null pointer with a nonzero size must be refused the same way.
    processor.setStateInformation (nullptr, 100);
    EXPECT_EQ (saveState (processor), before);
}

TEST_F (PluginState, PartialXmlKeepsUnmentionedValuesAndReplacesRootProperties)
{
    XerilProcessor processor { PluginFactory::standardSetup() };
    processor.parameterTree.getParameter ("FLT_RESONANCE")->setValueNotifyingHost (0.75f);
    auto before = allValues (processor);

    // This XML names only one parameter and carries only one root attribute.
    restore (processor, stateBlob ("<?xml version=\"1.0\"?><Parameters version=\"2.0\"><PARAM id=\"FLT_CUTOFF\" value=\"100.0\"/></Parameters>"));

    EXPECT_FLOAT_EQ (plain (processor, "FLT_CUTOFF"), 100.0f);
    auto after = allValues (processor);
    after.erase ("FLT_CUTOFF");
    before.erase ("FLT_CUTOFF");
    // Every parameter except FLT_CUTOFF keeps its value, including the FLT_RESONANCE value set
    // before the restore.
    EXPECT_EQ (after, before);

    const auto& state = processor.parameterTree.state;
    // Root properties are replaced, not merged: only version remains, so working properties such
    // as MOD_SLOT are gone.
    EXPECT_EQ (state.getNumProperties(), 1);
    EXPECT_EQ (state.getProperty ("version"), juce::var ("2.0"));
    EXPECT_FALSE (state.hasProperty ("MOD_SLOT"));

    // Every parameter has its child again: the one restored first, the others appended.
    ASSERT_EQ (state.getNumChildren(), 95);
    EXPECT_EQ (state.getChild (0).getProperty ("id"), juce::var ("FLT_CUTOFF"));
    // The appended children carry the values the parameters already held, here FLT_RESONANCE at
    // 0.75 normalised.
    EXPECT_FLOAT_EQ (static_cast<float> (state.getChildWithProperty ("id", "FLT_RESONANCE").getProperty ("value")),
                     processor.parameterTree.getParameter ("FLT_RESONANCE")->convertFrom0to1 (0.75f));
}

TEST_F (PluginState, RestoreEdgeCases)
{
    XerilProcessor processor { PluginFactory::standardSetup() };

    // The root is not Parameters, one child has no value, one names no parameter, and LFO_RATE
    // appears twice.
    restore (processor, stateBlob ("<Other><PARAM id=\"FLT_CUTOFF\"/><PARAM id=\"NOT_A_PARAM\" value=\"7.0\"/>"
                                     "<PARAM id=\"LFO_RATE\" value=\"10.0\"/><PARAM id=\"LFO_RATE\" value=\"20.0\"/></Other>"));

    // Expects 1023, not the 512 a fresh instance holds, so a child with no value takes the
    // parameter's default rather than keeping its current value.
    EXPECT_FLOAT_EQ (plain (processor, "FLT_CUTOFF"), 1023.0f) << "a child without value means the default";
    EXPECT_FLOAT_EQ (plain (processor, "LFO_RATE"), 20.0f) << "the later duplicate decides";

    const auto text = xmlText (saveState (processor));
    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    // The tree keeps the restored root's tag and any child that matches no parameter, and writes
    // both back on the next save.
    EXPECT_EQ (xml->getTagName(), "Other");
    EXPECT_TRUE (text.contains ("<PARAM id=\"NOT_A_PARAM\" value=\"7.0\"/>"));
}

TEST_F (PluginState, LengthBeyondTheDataParsesWhatIsThere)
{
    XerilProcessor processor { PluginFactory::standardSetup() };
    auto block = stateBlob ("<Parameters><PARAM id=\"AMP_DRIVE\" value=\"33.0\"/></Parameters>");
    // Writes 2^30 into the length field, far more than the blob holds; the restore must still read
    // the XML that is present.
    const juce::uint32 huge = 1u << 30;
    std::memcpy (static_cast<char*> (block.getData()) + 4, &huge, 4);

    restore (processor, block);
    EXPECT_FLOAT_EQ (plain (processor, "AMP_DRIVE"), 33.0f);
}

TEST_F (PluginState, RestoredPresetNameBecomesTheCurrentPreset)
{
    XerilProcessor processor { PluginFactory::standardSetup() };
    auto& presets = *processor.presetStore;

    // The root's presetName attribute becomes the preset store's current preset.
    restore (processor, stateBlob ("<Parameters presetName=\"Bass\"/>"));
    EXPECT_EQ (presets.getCurrentPreset(), "Bass");

    presets.savePreset ("Lead");
    // Saving a preset writes its name into the tree's presetName property, and the saved file
    // carries that name as a root attribute.
    EXPECT_EQ (processor.parameterTree.state.getProperty ("presetName"), juce::var ("Lead"));

    const auto saved = juce::parseXML (presets.presetFile ("Lead"));
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getStringAttribute ("presetName"), "Lead");
}
