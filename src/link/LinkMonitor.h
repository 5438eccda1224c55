#pragma once

#include "link/LinkStatus.h"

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

    // The status is the instance's, so that the next monitor (a reopened editor) starts with the
    // last verdict; sendRequest sends the link request, when an output is open.
    LinkMonitor (LinkStatus& status, std::function<void()> sendRequest);

    // One tick: judges the answer since the previous tick (the first tick of a monitor only
    // asks), then sends the next request. Returns whether the status text changed.
    bool check();

    bool isLinked() const noexcept { return status.linked; }
    const juce::String& statusText() const noexcept { return shownText; }

    // How long until the next check is due.
    int millisecondsToNextCheck() const noexcept { return judgesAnswers ? checkIntervalMs : firstCheckMs; }

private:
    juce::String textFor (bool isLinked) const;

    LinkStatus& status;
    const std::function<void()> sendRequest;
    juce::String shownText;

    // A check judges the answer to the previous check's request, so the first one only asks.
    bool judgesAnswers = false;
};
