// Counts heap allocations made by the current thread while a guard is open, to prove that a
// real-time path allocates nothing. glibc only: the test executable's malloc wraps libc's.
// Build these tests in Debug (at -O1 clang may drop a test's own allocation), label them rt and
// keep them out of the sanitizer passes, whose allocators the wrapper bypasses.
#pragma once

class RtAllocationGuard {
public:
    RtAllocationGuard();
    ~RtAllocationGuard();
    RtAllocationGuard(const RtAllocationGuard&) = delete;
    RtAllocationGuard& operator=(const RtAllocationGuard&) = delete;
    long count() const;    // allocations since the guard opened
    long largest() const;  // [bytes] of the largest single request since the guard opened
};
