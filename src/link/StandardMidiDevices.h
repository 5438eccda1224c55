#pragma once

#include "link/MidiDevices.h"

#include <memory>

// The devices a plug-in instance offers: the system's inputs and outputs, followed by the
// "XERIL Simulator", so that a user without the instrument still gets a working link. The
// simulator is one instrument per process, shared by every instance while any of them lives.
std::shared_ptr<MidiDeviceLayer> standardMidiDevices();
