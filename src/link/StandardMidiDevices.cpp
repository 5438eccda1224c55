/*
 * Builds the process-wide device layer on demand, under a lock.
 */
#include "link/StandardMidiDevices.h"

#include "link/XerilSimulator.h"

#include <mutex>

std::shared_ptr<MidiDeviceLayer> standardMidiDevices()
{
    static std::mutex lock;
    // Weak, so once every instance drops its pointer the simulator goes, and the next call builds
    // a new one.
    static std::weak_ptr<MidiDeviceLayer> shared;

    const std::lock_guard<std::mutex> guard (lock);

    if (auto existing = shared.lock())
        return existing;

    auto devices = std::make_shared<CombinedMidiDevices> (std::make_shared<SystemMidiDevices>(),
                                                          std::make_shared<XerilSimulator>());
    shared = devices;
    return devices;
}
