#include "rt_allocation_guard.h"

#include <algorithm>
#include <cstddef>
#include <limits>

namespace {
thread_local bool t_open = false;
thread_local long t_count = 0;
thread_local long t_largest = 0;
}  // namespace

// Sanitizer builds have their own allocator, which these wrappers would bypass: there the guard
// counts nothing, and the allocation tests only run in the plain builds.
#ifndef RT_GUARD_DISABLED
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
}

namespace {
void Note(size_t bytes)
{
    if (!t_open)
        return;
    ++t_count;
    if (bytes > size_t(t_largest))
        t_largest = long(std::min<size_t>(bytes, size_t(std::numeric_limits<long>::max())));
}
}  // namespace

extern "C" void* malloc(size_t n)
{
    Note(n);
    return __libc_malloc(n);
}

extern "C" void* calloc(size_t n, size_t size)
{
    // A product that overflows counts as the largest request there is.
    Note(size != 0 && n > size_t(-1) / size ? size_t(-1) : n * size);
    return __libc_calloc(n, size);
}

extern "C" void* realloc(void* p, size_t n)
{
    Note(n);
    return __libc_realloc(p, n);
}

extern "C" void* memalign(size_t alignment, size_t n)
{
    Note(n);
    return __libc_memalign(alignment, n);
}

#endif

RtAllocationGuard::RtAllocationGuard()
{
    t_count = 0;
    t_largest = 0;
    t_open = true;
}

RtAllocationGuard::~RtAllocationGuard()
{
    t_open = false;
}

long RtAllocationGuard::count() const
{
    return t_count;
}

long RtAllocationGuard::largest() const
{
    return t_largest;
}
