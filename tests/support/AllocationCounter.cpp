#include "AllocationCounter.h"

#include <cerrno>
#include <cstdlib>
#include <malloc.h>

// glibc's own allocator, under the names it exports so that a program can put its own malloc in
// front of it.
extern "C"
{
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);
    void* __libc_memalign (std::size_t, std::size_t);
    void __libc_free (void*);
}

namespace
{
    // Plain thread-local flags: reading them allocates nothing, so malloc itself may look at them.
    thread_local bool counting = false;
    thread_local std::size_t allocations = 0;

    void note() noexcept
    {
        if (counting)
            ++allocations;
    }
}

AllocationCounter::AllocationCounter()
{
    allocations = 0;
    counting = true;
}

AllocationCounter::~AllocationCounter() { counting = false; }

std::size_t AllocationCounter::count() const { return allocations; }

// Defined in the test program, these take the place of the C library's allocation functions for
// every caller, shared libraries included: libstdc++'s operator new (plain, array, aligned) comes
// here too.
extern "C"
{
    void* malloc (std::size_t size) noexcept
    {
        note();
        return __libc_malloc (size);
    }

    void* calloc (std::size_t count, std::size_t size) noexcept
    {
        note();
        return __libc_calloc (count, size);
    }

    void* realloc (void* p, std::size_t size) noexcept
    {
        note();
        return __libc_realloc (p, size);
    }

    void* aligned_alloc (std::size_t alignment, std::size_t size) noexcept
    {
        note();
        return __libc_memalign (alignment, size);
    }

    void* memalign (std::size_t alignment, std::size_t size) noexcept
    {
        note();
        return __libc_memalign (alignment, size);
    }

    int posix_memalign (void** result, std::size_t alignment, std::size_t size) noexcept
    {
        note();

        if (alignment < sizeof (void*) || (alignment & (alignment - 1)) != 0)
            return EINVAL;

        auto* p = __libc_memalign (alignment, size);

        if (p == nullptr)
            return ENOMEM;

        *result = p;
        return 0;
    }

    void free (void* p) noexcept { __libc_free (p); }
}
