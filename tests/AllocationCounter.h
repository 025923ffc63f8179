#pragma once

#include <cstddef>

// Counts heap calls (malloc family and operator new/delete) made by the current
// thread while a ScopedAllocationCounter is alive. Linking AllocationCounter.cpp
// replaces the process's allocator entry points, so keep it to its own test binary.
struct ScopedAllocationCounter
{
    ScopedAllocationCounter();
    ~ScopedAllocationCounter();

    static std::size_t count();
};
