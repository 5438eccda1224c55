/*
 * Feeds texts and floats that are not finite numbers into every route a value can take: a restored
 * state, a loaded, saved or imported preset, setValue from a host, text typed into a host, and a
 * port channel. It also tests the helpers OutsideNumber, StateValues and WholeNumber, which read
 * or bound such values. The HostileValues fixture empties the preset folder before each test. Its
 * tests set known values, then feed a state whose three bad entries cover a continuous, a switch
 * and a list parameter beside one good resonance value. They expect the three kept, the resonance
 * applied, every parameter finite and any later save written as digits.
 */
#include "HostRecorder.h"
#include "ScratchFolder.h"
#include "StateBlob.h"

#include "core/OutsideNumber.h"
#include "plugin/XerilProcessor.h"
#include "core/PortChoices.h"
#include "core/StateValues.h"
#include "core/WholeNumber.h"
#include "plugin/PluginFactory.h"
#include "presets/PresetStore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// Values written as text by somebody else: what a state, a preset or an import may hold in
// place of a number, and what a host may send a parameter.
namespace
{
    // Digits with an exponent far beyond float range; both this text and its negation must be
    // refused.
    const std::string hugeExponent = "050.0444444444444444444444444e4444444444444444444444444";

    // Texts that are not a finite number: each is refused, and the parameter keeps its value.
    const std::string notNumbers[] = {
        "nan", "NaN", "-nan", "nan(123)", "inf", "-inf", "+inf", "infinity", "INF", hugeExponent, "-" + hugeExponent,
        "1e39", "-1e39", "", " ", "abc", "0x10", "0x1p4", "512abc", "512 1", "1e", "--5", "+-5", "+", ".", "5e+", "١٢",
    };

    // Both signs of quiet NaN, a signalling NaN and both infinities.
    const float nonFinite[] = { std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::quiet_NaN(),
                                std::numeric_limits<float>::signaling_NaN(), std::numeric_limits<float>::infinity(),
                                -std::numeric_limits<float>::infinity() };

    float plain (XerilProcessor& processor, const char* id)
    {
        auto* p = processor.parameterTree.getParameter (id);
        // Plain units of the stored value, after any snapping.
        return p->convertFrom0to1 (p->getValue());
    }

    void setPlain (XerilProcessor& processor, const char* id, float value)
    {
        auto* p = processor.parameterTree.getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    }

    std::string xmlEscaped (const std::string& text)
    {
        // Escapes ampersand and double quote, enough for each text in notNumbers to stay inside
        // one attribute.
        return juce::String (text).replace ("&", "&amp;").replace ("\"", "&quot;").toStdString();
    }

    std::string stateWith (const std::string& cutoffText)
    {
        // The same text goes into a continuous, a switch and a list parameter, with
        // FLT_RESONANCE=77.0 as a good value beside them.
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Parameters presetName=\"\">"
               "<PARAM id=\"FLT_CUTOFF\" value=\"" + xmlEscaped (cutoffText) + "\"/>"
               "<PARAM id=\"OSC1_RETRIG\" value=\"" + xmlEscaped (cutoffText) + "\"/>"
               "<PARAM id=\"KBD_MODE\" value=\"" + xmlEscaped (cutoffText) + "\"/>"
               "<PARAM id=\"FLT_RESONANCE\" value=\"77.0\"/></Parameters>";
    }

    juce::String savedXml (XerilProcessor& processor)
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        // Skips the block's first 8 bytes and its last byte, leaving the XML text.
        return juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, static_cast<int> (block.getSize()) - 9);
    }

    // Every value of a saved state or preset is written as digits.
    void expectOnlyNumbersIn (const juce::String& savedXml, const std::string& text)
    {
        const auto root = juce::parseXML (savedXml);
        ASSERT_NE (root, nullptr);

        for (auto* child : root->getChildIterator())
        {
            const auto value = child->getStringAttribute ("value");
            // nan, inf and the empty string all fail this check; digits, point, minus and e are
            // what a written number uses.
            EXPECT_TRUE (value.isNotEmpty() && value.containsOnly ("0123456789.-e")) << value << " after \"" << text << "\"";
        }
    }

    void expectEveryParameterFinite (XerilProcessor& processor, const std::string& text)
    {
        for (auto* p : processor.getParameters())
            EXPECT_TRUE (std::isfinite (p->getValue())) << p->getName (64) << " after \"" << text << "\"";
    }

    class HostileValues : public ::testing::Test
    {
    protected:
        // Earlier preset files would otherwise change what load, save and import find.
        void SetUp() override { PresetStore::defaultDirectory().deleteRecursively(); }

        // Values that none of the texts could give by accident.
        void setKnownValues (XerilProcessor& processor)
        {
            // No text can produce these values; resonance starts at 5, so reading 77 later proves
            // the good entry was applied.
            setPlain (processor, "FLT_CUTOFF", 300.0f);
            setPlain (processor, "OSC1_RETRIG", 1.0f);
            setPlain (processor, "KBD_MODE", 2.0f);
            setPlain (processor, "FLT_RESONANCE", 5.0f);
        }

        void expectKnownValuesKept (XerilProcessor& processor, const std::string& text)
        {
            EXPECT_EQ (plain (processor, "FLT_CUTOFF"), 300.0f) << "\"" << text << "\"";
            EXPECT_EQ (plain (processor, "OSC1_RETRIG"), 1.0f) << "\"" << text << "\"";
            EXPECT_EQ (plain (processor, "KBD_MODE"), 2.0f) << "\"" << text << "\"";
            EXPECT_EQ (plain (processor, "FLT_RESONANCE"), 77.0f) << "the good value beside \"" << text << "\"";
            expectEveryParameterFinite (processor, text);
        }
    };
}

TEST (OutsideNumber, ReadsDecimalNumbersAsTheyAreWritten)
{
    struct Case { const char* text; float number; };
    // Accepted forms include surrounding whitespace, a leading plus, exponents in either case, a
    // bare leading or trailing point, and 3.4e38 just below float's maximum (1e39 in notNumbers is
    // refused). The long third reads as exactly the float nearest 1/3.
    const Case cases[] = {
        { "511.0", 511.0f }, { "0", 0.0f }, { "-3", -3.0f }, { "+3", 3.0f }, { " 100.5\t", 100.5f }, { "1e2", 100.0f },
        { "1E+2", 100.0f }, { ".5", 0.5f }, { "5.", 5.0f }, { "0.3333333432674408", 1.0f / 3.0f }, { "2000", 2000.0f },
        { "3.4e38", 3.4e38f },
    };

    for (const auto& c : cases)
    {
        const auto number = OutsideNumber::readFloat (c.text);
        ASSERT_TRUE (number.has_value()) << c.text;
        EXPECT_EQ (*number, c.number) << c.text;
    }
}

TEST (OutsideNumber, RefusesWhatIsNotAFiniteNumber)
{
    for (const auto& text : notNumbers)
        EXPECT_FALSE (OutsideNumber::readFloat (juce::String::fromUTF8 (text.c_str())).has_value()) << text;
}

TEST (OutsideNumber, ReadsWholeNumbersOnlyWithinInt)
{
    // Whole numbers only: int's maximum reads, one past it either way is refused, and so are a
    // point, a suffix and hex.
    EXPECT_EQ (OutsideNumber::readInt (" 7 "), 7);
    EXPECT_EQ (OutsideNumber::readInt ("-16"), -16);
    EXPECT_EQ (OutsideNumber::readInt ("2147483647"), 2147483647);

    for (const auto* text : { "", "7.0", "7abc", "0x7", "2147483648", "-2147483649", "99999999999999999999", "nan" })
        EXPECT_FALSE (OutsideNumber::readInt (text).has_value()) << text;
}

TEST (StateValues, KeepsOnlyChildrenWhoseValueIsAFiniteNumberAndWritesItAgain)
{
    auto root = juce::parseXML ("<Parameters><PARAM id=\"A\" value=\" 1e2 \"/><PARAM id=\"B\" value=\"nan\"/>"
                                "<PARAM id=\"C\"/><PARAM id=\"D\" value=\"" + juce::String (hugeExponent) + "\"/>"
                                "<PARAM id=\"E\" base64:value=\"AAAA\"/><PARAM id=\"F\" value=\"-0.5\"/></Parameters>");
    ASSERT_NE (root, nullptr);

    // settle drops B (nan), D (the huge exponent) and E, whose value comes only as base64:value,
    // and keeps C, which has no value at all.
    EXPECT_EQ (StateValues::settle (*root), 3);

    juce::StringArray left;
    for (auto* child : root->getChildIterator())
        left.add (child->getStringAttribute ("id") + "=" + child->getStringAttribute ("value", "(none)"));

    // Kept values are written again in the plug-in's form, so " 1e2 " becomes 100.0.
    EXPECT_EQ (left, juce::StringArray ({ "A=100.0", "C=(none)", "F=-0.5" }));
}

TEST_F (HostileValues, ARestoredStateKeepsEachParameterWhoseValueIsNotANumber)
{
    XerilProcessor processor { PluginFactory::standardSetup() };

    for (const auto& text : notNumbers)
    {
        setKnownValues (processor);
        // A fresh recorder per text, so host.values holds only what this restore told the host.
        HostRecorder host (processor);

        const auto blob = stateBlob (stateWith (text));
        processor.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));

        expectKnownValuesKept (processor, text);

        for (const auto value : host.values)
            EXPECT_TRUE (std::isfinite (value)) << "the host was told a value that is not a number for \"" << text << "\"";

        const auto saved = savedXml (processor);
        // The kept cutoff is saved in the plug-in's own form, 300.0.
        EXPECT_TRUE (saved.contains ("<PARAM id=\"FLT_CUTOFF\" value=\"300.0\"/>")) << "\"" << text << "\"";
        expectOnlyNumbersIn (saved, text);
    }

    // Numbers written in other ways than the plug-in writes them still apply.
    struct Case { const char* text; float cutoff; };
    // Other spellings apply after snapping and bounds: 100.4 rounds to 100, 5000 is held at 1023,
    // and -7 at 0.
    const Case numbers[] = { { "100", 100.0f }, { " 100.0 ", 100.0f }, { "1e2", 100.0f }, { "+100", 100.0f },
                             { "100.4", 100.0f }, { "5000", 1023.0f }, { "-7", 0.0f } };

    for (const auto& c : numbers)
    {
        setPlain (processor, "FLT_CUTOFF", 300.0f);
        const auto blob = stateBlob (stateWith (c.text));
        processor.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
        EXPECT_EQ (plain (processor, "FLT_CUTOFF"), c.cutoff) << c.text;
    }
}

TEST_F (HostileValues, ALoadedPresetKeepsEachParameterWhoseValueIsNotANumber)
{
    XerilProcessor processor { PluginFactory::standardSetup() };
    const auto file = PresetStore::defaultDirectory().getChildFile ("Hostile.preset");

    for (const auto& text : notNumbers)
    {
        setKnownValues (processor);
        HostRecorder host (processor);

        ASSERT_TRUE (file.replaceWithText (stateWith (text)));
        // Loading still succeeds; only the bad entries are passed over.
        EXPECT_TRUE (processor.presetStore->loadPreset ("Hostile")) << "\"" << text << "\"";

        expectKnownValuesKept (processor, text);

        for (const auto value : host.values)
            EXPECT_TRUE (std::isfinite (value)) << "the host was told a value that is not a number for \"" << text << "\"";

        EXPECT_TRUE (processor.presetStore->savePreset ("Saved"));
        // Saving after such a load must write only digits.
        expectOnlyNumbersIn (PresetStore::defaultDirectory().getChildFile ("Saved.preset").loadFileAsString(), text);
    }
}

TEST_F (HostileValues, AnImportedPresetHoldsOnlyValuesThatAreNumbers)
{
    XerilProcessor processor { PluginFactory::standardSetup() };
    const ScratchFolder scratch ("xeril-hostile-import");
    const auto source = scratch.work.getChildFile ("Imported.preset");

    for (const auto& text : notNumbers)
    {
        ASSERT_TRUE (source.replaceWithText (stateWith (text)));
        // The import itself succeeds whatever the entries hold.
        ASSERT_TRUE (processor.presetStore->importPreset (source)) << "\"" << text << "\"";

        const auto imported = juce::parseXML (PresetStore::defaultDirectory().getChildFile ("Imported.preset"));
        ASSERT_NE (imported, nullptr);

        juce::StringArray ids;
        for (auto* child : imported->getChildIterator())
            ids.add (child->getStringAttribute ("id") + "=" + child->getStringAttribute ("value"));

        // The copy in the preset folder keeps only the resonance entry; all three bad entries are
        // removed.
        EXPECT_EQ (ids, juce::StringArray ("FLT_RESONANCE=77.0")) << "\"" << text << "\"";
    }
}

TEST_F (HostileValues, AHostValueThatIsNotFiniteLeavesEveryKindOfParameterAsItWas)
{
    XerilProcessor processor { PluginFactory::standardSetup() };

    for (const auto* id : { "FLT_CUTOFF", "KBD_MODE", "OSC1_RETRIG" })
    {
        auto* parameter = processor.parameterTree.getParameter (id);

        // Each call is checked against the value set just before it: 1 before setValue, 0 before
        // setValueNotifyingHost, for a continuous, a list and a switch parameter.
        for (const auto value : nonFinite)
        {
            parameter->setValue (1.0f);
            parameter->setValue (value);
            EXPECT_EQ (parameter->getValue(), 1.0f) << id;

            parameter->setValue (0.0f);
            parameter->setValueNotifyingHost (value);
            EXPECT_EQ (parameter->getValue(), 0.0f) << id;
        }
    }

    expectEveryParameterFinite (processor, "values that are not finite from the host");
}

TEST_F (HostileValues, TextTypedIntoTheHostIsReadAsANumberOrLeavesTheValue)
{
    XerilProcessor processor { PluginFactory::standardSetup() };

    // Expected values by hand: the cutoff runs 0 to 1023 and reads 0 to 99 (99 for 1018 to 1023, 0
    // for 0 to 5; a number sets the middle of those values, a number beyond reads as the end); a
    // switch is off or on.
    struct Case { const char* id; const char* text; float expected; };
    // Worked: "1023" reads past 99, so it sets the middle of the values showing 99, 1020; "0" sets
    // 2. Any text that is no finite number keeps the held 0.25. The switch reads the long digit
    // string as on and keeps off for the huge exponent. POLY-1 is choice 2 of 4, so 2/3; SOLO
    // names no choice.
    const Case cases[] = {
        { "FLT_CUTOFF", "1023", 1020.0f / 1023.0f },
        { "FLT_CUTOFF", " 0 ", 2.0f / 1023.0f },
        { "FLT_CUTOFF", "5e444444444444444444444444", 0.25f },
        { "FLT_CUTOFF", "050.0444444444e4444444444444444444444444", 0.25f },
        { "FLT_CUTOFF", "99999999999999999999999999999999999999999999", 0.25f },
        { "FLT_CUTOFF", "nan", 0.25f },
        { "FLT_CUTOFF", "loud", 0.25f },
        { "OSC1_RETRIG", "on", 1.0f },
        { "OSC1_RETRIG", "1", 1.0f },
        { "OSC1_RETRIG", "0", 0.0f },
        { "OSC1_RETRIG", "4444444444444444444444444444444", 1.0f },
        { "OSC1_RETRIG", "1e99999999999999999999", 0.0f },
        { "KBD_MODE", "POLY-1", 2.0f / 3.0f },
        { "KBD_MODE", "SOLO", 0.0f },
    };

    for (const auto& c : cases)
    {
        auto* parameter = processor.parameterTree.getParameter (c.id);
        // Cutoff is held at 0.25 so a kept value differs from every value a text sets; the switch
        // and list start at 0.
        const auto held = juce::String (c.id) == "FLT_CUTOFF" ? 0.25f : 0.0f;
        parameter->setValue (held);
        // The tolerance is 1e-3 in normalised units, about one step of 1023.
        EXPECT_NEAR (parameter->getValueForText (c.text), c.expected, 1.0e-3f) << c.id << " " << c.text;
    }
}

TEST_F (HostileValues, APortChannelThatIsNotAWholeNumberReadsAsTheDefault)
{
    struct Case { const char* text; int channel; };
    // Channels 1 to 16 read as given; 17, fractions, suffixes, hex, nan, an empty text and a
    // number past int all give channel 1.
    const Case cases[] = { { "7", 7 }, { " 16 ", 16 }, { "5abc", 1 }, { "7.5", 1 }, { "0x5", 1 }, { "nan", 1 },
                           { "4294967303", 1 }, { "", 1 }, { "17", 1 } };

    for (const auto& c : cases)
    {
        juce::XmlElement root ("Parameters");
        auto* ports = root.createNewChildElement ("MIDI_PORTS");
        ports->setAttribute ("input", "In");
        ports->setAttribute ("output", "Out");
        ports->setAttribute ("channel", c.text);

        const auto choices = PortChoices::takeFrom (root);
        ASSERT_TRUE (choices.has_value());
        EXPECT_EQ (choices->channel, c.channel) << c.text;
    }
}

TEST (Switches, TakeOnlyOffOrOnWhateverAHostSends)
{
    XerilProcessor processor { PluginFactory::standardSetup() };

    struct Case { float sent, held; };
    // Switches hold on for 0.5 and above and off below it; values outside 0–1 go to the nearer
    // end.
    const Case cases[] = { { 0.58f, 1.0f }, { 0.835f, 1.0f }, { 0.5f, 1.0f }, { 0.49f, 0.0f }, { 0.001f, 0.0f },
                           { 1.0f, 1.0f }, { 0.0f, 0.0f }, { 7.0f, 1.0f }, { -2.0f, 0.0f } };

    for (const auto* id : { "OSC2_RETRIG", "MOD1_BIPOLAR", "LFO_SYNC" })
    {
        auto* parameter = processor.parameterTree.getParameter (id);

        for (const auto& c : cases)
        {
            parameter->setValue (c.sent);
            EXPECT_EQ (parameter->getValue(), c.held) << id << " sent " << c.sent;
        }
    }
}

// A host that set a switch to a fraction, saved, set another value and restored must read back
// what it read before it saved. Hosts set values as JUCE's wrappers do, telling the listeners.
TEST (Switches, ARestoreBringsBackWhatTheHostReadBeforeSaving)
{
    // This test is not in the fixture, so the preset folder is cleared here.
    PresetStore::defaultDirectory().deleteRecursively();
    XerilProcessor processor { PluginFactory::standardSetup() };
    auto* retrig = processor.parameterTree.getParameter ("OSC2_RETRIG");

    // 0.581 leaves the switch on and 0.3 turns it off, so the restore is checked both with and
    // without a change to undo.
    for (const auto meanwhile : { 0.581f, 0.3f })
    {
        retrig->setValueNotifyingHost (0.835f);
        // before is the snapped value, 1 for 0.835.
        const auto before = retrig->getValue();

        juce::MemoryBlock block;
        processor.getStateInformation (block);

        retrig->setValueNotifyingHost (meanwhile);
        processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));

        EXPECT_EQ (retrig->getValue(), before) << "set to " << meanwhile << " before the restore";
    }
}

TEST (WholeNumber, IsDefinedForEveryValue)
{
    constexpr auto nan = std::numeric_limits<double>::quiet_NaN();
    constexpr auto inf = std::numeric_limits<double>::infinity();

    struct Case { double value; int truncated, rounded; };
    // truncated drops the fraction toward zero and rounded sends halves to even (2.5 to 2, 3.5 to
    // 4); both clamp to the bounds. Infinities go to the nearer bound, and NaN of either sign to
    // the lower bound.
    const Case cases[] = {
        { 3.7, 3, 4 }, { -3.7, -3, -4 }, { 2.5, 2, 2 }, { 3.5, 3, 4 }, { 0.0, 0, 0 }, { -0.9, 0, -1 },
        { 99.4, 99, 99 }, { 1e300, 100, 100 }, { -1e300, -100, -100 }, { inf, 100, 100 }, { -inf, -100, -100 },
        { nan, -100, -100 }, { -nan, -100, -100 }, { 4e9, 100, 100 },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (WholeNumber::truncated (c.value, -100, 100), c.truncated) << c.value;
        EXPECT_EQ (WholeNumber::rounded (c.value, -100, 100), c.rounded) << c.value;
    }

    // 3e9 is past int's maximum and clamps to it when the bounds are int's own.
    EXPECT_EQ (WholeNumber::truncated (3e9, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()),
               std::numeric_limits<int>::max());
}
