#pragma once

#include "link/MidiDevices.h"
#include "standalone/ProcessorPump.h"

#include <memory>
#include <optional>
#include <vector>

// The computer's MIDI inputs whose messages go to the plug-in as a host's MIDI would, and so on
// to the instrument (a keyboard played into the synth, for instance). Each chosen input is open
// while its device is listed; one that is unplugged stays chosen and opens again once it is back.
// Message thread only, except the messages themselves, which arrive on the inputs' own threads.
class ForwardedInputs final : private juce::MidiInputCallback
{
public:
    ForwardedInputs (std::shared_ptr<MidiDeviceLayer> devices, ProcessorPump& pump);
    ~ForwardedInputs() override;

    // The inputs the computer lists now.
    juce::Array<MidiPortInfo> available() const;

    const juce::Array<MidiPortInfo>& chosen() const noexcept { return choice; }

    // Starts or stops forwarding this input.
    void choose (const MidiPortInfo& input, bool forward);

    // Replaces the whole choice, as when the app starts with its remembered settings.
    void chooseOnly (const juce::Array<MidiPortInfo>& inputs);

    // Closes the inputs whose devices are gone and opens the chosen ones that are listed again.
    void refresh();

    // Whether the chosen input is open now.
    bool isOpen (const MidiPortInfo& input) const;

    // One line of a list to choose from: the listed devices in the system's order, each showing a
    // chosen input it stands for, then the chosen inputs that are not listed now.
    struct Entry
    {
        MidiPortInfo input;
        bool isChosen;
        bool isListed;
    };

    std::vector<Entry> entries() const;

private:
    struct OpenInput
    {
        MidiPortInfo chosen;
        juce::String identifier;
        std::unique_ptr<MidiInputPort> port;
    };

    void handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message) override;

    // The listed device for a chosen input: the same identifier, else the same name.
    static std::optional<MidiPortInfo> findListed (const MidiPortInfo& input, const juce::Array<MidiPortInfo>& listed);

    void open (const MidiPortInfo& input, const MidiPortInfo& device);
    void close (const MidiPortInfo& input);

    std::shared_ptr<MidiDeviceLayer> devices;
    ProcessorPump& pump;
    juce::Array<MidiPortInfo> choice;
    std::vector<OpenInput> openInputs;
};
