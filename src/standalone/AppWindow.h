#pragma once

#include "standalone/AppContent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>

// The app's one window: the menu bar, and below it what the app shows. It takes the size of its
// content, which the user cannot change, since the plug-in's editor has one size. The window
// manager draws its frame and title bar.
class AppWindow final : public juce::DocumentWindow
{
public:
    AppWindow (juce::MenuBarModel& menus, std::unique_ptr<AppContent> content, std::function<void()> onClose);
    ~AppWindow() override;

    AppContent& content() const;

    // Puts the window's top-left corner here, moved as little as needed to keep the window on the
    // screen it falls on; in the middle of the main screen when there is no place.
    void placeAt (std::optional<juce::Point<int>> topLeft);

    void closeButtonPressed() override;

private:
    std::function<void()> onClose;
};
