#include "link/LinkMonitor.h"

#include "link/SysexFrame.h"

LinkMonitor::LinkMonitor (LinkStatus& s, std::function<void()> request)
    : status (s), sendRequest (std::move (request)), shownText (textFor (status.linked))
{
}

bool LinkMonitor::check()
{
    // Taken before the next request goes out: the instrument answers on its own thread, possibly
    // before this function returns, and that answer belongs to the next check.
    const auto answered = status.linkAnswered.exchange (false);
    auto changed = false;

    if (judgesAnswers)
    {
        // A change of version while linked rewrites the text too.
        const auto text = textFor (answered);
        changed = text != shownText;

        if (changed)
        {
            shownText = text;
            status.linked = answered;
        }
    }

    judgesAnswers = true;

    if (sendRequest != nullptr)
        sendRequest();

    return changed;
}

juce::String LinkMonitor::textFor (bool isLinked) const
{
    return isLinked ? "Linked (" + XerilVersion::fromWord (status.hardwareVersion.load()).toText() + ")" : juce::String ("Unlinked");
}
