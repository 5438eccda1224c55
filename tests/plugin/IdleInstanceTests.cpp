#include "ScriptedFileDialogs.h"
#include "ThreadCount.h"

#include "plugin/XerilProcessor.h"
#include "editor/XerilEditor.h"
#include "link/HardwareLink.h"
#include "link/XerilSimulator.h"
#include "plugin/PluginFactory.h"

#include <gtest/gtest.h>

namespace
{
    using Instances = std::vector<std::unique_ptr<XerilProcessor>>;

    // As a host makes them: the system's devices followed by the shared simulator, the system
    // clock, a sender thread.
    Instances makeInstances (int count)
    {
        Instances instances;

        for (int i = 0; i < count; ++i)
            instances.push_back (std::make_unique<XerilProcessor> (PluginFactory::standardSetup()));

        return instances;
    }

    // Opens both ports on the simulator and sees its answer to a link request come back, written
    // by the instance's writer and delivered by the simulator's thread.
    void connectToSimulator (XerilProcessor& instance)
    {
        auto& link = *instance.hardwareLink;
        ASSERT_TRUE (link.openOutput (XerilSimulator::deviceIdentifier));
        ASSERT_TRUE (link.openInput (XerilSimulator::deviceIdentifier));

        instance.linkStatus.linkAnswered = false;
        link.sendLinkRequest();
        EXPECT_TRUE (eventually ([&instance] { return instance.linkStatus.linkAnswered.load(); }));
    }
}

// A host scans, creates and keeps many instances that never open a window or a port. The link's
// threads come with its ports: a writer per open output, the simulator's delivery while any input
// on it is open; closing the ports, or the instance, ends them.
TEST (IdleInstance, RunsNoThreadOfItsOwnUntilAPortOpensAndNoneOnceItsPortsClose)
{
    struct Case
    {
        const char* name;
        int instances, connected;
        bool closedByDestruction;
    };

    const Case cases[] = {
        { "one instance, ports closed", 1, 1, false },
        { "several idle, one connected, ports closed", 4, 1, false },
        { "several idle, two connected, instances destroyed", 4, 2, true },
    };

    ASSERT_TRUE (startJuceTimerThread());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto before = threadsInProcess();
        ASSERT_GT (before, 0);

        auto instances = makeInstances (c.instances);
        EXPECT_EQ (threadsInProcess(), before) << "idle";

        for (int i = 0; i < c.connected; ++i)
            connectToSimulator (*instances[static_cast<size_t> (i)]);

        // A writer for each connected instance and one delivery thread for the shared simulator.
        EXPECT_EQ (threadsInProcess(), before + c.connected + 1) << "connected";

        if (c.closedByDestruction)
        {
            instances.clear();
        }
        else
        {
            for (int i = 0; i < c.connected; ++i)
            {
                instances[static_cast<size_t> (i)]->hardwareLink->closeInput();
                instances[static_cast<size_t> (i)]->hardwareLink->closeOutput();
            }
        }

        EXPECT_TRUE (threadCountBecomes (before)) << threadsInProcess() << " threads, " << before << " before";

        // Connecting again after the last port closed starts the threads again.
        if (! instances.empty())
        {
            connectToSimulator (*instances.front());
            EXPECT_EQ (threadsInProcess(), before + 2) << "connected again";
            instances.clear();
            EXPECT_TRUE (threadCountBecomes (before)) << "instances gone";
        }
    }
}

// A tooltip window runs a timer and listens to the whole process's mouse from the moment it is
// built: it exists only while the editor does, drawn with the editor's look.
TEST (IdleInstance, HasATooltipWindowOnlyWhileItsEditorIsOpen)
{
    auto instances = makeInstances (2);
    auto& tooltips = instances.front()->tooltipWindow;
    EXPECT_FALSE (tooltips.isOpen());

    for (int round = 0; round < 2; ++round)
    {
        {
            const auto editor = PluginFactory::createEditor (*instances.front(), std::make_shared<ScriptedFileDialogs>());
            EXPECT_TRUE (tooltips.isOpen()) << round;
            EXPECT_EQ (&tooltips.getLookAndFeel(), &editor->lnf) << round;
            EXPECT_FALSE (instances.back()->tooltipWindow.isOpen()) << round;
        }

        EXPECT_FALSE (tooltips.isOpen()) << round;
    }
}
