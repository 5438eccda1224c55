/*
 * Builds the factory sound by starting from every parameter's default and overwriting the listed
 * parameters, found by ID, with their own plain values.
 */
#include "core/Sound.h"

Sound Sound::factory() noexcept
{
    struct Setting
    {
        const char* id;
        float value;
    };

    static constexpr Setting settings[] = {
        { "EG1_DECAY", 754 },     { "EG1_SUSTAIN", 512 },    { "EG1_RELEASE", 160 },   { "EG2_DECAY", 512 },
        { "EG2_SUSTAIN", 1023 },  { "EG2_RELEASE", 512 },    { "MOD4_SRC", 3 },        { "MOD4_CTRL", 6 },
        { "MOD4_DEST", 3 },       { "MOD4_FINE", 750 },      { "MOD4_BIPOLAR", 1 },    { "OSC1_SEMITONES", 269 },
        { "OSC1_WAVEMODE", 1 },   { "MIX_LEVEL1", 370 },     { "OSC1_MODULATION", 1 }, { "OSC3_WAVEMODE", 2 },
        { "MIX_LEVEL3", 1023 },   { "OSC3_MODULATION", 1 },  { "KBD_MODE", 1 },        { "OSCS_PORTATIME", 1023 },
        { "OSCS_ENVD", 1023 },    { "OSCS_ENVSUSEN", 1 },    { "FLT_CUTOFF", 512 },    { "FLT_RESONANCE", 830 },
        { "FLT_AMOUNT", 870 },    { "AMP_AMOUNT", 1023 },    { "AMP_VOLUME", 1023 },   { "LFO_RATE", 570 },
    };

    auto sound = defaults();

    // A parameter that is not listed keeps its default. Each ID is turned into an index through
    // ParameterTable::indexOf.
    for (const auto& s : settings)
        sound[ParameterTable::indexOf (s.id)] = s.value;

    return sound;
}
