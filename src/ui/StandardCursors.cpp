/*
 * Builds one MouseCursor of each listed standard type in the singleton's constructor and holds
 * them until JUCE deletes it at shutdown; keep only forces that construction.
 */
#include "ui/StandardCursors.h"

JUCE_IMPLEMENT_SINGLETON (StandardCursors)

StandardCursors::StandardCursors()
{
    for (const auto type : { juce::MouseCursor::IBeamCursor, juce::MouseCursor::PointingHandCursor,
                             juce::MouseCursor::UpDownResizeCursor, juce::MouseCursor::LeftRightResizeCursor,
                             juce::MouseCursor::UpDownLeftRightResizeCursor })
        cursors.emplace_back (type);
}

StandardCursors::~StandardCursors()
{
    clearSingletonInstance();
}

void StandardCursors::keep()
{
    getInstance();
}
