/*
 * Fills the shared controller records once, each with its ID, host name, caption, kind, default
 * and range or choices, and indexes them by ID. It then turns those records into the host's
 * parameter groups and JUCE parameters. createLayout calls PrepareControllers before anything
 * else, because makeParameter reads the records that call fills. hostGroups fixes the group order
 * and the order of rows inside each group, and hostOrder flattens that into one list. Every host
 * parameter is a Kept wrapper that holds its own value in an atomic, ignores values that are not
 * finite and snaps the rest to legal steps.
 */
#include "core/Params.h"

#include "core/ControllerRows.h"
#include "core/OutsideNumber.h"

#include <atomic>
#include <cmath>
#include <mutex>
#include <type_traits>

// The one shared set of controller records: PrepareControllers writes it, and rowOf and
// createLayout read it.
TControllers Controllers;

int TControllers::rowOf (const juce::String& parameterID) const
{
    // Looks the ID up in the index that PrepareControllers builds last; an unknown ID, or any ID
    // asked for before that index exists, gives -1.
    const auto it = rowByID.find (parameterID);
    return it == rowByID.end() ? -1 : it->second;
}

namespace
{
    // A list parameter's value is the position of its name in one of these arrays, so reordering
    // an array changes which choice a stored index means.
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

    // Writes one record through a reference: each public method calls set for the fields every
    // kind shares, then fills only the field its own kind needs, leaving the others untouched.
    class Filler
    {
    public:
        explicit Filler (TController& target) : record (target) {}

        void continuous (const juce::String& id, const juce::String& name, const juce::String& label, float defaultValue)
        {
            set (id, name, label, TController::continuous, defaultValue);
            // With a step of 1, a continuous value that passes through Kept is always a whole
            // number from 0 to 1023.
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
    using namespace Rows;

    static std::once_flag once;

    std::call_once (once, []
    {
        // Wraps the record at a row index; the Rows constants fix each parameter's row, so the
        // order of the calls below does not decide where a parameter lands.
        const auto at = [] (int row) { return Filler (Controllers.row (row)); };

        // Slot n counts from 1 for IDs and names, and i = n - 1 indexes the Rows arrays: n = 3
        // fills Mod::coarse[2] with the ID "MOD3_COARSE".
        for (int n = 1; n <= Mod::numSlots; ++n)
        {
            const auto s = juce::String (n);
            const auto i = n - 1;
            at (Mod::source[i]).list ("MOD" + s + "_SRC", "Source" + s, "Source", modSourceChoices);
            at (Mod::modulator[i]).list ("MOD" + s + "_CTRL", "Modulator" + s, "Modulator", modSourceChoices);
            at (Mod::coarse[i]).continuous ("MOD" + s + "_COARSE", "Coarse" + s, "Coarse", 511.0f);
            at (Mod::fine[i]).continuous ("MOD" + s + "_FINE", "Fine" + s, "Fine", 511.0f);
            at (Mod::bipolar[i]).toggle ("MOD" + s + "_BIPOLAR", "Bipolar" + s, "Bipolar");
            at (Mod::destination[i]).list ("MOD" + s + "_DEST", "Destination" + s, "Destination", modDestChoices);
        }

        for (int n = 1; n <= Osc::numSlots; ++n)
        {
            const auto s = juce::String (n);
            const auto osc = "OSC" + s;
            const auto i = n - 1;
            at (Osc::waveMode[i]).list (osc + "_WAVEMODE", osc + " Wavemode", "Wavemode", waveModeChoices);
            at (Osc::detune[i]).continuous (osc + "_DETUNE", osc + " Detune", "Detune", 512.0f);
            at (Osc::semitones[i]).continuous (osc + "_SEMITONES", osc + " Semitones", "SemTon", 512.0f);
            at (Osc::waveShape[i]).continuous (osc + "_WAVESHAPE", osc + " Waveshape", "Shape", 0.0f);
            at (Osc::phase[i]).continuous (osc + "_PHASE", osc + " Phase", "Phase", 0.0f);
            // Mix level IDs carry no OSC prefix: slot 2 gives the ID "MIX_LEVEL2" and the host
            // name "OSC Level2".
            at (Osc::mixLevel[i]).continuous ("MIX_LEVEL" + s, "OSC Level" + s, "Level", 0.0f);
            at (Osc::retrig[i]).toggle (osc + "_RETRIG", osc + " Retrig", "Retrig");
            at (Osc::modulation[i]).toggle (osc + "_MODULATION", osc + " Modulation", "Mod");
        }

        at (Osc::fmDepth1).continuous ("OSC1_FMDEPTH", "OSC1 FM Depth", "FM 2-1", 0.0f);
        at (Osc::fmDepth3).continuous ("OSC3_FMDEPTH", "OSC3 FM Depth", "FM 4-3", 0.0f);
        at (Oscs::portamentoTime).continuous ("OSCS_PORTATIME", "Portamento", "PortA", 0.0f);
        at (Oscs::envelopeAttack).continuous ("OSCS_ENVA", "OSCS ENVA", "Env A", 0.0f);
        at (Oscs::envelopeDecay).continuous ("OSCS_ENVD", "OSCS ENVD", "Env D", 0.0f);
        at (Oscs::pitchBendRange).continuous ("OSCS_PBRANGE", "PB Range", "PBRang", 0.0f);
        at (Oscs::keyboardMode).list ("KBD_MODE", "KBD MODE", "KBDMod", keyboardModeChoices);
        at (Oscs::envelopeSustain).toggle ("OSCS_ENVSUSEN", "OSCS ENV SUS EN", "Sustain");
        at (Oscs::envelopeRetrig).list ("OSCS_ENVRETRIG", "OSCS_ENV Retrig", "Retrig", commonRetrigChoices);
        at (Oscs::legato).toggle ("OSCS_LEGATOEN", "OSCS Legato", "Legato");
        at (Vcf::cutoff).continuous ("FLT_CUTOFF", "FLT Cutoff", "Cutoff", 1023.0f);
        at (Vcf::resonance).continuous ("FLT_RESONANCE", "FLT Resonance", "Res", 0.0f);
        at (Vcf::amount).continuous ("FLT_AMOUNT", "Filter Amount", "Amount", 511.0f);
        at (Vca::amount).continuous ("AMP_AMOUNT", "Amplifire Amount", "Amount", 0.0f);
        at (Vca::drive).continuous ("AMP_DRIVE", "Drive", "Drive", 0.0f);
        at (Vcf::envelopeSource).list ("FLT_EGSOURCE", "Filter Source", "Source", envelopeSourceChoices);
        at (Vca::envelopeSource).list ("AMP_EGSOURCE", "Amplifire Source", "Source", envelopeSourceChoices);

        for (int n = 1; n <= Eg::numSlots; ++n)
        {
            const auto s = juce::String (n);
            const auto eg = "EG" + s;
            const auto i = n - 1;
            // The envelope stage captions repeat the ID, for example "EG1_HOLD".
            at (Eg::hold[i]).continuous (eg + "_HOLD", eg + " Hold", eg + "_HOLD", 0.0f);
            at (Eg::attack[i]).continuous (eg + "_ATTACK", eg + " Attack", eg + "_ATTACK", 0.0f);
            at (Eg::decay[i]).continuous (eg + "_DECAY", eg + " Decay", eg + "_DECAY", 0.0f);
            at (Eg::sustain[i]).continuous (eg + "_SUSTAIN", eg + " Sustain", eg + "_SUSTAIN", 0.0f);
            at (Eg::release[i]).continuous (eg + "_RELEASE", eg + " Release", eg + "_RELEASE", 0.0f);
            at (Eg::retrig[i]).list (eg + "_RETRIG", eg + " Retrig", "Retrig", envelopeRetrigChoices);
            at (Eg::cycle[i]).toggle (eg + "_CYCLE", eg + " Cycle", "Cycle");
        }

        at (Lfo::rate).continuous ("LFO_RATE", "LFO Rate", "Rate", 0.0f);
        at (Lfo::slope).continuous ("LFO_SLOPE", "LFO Slope", "Slope", 512.0f);
        at (Lfo::form).list ("LFO_FORM", "LFO Form", "Form", lfoFormChoices);
        at (Lfo::phase).continuous ("LFO_PHASE", "LFO Phase", "Phase", 0.0f);
        at (Lfo::retrig).list ("LFO_RETRIG", "LFO Retrig", "Retrig", lfoRetrigChoices);
        at (Lfo::sync).toggle ("LFO_SYNC", "LFO Sync", "Sync");
        at (Lfo::vibratoRate).continuous ("VIBR_RATE", "Vibrato Rate", "VibrRate", 0.0f);
        at (Vca::volume).continuous ("AMP_VOLUME", "Volume", "Volume", 1023.0f);

        // Runs after every ID has been set; if two rows share an ID, the later row overwrites the
        // earlier one in the index.
        for (int r = 0; r < TControllers::numRows; ++r)
            Controllers.rowByID[Controllers[r].ID] = r;
    });
}

namespace
{
    // A parameter of JUCE's kind Base (its range, steps, texts and default) that refuses a value
    // that is not a number, from a host, a state or anywhere else: it keeps the value it held. A
    // switch takes only off or on, whatever fraction it is sent, so that a host reads back what a
    // saved state keeps. JUCE's own parameters store whatever they are sent and let no subclass
    // check it first, so this one holds its value itself; JUCE's get() and getIndex() of the base
    // are not used.
    template <typename Base>
    class Kept final : public Base
    {
    public:
        // Passes its arguments on to Base, then starts held at the base's default; self() reaches
        // the virtual getDefaultValue through the public AudioProcessorParameter interface.
        template <typename... Args>
        explicit Kept (Args&&... args) : Base (std::forward<Args> (args)...)
        {
            held.store (self().getDefaultValue());
        }

    private:
        const juce::AudioProcessorParameter& self() const noexcept { return *this; }

        // The host reads from held, so a value written by setValue on one thread is read whole on
        // another.
        float getValue() const override { return held.load(); }

        // NaN and infinity leave the value as it was. Other values go to the plain value and back,
        // which clamps and snaps them. A continuous 0.5 becomes 511.5, snaps to 512 and is stored
        // as 512/1023, about 0.5005. For a four-choice list, 0.4 becomes 1.2, snaps to 1 and is
        // stored as 1/3. A switch turns on from 0.5 upward.
        void setValue (float newValue) override
        {
            if (! std::isfinite (newValue))
                return;

            if constexpr (std::is_same_v<Base, juce::AudioParameterBool>)
                held.store (newValue >= 0.5f ? 1.0f : 0.0f);
            else
                held.store (this->convertTo0to1 (this->convertFrom0to1 (newValue)));
        }

        // Text a user typed into the host. JUCE reads its number with a reader that overflows a
        // signed int on a long run of digits; a text that names nothing keeps the value.
        float getValueForText (const juce::String& text) const override
        {
            // Lower-cased so that switch words match in any case and a typed "1E3" is read as
            // "1e3".
            const auto word = text.trim().toLowerCase();

            if constexpr (std::is_same_v<Base, juce::AudioParameterChoice>)
            {
                // Choice names are matched without regard to case, so "pulse" finds "PULSE". A
                // list never reaches the number reader below: typing "2" keeps the current choice.
                const auto index = this->choices.indexOf (text.trim(), true);
                return index >= 0 ? this->convertTo0to1 (static_cast<float> (index)) : getValue();
            }
            else if constexpr (std::is_same_v<Base, juce::AudioParameterBool>)
            {
                // Any other word falls through to the number reader.
                if (word == "on" || word == "yes" || word == "true")
                    return 1.0f;

                if (word == "off" || word == "no" || word == "false")
                    return 0.0f;
            }

            // Only the leading run of digits, signs, points and 'e' is read, so "12.5 %" reads as
            // 12.5; when readFloat gives no value, the current value stays.
            const auto number = OutsideNumber::readFloat (word.initialSectionContainingOnly ("0123456789+-.e"));

            if (! number.has_value())
                return getValue();

            // For a switch, any number other than zero means on: "2" gives on and "0" gives off.
            if constexpr (std::is_same_v<Base, juce::AudioParameterBool>)
                return *number != 0.0f ? 1.0f : 0.0f;
            else
                return this->convertTo0to1 (*number);
        }

        // The normalised 0 to 1 value that the host sees.
        std::atomic<float> held { 0.0f };
    };
}

namespace Params
{
    // The static list is built once, on the first call, even when two threads make that call at
    // the same moment. Slotted sections are laid out slot by slot: all six mod rows of slot 1,
    // then those of slot 2, and so on. createLayout builds the host's parameters in this order.
    const std::vector<Group>& hostGroups()
    {
        using namespace Rows;

        static const std::vector<Group> groups = []
        {
            std::vector<Group> g;

            Group mod { "groupMoD", "MOD GROUP", {} };
            for (int i = 0; i < Mod::numSlots; ++i)
                for (const auto rows : { Mod::source, Mod::modulator, Mod::coarse, Mod::fine, Mod::bipolar, Mod::destination })
                    mod.rows.push_back (rows[i]);
            g.push_back (mod);

            Group osc { "groupOSC", "OSC GROUP", {} };
            for (int i = 0; i < Osc::numSlots; ++i)
                for (const auto rows : { Osc::waveMode, Osc::detune, Osc::semitones, Osc::waveShape, Osc::phase, Osc::mixLevel,
                                          Osc::retrig, Osc::modulation })
                    osc.rows.push_back (rows[i]);
            // The two FM depth rows come after every oscillator slot, not inside one.
            osc.rows.insert (osc.rows.end(), { Osc::fmDepth1, Osc::fmDepth3 });
            g.push_back (osc);

            g.push_back ({ "groupOSCS", "OSCS GROUP", { Oscs::pitchBendRange, Oscs::portamentoTime, Oscs::envelopeAttack, Oscs::envelopeDecay,
                                                Oscs::keyboardMode, Oscs::envelopeSustain, Oscs::legato, Oscs::envelopeRetrig } });
            g.push_back ({ "groupVCF", "VCF GROUP", { Vcf::cutoff, Vcf::resonance, Vcf::amount, Vcf::envelopeSource } });
            g.push_back ({ "groupVCA", "VCA GROUP", { Vca::amount, Vca::drive, Vca::envelopeSource, Vca::volume } });

            Group eg { "groupEG", "EG GROUP", {} };
            for (int i = 0; i < Eg::numSlots; ++i)
                for (const auto rows : { Eg::hold, Eg::attack, Eg::decay, Eg::sustain, Eg::release, Eg::retrig, Eg::cycle })
                    eg.rows.push_back (rows[i]);
            g.push_back (eg);

            g.push_back ({ "groupLFO", "LFO GROUP", { Lfo::rate, Lfo::slope, Lfo::form, Lfo::phase, Lfo::retrig, Lfo::sync } });
            g.push_back ({ "groupFX", "FX GROUP", { Lfo::vibratoRate } });
            return g;
        }();

        return groups;
    }

    const std::vector<int>& hostOrder()
    {
        // Concatenates the group rows in group order, so entry k is the row of the k-th parameter
        // in the layout createLayout builds.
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
        // Every parameter carries version hint 1.
        const juce::ParameterID id { record.ID, 1 };

        switch (record.kind)
        {
            case TController::continuous:
                return std::make_unique<Kept<juce::AudioParameterFloat>> (id, record.name, record.range, record.defaultValue);
            case TController::list:
                return std::make_unique<Kept<juce::AudioParameterChoice>> (id, record.name, record.choices,
                                                                                static_cast<int> (record.defaultValue));
            // Any kind other than continuous or list becomes a switch, and it starts on when its
            // default is not zero.
            default:
                return std::make_unique<Kept<juce::AudioParameterBool>> (id, record.name, record.defaultValue != 0.0f);
        }
    }

    juce::AudioProcessorValueTreeState::ParameterLayout createLayout()
    {
        // Must come before makeParameter, which reads Controllers by row; call_once makes a
        // repeated call cost nothing.
        PrepareControllers();

        juce::AudioProcessorValueTreeState::ParameterLayout layout;

        for (const auto& group : hostGroups())
        {
            // The third argument is the separator JUCE uses between the names of nested groups.
            auto paramGroup = std::make_unique<juce::AudioProcessorParameterGroup> (group.id, group.name, "New");

            for (const auto row : group.rows)
                paramGroup->addChild (makeParameter (Controllers[row]));

            layout.add (std::move (paramGroup));
        }

        return layout;
    }
}
