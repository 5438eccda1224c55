/*
 * Sets up a fixed-size window with a native title bar, the app's menu model and the content it
 * owns. placeAt keeps a remembered corner inside the usable area of the display it falls on, and
 * the close button is handed to a callback.
 */
#include "standalone/AppWindow.h"

AppWindow::AppWindow (juce::MenuBarModel& menus, std::unique_ptr<AppContent> content, std::function<void()> close)
    : juce::DocumentWindow (XERIL_PRODUCT_NAME, juce::Colour (0xFF160B0B), juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton),
      onClose (std::move (close))
{
    setUsingNativeTitleBar (true);
    setResizable (false, false);
    setMenuBar (&menus);
    setContentOwned (content.release(), true);
}

AppWindow::~AppWindow()
{
    // The menu model is held by reference and not owned, so the bar is detached before the window
    // goes.
    setMenuBar (nullptr);
    clearContentComponent();
}

AppContent& AppWindow::content() const
{
    return *static_cast<AppContent*> (getContentComponent());
}

void AppWindow::placeAt (std::optional<juce::Point<int>> topLeft)
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    auto bounds = getBounds();

    if (topLeft.has_value())
    {
        const auto* display = displays.getDisplayForRect (bounds.withPosition (*topLeft));
        const auto area = display != nullptr ? display->userArea : bounds.withPosition (*topLeft);
        // jmax keeps the upper bound no lower than the area's left edge, so a window wider than
        // the area pins to that edge. On an area from 0 to 1920, an 800-wide window asked for at x
        // 1500 lands at 1120.
        bounds = bounds.withPosition (juce::jlimit (area.getX(), juce::jmax (area.getX(), area.getRight() - bounds.getWidth()), topLeft->x),
                                      juce::jlimit (area.getY(), juce::jmax (area.getY(), area.getBottom() - bounds.getHeight()), topLeft->y));
    }
    else if (const auto* display = displays.getPrimaryDisplay())
    {
        bounds.setCentre (display->userArea.getCentre());
    }

    setBounds (bounds);
}

void AppWindow::closeButtonPressed()
{
    if (onClose != nullptr)
        onClose();
}
