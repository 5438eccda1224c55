#pragma once

#include "standalone/NoticeBar.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// What the app's window shows below its menu bar: the plug-in's editor, with the notice bar above
// it while there is something to tell. The window grows by the bar's height while it shows.
class AppContent final : public juce::Component
{
public:
    AppContent (juce::AudioProcessor& processor, std::unique_ptr<juce::AudioProcessorEditor> editor);
    ~AppContent() override;

    // Shows the text in the notice bar, in place of any earlier notice.
    void showNotice (const juce::String& text);
    void dismissNotice();
    bool isShowingNotice() const noexcept { return notice.isVisible(); }

    NoticeBar& noticeBar() noexcept { return notice; }
    juce::AudioProcessorEditor& editor() noexcept { return *pluginEditor; }

    void resized() override;

private:
    void fitContent();

    juce::AudioProcessor& processor;
    NoticeBar notice;
    std::unique_ptr<juce::AudioProcessorEditor> pluginEditor;
};
