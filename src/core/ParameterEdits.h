#pragma once

#include "core/EditOrigin.h"
#include "core/ParameterTable.h"
#include "core/SoundParameters.h"

#include <array>
#include <atomic>
#include <cstdint>

// The one path by which the plug-in changes its parameters: the window's controls, preset loads,
// state restores, Send and the instrument's frames. It talks to the host (gestures as the origin's
// rules say, EditOrigins) and tags each change with its origin, per parameter and per thread, so
// that whoever hears the change (the hardware link) can ask where it came from. A change that
// the calling thread did not make through this path is the host's automation, even while another
// thread edits the same parameter.
class ParameterEdits
{
public:
    static constexpr int numRows = ParameterTable::count;

    // hostIsPlaying: the host transport's playing flag, kept by the audio thread.
    ParameterEdits (SoundParameters& parameters, const std::atomic<bool>& hostIsPlaying);

    // Message thread: a control of the window is taken (a knob, a value field, a pad point). Opens
    // the parameter's host gesture unless one is open already.
    void begin (int row);

    // Message thread: the control moved; the new value (0 to 1) is told to the host, inside the
    // gesture that begin opened, or without one for a knob changed without a drag (a double-click).
    void set (int row, float normalisedValue, EditOrigin);

    // Message thread: the control is let go. Closes the parameter's open gesture, if any.
    void end (int row);

    // Any thread but the audio thread: one whole edit of a single value, with the gesture its
    // origin's rules give. A complete edit takes over a gesture the window left open and closes it;
    // from the instrument, while the host's transport is stopped, it closes that gesture first and
    // makes its own. A value that is not a finite number changes nothing.
    void apply (int row, float normalisedValue, EditOrigin);

    // Message thread: every listener hears the parameter's value again, as an edit of this origin
    // (Send). Nothing changes; the host is told nothing.
    void announce (int row, EditOrigin);

    // Any thread: whether the parameter has an open host gesture.
    bool isInGesture (int row) const noexcept;

    // Any thread, lock-free, without allocating: the origin of the change the calling thread is
    // making to this parameter now; hostAutomation when it is making none through this path.
    EditOrigin originOfChange (int row) const noexcept;

    // Changes that something else makes on the calling thread while this lives (a preset's values
    // set in the state tree, a restored state taken over by the parameters) carry this origin:
    // for one parameter, or for all of them. Any thread but the audio thread.
    class Scope
    {
    public:
        Scope (ParameterEdits&, int row, EditOrigin);
        Scope (ParameterEdits&, EditOrigin);
        ~Scope();

        Scope (const Scope&) = delete;
        Scope& operator= (const Scope&) = delete;

    private:
        ParameterEdits& edits;
        const int first, last;
        std::array<EditOrigin, numRows> before {};
        std::array<bool, numRows> claimed {};
    };

private:
    // The threads editing one parameter at this moment, each with its origin. A thread claims a
    // free slot by writing its id into it and gives it back when its edit ends; only the thread
    // that holds a slot writes or reads its origin. More threads than slots never edit one
    // parameter at once (the message thread, a host's thread restoring state, the librarian's).
    struct Slot
    {
        std::atomic<std::uintptr_t> thread { 0 };
        std::atomic<EditOrigin> origin { EditOrigin::hostAutomation };
    };

    static constexpr size_t slotsPerRow = 4;
    using RowSlots = std::array<Slot, slotsPerRow>;

    // Tags the calling thread's changes to the row with the origin: returns whether it claimed a
    // slot (false: it held one already, whose origin was `previous`).
    bool tag (int row, EditOrigin, EditOrigin& previous) noexcept;
    void untag (int row, bool claimed, EditOrigin previous) noexcept;

    void openGesture (int row);
    void closeGesture (int row);

    SoundParameters& sound;
    const std::atomic<bool>& playing;
    std::array<RowSlots, numRows> tags;

    // How many slots of each row are held. A thread sees its own claims, so a row with none held
    // is one it is not editing: the host's automation finds its origin without looking further.
    std::array<std::atomic<int>, numRows> slotsHeld {};
    std::array<std::atomic<bool>, numRows> gestureOpen {};
};
