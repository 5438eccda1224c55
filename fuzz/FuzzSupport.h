#pragma once

#include <cstddef>
#include <cstdint>

// libFuzzer's entry points, declared once for every fuzz target.
extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

namespace juce { class AudioProcessor; }

// Stops the run, as a finding, when a parameter of the processor holds a value that is not a
// finite number: whatever a state or preset holds, no such value may reach a parameter.
void requireFiniteParameters (const juce::AudioProcessor& processor);
