#pragma once

#include <mutex>

// The lock of a sound's state tree (its working values and parameter entries, and the preset
// store's current name, which refers to a property of it). The message thread and a host's own
// thread read and write the tree; everything outside JUCE that touches it holds this lock for as
// long as it does. It is always taken first: before the parameter tree's own lock (which copying
// and replacing the state take inside it) and before any parameter's. So it is never taken on the
// audio thread, nor by a tree, value or parameter listener, since those run inside it. Not
// recursive: nothing that holds it calls what takes it.
class StateLock
{
public:
    // Any thread but the audio thread.
    [[nodiscard]] std::unique_lock<std::mutex> hold() const { return std::unique_lock<std::mutex> (mutex); }

private:
    mutable std::mutex mutex;
};
