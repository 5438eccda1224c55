#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// Where a change of a parameter comes from. Every change the plug-in makes itself carries one;
// a change that carries none (on the thread that makes it) is the host's automation.
enum class EditOrigin : std::uint8_t
{
    drag,            // a knob of the window, turned with the mouse
    listClick,       // a row of one of the window's lists
    switchClick,     // one of the window's switches
    valueField,      // an envelope stage's value field, dragged up or down
    padThumb,        // a point of the envelope pad, dragged
    presetLoad,      // a preset file applied to the sound
    stateRestore,    // a host's saved state applied to the sound
    send,            // the port panel's Send: every value announced again, for the instrument
    receive,         // a whole sound asked of the instrument and taken at once (the librarian's
                     // receive); the port panel's Receive only asks, and the answer comes as
                     // instrument frames
    instrumentFrame, // a value the instrument sent
    hostAutomation   // anything the plug-in did not make: the host's automation, its generic editor
};

constexpr int numEditOrigins = static_cast<int> (EditOrigin::hostAutomation) + 1;

// How the host is told of an edit.
enum class HostGesture : std::uint8_t
{
    none,     // the value changes without a gesture (for Send, it does not change at all)
    complete, // one gesture around the one change
    spanning  // a gesture opened when the control is taken and closed when it is let go, around
              // every change in between
};

// What an edit of each origin does. The one place these decisions are made: the edit path reads
// the gesture, the hardware link reads whether to send and whether it may be the host handing
// back a value the instrument sent, and the link marks the current preset from it.
struct EditRules
{
    HostGesture gesture;

    // Whether the new value goes to the instrument.
    bool sentToInstrument;

    // Whether it marks the current preset as modified.
    bool marksModified;

    // Whether it may be a value the instrument sent, returning through the host later (see
    // InstrumentEchoes), which must then not go back to the instrument.
    bool canBeEcho;
};

namespace EditOrigins
{
    using G = HostGesture;

    // In the order of EditOrigin.
    inline constexpr std::array<EditRules, numEditOrigins> rules { {
        /* drag            */ { G::spanning, true, true, false },
        /* listClick       */ { G::complete, true, true, false },
        /* switchClick     */ { G::complete, true, true, false },
        /* valueField      */ { G::spanning, true, true, false },
        /* padThumb        */ { G::spanning, true, true, false },
        /* presetLoad      */ { G::none, true, false, false },
        /* stateRestore    */ { G::none, true, true, false },
        /* send            */ { G::none, true, true, false },
        /* receive         */ { G::none, false, true, false },
        /* instrumentFrame */ { G::complete, false, true, false },
        /* hostAutomation  */ { G::none, true, true, true },
    } };

    constexpr const EditRules& of (EditOrigin origin) noexcept { return rules[static_cast<std::size_t> (origin)]; }

    // Values from the instrument: while the host's transport is stopped they close a gesture the
    // window left open on the parameter and make their own; while it plays they take the open
    // gesture over, so that a host that records does not see two at once.
    constexpr bool comesFromInstrument (EditOrigin origin) noexcept
    {
        return origin == EditOrigin::instrumentFrame;
    }
}
