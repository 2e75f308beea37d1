// Zeroed memory whose pages are in place when it is handed out, for the engine's buffers.
//
// The engine is made as a call starts, on the GUI thread, and its buffers (about 16 MB) must be
// zero and present before the device threads write them. new[]() has every 4 KiB page fault in
// as it zero-fills: on a virtual machine 16 MB took 140 ms that way, against 5 ms for one
// anonymous mapping made with MAP_POPULATE, whose pages the kernel hands over zeroed and in place.
// Under AddressSanitizer the memory comes from calloc instead, so that the sanitizer keeps
// watching its edges.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <sys/mman.h>

#if defined(__SANITIZE_ADDRESS__)
#define ORVA_POPULATED_FROM_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORVA_POPULATED_FROM_HEAP 1
#endif
#endif

// bytes of zeroed memory; nullptr when there is none. Free it with FreePopulated(p, bytes).
inline void* AllocPopulated(size_t bytes)
{
#ifdef ORVA_POPULATED_FROM_HEAP
    return std::calloc(1, bytes);
#else
    void* p = mmap(
        nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    return p == MAP_FAILED ? nullptr : p;
#endif
}

inline void FreePopulated(void* p, size_t bytes)
{
    if (p == nullptr)
        return;
#ifdef ORVA_POPULATED_FROM_HEAP
    (void)bytes;
    std::free(p);
#else
    munmap(p, bytes);
#endif
}

// n zeroed values of a type whose all-zero bytes are its zero (integers, floats).
template <typename T> T* AllocPopulatedArray(size_t n)
{
    return static_cast<T*>(AllocPopulated(n * sizeof(T)));
}

template <typename T> void FreePopulatedArray(T* p, size_t n)
{
    FreePopulated(p, n * sizeof(T));
}
