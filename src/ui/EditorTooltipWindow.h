#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The tooltip window of an instance's editor. A juce::TooltipWindow starts a timer and listens to
// every mouse event of the process as soon as it is built, so this one exists only while an editor
// has installed its look on it: an instance whose window is closed costs nothing. Message thread.
class EditorTooltipWindow
{
public:
    explicit EditorTooltipWindow (int millisecondsBeforeTipAppears);
    ~EditorTooltipWindow();

    // An editor's look opens the window, drawn with it; null, as the editor closes, closes it.
    void setLookAndFeel (juce::LookAndFeel* editorLook);

    // What tips are drawn with: the editor's look while the window is open, otherwise the
    // process-wide default.
    juce::LookAndFeel& getLookAndFeel() const;

    bool isOpen() const noexcept { return window != nullptr; }

private:
    const int delayMs;
    std::unique_ptr<juce::TooltipWindow> window;

    JUCE_DECLARE_NON_COPYABLE (EditorTooltipWindow)
};
