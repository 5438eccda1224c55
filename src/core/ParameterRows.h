#pragma once

#include "core/ParameterTable.h"

// Named indices of the parameter table, for the code that places or handles particular controls.
// Sections with several slots (modulation slots, oscillators, envelopes) list each slot's
// parameters together, one block per slot, so `Rows::Mod::source[2]` is the source of modulation
// slot 3. Every index is looked up by its ID when the program is compiled.
namespace Rows
{
    constexpr int at (std::string_view id)
    {
        const auto index = ParameterTable::indexOf (id);
        return index >= 0 ? index : throw "no such parameter";
    }

    struct PerSlot
    {
        int base;
        int stride;
        constexpr int operator[] (int slot) const noexcept { return base + slot * stride; }
    };

    namespace Mod
    {
        constexpr int numSlots = 4;
        constexpr int stride = at ("MOD2_SRC") - at ("MOD1_SRC");
        constexpr PerSlot source { at ("MOD1_SRC"), stride }, modulator { at ("MOD1_CTRL"), stride },
                          coarse { at ("MOD1_COARSE"), stride }, fine { at ("MOD1_FINE"), stride },
                          bipolar { at ("MOD1_BIPOLAR"), stride }, destination { at ("MOD1_DEST"), stride };

        constexpr int first = at ("MOD1_SRC");
        constexpr bool isModulation (int row) noexcept { return row >= first && row < first + numSlots * stride; }

        // The slot (0-3) of any modulation row.
        constexpr int slotOf (int row) noexcept { return (row - first) / stride; }

        // Source, modulator and destination: the rows a slot's caption is made of.
        constexpr bool isRouting (int row) noexcept
        {
            if (! isModulation (row))
                return false;

            const auto inFirstSlot = row - slotOf (row) * stride;
            return inFirstSlot == source.base || inFirstSlot == modulator.base || inFirstSlot == destination.base;
        }
    }

    namespace Osc
    {
        constexpr int numSlots = 4;
        constexpr int stride = at ("OSC2_WAVEMODE") - at ("OSC1_WAVEMODE");
        constexpr PerSlot semitones { at ("OSC1_SEMITONES"), stride }, detune { at ("OSC1_DETUNE"), stride },
                          waveMode { at ("OSC1_WAVEMODE"), stride }, retrig { at ("OSC1_RETRIG"), stride },
                          waveShape { at ("OSC1_WAVESHAPE"), stride }, phase { at ("OSC1_PHASE"), stride },
                          modulation { at ("OSC1_MODULATION"), stride }, mixLevel { at ("MIX_LEVEL1"), stride };

        // Only oscillators 1 and 3 have an FM depth (from oscillators 2 and 4).
        constexpr int fmDepth1 = at ("OSC1_FMDEPTH"), fmDepth3 = at ("OSC3_FMDEPTH");
    }

    namespace Oscs
    {
        constexpr int keyboardMode = at ("KBD_MODE"), portamentoTime = at ("OSCS_PORTATIME"), legato = at ("OSCS_LEGATOEN"),
                      envelopeAttack = at ("OSCS_ENVA"), envelopeDecay = at ("OSCS_ENVD"), envelopeSustain = at ("OSCS_ENVSUSEN"),
                      envelopeRetrig = at ("OSCS_ENVRETRIG"), pitchBendRange = at ("OSCS_PBRANGE");
    }

    namespace Vcf
    {
        constexpr int cutoff = at ("FLT_CUTOFF"), resonance = at ("FLT_RESONANCE"), envelopeSource = at ("FLT_EGSOURCE"),
                      amount = at ("FLT_AMOUNT");
    }

    namespace Vca
    {
        constexpr int drive = at ("AMP_DRIVE"), envelopeSource = at ("AMP_EGSOURCE"), amount = at ("AMP_AMOUNT"),
                      volume = at ("AMP_VOLUME");
    }

    namespace Eg
    {
        constexpr int numSlots = 2;
        constexpr int stride = at ("EG2_HOLD") - at ("EG1_HOLD");
        constexpr PerSlot hold { at ("EG1_HOLD"), stride }, attack { at ("EG1_ATTACK"), stride }, decay { at ("EG1_DECAY"), stride },
                          sustain { at ("EG1_SUSTAIN"), stride }, release { at ("EG1_RELEASE"), stride },
                          retrig { at ("EG1_RETRIG"), stride }, cycle { at ("EG1_CYCLE"), stride };
    }

    namespace Lfo
    {
        constexpr int rate = at ("LFO_RATE"), slope = at ("LFO_SLOPE"), form = at ("LFO_FORM"), phase = at ("LFO_PHASE"),
                      retrig = at ("LFO_RETRIG"), sync = at ("LFO_SYNC"), vibratoRate = at ("VIBR_RATE");
    }
}
