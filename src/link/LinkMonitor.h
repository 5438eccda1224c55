#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>

// The link check: at every tick it asks the instrument whether it is there, and judges the answer
// to the previous tick's request. The instrument counts as linked while it answers within every
// period, and the status reads "Linked (HW:1.1 SW:1.1)" with the version it answered, or
// "Unlinked". It draws nothing and keeps no time: whoever shows it ticks it, the port panel on
// its timer, tests by hand. Message thread.
class LinkMonitor
{
public:
    // The first check comes a second after the monitor starts, the others every 300 ms.
    static constexpr int firstCheckMs = 1000;
    static constexpr int checkIntervalMs = 300;

    // What the check works with, all kept elsewhere so that they outlive the monitor.
    struct Link
    {
        // Raised by the receiver (on the input's thread) when the instrument answers.
        std::atomic<bool>& answered;

        // The version word of the latest answer.
        const std::atomic<juce::uint16>& version;

        // The status last shown, so that the next monitor (a reopened editor) starts with it.
        bool& linked;

        // Sends the link request, when an output is open.
        std::function<void()> sendRequest;
    };

    explicit LinkMonitor (Link link);

    // One tick: judges the answer since the previous tick (the first tick of a monitor only
    // asks), then sends the next request. Returns whether the status text changed.
    bool check();

    bool isLinked() const noexcept { return link.linked; }
    const juce::String& statusText() const noexcept { return shownText; }

    // How long until the next check is due.
    int millisecondsToNextCheck() const noexcept { return judgesAnswers ? checkIntervalMs : firstCheckMs; }

private:
    juce::String textFor (bool isLinked) const;

    Link link;
    juce::String shownText;

    // A check judges the answer to the previous check's request, so the first one only asks.
    bool judgesAnswers = false;
};
