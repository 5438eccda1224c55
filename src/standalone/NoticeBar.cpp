#include "standalone/NoticeBar.h"

namespace
{
    // The window's own colours: its accent, on the darkest tone of its background.
    const juce::Colour accent (0xFFEB460A), background (0xFF2A1510);
}

NoticeBar::NoticeBar()
{
    setOpaque (true);

    dismiss.setWantsKeyboardFocus (false);
    dismiss.setMouseClickGrabsKeyboardFocus (false);
    dismiss.onClick = [this]
    {
        if (onDismiss != nullptr)
            onDismiss();
    };

    addAndMakeVisible (dismiss);
}

void NoticeBar::setText (const juce::String& newText)
{
    text = newText;
    setDescription (text);
    repaint();
}

void NoticeBar::paint (juce::Graphics& g)
{
    g.fillAll (background);
    g.setColour (accent);
    g.fillRect (getLocalBounds().removeFromLeft (6));
    g.fillRect (getLocalBounds().removeFromBottom (1));

    // Drawn here rather than by a label, whose font the window's look would replace by a smaller
    // one.
    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (13.0f));
    g.drawFittedText (text, textArea(), juce::Justification::centredLeft, 2, 1.0f);
}

juce::Rectangle<int> NoticeBar::textArea() const
{
    return getLocalBounds().reduced (6, 3).withTrimmedLeft (8).withTrimmedRight (100);
}

void NoticeBar::resized()
{
    dismiss.setBounds (getLocalBounds().reduced (10, 0).removeFromRight (80).withSizeKeepingCentre (80, 22));
}
