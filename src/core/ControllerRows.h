#pragma once

// The fixed row numbers of the controller table. Sections with several slots (modulation slots,
// oscillators, envelopes) keep each control's rows together, one row per slot from a base row,
// so `Rows::Mod::source[2]` is the source of modulation slot 3.
namespace Rows
{
    struct PerSlot
    {
        int base;
        constexpr int operator[] (int slot) const noexcept { return base + slot; }
    };

    namespace Mod
    {
        constexpr int numSlots = 4;
        constexpr PerSlot coarse { 0 }, fine { 4 }, bipolar { 8 }, source { 12 }, modulator { 16 }, destination { 20 };

        // Source, modulator and destination: the rows a slot's caption is made of.
        constexpr bool isRouting (int row) noexcept { return row >= source.base && row < destination.base + numSlots; }

        // The slot (0-3) of any modulation row.
        constexpr int slotOf (int row) noexcept { return (row - coarse.base) % numSlots; }
    }

    namespace Osc
    {
        constexpr int numSlots = 4;
        constexpr PerSlot semitones { 24 }, detune { 28 }, waveMode { 32 }, retrig { 36 }, waveShape { 40 }, phase { 44 },
                          modulation { 50 }, mixLevel { 62 };

        // Only oscillators 1 and 3 have an FM depth (from oscillators 2 and 4).
        constexpr int fmDepth1 = 48, fmDepth3 = 49;
    }

    namespace Oscs
    {
        constexpr int keyboardMode = 54, portamentoTime = 55, legato = 56, envelopeAttack = 57, envelopeDecay = 58,
                      envelopeSustain = 59, envelopeRetrig = 60, pitchBendRange = 61;
    }

    namespace Vcf
    {
        constexpr int cutoff = 66, resonance = 67, envelopeSource = 68, amount = 69;
    }

    namespace Vca
    {
        constexpr int drive = 70, envelopeSource = 71, amount = 72, volume = 73;
    }

    namespace Eg
    {
        constexpr int numSlots = 2;
        constexpr PerSlot hold { 74 }, attack { 76 }, decay { 78 }, sustain { 80 }, release { 82 }, retrig { 84 }, cycle { 86 };
    }

    namespace Lfo
    {
        constexpr int rate = 88, slope = 89, form = 90, phase = 91, retrig = 92, sync = 93, vibratoRate = 94;
    }
}
