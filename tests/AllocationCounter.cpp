/*
 * Routes the C allocation functions and the global new and delete operators through note(), then
 * on to glibc's own allocator. Each thread has its own flag that says whether its calls count,
 * while the total is shared by the whole process. Constructing a ScopedAllocationCounter zeroes
 * that total and raises the flag for the constructing thread, and the destructor lowers it, so
 * scopes don't nest: an inner one restarts the total and ends counting for the outer one. The
 * total stays readable after the scope has ended.
 */
#include "AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

extern "C"
{
// These glibc entry points bypass the replacements below. Calling plain malloc from here would
// come straight back into this file and recurse.
void* __libc_malloc (std::size_t);
void* __libc_calloc (std::size_t, std::size_t);
void* __libc_realloc (void*, std::size_t);
void* __libc_memalign (std::size_t, std::size_t);
void __libc_free (void*);
}

namespace
{
thread_local bool counting = false;
std::atomic<std::size_t> calls { 0 };

void note() noexcept
{
    if (counting)
        calls.fetch_add (1, std::memory_order_relaxed);
}

// A size of 0 becomes 1 because operator new must return a non-null pointer, while malloc may
// answer 0 bytes with null, which would be thrown as bad_alloc here.
void* allocate (std::size_t size)
{
    note();
    if (auto* p = __libc_malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    note();
    if (auto* p = __libc_memalign ((std::size_t) alignment, size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

// Freeing null releases nothing, so it isn't counted. Memory from __libc_memalign also goes back
// through __libc_free, which lets the aligned deletes share this path.
void release (void* p) noexcept
{
    if (p != nullptr)
        note();
    __libc_free (p);
}
}

ScopedAllocationCounter::ScopedAllocationCounter() { calls = 0; counting = true; }
ScopedAllocationCounter::~ScopedAllocationCounter() { counting = false; }
std::size_t ScopedAllocationCounter::count() { return calls.load(); }

extern "C"
{
// The operators below call glibc directly instead of this function, so one new expression counts
// once, not twice.
void* malloc (std::size_t size) { note(); return __libc_malloc (size); }
void* calloc (std::size_t n, std::size_t size) { note(); return __libc_calloc (n, size); }
void* realloc (void* p, std::size_t size) { note(); return __libc_realloc (p, size); }
void free (void* p) { release (p); }
}

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
// The nothrow forms hand a failed allocation back as null, so they can't go through allocate(),
// which throws.
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { note(); return __libc_malloc (size == 0 ? 1 : size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { note(); return __libc_malloc (size == 0 ? 1 : size); }
void* operator new (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void operator delete (void* p) noexcept { release (p); }
void operator delete[] (void* p) noexcept { release (p); }
void operator delete (void* p, std::size_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t) noexcept { release (p); }
void operator delete (void* p, std::align_val_t) noexcept { release (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { release (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { release (p); }
