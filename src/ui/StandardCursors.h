#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// The standard mouse cursors that the window's controls show, kept for the life of the process.
// The system loads a cursor shape's images from disk again whenever its last user lets go of it,
// which made every opening of the window reload a dozen of them. Released when JUCE shuts down.
class StandardCursors final : private juce::DeletedAtShutdown
{
public:
    StandardCursors();
    ~StandardCursors() override;

    // Makes sure the cursors are loaded (message thread).
    static void keep();

    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (StandardCursors)

private:
    std::vector<juce::MouseCursor> cursors;
};
