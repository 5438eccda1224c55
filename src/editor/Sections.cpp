/*
 * Describes each section of the window as a PanelSpec table: title, screen-reader prefix, frame
 * colours, list-click rule, and each control's parameter row and pixel position. The section
 * classes at the end pass these tables to SectionPanel, which does all the building and event
 * handling. Oscillators and modulation slots take their rows from per-index arrays in Rows, and
 * their titles count from 1.
 */
#include "editor/Sections.h"

#include "core/ParameterRows.h"

namespace
{
    using Size = ControlSpec::ListSize;
    using Click = PanelSpec::ListClickDuringGesture;

    // List sizes: rows in the text font (12) or the list font (11), plus the panel's margins.
    constexpr Size oscillatorList { false, 0, 2, 15 };
    constexpr Size commonList { false, 0, 6, 15 };
    constexpr Size envelopeSourceList { true, 0, 8, 15 };
    constexpr Size modulationList { false, 1, 0, 15 };  // one row less than it has: rows are 10 high
    constexpr Size destinationList { false, 0, 0, 15 };

    // These are pointers to the static factories, so each table entry reads as a call.
    constexpr auto knob = &ControlSpec::knob;
    constexpr auto bipolarKnob = &ControlSpec::bipolarKnob;
    constexpr auto toggle = &ControlSpec::toggle;
    constexpr auto list = &ControlSpec::list;

    PanelSpec oscillator (int i)
    {
        using namespace Rows::Osc;
        // Index 0 gives "Oscillator 1" and "Osc 1".
        const auto n = juce::String (i + 1);

        PanelSpec spec { "Oscillator " + n, "Osc " + n };
        spec.controls = {
            bipolarKnob (semitones[i], 10, 40),
            bipolarKnob (detune[i],    56, 40),
            list        (waveMode[i], 102, 40, oscillatorList),
            knob        (waveShape[i], 173, 40),
            knob        (phase[i],    219, 40),
            knob        (mixLevel[i], 311, 40),
            toggle      (retrig[i],   357, 30),
            toggle      (modulation[i], 357, 72),
        };

        // Only oscillators 1 and 3 have an FM input (from oscillators 2 and 4).
        if (i == 0 || i == 2)
            spec.controls.push_back (knob (i == 0 ? fmDepth1 : fmDepth3, 265, 40));

        return spec;
    }

    PanelSpec common()
    {
        using namespace Rows::Oscs;

        PanelSpec spec { "Oscillators control ", "Oscillators" };
        spec.controls = {
            list   (keyboardMode,   10, 40, commonList),
            knob   (pitchBendRange, 86, 40),
            knob   (portamentoTime, 132, 40),
            knob   (envelopeAttack, 178, 40),
            knob   (envelopeDecay,  224, 40),
            list   (envelopeRetrig, 270, 40, commonList),
            toggle (legato,          357, 30),
            toggle (envelopeSustain, 357, 70),
        };
        return spec;
    }

    PanelSpec lfo()
    {
        using namespace Rows::Lfo;

        PanelSpec spec { "LFO", "LFO" };
        spec.outlineColour = &CustomLNF::panelOutlineColour;
        // A list click while a gesture is open on the same row is dropped here rather than
        // applied.
        spec.listClick = Click::isIgnored;
        spec.controls = {
            knob        (rate,         10, 40),
            bipolarKnob (slope,        56, 40),
            list        (form,        102, 40, commonList),
            knob        (phase,       168, 40),
            list        (retrig,      214, 40, commonList),
            toggle      (Rows::Lfo::sync, 286, 40),
            knob        (vibratoRate, 342, 40),
        };
        return spec;
    }

    PanelSpec modulation (int i)
    {
        using namespace Rows::Mod;
        // One outline colour for each of the four slots, so i must be 0 to 3.
        static constexpr juce::Colour CustomLNF::*slotColours[] { &CustomLNF::modSlotColour1, &CustomLNF::modSlotColour2,
                                                                  &CustomLNF::modSlotColour3, &CustomLNF::modSlotColour4 };
        const auto n = juce::String (i + 1);

        PanelSpec spec { "Mod " + n, "Mod " + n };
        // Both outline and tab take the slot's colour, unlike the other panels, which use the
        // accent colour for the tab.
        spec.outlineColour = spec.titleTabColour = slotColours[i];
        spec.titleTabWidth = 50;
        // The narrow 50-pixel tab has its whole left end squared.
        spec.titleTabSquareOnTheLeft = true;
        spec.listClick = Click::isIgnored;
        spec.controls = {
            list        (source[i],      16, 40, modulationList),
            list        (modulator[i],   16, 208, modulationList),
            list        (destination[i], 16, 378, destinationList),
            toggle      (bipolar[i],     30, 498),
            bipolarKnob (coarse[i],      10, 540),
            bipolarKnob (fine[i],        50, 540),
        };
        return spec;
    }

    PanelSpec filter()
    {
        using namespace Rows::Vcf;

        PanelSpec spec { "VCF", "VCF" };
        spec.outlineColour = &CustomLNF::panelOutlineColour;
        spec.listClick = Click::isIgnored;
        spec.controls = {
            knob        (cutoff,         10, 40),
            knob        (resonance,      56, 40),
            list        (envelopeSource, 102, 40, envelopeSourceList),
            bipolarKnob (amount,         148, 40),
        };
        return spec;
    }

    PanelSpec amplifier()
    {
        using namespace Rows::Vca;

        // The VCA keeps the default accent colours for both outline and tab.
        PanelSpec spec { "VCA", "VCA" };
        spec.listClick = Click::isIgnored;
        spec.controls = {
            list (envelopeSource, 10, 40, envelopeSourceList),
            knob (amount,         56, 40),
            knob (drive,         102, 40),
            knob (volume,        148, 40),
        };
        return spec;
    }
}

// Each section's table is built before its SectionPanel base, which copies it in as its spec.
TOsc::TOsc (int index, const EditorParts& p) : SectionPanel (p, oscillator (index)) {}
TOscs::TOscs (const EditorParts& p) : SectionPanel (p, common()) {}
TLfo::TLfo (const EditorParts& p) : SectionPanel (p, lfo()) {}
TMod::TMod (int index, const EditorParts& p) : SectionPanel (p, modulation (index)) {}
TVcf::TVcf (const EditorParts& p) : SectionPanel (p, filter()) {}
TVca::TVca (const EditorParts& p) : SectionPanel (p, amplifier()) {}
