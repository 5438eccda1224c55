#pragma once

#include <cstddef>

// Counts heap allocations made on the calling thread while a scope is open: every operator new
// and every C allocation (malloc, calloc, realloc, the aligned ones), since JUCE allocates much of
// its memory (MIDI messages, heap blocks) with std::malloc.
class AllocationCounter
{
public:
    AllocationCounter();
    ~AllocationCounter();

    std::size_t count() const;

    AllocationCounter (const AllocationCounter&) = delete;
    AllocationCounter& operator= (const AllocationCounter&) = delete;
};
