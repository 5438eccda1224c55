#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

// What the link knows of the instrument at the other end: whether it answered the last link
// request, with which version, and what the port panel's last check made of it. Kept with the
// plug-in instance, so that a reopened editor shows the same status.
struct LinkStatus
{
    // Set by the link on the input's thread when an answer arrives; taken (cleared) by the port
    // panel's check on the message thread.
    std::atomic<bool> linkAnswered { false };

    // The version word of the latest answer, written with it.
    std::atomic<juce::uint16> hardwareVersion { 0 };

    // The port panel's verdict, message thread only.
    bool linked = false;
};
