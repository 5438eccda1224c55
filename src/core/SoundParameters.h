#pragma once

#include <juce_data_structures/juce_data_structures.h>

// A sound's parameters, by their index in the parameter table, and the state tree that keeps
// them: what the hardware link, the preset store and the edit path use of them. The plug-in keeps
// them as host parameters; the librarian keeps a sound of its own, without a host.
class SoundParameters
{
public:
    // Hears every change of a parameter, on the thread that made it (the audio thread included),
    // synchronously. It may run inside the state lock and inside the parameter's own listener
    // lock, so it takes neither, nor any lock another thread holds long.
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void parameterChanged (int row, float plainValue) noexcept = 0;
    };

    virtual ~SoundParameters() = default;

    // Any thread, lock-free: the value as the host sees it (0 to 1), and as the instrument and the
    // state keep it (the knob value, choice index, 0 or 1).
    virtual float normalisedValue (int row) const noexcept = 0;
    virtual float plainValue (int row) const noexcept = 0;

    // Any thread, lock-free: the plain value that a normalised value becomes once the parameter
    // holds it (limited to the range and snapped to its steps).
    virtual float heldPlainValue (int row, float normalisedValue) const noexcept = 0;

    // What a host is told, in its terms. Sets notify the host and every listener on the calling
    // thread, before they return. Any thread; the edit path (ParameterEdits) is their one caller.
    virtual void beginHostGesture (int row) = 0;
    virtual void setNotifyingHost (int row, float normalisedValue) = 0;
    virtual void endHostGesture (int row) = 0;

    // Message thread: every listener hears the parameter's current value again, on the calling
    // thread, with no change and nothing told to the host.
    virtual void announce (int row) = 0;

    // Message thread, while no change is under way on another thread that may reach the listener.
    virtual void addListener (Listener&) = 0;
    virtual void removeListener (Listener&) = 0;

    // The state tree: root "Parameters" with the working values, one "PARAM" child (id, value) per
    // parameter. Only under the state lock (StateLock), and never on the audio thread. Setting a
    // child's value sets its parameter. A listener added to the returned tree hears it replaced.
    virtual juce::ValueTree& state() noexcept = 0;

    // Under the state lock: a copy with every child's value up to date.
    virtual juce::ValueTree copyState() = 0;
};
