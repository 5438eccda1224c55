#include "ScratchHome.h"
#include "WindowManagerAtoms.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// Every test runs with HOME in a fresh temporary folder, so that the preset folder and any
// other per-user file land there and never in the real user's folders.
int main (int argc, char** argv)
{
    const ScratchHome home ("xeril-test-home");
    testing::InitGoogleTest (&argc, argv);
    testing::AddGlobalTestEnvironment (std::make_unique<WindowManagerAtoms>().release());

    const juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
