#pragma once

#include "editor/SectionPanel.h"

// The instrument's section panels. Each is the common panel pattern with its own table of
// controls (in Sections.cpp); the envelope panels, which add the envelope pad, are in
// EnvelopePanel.h.

// Oscillator 1 to 4 (index 0 to 3).
class TOsc final : public SectionPanel
{
public:
    TOsc (int index, const EditorParts&);
};

// The settings all oscillators share.
class TOscs final : public SectionPanel
{
public:
    explicit TOscs (const EditorParts&);
};

// The LFO and the vibrato rate.
class TLfo final : public SectionPanel
{
public:
    explicit TLfo (const EditorParts&);
};

// Modulation slot 1 to 4 (index 0 to 3).
class TMod final : public SectionPanel
{
public:
    TMod (int index, const EditorParts&);
};

// The filter.
class TVcf final : public SectionPanel
{
public:
    explicit TVcf (const EditorParts&);
};

// The amplifier.
class TVca final : public SectionPanel
{
public:
    explicit TVca (const EditorParts&);
};
