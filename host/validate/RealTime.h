#pragma once
// Counting what a render call does that a real-time thread must not: heap allocations and
// frees, and mutex locks. The validator's binary replaces the allocator entry points (malloc,
// calloc, realloc, free, the aligned allocations, operator new and delete) and
// pthread_mutex_lock / trylock with counting versions that forward to the C library; a module
// the binary loads binds to them. Only calls made on a thread while it is inside a render scope
// are counted, so the host's own work between blocks is free to allocate.

#include <cstdint>

namespace rtcheck {

struct Counts {
    uint64_t allocations = 0;  // malloc, calloc, realloc, aligned allocations, operator new
    uint64_t frees = 0;        // free, operator delete (of a non-null pointer)
    uint64_t locks = 0;        // pthread_mutex_lock and pthread_mutex_trylock
    Counts& operator+=(const Counts& other) {
        allocations += other.allocations;
        frees += other.frees;
        locks += other.locks;
        return *this;
    }
    bool clean() const { return allocations == 0 && frees == 0 && locks == 0; }
};

// Starts counting on the calling thread (nesting is not supported: a second begin restarts).
void beginScope();
// Stops counting on the calling thread and answers what the scope saw.
Counts endScope();

// Whether the counting versions are the ones the process binds to (a loaded module's calls of
// malloc and pthread_mutex_lock reach them). False in builds whose sanitizer owns the allocator
// or the locks; allocations are then counted through the sanitizer's hooks where it has them.
bool allocatorCounted();
bool locksCounted();
// A build under a sanitizer, where the locks are not counted.
bool sanitizedBuild();

}  // namespace rtcheck
