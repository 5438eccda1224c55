#pragma once

#include "ui/ListBox.h"

#include <memory>

// A CustomListBox on a white rounded frame. The owners fill it once with their choices, select
// rows from code to mirror parameter values and listen for the rows the user clicks.
class CustomListBoxComponent : public juce::Component
{
public:
    CustomListBoxComponent();

    // Appends the rows; earlier rows are kept.
    void populateListBox (const juce::StringArray& rows);

    void setListener (CustomListBox::Listener*);
    void removeListener (CustomListBox::Listener*);

    void paint (juce::Graphics&) override;
    void resized() override;

    // The frame, in the component's own coordinates. An owner that keeps the list at a fixed
    // place may draw the frame once into a picture of its own and tell the list, which then
    // paints only its rows.
    void paintFrame (juce::Graphics&) const;
    void setFrameDrawnByOwner (bool drawnByOwner) noexcept { frameDrawnByOwner = drawnByOwner; }

    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    std::unique_ptr<CustomListBox> listBox;
    SharedLook look;

private:
    bool frameDrawnByOwner = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CustomListBoxComponent)
};
