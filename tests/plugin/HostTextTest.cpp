// What a host shows for every parameter and what text typed into a host sets: the readout the
// window shows, numbers read back as the middle of the values that show them, lists by the
// names of their choices, switches as On and Off. The forms and choices are written here by hand.
#include "plugin/XerilProcessor.h"
#include "plugin/PluginFactory.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
    // The texts of a numeric form at 0, 511, 1023, and the value a typed text sets.
    struct NumberForm
    {
        const char* name;
        juce::StringArray textsAt0_511_1023;
        std::vector<std::pair<const char*, int>> typed;
    };

    const NumberForm semitones { "semitones", { "-24", "0", "24" }, { { "-11", 266 }, { "0", 511 }, { "-24", 0 }, { "24", 1023 } } };
    const NumberForm plusMinus50 { "plusMinus50", { "-50", "0", "50" }, { { "-20", 301 }, { "0", 511 }, { "-50", 0 }, { "50", 1023 } } };
    const NumberForm pitchBend { "pitchBendRange", { "0", "6", "12" }, { { "0", 21 }, { "6", 511 }, { "12", 1002 } } };
    const NumberForm zeroTo99 { "zeroTo99", { "0", "49", "99" }, { { "0", 2 }, { "50", 516 }, { "99", 1020 } } };
    const NumberForm envelopeStage { "envelopeStage", { "0", "49", "99" }, { { "0", 5 }, { "49", 511 }, { "99", 1023 } } };

    const NumberForm& formOf (const juce::String& id)
    {
        if (id.endsWith ("_SEMITONES"))
            return semitones;

        if (id.endsWith ("_DETUNE") || id.endsWith ("_COARSE") || id.endsWith ("_FINE") || id == "FLT_AMOUNT" || id == "LFO_SLOPE")
            return plusMinus50;

        if (id == "OSCS_PBRANGE")
            return pitchBend;

        if (id.startsWith ("EG") && ! id.endsWith ("_RETRIG") && ! id.endsWith ("_CYCLE"))
            return envelopeStage;

        return zeroTo99;
    }

    juce::StringArray choicesOf (const juce::String& id)
    {
        if (id.endsWith ("_SRC") || id.endsWith ("_CTRL"))
            return { "BYPASS", "EG1", "EG2", "VIBRATO", "LFO", "VELOCITY", "WHEEL", "AFTERTOUCH", "KEYTRACK", "CV-1", "CV-2", "CV-3", "CV-4" };
        if (id.endsWith ("_DEST"))
            return { "OFF", "VCF CUTOFF", "VCA LEVEL", "OSC FREQ", "OSC PWM", "OSC 2-1 FM", "OSC 4-3 FM", "LFO RATE" };
        if (id.endsWith ("_WAVEMODE"))
            return { "BASIC", "PULSE", "ENSEMBLE", "NOISE" };
        if (id == "KBD_MODE")
            return { "MONO", "DUO", "POLY-1", "POLY-2" };
        if (id == "OSCS_ENVRETRIG")
            return { "OFF", "ON", "MUTE" };
        if (id.endsWith ("_EGSOURCE"))
            return { "EG-1", "EG-2" };
        if (id.startsWith ("EG") && id.endsWith ("_RETRIG"))
            return { "OFF", "KEYDOWN", "KEYUPDOWN" };
        if (id == "LFO_FORM")
            return { "TRI-RAMP", "PULSE", "S'N'H", "NOISE" };
        if (id == "LFO_RETRIG")
            return { "OFF", "RETRIG", "ONE-SHOT" };
        return {};
    }

    const std::set<juce::String> switches { "MOD1_BIPOLAR", "MOD2_BIPOLAR", "MOD3_BIPOLAR", "MOD4_BIPOLAR", "OSC1_RETRIG",
                                            "OSC2_RETRIG", "OSC3_RETRIG", "OSC4_RETRIG", "OSC1_MODULATION", "OSC2_MODULATION",
                                            "OSC3_MODULATION", "OSC4_MODULATION", "OSCS_ENVSUSEN", "OSCS_LEGATOEN", "EG1_CYCLE",
                                            "EG2_CYCLE", "LFO_SYNC" };

    float plainOf (const juce::RangedAudioParameter& p, float normalised) { return p.convertFrom0to1 (normalised); }
}

TEST (HostText, EveryParameterShowsItsReadoutAndReadsTypedTextBack)
{
    XerilProcessor processor { PluginFactory::standardSetup() };
    int numbers = 0, lists = 0, toggles = 0;

    for (auto* parameter : processor.getParameters())
    {
        auto& p = dynamic_cast<juce::RangedAudioParameter&> (*parameter);
        const auto& id = p.paramID;

        if (switches.count (id) != 0)
        {
            ++toggles;
            EXPECT_EQ (p.getText (0.0f, 100), "Off") << id;
            EXPECT_EQ (p.getText (1.0f, 100), "On") << id;
            EXPECT_EQ (p.getValueForText ("On"), 1.0f) << id;
            EXPECT_EQ (p.getValueForText ("Off"), 0.0f) << id;
            continue;
        }

        if (const auto choices = choicesOf (id); ! choices.isEmpty())
        {
            ++lists;
            ASSERT_EQ (p.getNumSteps(), choices.size()) << id;

            for (int i = 0; i < choices.size(); ++i)
            {
                const auto normalised = static_cast<float> (i) / static_cast<float> (choices.size() - 1);
                EXPECT_EQ (p.getText (normalised, 100), choices[i]) << id;
                EXPECT_EQ (plainOf (p, p.getValueForText (choices[i])), static_cast<float> (i)) << id << " " << choices[i];
                EXPECT_EQ (plainOf (p, p.getValueForText (choices[i].toLowerCase())), static_cast<float> (i)) << id << " " << choices[i];
            }

            continue;
        }

        ++numbers;
        const auto& form = formOf (id);
        const float at[] = { 0.0f, 511.0f, 1023.0f };

        for (int k = 0; k < 3; ++k)
            EXPECT_EQ (p.getText (p.convertTo0to1 (at[k]), 100), form.textsAt0_511_1023[k]) << id << " (" << form.name << ") at " << at[k];

        for (const auto& [text, value] : form.typed)
        {
            const auto normalised = p.getValueForText (text);
            EXPECT_EQ (plainOf (p, normalised), static_cast<float> (value)) << id << " (" << form.name << ") typed " << text;
            EXPECT_EQ (p.getText (normalised, 100), juce::String (text)) << id << " typed " << text;
        }
    }

    // Counted by hand from the catalogue: 24 lists (12 in the modulation slots, 4 wave modes, the
    // keyboard mode, 2 envelope sources, 3 envelope retriggers, the LFO's form and retrigger) and
    // 17 switches; the rest are numbers.
    EXPECT_EQ (lists, 24);
    EXPECT_EQ (toggles, 17);
    EXPECT_EQ (numbers + lists + toggles, processor.getParameters().size());
}

TEST (HostText, EveryTextReadsBackAsAValueThatShowsTheSameText)
{
    XerilProcessor processor { PluginFactory::standardSetup() };

    // Every value of a continuous parameter shows a number of its form, and that text typed back
    // sets a value that shows the same text.
    int checked = 0;

    for (auto* parameter : processor.getParameters())
    {
        if (dynamic_cast<juce::AudioParameterFloat*> (parameter) == nullptr)
            continue;

        ++checked;
        auto& p = dynamic_cast<juce::RangedAudioParameter&> (*parameter);

        for (int v = 0; v <= 1023; ++v)
        {
            const auto text = p.getText (p.convertTo0to1 (static_cast<float> (v)), 100);
            ASSERT_EQ (p.getText (p.getValueForText (text), 100), text) << p.paramID << " at " << v;
        }
    }

    EXPECT_EQ (checked, 54);  // all but the 24 lists and 17 switches
}

TEST (HostText, TextThatNamesNoValueKeepsTheValue)
{
    XerilProcessor processor { PluginFactory::standardSetup() };

    for (const auto* id : { "OSC1_SEMITONES", "MOD1_SRC", "LFO_SYNC" })
    {
        auto& p = *processor.parameterTree.getParameter (id);
        p.setValueNotifyingHost (1.0f);

        for (const auto* text : { "", "loud", "nan", "WHELL" })
            EXPECT_EQ (p.getValueForText (text), 1.0f) << id << " " << text;
    }
}
