#pragma once

#include "standalone/StandaloneSession.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// The standalone app: one session from start to quit.
class StandaloneApplication final : public juce::JUCEApplication
{
public:
    // Gives the parts of the session; the application adds how to quit.
    explicit StandaloneApplication (std::function<StandaloneSession::Parts()> makeParts);

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override;
    void anotherInstanceStarted (const juce::String&) override;

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void systemRequestedQuit() override;

private:
    std::function<StandaloneSession::Parts()> makeParts;
    std::unique_ptr<StandaloneSession> session;
};
