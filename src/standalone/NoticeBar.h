#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A strip across the top of the app's window that tells the user something went wrong (a settings
// file that could not be read, a state file that could not be loaded or saved) until it is
// dismissed. It lives inside the window, so it can never open behind another one, and it waits for
// nothing: the app goes on while it shows. Nothing in it takes the keyboard.
class NoticeBar final : public juce::Component
{
public:
    static constexpr int height = 40;

    NoticeBar();

    void setText (const juce::String& text);
    const juce::String& getText() const noexcept { return text; }

    // Called when the user dismisses the notice.
    std::function<void()> onDismiss;

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::TextButton& dismissButton() noexcept { return dismiss; }

private:
    juce::Rectangle<int> textArea() const;

    juce::String text;
    juce::TextButton dismiss { "Dismiss" };
};
