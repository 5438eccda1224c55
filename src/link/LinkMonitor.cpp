#include "link/LinkMonitor.h"

#include "link/SysexFrame.h"

LinkMonitor::LinkMonitor (Link l) : link (std::move (l)), shownText (textFor (link.linked)) {}

bool LinkMonitor::check()
{
    // Taken before the next request goes out: the instrument answers on its own thread, possibly
    // before this function returns, and that answer belongs to the next check.
    const auto answered = link.answered.exchange (false);
    auto changed = false;

    if (judgesAnswers)
    {
        // A change of version while linked rewrites the text too.
        const auto text = textFor (answered);
        changed = text != shownText;

        if (changed)
        {
            shownText = text;
            link.linked = answered;
        }
    }

    judgesAnswers = true;

    if (link.sendRequest != nullptr)
        link.sendRequest();

    return changed;
}

juce::String LinkMonitor::textFor (bool isLinked) const
{
    return isLinked ? "Linked (" + XerilVersion::fromWord (link.version.load()).toText() + ")" : juce::String ("Unlinked");
}
