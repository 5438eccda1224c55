#include "FuzzSupport.h"

#include "core/ParameterRecords.h"
#include "librarian/SoundSysex.h"
#include "link/SysexMap.h"

#include <cstdint>
#include <cstdlib>

// Arbitrary bytes as a sound file: read, applied to a state, written out again. Whatever the bytes,
// every value read lies within its parameter's range and the sound written back has every frame.
int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto reading = SoundSysex::read (data, size);

    for (const auto& [id, plain] : reading.plainValues)
    {
        const auto row = parameterRecords.rowOf (id);

        if (row < 0)
            std::abort();

        const auto& record = parameterRecords[row];
        const auto top = record.kind == ParameterRecord::continuous ? record.range.end
                       : static_cast<float> (record.kind == ParameterRecord::list ? record.choices.size() - 1 : 1);

        if (! (plain >= 0.0f && plain <= top))
            std::abort();
    }

    juce::ValueTree state ("Parameters");
    SoundSysex::apply (reading, state);

    if (SoundSysex::fromState (state).getSize() != SoundSysex::framesPerSound * 8)
        std::abort();

    return 0;
}
