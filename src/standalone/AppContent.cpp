/*
 * Keeps the window's content the size of the plug-in editor plus, while it shows, the notice bar
 * above it. Each change to the notice goes through fitContent, which resizes the content and then
 * lays out the children.
 */
#include "standalone/AppContent.h"

AppContent::AppContent (juce::AudioProcessor& p, std::unique_ptr<juce::AudioProcessorEditor> e)
    : processor (p), pluginEditor (std::move (e))
{
    notice.onDismiss = [this] { dismissNotice(); };
    addChildComponent (notice);
    addAndMakeVisible (*pluginEditor);
    fitContent();
}

AppContent::~AppContent()
{
    // The processor keeps a pointer to its active editor until it is told that it goes.
    processor.editorBeingDeleted (pluginEditor.get());
    pluginEditor.reset();
}

void AppContent::showNotice (const juce::String& text)
{
    notice.setText (text);
    notice.setVisible (true);
    fitContent();
}

void AppContent::dismissNotice()
{
    notice.setVisible (false);
    fitContent();
}

void AppContent::fitContent()
{
    const auto top = notice.isVisible() ? NoticeBar::height : 0;
    // For an editor of 600 by 400, the content is 600 by 440 while the bar shows and 600 by 400
    // once it is dismissed.
    setSize (pluginEditor->getWidth(), top + pluginEditor->getHeight());
    resized();
}

void AppContent::resized()
{
    auto area = getLocalBounds();

    if (notice.isVisible())
        notice.setBounds (area.removeFromTop (NoticeBar::height));

    pluginEditor->setTopLeftPosition (area.getTopLeft());
}
