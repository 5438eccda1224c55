#include "core/Params.h"

#include <mutex>

TControllers Controllers;

int TControllers::rowOf (const juce::String& parameterID) const
{
    const auto it = rowByID.find (parameterID);
    return it == rowByID.end() ? -1 : it->second;
}

namespace
{
    const juce::StringArray modSourceChoices { "BYPASS", "EG1", "EG2", "VIBRATO", "LFO", "VELOCITY", "WHELL",
                                               "AFTERTOUCH", "KEYTRACK", "CV-1", "CV-2", "CV-3", "CV-4" };
    const juce::StringArray modDestChoices { "OFF", "VCF CUTOFF", "VCA LEVEL", "OSC FREQ",
                                             "OSC PWM", "OSC 2-1 FM", "OSC 4-3 FM", "LFO RATE" };
    const juce::StringArray waveModeChoices { "BASIC", "PULSE", "ENSEMBLE", "NOISE" };
    const juce::StringArray keyboardModeChoices { "MONO", "DUO", "POLY-1", "POLY-2" };
    const juce::StringArray commonRetrigChoices { "OFF", "ON", "MUTE" };
    const juce::StringArray envelopeSourceChoices { "EG-1", "EG-2" };
    const juce::StringArray envelopeRetrigChoices { "OFF", "KEYDOWN", "KEYUPDOWN" };
    const juce::StringArray lfoFormChoices { "TRI-RAMP", "PULSE", "S'N'H", "NOISE" };
    const juce::StringArray lfoRetrigChoices { "OFF", "RETRIG", "ONE-SHOT" };

    class Filler
    {
    public:
        explicit Filler (TController& target) : record (target) {}

        void continuous (const juce::String& id, const juce::String& name, const juce::String& label, float defaultValue)
        {
            set (id, name, label, TController::continuous, defaultValue);
            record.range = juce::NormalisableRange<float> (0.0f, 1023.0f, 1.0f);
        }

        void list (const juce::String& id, const juce::String& name, const juce::String& label, const juce::StringArray& choices)
        {
            set (id, name, label, TController::list, 0.0f);
            record.choices = choices;
        }

        void toggle (const juce::String& id, const juce::String& name, const juce::String& label)
        {
            set (id, name, label, TController::toggle, 0.0f);
        }

    private:
        void set (const juce::String& id, const juce::String& name, const juce::String& label, int kind, float defaultValue)
        {
            record.ID = id;
            record.name = name;
            record.label = label;
            record.kind = kind;
            record.defaultValue = defaultValue;
        }

        TController& record;
    };
}

void PrepareControllers()
{
    static std::once_flag once;

    std::call_once (once, []
    {
        const auto at = [] (int row) { return Filler (Controllers.row (row)); };

        for (int n = 1; n <= 4; ++n)
        {
            const auto s = juce::String (n);
            const auto i = n - 1;
            at (12 + i).list ("MOD" + s + "_SRC", "Source" + s, "Source", modSourceChoices);
            at (16 + i).list ("MOD" + s + "_CTRL", "Modulator" + s, "Modulator", modSourceChoices);
            at (0 + i).continuous ("MOD" + s + "_COARSE", "Coarse" + s, "Coarse", 511.0f);
            at (4 + i).continuous ("MOD" + s + "_FINE", "Fine" + s, "Fine", 511.0f);
            at (8 + i).toggle ("MOD" + s + "_BIPOLAR", "Bipolar" + s, "Bipolar");
            at (20 + i).list ("MOD" + s + "_DEST", "Destination" + s, "Destination", modDestChoices);
        }

        for (int n = 1; n <= 4; ++n)
        {
            const auto s = juce::String (n);
            const auto osc = "OSC" + s;
            const auto i = n - 1;
            at (32 + i).list (osc + "_WAVEMODE", osc + " Wavemode", "Wavemode", waveModeChoices);
            at (28 + i).continuous (osc + "_DETUNE", osc + " Detune", "Detune", 512.0f);
            at (24 + i).continuous (osc + "_SEMITONES", osc + " Semitones", "SemTon", 512.0f);
            at (40 + i).continuous (osc + "_WAVESHAPE", osc + " Waveshape", "Shape", 0.0f);
            at (44 + i).continuous (osc + "_PHASE", osc + " Phase", "Phase", 0.0f);
            at (62 + i).continuous ("MIX_LEVEL" + s, "OSC Level" + s, "Level", 0.0f);
            at (36 + i).toggle (osc + "_RETRIG", osc + " Retrig", "Retrig");
            at (50 + i).toggle (osc + "_MODULATION", osc + " Modulation", "Mod");
        }

        at (48).continuous ("OSC1_FMDEPTH", "OSC1 FM Depth", "FM 2-1", 0.0f);
        at (49).continuous ("OSC3_FMDEPTH", "OSC3 FM Depth", "FM 4-3", 0.0f);
        at (55).continuous ("OSCS_PORTATIME", "Portamento", "PortA", 0.0f);
        at (57).continuous ("OSCS_ENVA", "OSCS ENVA", "Env A", 0.0f);
        at (58).continuous ("OSCS_ENVD", "OSCS ENVD", "Env D", 0.0f);
        at (61).continuous ("OSCS_PBRANGE", "PB Range", "PBRang", 0.0f);
        at (54).list ("KBD_MODE", "KBD MODE", "KBDMod", keyboardModeChoices);
        at (59).toggle ("OSCS_ENVSUSEN", "OSCS ENV SUS EN", "Sustain");
        at (60).list ("OSCS_ENVRETRIG", "OSCS_ENV Retrig", "Retrig", commonRetrigChoices);
        at (56).toggle ("OSCS_LEGATOEN", "OSCS Legato", "Legato");
        at (66).continuous ("FLT_CUTOFF", "FLT Cutoff", "Cutoff", 1023.0f);
        at (67).continuous ("FLT_RESONANCE", "FLT Resonance", "Res", 0.0f);
        at (69).continuous ("FLT_AMOUNT", "Filter Amount", "Amount", 511.0f);
        at (72).continuous ("AMP_AMOUNT", "Amplifire Amount", "Amount", 0.0f);
        at (70).continuous ("AMP_DRIVE", "Drive", "Drive", 0.0f);
        at (68).list ("FLT_EGSOURCE", "Filter Source", "Source", envelopeSourceChoices);
        at (71).list ("AMP_EGSOURCE", "Amplifire Source", "Source", envelopeSourceChoices);

        for (int n = 1; n <= 2; ++n)
        {
            const auto s = juce::String (n);
            const auto eg = "EG" + s;
            const auto i = n - 1;
            at (74 + i).continuous (eg + "_HOLD", eg + " Hold", eg + "_HOLD", 0.0f);
            at (76 + i).continuous (eg + "_ATTACK", eg + " Attack", eg + "_ATTACK", 0.0f);
            at (78 + i).continuous (eg + "_DECAY", eg + " Decay", eg + "_DECAY", 0.0f);
            at (80 + i).continuous (eg + "_SUSTAIN", eg + " Sustain", eg + "_SUSTAIN", 0.0f);
            at (82 + i).continuous (eg + "_RELEASE", eg + " Release", eg + "_RELEASE", 0.0f);
            at (84 + i).list (eg + "_RETRIG", eg + " Retrig", "Retrig", envelopeRetrigChoices);
            at (86 + i).toggle (eg + "_CYCLE", eg + " Cycle", "Cycle");
        }

        at (88).continuous ("LFO_RATE", "LFO Rate", "Rate", 0.0f);
        at (89).continuous ("LFO_SLOPE", "LFO Slope", "Slope", 512.0f);
        at (90).list ("LFO_FORM", "LFO Form", "Form", lfoFormChoices);
        at (91).continuous ("LFO_PHASE", "LFO Phase", "Phase", 0.0f);
        at (92).list ("LFO_RETRIG", "LFO Retrig", "Retrig", lfoRetrigChoices);
        at (93).toggle ("LFO_SYNC", "LFO Sync", "Sync");
        at (94).continuous ("VIBR_RATE", "Vibrato Rate", "VibrRate", 0.0f);
        at (73).continuous ("AMP_VOLUME", "Volume", "Volume", 1023.0f);

        for (int r = 0; r < TControllers::numRows; ++r)
            Controllers.rowByID[Controllers[r].ID] = r;
    });
}

namespace Params
{
    const std::vector<Group>& hostGroups()
    {
        static const std::vector<Group> groups = []
        {
            std::vector<Group> g;

            Group mod { "groupMoD", "MOD GROUP", {} };
            for (int i = 0; i < 4; ++i)
                for (const int base : { 12, 16, 0, 4, 8, 20 })
                    mod.rows.push_back (base + i);
            g.push_back (mod);

            Group osc { "groupOSC", "OSC GROUP", {} };
            for (int i = 0; i < 4; ++i)
                for (const int base : { 32, 28, 24, 40, 44, 62, 36, 50 })
                    osc.rows.push_back (base + i);
            osc.rows.insert (osc.rows.end(), { 48, 49 });
            g.push_back (osc);

            g.push_back ({ "groupOSCS", "OSCS GROUP", { 61, 55, 57, 58, 54, 59, 56, 60 } });
            g.push_back ({ "groupVCF", "VCF GROUP", { 66, 67, 69, 68 } });
            g.push_back ({ "groupVCA", "VCA GROUP", { 72, 70, 71, 73 } });

            Group eg { "groupEG", "EG GROUP", {} };
            for (int i = 0; i < 2; ++i)
                for (const int base : { 74, 76, 78, 80, 82, 84, 86 })
                    eg.rows.push_back (base + i);
            g.push_back (eg);

            g.push_back ({ "groupLFO", "LFO GROUP", { 88, 89, 90, 91, 92, 93 } });
            g.push_back ({ "groupFX", "FX GROUP", { 94 } });
            return g;
        }();

        return groups;
    }

    const std::vector<int>& hostOrder()
    {
        static const std::vector<int> order = []
        {
            std::vector<int> rows;
            for (const auto& group : hostGroups())
                rows.insert (rows.end(), group.rows.begin(), group.rows.end());
            return rows;
        }();

        return order;
    }

    std::unique_ptr<juce::RangedAudioParameter> makeParameter (const TController& record)
    {
        const juce::ParameterID id { record.ID, 1 };

        switch (record.kind)
        {
            case TController::continuous:
                return std::make_unique<juce::AudioParameterFloat> (id, record.name, record.range, record.defaultValue);
            case TController::list:
                return std::make_unique<juce::AudioParameterChoice> (id, record.name, record.choices,
                                                                     static_cast<int> (record.defaultValue));
            default:
                return std::make_unique<juce::AudioParameterBool> (id, record.name, record.defaultValue != 0.0f);
        }
    }
}
