#include "ui/CustomListBoxComponent.h"

CustomListBoxComponent::CustomListBoxComponent()
    : listBox (std::make_unique<CustomListBox>())
{
    listBox->setMultipleSelectionEnabled (false);
    listBox->setColour (juce::ListBox::backgroundColourId, look->listBackgroundColour);
    listBox->setWantsKeyboardFocus (false);
    // The rows lie wholly inside the frame (the list is inset by half the frame's corner size),
    // so behind them is the frame, or the list's own background where that hides the frame.
    const auto& background = look->listBackgroundColour;
    listBox->rowBackdrop = background.isTransparent() ? look->listFrameColour
                                                      : (background.isOpaque() ? background : juce::Colour());
    addAndMakeVisible (*listBox);
}

void CustomListBoxComponent::populateListBox (const juce::StringArray& rows)
{
    listBox->appendItems (rows);
}

void CustomListBoxComponent::setListener (CustomListBox::Listener* listener)
{
    listBox->addListener (listener);
}

void CustomListBoxComponent::removeListener (CustomListBox::Listener* listener)
{
    listBox->removeListener (listener);
}

void CustomListBoxComponent::paint (juce::Graphics& g)
{
    if (! frameDrawnByOwner)
        paintFrame (g);
}

void CustomListBoxComponent::paintFrame (juce::Graphics& g) const
{
    g.setColour (look->listFrameColour);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 10.0f);
}

void CustomListBoxComponent::resized()
{
    const auto rowHeight = juce::jmax (1, static_cast<int> (listBox->naturalFontHeight - 0.1f));
    listBox->setRowHeight (rowHeight);
    listBox->getViewport()->setSingleStepSizes (20, rowHeight);
    listBox->updateContent();
    listBox->setBounds (getLocalBounds().reduced (5));
}

// The list inside is what a screen reader should meet; it takes its title from this frame
// when it has none of its own.
std::unique_ptr<juce::AccessibilityHandler> CustomListBoxComponent::createAccessibilityHandler()
{
    return createIgnoredAccessibilityHandler (*this);
}
