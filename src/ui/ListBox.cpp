/*
 * Implements a list box that is its own model, with its items held in a StringArray. Rows are
 * painted through CachedPictures onto rowBackdrop in the list's own fonts. Clicks and return-key
 * presses go to the listeners, and a custom accessibility handler presents the list as a
 * one-column table whose value is the selected text. When a row is too short for the font, or the
 * widest item is too wide for the row, paintListBoxItem shrinks both fonts and marks the cached
 * widest width stale, so it is measured again in the new font.
 */
#include "ui/ListBox.h"

#include <cmath>

namespace
{
// Shrinking by less than this would change no pixel; it also absorbs the rounding of the
// shrunken height, so that a list shrinks once and not again at every paint.
constexpr float shrinkTolerance = 1.0e-4f;

// A screen reader sees the list as a list of its rows; its value is the selected row's text.
class ListAccessibilityHandler : public juce::AccessibilityHandler
{
public:
    // The value and table interfaces keep references to the same list that the handler wraps.
    explicit ListAccessibilityHandler (CustomListBox& listToWrap)
        : AccessibilityHandler (listToWrap, juce::AccessibilityRole::list, {},
                                Interfaces { std::make_unique<Value> (listToWrap), nullptr,
                                             std::make_unique<Table> (listToWrap), nullptr }),
          list (listToWrap)
    {
    }

    // The owners usually name the framed component around the list rather than the list.
    juce::String getTitle() const override
    {
        auto title = list.getTitle();

        if (title.isEmpty())
            if (auto* parent = list.getParentComponent())
                title = parent->getTitle();

        return title;
    }

private:
    class Value : public juce::AccessibilityTextValueInterface
    {
    public:
        explicit Value (CustomListBox& l) : list (l) {}

        bool isReadOnly() const override { return true; }
        juce::String getCurrentValueAsString() const override { return list.getSelectedItem(); }
        void setValueAsString (const juce::String&) override {}

    private:
        CustomListBox& list;
    };

    class Table : public juce::AccessibilityTableInterface
    {
    public:
        explicit Table (CustomListBox& l) : list (l) {}

        int getNumRows() const override { return list.getNumRows(); }
        int getNumColumns() const override { return 1; }
        const juce::AccessibilityHandler* getHeaderHandler() const override { return nullptr; }
        const juce::AccessibilityHandler* getCellHandler (int, int) const override { return nullptr; }

        const juce::AccessibilityHandler* getRowHandler (int row) const override
        {
            // The framework keeps row components only for rows on screen, so an off-screen row has
            // no handler.
            if (auto* rowComponent = list.getRowComponent (row))
                return rowComponent->getAccessibilityHandler();

            return nullptr;
        }

        juce::Optional<Span> getRowSpan (const juce::AccessibilityHandler& handler) const override
        {
            const auto row = list.getRowNumberOfComponent (&handler.getComponent());

            // A handler whose component is not one of the list's rows gives a negative row number,
            // and so no span.
            if (row < 0)
                return juce::nullopt;

            return Span { row, 1 };
        }

        juce::Optional<Span> getColumnSpan (const juce::AccessibilityHandler&) const override
        {
            return Span { 0, 1 };
        }

        void showCell (const juce::AccessibilityHandler& handler) const override
        {
            if (const auto span = getRowSpan (handler))
                list.scrollToEnsureRowIsOnscreen (span->begin);
        }

    private:
        CustomListBox& list;
    };

    CustomListBox& list;
};
} // namespace

CustomListBox::CustomListBox()
{
    // The model is set only now: the framework asks it for its rows at once, and the items
    // do not exist before this body runs.
    setModel (this);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

CustomListBox::~CustomListBox()
{
    setModel (nullptr);
}

int CustomListBox::getNumRows()
{
    return items.size();
}

int CustomListBox::widestItemWidth()
{
    // A negative value marks the cache stale; appendItems and a font shrink both set it. Each
    // width is rounded up, so 57.2 counts as 58.
    if (cachedWidestItem < 0)
    {
        cachedWidestItem = 0;

        for (const auto& item : items)
            cachedWidestItem = juce::jmax (cachedWidestItem,
                                           static_cast<int> (std::ceil (listFont.getStringWidthFloat (item))));
    }

    return cachedWidestItem;
}

void CustomListBox::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool isSelected)
{
    const auto fontHeight = listFont.getHeight();
    const auto widest = widestItemWidth();

    // Example: 16-pixel rows with an 11-pixel font give a scale of about 1.45; if the widest item
    // is 200 pixels wide in a 150-pixel row, the scale drops to 0.75 and both fonts shrink to
    // three quarters.
    auto scale = static_cast<float> (height) / fontHeight;

    if (widest > 0)
        scale = juce::jmin (scale, static_cast<float> (width) / static_cast<float> (widest));

    // Only shrinking happens here; a row that later grows taller does not enlarge the fonts again.
    if (scale < 1.0f - shrinkTolerance)
    {
        listFont.setHeight (fontHeight * scale);
        listSelectedFont.setHeight (listSelectedFont.getHeight() * scale);
        // The cached width was measured in the old font, so it is marked stale before the next row
        // asks for it.
        cachedWidestItem = -1;
    }

    const auto& text = items[row];
    const auto& font = isSelected ? listSelectedFont : listFont;
    const auto colour = isSelected ? look->listSelectedTextColour : juce::Colours::black;
    // The key holds everything that changes the row's pixels: the text's hash, the colour, the
    // size, the font height in thousandths and the style flags. Selection enters through the
    // colour and the font.
    const auto key = CachedPictures::key ({ 0x4C524F57, text.hashCode64(), static_cast<juce::int64> (colour.getARGB()), width, height,
                                            juce::roundToInt (font.getHeight() * 1000.0f), font.getStyleFlags() });

    CachedPictures::drawOnColour (g, key, rowBackdrop, 0, 0, width, height, [&] (juce::Graphics& picture, int w, int h)
    {
        picture.setColour (colour);
        picture.setFont (font);
        picture.drawText (text, 0, 0, w, h, juce::Justification::centredLeft, true);
    });
}

void CustomListBox::listBoxItemClicked (int row, const juce::MouseEvent&)
{
    notifyListeners (row);
}

// A screen reader's press on a row selects it and then arrives here, like a click.
void CustomListBox::returnKeyPressed (int row)
{
    // A negative or out-of-range row is dropped here, so listeners never receive an invalid row.
    if (juce::isPositiveAndBelow (row, items.size()))
        notifyListeners (row);
}

void CustomListBox::selectedRowsChanged (int)
{
    // valueChanged lets a screen reader read the new selected text through the Value interface.
    if (auto* handler = getAccessibilityHandler())
        handler->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);
}

juce::String CustomListBox::getNameForRow (int row)
{
    return items[row];
}

juce::MouseCursor CustomListBox::getMouseCursorForRow (int)
{
    return juce::MouseCursor::PointingHandCursor;
}

std::unique_ptr<juce::AccessibilityHandler> CustomListBox::createAccessibilityHandler()
{
    return std::make_unique<ListAccessibilityHandler> (*this);
}

void CustomListBox::appendItems (const juce::StringArray& rows)
{
    items.addArray (rows);
    cachedWidestItem = -1;
    // updateContent makes the framework ask getNumRows again and refresh its rows.
    updateContent();
}

void CustomListBox::addListener (Listener* listener)
{
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void CustomListBox::removeListener (Listener* listener)
{
    listeners.removeFirstMatchingValue (listener);
}

juce::String CustomListBox::getSelectedItem() const
{
    // getSelectedRow gives -1 when nothing is selected, and StringArray's operator[] returns an
    // empty string for an out-of-range index.
    return items[getSelectedRow()];
}

juce::Component* CustomListBox::getRowComponent (int row) const
{
    if (row < 0)
        return nullptr;

    // Rows are matched by asking each child of the viewed component for its row number, since only
    // visible rows have components.
    if (auto* content = getViewport()->getViewedComponent())
        for (auto* child : content->getChildren())
            if (getRowNumberOfComponent (child) == row)
                return child;

    return nullptr;
}

void CustomListBox::notifyListeners (int row)
{
    // A listener may remove listeners, or delete the panel that owns this list.
    const juce::Component::SafePointer<CustomListBox> alive (this);

    // Listeners are called from last to first. After each call, i is clamped to the current size,
    // so removals made during a call cannot make the next index run past the end.
    for (auto i = listeners.size(); --i >= 0;)
    {
        listeners.getUnchecked (i)->listBoxRowSelected (this, row);

        // That listener deleted the list, so neither this nor its members may be touched again.
        if (alive == nullptr)
            return;

        i = juce::jmin (i, listeners.size());
    }
}
