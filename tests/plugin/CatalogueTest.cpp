/*
 * Checks the parameter catalogue that a processor built from PluginFactory::standardSetup gives a
 * host: the order of its 95 parameters, their eight groups, names, kinds, choices, defaults and
 * how a normalised value snaps to a legal one. The ControllerTable tests compare the shared
 * parameterRecords table row by row with the processor's parameter tree, where a row is a host
 * index. They also check that building a second processor leaves the table's records and their
 * string storage in place. Tests that read current values use FreshProcessor, which first resets
 * every parameter to its definition's default.
 */
#include "core/ParameterRecords.h"
#include "plugin/XerilProcessor.h"
#include "plugin/PluginFactory.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
    // Each ID sits at its host index. The array's size, 95, is also the parameter count the tests
    // compare against, and the array is the list of IDs the defaults test walks.
    const char* const hostOrderIDs[] = {
        "MOD1_SRC", "MOD1_CTRL", "MOD1_COARSE", "MOD1_FINE", "MOD1_BIPOLAR", "MOD1_DEST", "MOD2_SRC", "MOD2_CTRL",
        "MOD2_COARSE", "MOD2_FINE", "MOD2_BIPOLAR", "MOD2_DEST", "MOD3_SRC", "MOD3_CTRL", "MOD3_COARSE", "MOD3_FINE",
        "MOD3_BIPOLAR", "MOD3_DEST", "MOD4_SRC", "MOD4_CTRL", "MOD4_COARSE", "MOD4_FINE", "MOD4_BIPOLAR", "MOD4_DEST",
        "OSC1_WAVEMODE", "OSC1_DETUNE", "OSC1_SEMITONES", "OSC1_WAVESHAPE", "OSC1_PHASE", "MIX_LEVEL1", "OSC1_RETRIG",
        "OSC1_MODULATION", "OSC2_WAVEMODE", "OSC2_DETUNE", "OSC2_SEMITONES", "OSC2_WAVESHAPE", "OSC2_PHASE", "MIX_LEVEL2",
        "OSC2_RETRIG", "OSC2_MODULATION", "OSC3_WAVEMODE", "OSC3_DETUNE", "OSC3_SEMITONES", "OSC3_WAVESHAPE",
        "OSC3_PHASE", "MIX_LEVEL3", "OSC3_RETRIG", "OSC3_MODULATION", "OSC4_WAVEMODE", "OSC4_DETUNE", "OSC4_SEMITONES",
        "OSC4_WAVESHAPE", "OSC4_PHASE", "MIX_LEVEL4", "OSC4_RETRIG", "OSC4_MODULATION", "OSC1_FMDEPTH", "OSC3_FMDEPTH",
        "OSCS_PBRANGE", "OSCS_PORTATIME", "OSCS_ENVA", "OSCS_ENVD", "KBD_MODE", "OSCS_ENVSUSEN", "OSCS_LEGATOEN",
        "OSCS_ENVRETRIG", "FLT_CUTOFF", "FLT_RESONANCE", "FLT_AMOUNT", "FLT_EGSOURCE", "AMP_AMOUNT", "AMP_DRIVE",
        "AMP_EGSOURCE", "AMP_VOLUME", "EG1_HOLD", "EG1_ATTACK", "EG1_DECAY", "EG1_SUSTAIN", "EG1_RELEASE", "EG1_RETRIG",
        "EG1_CYCLE", "EG2_HOLD", "EG2_ATTACK", "EG2_DECAY", "EG2_SUSTAIN", "EG2_RELEASE", "EG2_RETRIG", "EG2_CYCLE",
        "LFO_RATE", "LFO_SLOPE", "LFO_FORM", "LFO_PHASE", "LFO_RETRIG", "LFO_SYNC", "VIBR_RATE",
    };

    // A processor whose parameters are back at their definitions' defaults (the default preset
    // moved some of them).
    struct FreshProcessor
    {
        // Sets each parameter to its own default through setValueNotifyingHost, so listeners hear
        // the reset as a normal change; the processor member is built before this body runs.
        FreshProcessor()
        {
            for (auto* p : processor.getParameters())
                p->setValueNotifyingHost (p->getDefaultValue());
        }

        // Dereferences the lookup directly, so callers pass only IDs the catalogue has;
        // MissingParametersAreNotFound shows that other IDs give null.
        juce::RangedAudioParameter& param (const char* id) { return *processor.parameterTree.getParameter (id); }

        XerilProcessor processor { PluginFactory::standardSetup() };
    };
}

TEST (Catalogue, HostSeesAllParametersInGroupOrder)
{
    XerilProcessor processor { PluginFactory::standardSetup() };
    const auto& params = processor.getParameters();

    // The size is asserted first so the loop below never indexes hostOrderIDs past its end.
    ASSERT_EQ (static_cast<size_t> (params.size()), std::size (hostOrderIDs));

    for (int i = 0; i < params.size(); ++i)
    {
        // getParameters gives base-class pointers and paramID lives on RangedAudioParameter; the
        // assert stops the test before a parameter of another class is dereferenced.
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (ranged, nullptr);
        EXPECT_EQ (ranged->paramID, hostOrderIDs[i]) << "host index " << i;
    }
}

TEST (Catalogue, GroupsHaveTheirIDsNamesAndSizes)
{
    XerilProcessor processor { PluginFactory::standardSetup() };
    // Only direct subgroups are taken; their sizes 24+34+8+4+4+14+6+1 add up to 95, the number of
    // host IDs.
    const auto groups = processor.getParameterTree().getSubgroups (false);

    struct Expected { const char* id; const char* name; int size; };
    // Groups follow the host order of the IDs: modulation, oscillators, shared oscillator
    // settings, filter, amplifier, envelopes, LFO, then the single vibrato rate in the FX group.
    const Expected expected[] = { { "groupMoD", "MOD GROUP", 24 }, { "groupOSC", "OSC GROUP", 34 },
                                  { "groupOSCS", "OSCS GROUP", 8 }, { "groupVCF", "VCF GROUP", 4 },
                                  { "groupVCA", "VCA GROUP", 4 },   { "groupEG", "EG GROUP", 14 },
                                  { "groupLFO", "LFO GROUP", 6 },   { "groupFX", "FX GROUP", 1 } };

    ASSERT_EQ (groups.size(), 8);

    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ (groups[i]->getID(), expected[i].id);
        EXPECT_EQ (groups[i]->getName(), expected[i].name);
        EXPECT_EQ (groups[i]->getSeparator(), "New");
        EXPECT_EQ (groups[i]->getParameters (false).size(), expected[i].size);
        EXPECT_TRUE (groups[i]->getSubgroups (false).isEmpty());
    }
}

TEST (Catalogue, DisplayNamesKindsAndChoices)
{
    FreshProcessor fresh;

    // numSteps is what getNumSteps reports: the number of choices for a list (13 for a modulation
    // source), 2 for a switch. For a continuous parameter the case checks a step interval of 1
    // instead.
    struct Case { const char* id; const char* name; const char* choiceText; int numSteps; }; // 0 steps: continuous
    const Case cases[] = {
        { "MOD1_SRC", "Source1", "BYPASS", 13 },         { "MOD3_CTRL", "Modulator3", "BYPASS", 13 },
        { "MOD2_DEST", "Destination2", "OFF", 8 },       { "MIX_LEVEL3", "OSC Level3", "0", 0 },
        { "OSC4_WAVEMODE", "OSC4 Wavemode", "BASIC", 4 }, { "KBD_MODE", "KBD MODE", "MONO", 4 },
        { "OSCS_ENVRETRIG", "OSCS_ENV Retrig", "OFF", 3 }, { "FLT_EGSOURCE", "Filter Source", "EG-1", 2 },
        { "AMP_AMOUNT", "Amplifier Amount", "0", 0 }, { "EG2_RETRIG", "EG2 Retrig", "OFF", 3 },
        { "AMP_EGSOURCE", "Amplifier Source", "EG-1", 2 },
        { "LFO_FORM", "LFO Form", "TRI-RAMP", 4 },       { "LFO_RETRIG", "LFO Retrig", "OFF", 3 },
        { "OSC2_RETRIG", "OSC2 Retrig", "Off", 2 },      { "VIBR_RATE", "Vibrato Rate", "0", 0 },
    };

    for (const auto& c : cases)
    {
        auto& p = fresh.param (c.id);
        EXPECT_EQ (p.getName (100), c.name) << c.id;
        // After FreshProcessor this is the text of the default: the first choice of a list, "Off"
        // for a switch (three-way lists show "OFF" instead), and "0" for continuous parameters
        // whose default is 0.
        EXPECT_EQ (p.getCurrentValueAsText(), c.choiceText) << c.id;
        if (c.numSteps > 0)
        {
            EXPECT_EQ (p.getNumSteps(), c.numSteps) << c.id;
        }
        else
        {
            EXPECT_EQ (p.getNormalisableRange().interval, 1.0f) << c.id;
        }
        // Every checked parameter has an empty unit label.
        EXPECT_TRUE (p.getLabel().isEmpty()) << c.id;
    }
}

TEST (Catalogue, NormalisedValuesSnapToLegalValues)
{
    FreshProcessor fresh;

    struct Case { const char* id; float normalised; float plain; const char* text; };
    // Worked cases: 0.5 of the 0–1023 range is 511.5, which snaps to 512 and reads 50, while 511
    // reads 49. For lists, the normalised value times (choices − 1) is rounded: 0.25 × 12 = 3
    // gives VIBRATO, 10/31 × 3 ≈ 0.97 rounds to 1 (PULSE), and 1/3 × 3 = 1 gives DUO. The switch
    // at 0.7 is on.
    const Case cases[] = {
        { "FLT_RESONANCE", 511.0f / 1023.0f, 511.0f, "49" },  // 99 x 511 / 1023 = 49.45
        { "FLT_RESONANCE", 0.5f, 512.0f, "50" },              // 99 x 512 / 1023 = 49.55
        { "MOD1_SRC", 0.25f, 3.0f, "VIBRATO" },
        { "OSC1_WAVEMODE", 10.0f / 31.0f, 1.0f, "PULSE" },
        { "KBD_MODE", 1.0f / 3.0f, 1.0f, "DUO" },
        { "LFO_SYNC", 0.7f, 1.0f, "On" },
    };

    for (const auto& c : cases)
    {
        auto& p = fresh.param (c.id);
        p.setValueNotifyingHost (c.normalised);
        // convertFrom0to1 of the stored normalised value gives the plain value after snapping, not
        // the value sent.
        EXPECT_FLOAT_EQ (p.convertFrom0to1 (p.getValue()), c.plain) << c.id;
        EXPECT_EQ (p.getCurrentValueAsText(), c.text) << c.id;
    }

    // A value already on a legal step comes back unchanged in normalised form, so snapping does
    // not drift exact values.
    fresh.param ("FLT_RESONANCE").setValueNotifyingHost (511.0f / 1023.0f);
    EXPECT_FLOAT_EQ (fresh.param ("FLT_RESONANCE").getValue(), 511.0f / 1023.0f);
    fresh.param ("MOD1_SRC").setValueNotifyingHost (0.25f);
    EXPECT_FLOAT_EQ (fresh.param ("MOD1_SRC").getValue(), 0.25f);
}

TEST (Catalogue, DefaultsOfTheDefinitions)
{
    FreshProcessor fresh;

    // Defaults in plain units are 1023 for cutoff and volume, 512 for detune, semitones and LFO
    // slope, and 511 for the modulation coarse and fine amounts and the filter amount. Every other
    // parameter defaults to 0, lists and switches included.
    for (const auto* id : hostOrderIDs)
    {
        const juce::String s (id);
        float expected = 0.0f;

        if (s == "FLT_CUTOFF" || s == "AMP_VOLUME")
            expected = 1023.0f;
        else if (s.endsWith ("_DETUNE") || s.endsWith ("_SEMITONES") || s == "LFO_SLOPE")
            expected = 512.0f;
        else if (s.endsWith ("_COARSE") || s.endsWith ("_FINE") || s == "FLT_AMOUNT")
            expected = 511.0f;

        auto& p = fresh.param (id);
        // getDefaultValue is normalised, so it is converted to plain units before comparing.
        EXPECT_FLOAT_EQ (p.convertFrom0to1 (p.getDefaultValue()), expected) << id;
    }
}

TEST (Catalogue, MissingParametersAreNotFound)
{
    XerilProcessor processor { PluginFactory::standardSetup() };

    // Only OSC1 and OSC3 have an FM depth; lookups are case-sensitive, and an empty ID finds
    // nothing.
    for (const auto* id : { "OSC2_FMDEPTH", "OSC4_FMDEPTH", "flt_cutoff", "" })
        EXPECT_EQ (processor.parameterTree.getParameter (id), nullptr) << id;
}

TEST (ControllerTable, RowsHoldTheirRecords)
{
    XerilProcessor processor { PluginFactory::standardSetup() };

    // Rows are host indices: six per modulation slot from 0, eight per oscillator from 24, the
    // FM depths at 56 and 57, the common settings from 58, filter 66, amplifier 70, seven per
    // envelope from 74, the LFO from 88, the vibrato rate last.
    struct Case { int row; const char* id; const char* label; int kind; int numChoices; float end; float defaultValue; };
    // In these cases, kind 0 goes with a choice list (end 1, interval 0), 1 with a 0–1023 range of
    // step 1, and 2 with a 0–1 switch. Labels are short and repeat across rows (Source, Retrig,
    // Amount), while IDs are unique.
    const Case cases[] = {
        { 2, "MOD1_COARSE", "Coarse", 1, 0, 1023.0f, 511.0f },     { 21, "MOD4_FINE", "Fine", 1, 0, 1023.0f, 511.0f },
        { 4, "MOD1_BIPOLAR", "Bipolar", 2, 0, 1.0f, 0.0f },       { 6, "MOD2_SRC", "Source", 0, 13, 1.0f, 0.0f },
        { 19, "MOD4_CTRL", "Modulator", 0, 13, 1.0f, 0.0f },      { 23, "MOD4_DEST", "Destination", 0, 8, 1.0f, 0.0f },
        { 26, "OSC1_SEMITONES", "SemTon", 1, 0, 1023.0f, 512.0f }, { 33, "OSC2_DETUNE", "Detune", 1, 0, 1023.0f, 512.0f },
        { 48, "OSC4_WAVEMODE", "Wavemode", 0, 4, 1.0f, 0.0f },    { 30, "OSC1_RETRIG", "Retrig", 2, 0, 1.0f, 0.0f },
        { 43, "OSC3_WAVESHAPE", "Shape", 1, 0, 1023.0f, 0.0f },   { 52, "OSC4_PHASE", "Phase", 1, 0, 1023.0f, 0.0f },
        { 56, "OSC1_FMDEPTH", "FM 2-1", 1, 0, 1023.0f, 0.0f },    { 57, "OSC3_FMDEPTH", "FM 4-3", 1, 0, 1023.0f, 0.0f },
        { 55, "OSC4_MODULATION", "Mod", 2, 0, 1.0f, 0.0f },       { 62, "KBD_MODE", "KBDMod", 0, 4, 1.0f, 0.0f },
        { 59, "OSCS_PORTATIME", "PortA", 1, 0, 1023.0f, 0.0f },   { 64, "OSCS_LEGATOEN", "Legato", 2, 0, 1.0f, 0.0f },
        { 60, "OSCS_ENVA", "Env A", 1, 0, 1023.0f, 0.0f },        { 61, "OSCS_ENVD", "Env D", 1, 0, 1023.0f, 0.0f },
        { 63, "OSCS_ENVSUSEN", "Sustain", 2, 0, 1.0f, 0.0f },     { 65, "OSCS_ENVRETRIG", "Retrig", 0, 3, 1.0f, 0.0f },
        { 58, "OSCS_PBRANGE", "PBRang", 1, 0, 1023.0f, 0.0f },    { 29, "MIX_LEVEL1", "Level", 1, 0, 1023.0f, 0.0f },
        { 66, "FLT_CUTOFF", "Cutoff", 1, 0, 1023.0f, 1023.0f },   { 67, "FLT_RESONANCE", "Res", 1, 0, 1023.0f, 0.0f },
        { 69, "FLT_EGSOURCE", "Source", 0, 2, 1.0f, 0.0f },       { 68, "FLT_AMOUNT", "Amount", 1, 0, 1023.0f, 511.0f },
        { 71, "AMP_DRIVE", "Drive", 1, 0, 1023.0f, 0.0f },        { 72, "AMP_EGSOURCE", "Source", 0, 2, 1.0f, 0.0f },
        { 70, "AMP_AMOUNT", "Amount", 1, 0, 1023.0f, 0.0f },      { 73, "AMP_VOLUME", "Volume", 1, 0, 1023.0f, 1023.0f },
        { 81, "EG2_HOLD", "EG2_HOLD", 1, 0, 1023.0f, 0.0f },      { 76, "EG1_DECAY", "EG1_DECAY", 1, 0, 1023.0f, 0.0f },
        { 85, "EG2_RELEASE", "EG2_RELEASE", 1, 0, 1023.0f, 0.0f }, { 86, "EG2_RETRIG", "Retrig", 0, 3, 1.0f, 0.0f },
        { 80, "EG1_CYCLE", "Cycle", 2, 0, 1.0f, 0.0f },           { 88, "LFO_RATE", "Rate", 1, 0, 1023.0f, 0.0f },
        { 89, "LFO_SLOPE", "Slope", 1, 0, 1023.0f, 512.0f },      { 90, "LFO_FORM", "Form", 0, 4, 1.0f, 0.0f },
        { 92, "LFO_RETRIG", "Retrig", 0, 3, 1.0f, 0.0f },         { 93, "LFO_SYNC", "Sync", 2, 0, 1.0f, 0.0f },
        { 94, "VIBR_RATE", "VibrRate", 1, 0, 1023.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        // parameterRecords is indexed by row directly; the ID check catches rows that have shifted
        // against host order.
        const auto& record = parameterRecords[c.row];
        EXPECT_EQ (record.ID, c.id) << "row " << c.row;
        EXPECT_EQ (record.label, c.label) << c.id;
        EXPECT_EQ (record.kind, c.kind) << c.id;
        EXPECT_EQ (record.choices.size(), c.numChoices) << c.id;
        EXPECT_EQ (record.range.start, 0.0f) << c.id;
        EXPECT_EQ (record.range.end, c.end) << c.id;
        // Only continuous rows have a step interval; list and switch rows keep interval 0 over the
        // range 0–1.
        EXPECT_EQ (record.range.interval, c.kind == 1 ? 1.0f : 0.0f) << c.id;
        EXPECT_EQ (record.range.skew, 1.0f) << c.id;
        EXPECT_EQ (record.defaultValue, c.defaultValue) << c.id;
        // The record's name is the same text the host shows.
        EXPECT_EQ (record.name, processor.parameterTree.getParameter (c.id)->getName (100)) << c.id;
    }

    // Row 6 is MOD2_SRC; its seventh choice shows that the record's choices keep the host's order.
    EXPECT_EQ (parameterRecords[6].choices[6], "WHEEL");
}

TEST (ControllerTable, EveryRowNamesOneParameterAndAgreesWithIt)
{
    XerilProcessor processor { PluginFactory::standardSetup() };
    std::set<juce::String> seen;

    for (int row = 0; row < ParameterRecords::numRows; ++row)
    {
        const auto& record = parameterRecords[row];
        auto* parameter = processor.parameterTree.getParameter (record.ID);
        ASSERT_NE (parameter, nullptr) << record.ID;
        EXPECT_TRUE (seen.insert (record.ID).second) << "duplicate " << record.ID;
        // rowOf must invert the indexing for every row.
        EXPECT_EQ (parameterRecords.rowOf (record.ID), row);

        // Kind is read from the parameter's class, with AudioParameterChoice tested first;
        // anything that is neither a choice nor a bool counts as continuous.
        const auto kind = dynamic_cast<juce::AudioParameterChoice*> (parameter) != nullptr  ? ParameterRecord::list
                        : dynamic_cast<juce::AudioParameterBool*> (parameter) != nullptr    ? ParameterRecord::toggle
                                                                                            : ParameterRecord::continuous;
        EXPECT_EQ (record.kind, kind) << record.ID;

        if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter))
        {
            EXPECT_EQ (choice->choices, record.choices) << record.ID;
        }
    }

    // Every row names an existing parameter and no ID repeats, so a count equal to the host's 95
    // means each host parameter has exactly one row.
    EXPECT_EQ (seen.size(), std::size (hostOrderIDs));
    // An unknown ID gives row -1.
    EXPECT_EQ (parameterRecords.rowOf ("NOPE"), -1);
}

TEST (ControllerTable, ASecondInstanceLeavesTheRecordsAlone)
{
    // Flattens the fields that matter into one string, so a record's content can be compared
    // before and after.
    const auto describe = [] (const ParameterRecord& r)
    {
        return r.ID + "|" + r.name + "|" + r.label + "|" + r.choices.joinIntoString (",") + "|"
               + juce::String (r.defaultValue) + "|" + juce::String (r.kind) + "|" + juce::String (r.range.end);
    };

    // The first processor stays alive while the second is built.
    auto first = std::make_unique<XerilProcessor> (PluginFactory::standardSetup());
    std::vector<const ParameterRecord*> addresses;
    std::vector<juce::String> snapshot;

    for (int row = 0; row < ParameterRecords::numRows; ++row)
    {
        // Both addresses and contents are saved, because the table must neither move nor change.
        addresses.push_back (&parameterRecords[row]);
        snapshot.push_back (describe (parameterRecords[row]));
    }

    // Row 66 is FLT_CUTOFF. The address of its ID's character data shows whether the string was
    // reassigned, even if the new text were equal.
    const auto* liveChars = parameterRecords[66].ID.getCharPointer().getAddress();

    XerilProcessor second { PluginFactory::standardSetup() };

    for (int row = 0; row < ParameterRecords::numRows; ++row)
    {
        const auto& r = parameterRecords[row];
        EXPECT_EQ (&r, addresses[static_cast<size_t> (row)]);
        EXPECT_EQ (snapshot[static_cast<size_t> (row)], describe (r));
    }

    // The strings were not rewritten: readers on other threads never see a string being replaced.
    EXPECT_EQ (parameterRecords[66].ID.getCharPointer().getAddress(), liveChars);
}
