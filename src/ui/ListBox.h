#pragma once

#include "ui/StyleSheet.h"

// A plain single-column list of strings that is its own model. A click on a row (or the
// equivalent action of a screen reader) is reported to the registered listeners; a row selected
// from code is reported to nobody. The rows shrink the list's fonts once when an item does
// not fit, and keep the smaller size afterwards.
class CustomListBox : public juce::ListBoxModel,
                      public juce::ListBox
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void listBoxRowSelected (CustomListBox* list, int row) = 0;
    };

    CustomListBox();
    ~CustomListBox() override;

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool isSelected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;
    void returnKeyPressed (int row) override;
    void selectedRowsChanged (int row) override;
    juce::String getNameForRow (int row) override;
    juce::MouseCursor getMouseCursorForRow (int row) override;

    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    void appendItems (const juce::StringArray& rows);
    const juce::StringArray& getItems() const noexcept { return items; }

    // Ignores null and listeners already added.
    void addListener (Listener*);
    void removeListener (Listener*);

    // The text of the selected row, empty when none is selected.
    juce::String getSelectedItem() const;

    // The framework's component that shows the row, or null when the row is not on screen.
    juce::Component* getRowComponent (int row) const;

    SharedLook look;

    // The list's own fonts, which shrink when an item does not fit.
    juce::Font listFont { look->listFont };
    juce::Font listSelectedFont { look->listSelectedFont };

    // What the rows are painted on, when the list's owner paints an opaque colour behind them;
    // transparent when it does not. Rows on a colour are kept as opaque pictures.
    juce::Colour rowBackdrop;

    // The list font's height before any shrinking; the rows are sized from it, so that a list
    // laid out again does not shrink its rows and fonts once more each time.
    const float naturalFontHeight = listFont.getHeight();

private:
    void notifyListeners (int row);
    int widestItemWidth();

    juce::StringArray items;
    juce::Array<Listener*> listeners;

    // Measuring every item for every row paint would cost rows squared text measurements.
    int cachedWidestItem = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CustomListBox)
};
