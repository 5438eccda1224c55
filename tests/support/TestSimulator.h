#pragma once

#include "link/XerilSimulator.h"

// The simulator with the probes tests use to play the instrument's part and read back what it got.
using TestSimulator = XerilSimulator;
