/*
 * Ties the JUCE application's life cycle to one StandaloneSession: initialise builds it from the
 * factory's parts, shutdown destroys it, which saves its settings, and a system quit request
 * quits.
 */
#include "standalone/StandaloneApplication.h"

StandaloneApplication::StandaloneApplication (std::function<StandaloneSession::Parts()> parts)
    : makeParts (std::move (parts))
{
}

const juce::String StandaloneApplication::getApplicationName()
{
    return XERIL_PRODUCT_NAME;
}

const juce::String StandaloneApplication::getApplicationVersion()
{
    return XERIL_VERSION;
}

bool StandaloneApplication::moreThanOneInstanceAllowed()
{
    return true;
}

void StandaloneApplication::anotherInstanceStarted (const juce::String&)
{
}

void StandaloneApplication::initialise (const juce::String&)
{
    auto parts = makeParts();
    // Whatever quit the factory gave is replaced, so the session's Quit reaches
    // JUCEApplication::quit.
    parts.quit = [] { quit(); };
    session = std::make_unique<StandaloneSession> (std::move (parts));
}

void StandaloneApplication::shutdown()
{
    session.reset();
}

void StandaloneApplication::systemRequestedQuit()
{
    quit();
}
