/*
 * Creates the JUCE tooltip window on the first non-null look, reuses it for later looks, and
 * destroys it on null; while no window exists, getLookAndFeel answers with the default look.
 */
#include "ui/EditorTooltipWindow.h"

EditorTooltipWindow::EditorTooltipWindow (int millisecondsBeforeTipAppears) : delayMs (millisecondsBeforeTipAppears) {}

EditorTooltipWindow::~EditorTooltipWindow() = default;

void EditorTooltipWindow::setLookAndFeel (juce::LookAndFeel* editorLook)
{
    if (editorLook == nullptr)
    {
        window.reset();
        return;
    }

    if (window == nullptr)
        window = std::make_unique<juce::TooltipWindow> (nullptr, delayMs);

    window->setLookAndFeel (editorLook);
}

juce::LookAndFeel& EditorTooltipWindow::getLookAndFeel() const
{
    return window != nullptr ? window->getLookAndFeel() : juce::LookAndFeel::getDefaultLookAndFeel();
}
