// What the plug-in's window costs, each measured in the same run against a baseline:
// - opening it against JUCE's generic editor on the same processor: construction, registration
//   with the link, and the first paint into an opaque image of the window's size, as a host's
//   window on Linux has (closing is not timed);
// - a burst of 1,000 frames from the instrument, applied on the message thread and shown, the
//   window then painted, against the same 1,000 changes set straight into the controls and
//   painted the same way. It also reports the heap allocations per change once the window is open.
// After the usual table it prints the ratios.
#include "AllocationCounter.h"
#include "LinkTestSupport.h"
#include "RatioReporter.h"
#include "ScratchHome.h"

#include "editor/FileDialogs.h"
#include "editor/XerilEditor.h"
#include "plugin/PluginFactory.h"

#include <iostream>

#include <benchmark/benchmark.h>

#include <random>

namespace
{
    // One instance for every iteration, made in main while JUCE is initialised.
    XerilProcessor* processorUnderTest = nullptr;

    void firstPaint (juce::Component& editor)
    {
        juce::Image image (juce::Image::RGB, editor.getWidth(), editor.getHeight(), true, juce::SoftwareImageType());
        juce::Graphics g (image);
        editor.paintEntireComponent (g, true);
        benchmark::DoNotOptimize (image.getPixelAt (0, 0));
    }

    void BM_OpenEditor_Generic (benchmark::State& state)
    {
        auto& processor = *processorUnderTest;

        for (auto _ : state)
        {
            auto editor = std::make_unique<juce::GenericAudioProcessorEditor> (processor);
            firstPaint (*editor);

            state.PauseTiming();
            editor.reset();
            state.ResumeTiming();
        }
    }

    void BM_OpenEditor_Plugin (benchmark::State& state)
    {
        auto& processor = *processorUnderTest;
        const auto dialogs = FileDialogs::native();

        for (auto _ : state)
        {
            auto editor = PluginFactory::createEditor (processor, dialogs);
            firstPaint (*editor);

            state.PauseTiming();
            editor.reset();
            state.ResumeTiming();
        }
    }

    // The framework's widgets that the window is made of (lists, knobs, labels, switches,
    // buttons, boxes, the tabs), each with the kind, place and row count it has in the window,
    // built and laid out with the framework's default look but not painted: what opening the
    // window costs before any look paints a pixel.
    class WindowWidgets
    {
    public:
        explicit WindowWidgets (juce::Component& window) : size (window.getLocalBounds())
        {
            collect (window, window);
        }

        std::unique_ptr<juce::Component> build() const
        {
            auto window = std::make_unique<Bare>();
            window->setSize (size.getWidth(), size.getHeight());

            for (const auto& widget : widgets)
            {
                auto component = make (widget, *window);
                component->setBounds (widget.bounds);
                window->addAndMakeVisible (*component);
                window->owned.push_back (std::move (component));
            }

            return window;
        }

        size_t count() const { return widgets.size(); }

    private:
        enum class Kind { list, knob, label, toggle, button, box, tabs };

        struct Widget
        {
            Kind kind;
            juce::Rectangle<int> bounds;
            int rows;
            juce::String text;
        };

        struct Rows final : public juce::ListBoxModel
        {
            explicit Rows (int count) : numRows (count) {}
            int getNumRows() override { return numRows; }

            void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override
            {
                g.setColour (selected ? juce::Colours::orange : juce::Colours::black);
                g.drawText (juce::String (row), 0, 0, width, height, juce::Justification::centredLeft, true);
            }

            const int numRows;
        };

        // The widgets go before their list models.
        struct Bare final : public juce::Component
        {
            std::vector<std::unique_ptr<juce::ListBoxModel>> models;
            std::vector<std::unique_ptr<juce::Component>> owned;
        };

        void collect (const juce::Component& window, juce::Component& component)
        {
            for (auto* child : component.getChildren())
            {
                if (! child->isVisible())
                    continue;

                const auto bounds = window.getLocalArea (child->getParentComponent(), child->getBounds());

                if (auto* list = dynamic_cast<juce::ListBox*> (child))
                    widgets.push_back ({ Kind::list, bounds, list->getModel()->getNumRows(), {} });
                else if (dynamic_cast<juce::Slider*> (child) != nullptr)
                    widgets.push_back ({ Kind::knob, bounds, 0, {} });
                else if (auto* label = dynamic_cast<juce::Label*> (child))
                    widgets.push_back ({ Kind::label, bounds, 0, label->getText() });
                else if (dynamic_cast<juce::ToggleButton*> (child) != nullptr)
                    widgets.push_back ({ Kind::toggle, bounds, 0, {} });
                else if (dynamic_cast<juce::Button*> (child) != nullptr)
                    widgets.push_back ({ Kind::button, bounds, 0, {} });
                else if (dynamic_cast<juce::ComboBox*> (child) != nullptr)
                    widgets.push_back ({ Kind::box, bounds, 0, {} });
                else if (auto* tabs = dynamic_cast<juce::TabbedComponent*> (child))
                {
                    widgets.push_back ({ Kind::tabs, bounds, tabs->getNumTabs(), {} });
                    collect (window, *child);
                }
                else
                    collect (window, *child);
            }
        }

        static std::unique_ptr<juce::Component> make (const Widget& widget, Bare& window)
        {
            switch (widget.kind)
            {
                case Kind::list:
                {
                    window.models.push_back (std::make_unique<Rows> (widget.rows));
                    auto list = std::make_unique<juce::ListBox> ("", window.models.back().get());
                    list->setRowHeight (10);
                    list->selectRow (0);
                    return list;
                }
                case Kind::knob:   return std::make_unique<juce::Slider> (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
                case Kind::label:  return std::make_unique<juce::Label> ("", widget.text);
                case Kind::toggle: return std::make_unique<juce::ToggleButton>();
                case Kind::button: return std::make_unique<juce::TextButton>();
                case Kind::box:    return std::make_unique<juce::ComboBox>();
                case Kind::tabs:
                {
                    auto tabs = std::make_unique<juce::TabbedComponent> (juce::TabbedButtonBar::TabsAtLeft);

                    for (int i = 0; i < widget.rows; ++i)
                        tabs->addTab (juce::String (i), juce::Colours::grey, nullptr, false);

                    return tabs;
                }
            }

            return {};
        }

        juce::Rectangle<int> size;
        std::vector<Widget> widgets;
    };

    const WindowWidgets* windowWidgets = nullptr;

    void BM_BuildWindowWidgets (benchmark::State& state)
    {
        for (auto _ : state)
        {
            auto window = windowWidgets->build();
            benchmark::DoNotOptimize (window.get());

            state.PauseTiming();
            window.reset();
            state.ResumeTiming();
        }

        state.counters["widgets"] = static_cast<double> (windowWidgets->count());
    }

    // The least any window of this size paints at its first paint: one kept picture of its
    // whole area copied into the image.
    void BM_PaintKeptWindowPicture (benchmark::State& state)
    {
        struct KeptPicture final : public juce::Component
        {
            void paint (juce::Graphics& g) override { g.drawImageAt (picture, 0, 0); }

            juce::Image picture { juce::Image::RGB, XerilEditor::width, XerilEditor::height,
                                  true, juce::SoftwareImageType() };
        } window;

        window.setSize (XerilEditor::width, XerilEditor::height);

        for (auto _ : state)
            firstPaint (window);
    }

    BENCHMARK (BM_OpenEditor_Generic)->Unit (benchmark::kMicrosecond)->Repetitions (5)->ReportAggregatesOnly (true);
    BENCHMARK (BM_OpenEditor_Plugin)->Unit (benchmark::kMicrosecond)->Repetitions (5)->ReportAggregatesOnly (true);
    BENCHMARK (BM_BuildWindowWidgets)->Unit (benchmark::kMicrosecond)->Repetitions (5)->ReportAggregatesOnly (true);
    BENCHMARK (BM_PaintKeptWindowPicture)->Unit (benchmark::kMicrosecond)->Repetitions (5)->ReportAggregatesOnly (true);

    // An instance linked to the simulated instrument, its window open, and 1,000 changes as the
    // instrument would send them: random parameters, random values.
    struct Burst
    {
        static constexpr int size = 1000;

        struct Change
        {
            int row;
            float plain;
            juce::MidiMessage frame;
        };

        LinkedPlugin plugin;
        std::unique_ptr<XerilEditor> editor;
        std::vector<Change> changes;
        juce::Image canvas { juce::Image::RGB, XerilEditor::width, XerilEditor::height,
                             true, juce::SoftwareImageType() };

        Burst()
        {
            plugin.connect();
            editor = PluginFactory::createEditor (*plugin.processor, FileDialogs::native());

            std::mt19937 random (5);
            const auto& entries = SysexMap::entries();

            for (int i = 0; i < size; ++i)
            {
                const auto& entry = entries[static_cast<size_t> (random() % entries.size())];
                const auto row = parameterRecords.rowOf (entry.parameterID);
                const auto& record = parameterRecords[row];
                const auto top = record.kind == ParameterRecord::continuous ? 1023 : (record.kind == ParameterRecord::list ? record.choices.size() - 1 : 1);
                const auto plain = static_cast<float> (random() % static_cast<unsigned> (top + 1));
                const auto wire = SysexMap::toWire (entry.kind, plain, record.choices.size() - 1);
                const auto bytes = TSysexFrame { entry.address, entry.type, static_cast<std::uint16_t> (wire) }.toBytes();
                changes.push_back ({ row, plain, juce::MidiMessage (bytes.data(), static_cast<int> (bytes.size())) });
            }
        }

        void fromInstrument()
        {
            auto& link = plugin.link();

            for (const auto& change : changes)
                link.handleIncomingMidiMessage (nullptr, change.frame);

            link.applyReceivedFrames();
            link.deliverViewUpdates();
        }

        void straightIntoTheControls()
        {
            for (const auto& change : changes)
                editor->refreshControl (change.row, change.plain);
        }

        void paint()
        {
            juce::Graphics g (canvas);
            editor->paintEntireComponent (g, true);
            benchmark::DoNotOptimize (canvas.getPixelAt (0, 0));
        }
    };

    Burst* burst = nullptr;

    void BM_Burst_Controls (benchmark::State& state)
    {
        for (auto _ : state)
        {
            burst->straightIntoTheControls();
            burst->paint();
        }
    }

    void BM_Burst_Instrument (benchmark::State& state)
    {
        for (auto _ : state)
        {
            burst->fromInstrument();
            burst->paint();
        }
    }

    BENCHMARK (BM_Burst_Controls)->Unit (benchmark::kMicrosecond)->Repetitions (5)->ReportAggregatesOnly (true);
    BENCHMARK (BM_Burst_Instrument)->Unit (benchmark::kMicrosecond)->Repetitions (5)->ReportAggregatesOnly (true);

    // Allocations per change of a burst from the instrument, once a few bursts have warmed up
    // whatever grows to its working size (queues, the picture cache).
    double allocationsPerChange (Burst& b)
    {
        for (int i = 0; i < 3; ++i)
            b.fromInstrument();

        const AllocationCounter counter;
        b.fromInstrument();
        return static_cast<double> (counter.count()) / Burst::size;
    }
}

int main (int argc, char** argv)
{
    const ScratchHome home ("xeril-bench-home");
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    XerilProcessor processor { PluginFactory::standardSetup() };
    processorUnderTest = &processor;

    Burst b;
    burst = &b;

    const WindowWidgets widgets (*b.editor);
    windowWidgets = &widgets;

    const auto result = runWithRatios (argc, argv, { { "open the editor", "BM_OpenEditor_Plugin", "BM_OpenEditor_Generic", 1.5 },
                                                     { "building the window's framework widgets alone", "BM_BuildWindowWidgets", "BM_OpenEditor_Generic", 0.0 },
                                                     { "painting a window of its size from one kept picture", "BM_PaintKeptWindowPicture", "BM_OpenEditor_Generic", 0.0 },
                                                     { "a burst from the instrument", "BM_Burst_Instrument", "BM_Burst_Controls", 1.5 } });

    std::cout << "heap allocations per change of a burst from the instrument: " << allocationsPerChange (b) << "\n";
    return result;
}
