/*
 * Builds offscreen widget scenes from one static table of named entries, where each entry holds a
 * widget area size and a builder that adds widgets to a Scene at a given area. createScene looks
 * up a single entry and builds it into a Scene of its own with a margin around it. createSheet
 * places many entries by name into one large Scene, with section titles and notes, so those names
 * must match the ones the table builds. Each Scene owns everything its widgets point at (looks,
 * icons, tab pages), so a scene can be rendered on its own; renderComponent paints it into an
 * image and writePng saves that image.
 */
#include "WidgetGallery.h"

#include "ui/CustomListBoxComponent.h"
#include "ui/CustomTabbedComponent.h"
#include "ui/Icons.h"
#include "ui/SVGButton.h"
#include "ui/SliderCustom.h"
#include "ui/StyleSheet.h"

#include <functional>
#include <vector>

namespace
{
// The colours of the editor's background gradient; single scenes use its middle tone.
const juce::Colour editorCentreColour { 0xFF505050 };
const juce::Colour editorCornerColour { 0xFF160B0B };
const juce::Colour sceneBackground { 0xFF3C3434 };

// Owns a scene's widgets with their looks and icons. The widgets are declared last, so they go
// before the looks and icons they use.
class Scene : public juce::Component
{
public:
    // The background choice and the size are fixed here; paint then chooses between the flat fill
    // and the gradient.
    Scene (int width, int height, bool editorBackground)
        : gradientBackground (editorBackground)
    {
        setSize (width, height);
    }

    void paint (juce::Graphics& g) override
    {
        if (! gradientBackground)
        {
            g.fillAll (sceneBackground);
        }
        else
        {
            // A radial gradient runs from the centre tone at the centre to the corner tone at the
            // origin, so the distance from the centre to the top-left corner sets its radius.
            const auto centre = getLocalBounds().toFloat().getCentre();
            g.setGradientFill (juce::ColourGradient (editorCentreColour, centre, editorCornerColour, {}, true));
            g.fillAll();
        }

        // Captions are painted after the background and, because children paint after their
        // parent, beneath the widgets.
        for (const auto& caption : captions)
        {
            g.setColour (caption.colour);
            g.setFont (caption.font);
            g.drawText (caption.text, caption.area, caption.justification, true);
        }
    }

    // Each look is heap-allocated, so the returned reference stays valid when the vector grows and
    // lasts as long as the scene.
    template <typename Look>
    Look& addLook()
    {
        looks.push_back (std::make_unique<Look>());
        return static_cast<Look&> (*looks.back());
    }

    juce::Drawable& addIcon (IconId id)
    {
        icons.push_back (createIcon (id));
        return *icons.back();
    }

    // Keeps a component that another widget of the scene shows, such as a tab's page.
    template <typename Widget, typename... Args>
    Widget& keep (Args&&... args)
    {
        // Owns the component without making it a child, so another widget such as a tab bar
        // decides whether it is shown.
        widgets.push_back (std::make_unique<Widget> (std::forward<Args> (args)...));
        return static_cast<Widget&> (*widgets.back());
    }

    template <typename Widget, typename... Args>
    Widget& addWidget (juce::Rectangle<int> bounds, Args&&... args)
    {
        // addWidget stores the widget through keep, adds it as a visible child and only then sets
        // its bounds.
        auto& widget = keep<Widget> (std::forward<Args> (args)...);
        addAndMakeVisible (widget);
        widget.setBounds (bounds);
        return widget;
    }

    void addCaption (const juce::String& text, juce::Rectangle<int> area, const juce::Font& font,
                     juce::Colour colour, juce::Justification justification = juce::Justification::centred)
    {
        captions.push_back ({ text, area, font, colour, justification });
    }

    // The sheet takes its caption colours, fonts and accent colour from this look, and icon
    // flashes use its accent colour as well.
    const CustomLNF& style() const { return captionStyle; }

private:
    // A caption is only text painted in paint, not a component, so it takes no mouse input and
    // adds no child.
    struct Caption
    {
        juce::String text;
        juce::Rectangle<int> area;
        juce::Font font;
        juce::Colour colour;
        juce::Justification justification;
    };

    const bool gradientBackground;
    const CustomLNF captionStyle;
    std::vector<Caption> captions;
    std::vector<std::unique_ptr<juce::LookAndFeel>> looks;
    std::vector<std::unique_ptr<juce::Drawable>> icons;
    std::vector<std::unique_ptr<juce::Component>> widgets;
};

// Paints one look-drawn item that is not a component of its own (a tooltip, popup rows).
class Painter : public juce::Component
{
public:
    explicit Painter (std::function<void (juce::Graphics&, juce::Component&)> paintFunction)
        : paintWith (std::move (paintFunction))
    {
    }

    void paint (juce::Graphics& g) override { paintWith (g, *this); }

private:
    std::function<void (juce::Graphics&, juce::Component&)> paintWith;
};

using Builder = std::function<void (Scene&, juce::Rectangle<int>)>;

// width and height give the widget's area, not the scene's: createScene adds a margin around it,
// and place uses them at a given corner.
struct SceneEntry
{
    juce::String name;
    int width;
    int height;
    Builder build;
};

//==============================================================================
void addKnob (Scene& scene, juce::Rectangle<int> area, bool bipolar, double value, bool enabled)
{
    // A rotary knob with no text box, so the picture shows only what the look draws.
    auto& slider = scene.addWidget<juce::Slider> (area, juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);

    if (bipolar)
        slider.setLookAndFeel (&scene.addLook<BipolarSlider>());
    else
        slider.setLookAndFeel (&scene.addLook<CustomLNF>());

    // With the range 0 to 1023, the three entries in knobValues show the bottom, middle and top of
    // the range.
    slider.setRange (0.0, 1023.0);
    slider.setValue (value, juce::dontSendNotification);
    slider.setEnabled (enabled);
}

void addSwitch (Scene& scene, juce::Rectangle<int> area, bool on, bool held)
{
    auto& toggle = scene.addWidget<juce::ToggleButton> (area);
    toggle.setLookAndFeel (&scene.addLook<CustomLNF>());
    toggle.setToggleState (on, juce::dontSendNotification);

    // Forcing buttonDown shows the pressed look without any mouse, which is what the held scenes
    // picture.
    if (held)
        toggle.setState (juce::Button::buttonDown);
}

enum class IconState
{
    idle,
    hovered,
    flashing,
    disabled
};

void addIconButton (Scene& scene, juce::Rectangle<int> area, IconId id, IconState state)
{
    // The style keeps a pointer to the icon, and the scene owns both, so that pointer lives as
    // long as the button.
    auto& style = scene.addLook<SVGButtonStyle>();
    style.icon = &scene.addIcon (id);

    auto& button = scene.addWidget<juce::TextButton> (area);
    style.attachTo (button, iconActionTitle (id));

    // Each IconState has exactly one case: idle leaves the button as it is, and the others set
    // hover, start a flash in the accent colour, or disable the button.
    switch (state)
    {
        case IconState::idle:     break;
        case IconState::hovered:  button.setState (juce::Button::buttonOver); break;
        case IconState::flashing: style.flash (button, scene.style().accentColour); break;
        case IconState::disabled: button.setEnabled (false); break;
    }
}

// Thirteen rows; list-selected selects row 3, which is SINE.
const juce::StringArray waveforms { "SAW", "SQUARE", "TRIANGLE", "SINE", "NOISE", "PULSE", "SUPERSAW",
                                    "SYNC SAW", "RING MOD", "FM SINE", "WAVETABLE 1", "WAVETABLE 2", "SAMPLE" };

void addList (Scene& scene, juce::Rectangle<int> area, const juce::StringArray& rows, int selectedRow)
{
    auto& list = scene.addWidget<CustomListBoxComponent> (area);
    // Rows are filled before selection, so that the selected index refers to a row that exists.
    list.populateListBox (rows);
    list.listBox->selectRow (selectedRow);
}

void addTabs (Scene& scene, juce::Rectangle<int> area)
{
    auto& look = scene.addLook<CustomLNF>();
    // The tab bar sits on the left edge, and the look is set on the whole tabbed component, not
    // per tab.
    auto& tabs = scene.addWidget<CustomTabbedComponent> (area, juce::TabbedButtonBar::TabsAtLeft);
    tabs.setLookAndFeel (&look);

    const juce::String captions[] { "LFO & MOD WHEEL \n PITCH", "ENV 2 & VELOCITY \n CUTOFF",
                                    "AFTERTOUCH & OFF \n PULSE WIDTH", "LFO & ENV 1 \n OSC 2 LEVEL" };
    const juce::Colour colours[] { look.modSlotColour1, look.modSlotColour2, look.modSlotColour3, look.modSlotColour4 };

    for (size_t i = 0; i < std::size (captions); ++i)
    {
        // Each page is kept by the scene, not added as a child. The lambda holds the look by
        // reference, which the scene outlives, and i by value, so page 0 draws MOD 1.
        auto& content = scene.keep<Painter> ([&look, i] (juce::Graphics& g, juce::Component& c)
        {
            g.setColour (look.panelOutlineColour);
            g.drawRect (c.getLocalBounds());
            g.setColour (look.panelTextColour);
            g.setFont (look.titleFont);
            g.drawText ("MOD " + juce::String (i + 1), c.getLocalBounds().removeFromTop (20), juce::Justification::centred);
        });
        // The final false tells the tabs not to delete the page, since the scene already owns it.
        tabs.addTab (captions[i], colours[i], &content, false);
    }

    tabs.setOutline (0);
    tabs.setIndent (0);
    tabs.setTabBarDepth (30);
}

void addTextButton (Scene& scene, juce::Rectangle<int> area)
{
    auto& button = scene.addWidget<juce::TextButton> (area, "Send all");
    button.setLookAndFeel (&scene.addLook<CustomLNF>());
}

void addComboBox (Scene& scene, juce::Rectangle<int> area)
{
    auto& box = scene.addWidget<juce::ComboBox> (area);
    box.setLookAndFeel (&scene.addLook<CustomLNF>());
    // Item ids start at 1, so selecting id 1 without notification shows the first device name.
    box.addItemList ({ "XERIL MIDI 1", "XERIL MIDI 2" }, 1);
    box.setSelectedId (1, juce::dontSendNotification);
}

void addLabel (Scene& scene, juce::Rectangle<int> area)
{
    auto& label = scene.addWidget<juce::Label> (area, juce::String(), "Label text set in a 30-point font, drawn at 12");
    label.setLookAndFeel (&scene.addLook<CustomLNF>());
    label.setFont (juce::Font (30.0f));
    label.setJustificationType (juce::Justification::centredLeft);
}

const juce::String tooltipText { "Sends every value to the instrument" };

void addTooltip (Scene& scene, juce::Rectangle<int> area)
{
    auto& look = scene.addLook<CustomLNF>();
    // The look sizes the tooltip inside a 10000-pixel square, so no edge limits it; only its width
    // and height are used.
    const auto box = look.getTooltipBounds (tooltipText, {}, { 0, 0, 10000, 10000 });
    // The painter takes the tooltip's own size at the area's top-left corner; the entry's 220 by
    // 32 only reserves the space.
    scene.addWidget<Painter> (area.withSize (box.getWidth(), box.getHeight()), [&look] (juce::Graphics& g, juce::Component& c)
    {
        look.drawTooltip (g, tooltipText, c.getWidth(), c.getHeight());
    });
}

void addPopupMenu (Scene& scene, juce::Rectangle<int> area)
{
    auto& look = scene.addLook<CustomLNF>();
    scene.addWidget<Painter> (area, [&look] (juce::Graphics& g, juce::Component& c)
    {
        look.drawPopupMenuBackground (g, c.getWidth(), c.getHeight());

        struct Item { const char* text; const char* shortcut; bool separator, active, highlighted, ticked, subMenu; int height; };
        const Item rows[] { { "Init preset", "", false, true, false, false, false, 22 },
                            { "Highlighted item", "Ctrl+H", false, true, true, false, false, 22 },
                            { "Ticked item", "", false, true, false, true, false, 22 },
                            { "", "", true, true, false, false, false, 8 },
                            { "More presets", "", false, true, false, false, true, 22 },
                            { "Tall row, text still at 12", "Ctrl+T", false, true, false, false, false, 40 },
                            { "Inactive item", "", false, false, false, false, false, 22 } };

        // Rows stack from y = 4: 4 + 22 + 22 + 22 + 8 + 22 + 40 + 22 ends at 162, inside the
        // entry's 170-pixel height.
        auto y = 4;

        for (const auto& row : rows)
        {
            // The row's rectangle runs the painter's full width; no icon and no text colour are
            // passed.
            look.drawPopupMenuItem (g, { 0, y, c.getWidth(), row.height }, row.separator, row.active, row.highlighted,
                                    row.ticked, row.subMenu, row.text, row.shortcut, nullptr, nullptr);
            y += row.height;
        }
    });
}

//==============================================================================
juce::String valueName (double value)
{
    // One decimal, then trailing zeros and the dot are trimmed: 511.5 stays 511.5, while 0.0
    // becomes 0 and 1023.0 becomes 1023.
    return juce::String (value, 1).trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
}

const double knobValues[] { 0.0, 511.5, 1023.0 };

juce::String iconStem (IconId id)
{
    // The icon's file name up to its first dot, for example save from a name like save.svg.
    return iconFileName (id).upToFirstOccurrenceOf (".", false, false);
}

// The order matters: createSheet takes iconStates[c] for columns 0 to 3, under the column notes
// idle, hovered, flashing and disabled.
const std::pair<IconState, const char*> iconStates[] { { IconState::idle, "idle" },
                                                       { IconState::hovered, "hovered" },
                                                       { IconState::flashing, "flashing" },
                                                       { IconState::disabled, "disabled" } };

const std::vector<SceneEntry>& sceneEntries()
{
    // The static local is built on the first call only, so findEntry's pointers into it stay valid
    // for the whole run.
    static const auto entries = []
    {
        std::vector<SceneEntry> list;

        // 2 kinds times 2 states times 3 values gives 12 knob entries, for example bipolar, 1023
        // and enabled give knob-bipolar-1023-enabled.
        for (const auto bipolar : { false, true })
            for (const auto enabled : { true, false })
                for (const auto value : knobValues)
                    list.push_back ({ juce::String ("knob-") + (bipolar ? "bipolar-" : "plain-") + valueName (value)
                                          + (enabled ? "-enabled" : "-disabled"),
                                      60, 60,
                                      [bipolar, value, enabled] (Scene& s, juce::Rectangle<int> a) { addKnob (s, a, bipolar, value, enabled); } });

        // Four switch entries, named on or off with -held added when held, for example
        // switch-on-held.
        for (const auto held : { false, true })
            for (const auto on : { false, true })
                list.push_back ({ juce::String ("switch-") + (on ? "on" : "off") + (held ? "-held" : ""), 40, 20,
                                  [on, held] (Scene& s, juce::Rectangle<int> a) { addSwitch (s, a, on, held); } });

        // Five entries for each icon: the four states at 40 pixels, and an idle one at 20 pixels
        // named with -small.
        for (const auto id : allIcons)
        {
            for (const auto& [state, stateName] : iconStates)
                list.push_back ({ "icon-" + iconStem (id) + "-" + stateName, 40, 40,
                                  [id, state = state] (Scene& s, juce::Rectangle<int> a) { addIconButton (s, a, id, state); } });

            list.push_back ({ "icon-" + iconStem (id) + "-small", 20, 20,
                              [id] (Scene& s, juce::Rectangle<int> a) { addIconButton (s, a, id, IconState::idle); } });
        }

        list.push_back ({ "list-selected", 110, 140, [] (Scene& s, juce::Rectangle<int> a) { addList (s, a, waveforms, 3); } });
        list.push_back ({ "list-shrunk", 70, 70, [] (Scene& s, juce::Rectangle<int> a)
                          { addList (s, a, { "OFF", "LFO TO PITCH", "ENV 2 TO CUTOFF", "VELOCITY TO AMP", "AFTERTOUCH" }, 1); } });
        // These builder functions already take a Scene and an area, so they serve as the Builder
        // directly.
        list.push_back ({ "tabs", 130, 600, addTabs });
        list.push_back ({ "text-button", 90, 24, addTextButton });
        list.push_back ({ "combo-box", 130, 24, addComboBox });
        list.push_back ({ "label", 250, 40, addLabel });
        list.push_back ({ "tooltip", 220, 32, addTooltip });
        list.push_back ({ "popup-menu", 220, 170, addPopupMenu });
        return list;
    }();

    return entries;
}

// A linear search that returns the first entry with the name, or null when none matches.
const SceneEntry* findEntry (const juce::String& name)
{
    for (const auto& entry : sceneEntries())
        if (entry.name == name)
            return &entry;

    return nullptr;
}

// Places the named scene's widget in the sheet and returns the area it took.
juce::Rectangle<int> place (Scene& sheet, const juce::String& name, juce::Point<int> topLeft)
{
    const auto* entry = findEntry (name);
    // Every name that createSheet builds must be in the table; the assertion reports a mismatch in
    // debug builds.
    jassert (entry != nullptr);
    const juce::Rectangle<int> area (topLeft.x, topLeft.y, entry->width, entry->height);
    entry->build (sheet, area);
    return area;
}
} // namespace

namespace WidgetGallery
{
juce::Image renderComponent (juce::Component& component)
{
    // A software ARGB image cleared to transparent, so rendering needs no display and gives the
    // same pixels on any machine.
    juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    // The true argument ignores the component's own alpha level, and children are painted with it.
    component.paintEntireComponent (g, true);
    return image;
}

juce::StringArray sceneNames()
{
    juce::StringArray names;

    for (const auto& entry : sceneEntries())
        names.add (entry.name);

    return names;
}

// Null for an unknown name; otherwise the scene is the widget area plus a 6-pixel margin on each
// side, for example 72 by 72 for a 60 by 60 knob, on the flat background.
std::unique_ptr<juce::Component> createScene (const juce::String& name)
{
    const auto* entry = findEntry (name);

    if (entry == nullptr)
        return {};

    constexpr int margin = 6;
    auto scene = std::make_unique<Scene> (entry->width + 2 * margin, entry->height + 2 * margin, false);
    entry->build (*scene, { margin, margin, entry->width, entry->height });
    return scene;
}

std::unique_ptr<juce::Component> createSheet()
{
    // Every position below is a fixed coordinate on this 1080 by 700 gradient sheet.
    auto sheet = std::make_unique<Scene> (1080, 700, true);
    auto& s = *sheet;
    const auto& look = s.style();
    const auto white = look.panelTextColour;
    const auto dim = white.withAlpha (0.7f);

    // A 16-pixel title, then a 2-pixel accent rule one pixel below it; the rule is a child, so it
    // paints above the captions.
    const auto section = [&] (const juce::String& title, int x, int y, int width)
    {
        s.addCaption (title, { x, y, width, 16 }, look.titleFont, white, juce::Justification::centredLeft);
        s.addWidget<Painter> (juce::Rectangle<int> (x, y + 17, width, 2), [&look] (juce::Graphics& g, juce::Component&)
        {
            g.fillAll (look.accentColour);
        });
    };

    // Notes use the body font in the text colour at 70 percent opacity.
    const auto note = [&] (const juce::String& text, juce::Rectangle<int> area,
                           juce::Justification justification = juce::Justification::centred)
    {
        s.addCaption (text, area, look.textFont, dim, justification);
    };

    s.addCaption ("XERIL Control  -  widgets", { 20, 12, 400, 20 }, look.titleFont.withHeight (16.0f), white,
                  juce::Justification::centredLeft);

    // Modulation tabs, as the editor shows them along its left edge.
    section ("Modulation tabs", 20, 44, 130);
    place (s, "tabs", { 20, 72 });

    // Knobs: plain and bipolar, enabled and disabled, at the bottom, middle and top of the range.
    section ("Knobs", 180, 44, 260);
    {
        const char* rows[] { "plain", "plain, disabled", "bipolar", "bipolar, disabled" };
        const char* prefixes[] { "knob-plain-", "knob-plain-", "knob-bipolar-", "knob-bipolar-" };
        const char* suffixes[] { "-enabled", "-disabled", "-enabled", "-disabled" };

        for (int r = 0; r < 4; ++r)
        {
            // Rows 92 pixels apart hold a 60-pixel knob and a 14-pixel value note starting 62
            // pixels down.
            const auto y = 72 + r * 92;
            note (rows[r], { 180, y + 23, 70, 14 }, juce::Justification::centredLeft);

            for (int c = 0; c < 3; ++c)
            {
                // Columns 62 pixels apart at 260, 322 and 384 leave 2 pixels between the 60-pixel
                // knobs.
                const auto x = 260 + c * 62;
                const auto value = knobValues[c];
                // Rebuilds the table's names, for example r = 2 and c = 2 give
                // knob-bipolar-1023-enabled.
                place (s, prefixes[r] + valueName (value) + suffixes[r], { x, y });
                note (valueName (value), { x, y + 62, 60, 14 });
            }
        }
    }

    // Switches.
    section ("Switches", 180, 448, 260);
    {
        const char* names[] { "switch-off", "switch-on", "switch-off-held", "switch-on-held" };
        const char* notes[] { "off", "on", "off, held", "on, held" };

        for (int i = 0; i < 4; ++i)
        {
            // Each switch is 40 wide and placed 8 pixels into a 56-pixel cell, which centres it
            // over its note.
            const auto x = 180 + i * 66;
            place (s, names[i], { x + 8, 478 });
            note (notes[i], { x, 502, 56, 14 });
        }
    }

    // Standard controls drawn by the look.
    section ("Standard controls", 180, 532, 260);
    place (s, "text-button", { 180, 562 });
    place (s, "combo-box", { 290, 562 });
    place (s, "label", { 180, 596 });
    place (s, "tooltip", { 180, 644 });

    // Icon buttons in their four states, and at the smallest size the editor uses.
    section ("Icon buttons", 470, 44, 330);
    {
        const char* columns[] { "idle", "hovered", "flashing", "disabled", "20 px" };

        // Column notes are 48 wide from 560, so the 40-pixel buttons placed from 564 sit centred
        // with 4 pixels on each side.
        for (int c = 0; c < 5; ++c)
            note (columns[c], { 560 + c * 48, 70, 48, 14 });

        auto y = 88;

        for (const auto id : allIcons)
        {
            note (iconStem (id), { 470, y + 13, 86, 14 }, juce::Justification::centredLeft);

            for (int c = 0; c < 4; ++c)
                place (s, "icon-" + iconStem (id) + "-" + iconStates[c].second, { 564 + c * 48, y });

            // The 20-pixel button goes at 756 + 10 and y + 10, centred in the 40-pixel cell of a
            // fifth column.
            place (s, "icon-" + iconStem (id) + "-small", { 564 + 4 * 48 + 10, y + 10 });
            y += 48;
        }
    }

    // Popup menu rows.
    section ("Popup menu", 470, 440, 330);
    place (s, "popup-menu", { 470, 470 });

    // Lists.
    section ("Lists", 830, 44, 230);
    note ("row selected", { 830, 70, 110, 14 });
    place (s, "list-selected", { 830, 88 });
    note ("rows shrunk to fit", { 960, 70, 100, 14 });
    // The 70-pixel list at 975 sits centred under its 100-pixel note at 960.
    place (s, "list-shrunk", { 975, 88 });

    return sheet;
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    // The old file is deleted first because a FileOutputStream writes at the end of an existing
    // file. The result is false when the stream does not open or the PNG write fails.
    file.deleteFile();
    juce::FileOutputStream stream (file);

    return stream.openedOk() && juce::PNGImageFormat().writeImageToStream (image, stream);
}
} // namespace WidgetGallery
