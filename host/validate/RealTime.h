#pragma once
// Counting what a render call does that a real-time thread must not: heap allocations and
// frees, locks, waits and sleeps, memory mappings, blocking, and system calls. The validator's
// binary replaces the allocator entry points (malloc, calloc, realloc, free, the aligned
// allocations, operator new and delete), pthread_mutex_lock / trylock, the other lock and wait
// calls (rwlocks, timed and clock locks, condition variables, semaphores, sleeps, sched_yield)
// and mmap / munmap / mremap with counting versions that forward to the C library; a module the
// binary loads binds to them. Around the scope it also reads the thread's voluntary context
// switches (getrusage(RUSAGE_THREAD): the thread blocked, in a futex wait or anything else) and
// its read and write system calls (/proc/thread-self/io). Only calls made on a thread while it
// is inside a render scope are counted, so the host's own work between blocks is free to
// allocate. What a build cannot count is reported by the *Counted() answers, so that a check
// of it is skipped rather than passed.

#include <cstdint>

namespace rtcheck {

struct Counts {
    uint64_t allocations = 0;  // malloc, calloc, realloc, aligned allocations, operator new
    uint64_t frees = 0;        // free, operator delete (of a non-null pointer)
    uint64_t locks = 0;        // pthread_mutex_lock and pthread_mutex_trylock
    uint64_t waits = 0;        // rwlocks, timed and clock locks, condition variables, semaphores,
                               // sleeps and sched_yield
    uint64_t mappings = 0;     // mmap, munmap, mremap
    uint64_t switches = 0;     // voluntary context switches of the thread
    uint64_t ioCalls = 0;      // read and write system calls of the thread
    Counts& operator+=(const Counts& other) {
        allocations += other.allocations;
        frees += other.frees;
        locks += other.locks;
        waits += other.waits;
        mappings += other.mappings;
        switches += other.switches;
        ioCalls += other.ioCalls;
        return *this;
    }
    bool clean() const {
        return allocations == 0 && frees == 0 && locks == 0 && waits == 0 && mappings == 0 &&
               switches == 0 && ioCalls == 0;
    }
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
// The other lock and wait calls, and the memory mappings (not in sanitizer builds either).
bool waitsCounted();
bool mappingsCounted();
// Whether the thread's voluntary context switches and its read and write system calls can be
// read (a kernel without per-task I/O accounting has no /proc/thread-self/io; in a sanitizer
// build the sanitizer's own locks and checks make the thread wait and make such calls, so
// neither is counted there).
bool switchesCounted();
bool ioCallsCounted();
// A build under a sanitizer, where the locks are not counted.
bool sanitizedBuild();

}  // namespace rtcheck
