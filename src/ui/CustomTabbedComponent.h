#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A tabbed component that paints nothing of its own, so the editor's background shows around
// its tabs and content. The tabs are drawn by the default look (CustomLNF).
class CustomTabbedComponent : public juce::TabbedComponent
{
public:
    explicit CustomTabbedComponent (juce::TabbedButtonBar::Orientation);

    void paint (juce::Graphics&) override;
};
