#pragma once

#include <cstdint>
#include <iterator>
#include <string_view>

// Every parameter of the instrument, declared once with everything about it: what the host sees
// (ID, name, group, kind, range or choices, default), where it travels to the instrument (address,
// type and wire form), how the window shows its value (readout form) and the caption of its
// control. The host parameters, the controller records, the SysEx map, the default sound, the
// readouts and the .syx code are all made from these rows. A row's place in the table is its host
// index and the one number by which every part of the program refers to the parameter.
//
// Plain data only, so that code without any of JUCE's plug-in or window classes can read it.

enum class ParameterKind : int
{
    list = 0,
    continuous = 1,
    toggle = 2
};

// How a value travels in a frame.
enum class WireKind
{
    none,          // never travels
    integer,       // the plain value, truncated toward zero
    choice,        // the choice index
    toggle,        // 0 or 1
    rotatedChoice  // the choice index, with the no-connection entry 0 numbered last
};

// How a value is shown as text, in the window and in a host.
enum class Readout
{
    semitones,       // -24 to 24: the whole part, toward zero, of 48 p - 24 (p: position 0 to 1)
    plusMinus50,     // -50 to 50: the whole part, toward zero, of 100 p - 50
    pitchBendRange,  // 0 to 12: 12 p to the nearest
    zeroTo99,        // 0 to 99: 99 p to the nearest
    envelopeStage,   // 0 to 99: 99 v / top in whole numbers, rounded down (the envelope fields)
    choice,          // the choice's name
    onOff            // "On" or "Off"
};

struct ChoiceList
{
    const char* const* names;
    int count;
};

struct ParameterGroup
{
    const char* id;
    const char* name;
};

struct ParameterRow
{
    const char* id;
    const char* name;      // what the host shows
    int group;             // index into ParameterTable::groups
    ParameterKind kind;
    ChoiceList choices;    // a list's choices; none otherwise
    int highest;           // the largest value: the range's end, the last choice, 1 for a switch
    int defaultValue;      // the instrument's own value: plain value, choice index, 0 or 1
    std::uint8_t address;  // group in the high nibble, index in the low nibble
    std::uint8_t type;
    WireKind wire;
    Readout readout;
    const char* caption;   // shown next to the control in the window

    constexpr bool travels() const noexcept { return wire != WireKind::none; }
};

namespace ParameterTable
{
    namespace Detail
    {
        inline constexpr const char* modSources[] { "BYPASS", "EG1", "EG2", "VIBRATO", "LFO", "VELOCITY", "WHEEL",
                                                   "AFTERTOUCH", "KEYTRACK", "CV-1", "CV-2", "CV-3", "CV-4" };
        inline constexpr const char* modDestinations[] { "OFF", "VCF CUTOFF", "VCA LEVEL", "OSC FREQ",
                                                        "OSC PWM", "OSC 2-1 FM", "OSC 4-3 FM", "LFO RATE" };
        inline constexpr const char* waveModes[] { "BASIC", "PULSE", "ENSEMBLE", "NOISE" };
        inline constexpr const char* keyboardModes[] { "MONO", "DUO", "POLY-1", "POLY-2" };
        inline constexpr const char* commonRetrigs[] { "OFF", "ON", "MUTE" };
        inline constexpr const char* envelopeSources[] { "EG-1", "EG-2" };
        inline constexpr const char* envelopeRetrigs[] { "OFF", "KEYDOWN", "KEYUPDOWN" };
        inline constexpr const char* lfoForms[] { "TRI-RAMP", "PULSE", "S'N'H", "NOISE" };
        inline constexpr const char* lfoRetrigs[] { "OFF", "RETRIG", "ONE-SHOT" };

        template <size_t n>
        constexpr ChoiceList choicesOf (const char* const (&names)[n]) { return { names, static_cast<int> (n) }; }

        inline constexpr auto modSource = choicesOf (modSources);
        inline constexpr auto modDestination = choicesOf (modDestinations);
        inline constexpr auto waveMode = choicesOf (waveModes);
        inline constexpr auto keyboardMode = choicesOf (keyboardModes);
        inline constexpr auto commonRetrig = choicesOf (commonRetrigs);
        inline constexpr auto envelopeSource = choicesOf (envelopeSources);
        inline constexpr auto envelopeRetrig = choicesOf (envelopeRetrigs);
        inline constexpr auto lfoForm = choicesOf (lfoForms);
        inline constexpr auto lfoRetrig = choicesOf (lfoRetrigs);

        // Every continuous parameter runs over the whole numbers 0 to 1023.
        constexpr int continuousTop = 1023;

        enum Group : int { mod, osc, oscs, vcf, vca, eg, lfo, fx };

        struct At
        {
            std::uint8_t address, type;
        };

        constexpr ParameterRow knob (const char* id, const char* name, int group, int defaultValue, At at, Readout readout,
                                     const char* caption)
        {
            return { id, name, group, ParameterKind::continuous, {}, continuousTop, defaultValue,
                     at.address, at.type, WireKind::integer, readout, caption };
        }

        // A continuous parameter that has no address: it never travels.
        constexpr ParameterRow localKnob (const char* id, const char* name, int group, int defaultValue, Readout readout,
                                          const char* caption)
        {
            return { id, name, group, ParameterKind::continuous, {}, continuousTop, defaultValue,
                     0, 0, WireKind::none, readout, caption };
        }

        constexpr ParameterRow list (const char* id, const char* name, int group, ChoiceList choices, At at, WireKind wire,
                                     const char* caption)
        {
            return { id, name, group, ParameterKind::list, choices, choices.count - 1, 0,
                     at.address, at.type, wire, Readout::choice, caption };
        }

        constexpr ParameterRow toggle (const char* id, const char* name, int group, At at, const char* caption)
        {
            return { id, name, group, ParameterKind::toggle, {}, 1, 0, at.address, at.type, WireKind::toggle, Readout::onOff, caption };
        }

        using R = Readout;
        constexpr auto rotated = WireKind::rotatedChoice;
        constexpr auto index = WireKind::choice;

        inline constexpr ParameterRow rows[] {
            list ("MOD1_SRC", "Source1", mod, modSource, { 0x40, 4 }, rotated, "Source"),
            list ("MOD1_CTRL", "Modulator1", mod, modSource, { 0x40, 5 }, rotated, "Modulator"),
            knob ("MOD1_COARSE", "Coarse1", mod, 511, { 0x40, 0 }, R::plusMinus50, "Coarse"),
            knob ("MOD1_FINE", "Fine1", mod, 511, { 0x40, 1 }, R::plusMinus50, "Fine"),
            toggle ("MOD1_BIPOLAR", "Bipolar1", mod, { 0x40, 3 }, "Bipolar"),
            list ("MOD1_DEST", "Destination1", mod, modDestination, { 0x40, 6 }, rotated, "Destination"),
            list ("MOD2_SRC", "Source2", mod, modSource, { 0x41, 4 }, rotated, "Source"),
            list ("MOD2_CTRL", "Modulator2", mod, modSource, { 0x41, 5 }, rotated, "Modulator"),
            knob ("MOD2_COARSE", "Coarse2", mod, 511, { 0x41, 0 }, R::plusMinus50, "Coarse"),
            knob ("MOD2_FINE", "Fine2", mod, 511, { 0x41, 1 }, R::plusMinus50, "Fine"),
            toggle ("MOD2_BIPOLAR", "Bipolar2", mod, { 0x41, 3 }, "Bipolar"),
            list ("MOD2_DEST", "Destination2", mod, modDestination, { 0x41, 6 }, rotated, "Destination"),
            list ("MOD3_SRC", "Source3", mod, modSource, { 0x42, 4 }, rotated, "Source"),
            list ("MOD3_CTRL", "Modulator3", mod, modSource, { 0x42, 5 }, rotated, "Modulator"),
            knob ("MOD3_COARSE", "Coarse3", mod, 511, { 0x42, 0 }, R::plusMinus50, "Coarse"),
            knob ("MOD3_FINE", "Fine3", mod, 511, { 0x42, 1 }, R::plusMinus50, "Fine"),
            toggle ("MOD3_BIPOLAR", "Bipolar3", mod, { 0x42, 3 }, "Bipolar"),
            list ("MOD3_DEST", "Destination3", mod, modDestination, { 0x42, 6 }, rotated, "Destination"),
            list ("MOD4_SRC", "Source4", mod, modSource, { 0x43, 4 }, rotated, "Source"),
            list ("MOD4_CTRL", "Modulator4", mod, modSource, { 0x43, 5 }, rotated, "Modulator"),
            knob ("MOD4_COARSE", "Coarse4", mod, 511, { 0x43, 0 }, R::plusMinus50, "Coarse"),
            knob ("MOD4_FINE", "Fine4", mod, 511, { 0x43, 1 }, R::plusMinus50, "Fine"),
            toggle ("MOD4_BIPOLAR", "Bipolar4", mod, { 0x43, 3 }, "Bipolar"),
            list ("MOD4_DEST", "Destination4", mod, modDestination, { 0x43, 6 }, rotated, "Destination"),

            list ("OSC1_WAVEMODE", "OSC1 Wavemode", osc, waveMode, { 0x10, 10 }, index, "Wavemode"),
            knob ("OSC1_DETUNE", "OSC1 Detune", osc, 512, { 0x10, 9 }, R::plusMinus50, "Detune"),
            knob ("OSC1_SEMITONES", "OSC1 Semitones", osc, 512, { 0x10, 8 }, R::semitones, "SemTon"),
            knob ("OSC1_WAVESHAPE", "OSC1 Waveshape", osc, 0, { 0x10, 11 }, R::zeroTo99, "Shape"),
            knob ("OSC1_PHASE", "OSC1 Phase", osc, 0, { 0x10, 12 }, R::zeroTo99, "Phase"),
            knob ("MIX_LEVEL1", "OSC Level1", osc, 0, { 0x10, 16 }, R::zeroTo99, "Level"),
            toggle ("OSC1_RETRIG", "OSC1 Retrig", osc, { 0x10, 13 }, "Retrig"),
            toggle ("OSC1_MODULATION", "OSC1 Modulation", osc, { 0x10, 15 }, "Mod"),
            list ("OSC2_WAVEMODE", "OSC2 Wavemode", osc, waveMode, { 0x11, 10 }, index, "Wavemode"),
            knob ("OSC2_DETUNE", "OSC2 Detune", osc, 512, { 0x11, 9 }, R::plusMinus50, "Detune"),
            knob ("OSC2_SEMITONES", "OSC2 Semitones", osc, 512, { 0x11, 8 }, R::semitones, "SemTon"),
            knob ("OSC2_WAVESHAPE", "OSC2 Waveshape", osc, 0, { 0x11, 11 }, R::zeroTo99, "Shape"),
            knob ("OSC2_PHASE", "OSC2 Phase", osc, 0, { 0x11, 12 }, R::zeroTo99, "Phase"),
            knob ("MIX_LEVEL2", "OSC Level2", osc, 0, { 0x11, 16 }, R::zeroTo99, "Level"),
            toggle ("OSC2_RETRIG", "OSC2 Retrig", osc, { 0x11, 13 }, "Retrig"),
            toggle ("OSC2_MODULATION", "OSC2 Modulation", osc, { 0x11, 15 }, "Mod"),
            list ("OSC3_WAVEMODE", "OSC3 Wavemode", osc, waveMode, { 0x12, 10 }, index, "Wavemode"),
            knob ("OSC3_DETUNE", "OSC3 Detune", osc, 512, { 0x12, 9 }, R::plusMinus50, "Detune"),
            knob ("OSC3_SEMITONES", "OSC3 Semitones", osc, 512, { 0x12, 8 }, R::semitones, "SemTon"),
            knob ("OSC3_WAVESHAPE", "OSC3 Waveshape", osc, 0, { 0x12, 11 }, R::zeroTo99, "Shape"),
            knob ("OSC3_PHASE", "OSC3 Phase", osc, 0, { 0x12, 12 }, R::zeroTo99, "Phase"),
            knob ("MIX_LEVEL3", "OSC Level3", osc, 0, { 0x12, 16 }, R::zeroTo99, "Level"),
            toggle ("OSC3_RETRIG", "OSC3 Retrig", osc, { 0x12, 13 }, "Retrig"),
            toggle ("OSC3_MODULATION", "OSC3 Modulation", osc, { 0x12, 15 }, "Mod"),
            list ("OSC4_WAVEMODE", "OSC4 Wavemode", osc, waveMode, { 0x13, 10 }, index, "Wavemode"),
            knob ("OSC4_DETUNE", "OSC4 Detune", osc, 512, { 0x13, 9 }, R::plusMinus50, "Detune"),
            knob ("OSC4_SEMITONES", "OSC4 Semitones", osc, 512, { 0x13, 8 }, R::semitones, "SemTon"),
            knob ("OSC4_WAVESHAPE", "OSC4 Waveshape", osc, 0, { 0x13, 11 }, R::zeroTo99, "Shape"),
            knob ("OSC4_PHASE", "OSC4 Phase", osc, 0, { 0x13, 12 }, R::zeroTo99, "Phase"),
            knob ("MIX_LEVEL4", "OSC Level4", osc, 0, { 0x13, 16 }, R::zeroTo99, "Level"),
            toggle ("OSC4_RETRIG", "OSC4 Retrig", osc, { 0x13, 13 }, "Retrig"),
            toggle ("OSC4_MODULATION", "OSC4 Modulation", osc, { 0x13, 15 }, "Mod"),
            knob ("OSC1_FMDEPTH", "OSC1 FM Depth", osc, 0, { 0x10, 14 }, R::zeroTo99, "FM 2-1"),
            knob ("OSC3_FMDEPTH", "OSC3 FM Depth", osc, 0, { 0x12, 14 }, R::zeroTo99, "FM 4-3"),

            knob ("OSCS_PBRANGE", "PB Range", oscs, 0, { 0x10, 3 }, R::pitchBendRange, "PBRang"),
            knob ("OSCS_PORTATIME", "Portamento", oscs, 0, { 0x10, 1 }, R::zeroTo99, "PortA"),
            knob ("OSCS_ENVA", "OSCS ENVA", oscs, 0, { 0x10, 4 }, R::zeroTo99, "Env A"),
            knob ("OSCS_ENVD", "OSCS ENVD", oscs, 0, { 0x10, 5 }, R::zeroTo99, "Env D"),
            list ("KBD_MODE", "KBD MODE", oscs, keyboardMode, { 0x10, 0 }, index, "KBDMod"),
            toggle ("OSCS_ENVSUSEN", "OSCS ENV SUS EN", oscs, { 0x10, 6 }, "Sustain"),
            toggle ("OSCS_LEGATOEN", "OSCS Legato", oscs, { 0x10, 2 }, "Legato"),
            list ("OSCS_ENVRETRIG", "OSCS_ENV Retrig", oscs, commonRetrig, { 0x10, 7 }, index, "Retrig"),

            knob ("FLT_CUTOFF", "FLT Cutoff", vcf, 1023, { 0x20, 0 }, R::zeroTo99, "Cutoff"),
            knob ("FLT_RESONANCE", "FLT Resonance", vcf, 0, { 0x20, 1 }, R::zeroTo99, "Res"),
            knob ("FLT_AMOUNT", "Filter Amount", vcf, 511, { 0x20, 3 }, R::plusMinus50, "Amount"),
            list ("FLT_EGSOURCE", "Filter Source", vcf, envelopeSource, { 0x20, 2 }, index, "Source"),

            knob ("AMP_AMOUNT", "Amplifier Amount", vca, 0, { 0x20, 6 }, R::zeroTo99, "Amount"),
            knob ("AMP_DRIVE", "Drive", vca, 0, { 0x20, 7 }, R::zeroTo99, "Drive"),
            list ("AMP_EGSOURCE", "Amplifier Source", vca, envelopeSource, { 0x20, 5 }, index, "Source"),
            localKnob ("AMP_VOLUME", "Volume", vca, 1023, R::zeroTo99, "Volume"),

            knob ("EG1_HOLD", "EG1 Hold", eg, 0, { 0x50, 0 }, R::envelopeStage, "EG1_HOLD"),
            knob ("EG1_ATTACK", "EG1 Attack", eg, 0, { 0x50, 1 }, R::envelopeStage, "EG1_ATTACK"),
            knob ("EG1_DECAY", "EG1 Decay", eg, 0, { 0x50, 2 }, R::envelopeStage, "EG1_DECAY"),
            knob ("EG1_SUSTAIN", "EG1 Sustain", eg, 0, { 0x50, 3 }, R::envelopeStage, "EG1_SUSTAIN"),
            knob ("EG1_RELEASE", "EG1 Release", eg, 0, { 0x50, 4 }, R::envelopeStage, "EG1_RELEASE"),
            list ("EG1_RETRIG", "EG1 Retrig", eg, envelopeRetrig, { 0x50, 5 }, index, "Retrig"),
            toggle ("EG1_CYCLE", "EG1 Cycle", eg, { 0x50, 6 }, "Cycle"),
            knob ("EG2_HOLD", "EG2 Hold", eg, 0, { 0x51, 0 }, R::envelopeStage, "EG2_HOLD"),
            knob ("EG2_ATTACK", "EG2 Attack", eg, 0, { 0x51, 1 }, R::envelopeStage, "EG2_ATTACK"),
            knob ("EG2_DECAY", "EG2 Decay", eg, 0, { 0x51, 2 }, R::envelopeStage, "EG2_DECAY"),
            knob ("EG2_SUSTAIN", "EG2 Sustain", eg, 0, { 0x51, 3 }, R::envelopeStage, "EG2_SUSTAIN"),
            knob ("EG2_RELEASE", "EG2 Release", eg, 0, { 0x51, 4 }, R::envelopeStage, "EG2_RELEASE"),
            list ("EG2_RETRIG", "EG2 Retrig", eg, envelopeRetrig, { 0x51, 5 }, index, "Retrig"),
            toggle ("EG2_CYCLE", "EG2 Cycle", eg, { 0x51, 6 }, "Cycle"),

            knob ("LFO_RATE", "LFO Rate", lfo, 0, { 0x60, 0 }, R::zeroTo99, "Rate"),
            knob ("LFO_SLOPE", "LFO Slope", lfo, 512, { 0x60, 2 }, R::plusMinus50, "Slope"),
            list ("LFO_FORM", "LFO Form", lfo, lfoForm, { 0x60, 1 }, index, "Form"),
            knob ("LFO_PHASE", "LFO Phase", lfo, 0, { 0x60, 3 }, R::zeroTo99, "Phase"),
            list ("LFO_RETRIG", "LFO Retrig", lfo, lfoRetrig, { 0x60, 4 }, index, "Retrig"),
            toggle ("LFO_SYNC", "LFO Sync", lfo, { 0x60, 5 }, "Sync"),

            localKnob ("VIBR_RATE", "Vibrato Rate", fx, 0, R::zeroTo99, "VibrRate"),
        };

        inline constexpr ParameterGroup groups[] {
            { "groupMoD", "MOD GROUP" }, { "groupOSC", "OSC GROUP" }, { "groupOSCS", "OSCS GROUP" }, { "groupVCF", "VCF GROUP" },
            { "groupVCA", "VCA GROUP" }, { "groupEG", "EG GROUP" },   { "groupLFO", "LFO GROUP" },   { "groupFX", "FX GROUP" },
        };

        constexpr int countTravelling()
        {
            int n = 0;
            for (const auto& row : rows)
                n += row.travels() ? 1 : 0;
            return n;
        }
    }

    // How many parameters there are, and how many of them travel to the instrument.
    constexpr int count = static_cast<int> (std::size (Detail::rows));
    constexpr int numTravelling = Detail::countTravelling();
    constexpr int numGroups = static_cast<int> (std::size (Detail::groups));

    constexpr const ParameterRow& row (int index) noexcept { return Detail::rows[index]; }
    constexpr const ParameterGroup& group (int index) noexcept { return Detail::groups[index]; }

    constexpr const ParameterRow* begin() noexcept { return std::begin (Detail::rows); }
    constexpr const ParameterRow* end() noexcept { return std::end (Detail::rows); }

    // The index of the parameter with this ID, or -1. Looks the ID up: not for a path that runs
    // on every change.
    constexpr int indexOf (std::string_view id) noexcept
    {
        for (int i = 0; i < count; ++i)
            if (id == row (i).id)
                return i;

        return -1;
    }
}
