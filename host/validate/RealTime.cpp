#include "host/validate/RealTime.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <semaphore.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <cstdarg>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define RTCHECK_SANITIZED_ALLOCATOR 1
// The sanitizer runtime's allocator hooks (not every compiler ships their header).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*,
                                                                            size_t),
                                                         void (*freeHook)(const volatile void*));
#endif
// The sanitizers' runtimes bind the C library's lock entry points their own way: the locks are
// not interposed there.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define RTCHECK_SANITIZED_LOCKS 1
#endif

namespace {

struct ThreadCounts {
    bool active = false;
    rtcheck::Counts counts;
    int ioFile = -2;  // this thread's /proc/thread-self/io: -2 not opened yet, -1 not readable
    uint64_t switchesAtBegin = 0;
    uint64_t ioCallsAtBegin = 0;
};
// Initial-exec TLS of the executable: reading it never allocates.
thread_local ThreadCounts tls;

// The undefined-behaviour sanitizer's type checks probe memory by writing it to a pipe, in the
// module's render too: in a sanitizer build the thread's read and write calls are not only the
// module's, so they are not counted.
#if defined(RTCHECK_SANITIZED_LOCKS)
constexpr bool kIoCallsOwnOnly = false;
#else
constexpr bool kIoCallsOwnOnly = true;
#endif
// The same for blocking: the sanitizer runtime takes locks of its own (its allocator's, its
// fake stacks'), so a render thread may wait on one while another thread allocates; such a
// switch is the runtime's, not the module's.
constexpr bool kSwitchesOwnOnly = kIoCallsOwnOnly;

bool readSwitches(uint64_t& switches) {
    rusage usage{};
    if (::getrusage(RUSAGE_THREAD, &usage) != 0) return false;
    switches = static_cast<uint64_t>(usage.ru_nvcsw);
    return true;
}

// syscr + syscw of the calling thread, read with one pread of a file kept open (the pread
// itself is counted once the text is made, so it is not in the figure it returns).
bool readIoCalls(uint64_t& calls) {
    if (tls.ioFile == -2) tls.ioFile = ::open("/proc/thread-self/io", O_RDONLY | O_CLOEXEC);
    if (tls.ioFile < 0) return false;
    char text[512];
    const ssize_t n = ::pread(tls.ioFile, text, sizeof text - 1, 0);
    if (n <= 0) return false;
    text[n] = '\0';
    uint64_t total = 0;
    int found = 0;
    for (const char* key : {"syscr: ", "syscw: "}) {
        const char* at = std::strstr(text, key);
        if (at == nullptr) return false;
        total += std::strtoull(at + std::strlen(key), nullptr, 10);
        ++found;
    }
    calls = total;
    return found == 2;
}

inline void countAllocation() {
    if (tls.active) ++tls.counts.allocations;
}
inline void countFree(const void* p) {
    if (tls.active && p != nullptr) ++tls.counts.frees;
}
[[maybe_unused]] inline void countLock() {
    if (tls.active) ++tls.counts.locks;
}
[[maybe_unused]] inline void countWait() {
    if (tls.active) ++tls.counts.waits;
}
[[maybe_unused]] inline void countMapping() {
    if (tls.active) ++tls.counts.mappings;
}

}  // namespace

namespace rtcheck {

void beginScope() {
    tls.counts = Counts{};
    readSwitches(tls.switchesAtBegin);
    if (kIoCallsOwnOnly) readIoCalls(tls.ioCallsAtBegin);
    tls.active = true;
}

Counts endScope() {
    tls.active = false;
    // The pread of beginScope is counted after it made its figure: one call is the scope's own.
    uint64_t switches = 0, ioCalls = 0;
    if (readSwitches(switches) && switches > tls.switchesAtBegin)
        tls.counts.switches = switches - tls.switchesAtBegin;
    if (kIoCallsOwnOnly && readIoCalls(ioCalls) && ioCalls > tls.ioCallsAtBegin + 1)
        tls.counts.ioCalls = ioCalls - tls.ioCallsAtBegin - 1;
    return tls.counts;
}

bool switchesCounted() {
    uint64_t switches = 0;
    return kSwitchesOwnOnly && readSwitches(switches);
}

bool ioCallsCounted() {
    uint64_t calls = 0;
    return kIoCallsOwnOnly && readIoCalls(calls);
}

}  // namespace rtcheck

// ---------------------------------------------------------------------------- the allocator

#if defined(RTCHECK_SANITIZED_ALLOCATOR)

namespace {
bool installHooks() {
    return __sanitizer_install_malloc_and_free_hooks(
                   [](const volatile void*, size_t) { countAllocation(); },
                   [](const volatile void* p) { countFree(const_cast<const void*>(p)); }) != 0;
}
const bool hooksInstalled = installHooks();
}  // namespace

bool rtcheck::allocatorCounted() { return hooksInstalled; }

#else

extern "C" {
// glibc's own names for its heap functions. Forwarding to the plain names would call the
// replacements below again.
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);
void __libc_free(void* p);
void* __libc_memalign(size_t alignment, size_t size);

__attribute__((visibility("default"))) void* malloc(size_t size) {
    countAllocation();
    return __libc_malloc(size);
}
__attribute__((visibility("default"))) void* calloc(size_t count, size_t size) {
    countAllocation();
    return __libc_calloc(count, size);
}
__attribute__((visibility("default"))) void* realloc(void* p, size_t size) {
    countAllocation();
    return __libc_realloc(p, size);
}
__attribute__((visibility("default"))) void free(void* p) {
    countFree(p);
    __libc_free(p);
}
__attribute__((visibility("default"))) void* memalign(size_t alignment, size_t size) {
    countAllocation();
    return __libc_memalign(alignment, size);
}
__attribute__((visibility("default"))) void* aligned_alloc(size_t alignment, size_t size) {
    countAllocation();
    return __libc_memalign(alignment, size);
}
__attribute__((visibility("default"))) int posix_memalign(void** out, size_t alignment,
                                                          size_t size) {
    countAllocation();
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return 22;  // EINVAL
    void* p = __libc_memalign(alignment, size);
    if (p == nullptr) return 12;  // ENOMEM
    *out = p;
    return 0;
}
}  // extern "C"

namespace {
void* newOrThrow(std::size_t size) {
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void* newAligned(std::size_t size, std::align_val_t alignment) {
    void* p = nullptr;
    const std::size_t a = static_cast<std::size_t>(alignment) < sizeof(void*)
                                  ? sizeof(void*)
                                  : static_cast<std::size_t>(alignment);
    if (posix_memalign(&p, a, size == 0 ? 1 : size) != 0) throw std::bad_alloc();
    return p;
}
}  // namespace

void* operator new(std::size_t size) { return newOrThrow(size); }
void* operator new[](std::size_t size) { return newOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    return newAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return newAligned(size, alignment);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

bool rtcheck::allocatorCounted() {
    // A module resolves malloc in the global scope: it must find this definition.
    return ::dlsym(RTLD_DEFAULT, "malloc") == reinterpret_cast<void*>(&malloc);
}

#endif

// ---------------------------------------------------------------------------- the locks

#if defined(RTCHECK_SANITIZED_LOCKS)

bool rtcheck::locksCounted() { return false; }
bool rtcheck::waitsCounted() { return false; }
bool rtcheck::mappingsCounted() { return false; }
bool rtcheck::sanitizedBuild() { return true; }

#else

extern "C" {
// The C library's own entry points under their compatibility names.
int libcMutexLock(pthread_mutex_t* mutex);
int libcMutexTrylock(pthread_mutex_t* mutex);
// Ties the local name to glibc's versioned symbol, so the wrapper below reaches the library's lock
// and not itself.
__asm__(".symver libcMutexLock, __pthread_mutex_lock@GLIBC_2.2.5");
__asm__(".symver libcMutexTrylock, __pthread_mutex_trylock@GLIBC_2.2.5");

__attribute__((visibility("default"))) int pthread_mutex_lock(pthread_mutex_t* mutex) {
    countLock();
    return libcMutexLock(mutex);
}
__attribute__((visibility("default"))) int pthread_mutex_trylock(pthread_mutex_t* mutex) {
    countLock();
    return libcMutexTrylock(mutex);
}
}  // extern "C"

bool rtcheck::sanitizedBuild() { return false; }

bool rtcheck::locksCounted() {
    return ::dlsym(RTLD_DEFAULT, "pthread_mutex_lock") ==
           reinterpret_cast<void*>(&pthread_mutex_lock);
}

// The other lock and wait calls, and the mappings: counted, then passed to the C library's own
// definition (the next one after this executable), looked up once before main.
namespace {
template <typename F>
F nextDefinition(const char* name) {
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}
}  // namespace

#define RTCHECK_FORWARD(counter, result, name, parameters, arguments)                              \
    namespace {                                                                                    \
    using name##_type = result(*) parameters;                                                      \
    const name##_type real_##name = nextDefinition<name##_type>(#name);                            \
    }                                                                                              \
    extern "C" __attribute__((visibility("default"))) result name parameters {                     \
        counter();                                                                                 \
        name##_type next = real_##name ? real_##name : nextDefinition<name##_type>(#name);         \
        return next arguments;                                                                     \
    }

RTCHECK_FORWARD(countWait, int, pthread_rwlock_rdlock, (pthread_rwlock_t * l), (l))
RTCHECK_FORWARD(countWait, int, pthread_rwlock_wrlock, (pthread_rwlock_t * l), (l))
RTCHECK_FORWARD(countWait, int, pthread_rwlock_tryrdlock, (pthread_rwlock_t * l), (l))
RTCHECK_FORWARD(countWait, int, pthread_rwlock_trywrlock, (pthread_rwlock_t * l), (l))
RTCHECK_FORWARD(countWait, int, pthread_rwlock_timedrdlock,
                (pthread_rwlock_t * l, const timespec* t), (l, t))
RTCHECK_FORWARD(countWait, int, pthread_rwlock_timedwrlock,
                (pthread_rwlock_t * l, const timespec* t), (l, t))
RTCHECK_FORWARD(countWait, int, pthread_rwlock_clockrdlock,
                (pthread_rwlock_t * l, clockid_t c, const timespec* t), (l, c, t))
RTCHECK_FORWARD(countWait, int, pthread_rwlock_clockwrlock,
                (pthread_rwlock_t * l, clockid_t c, const timespec* t), (l, c, t))
RTCHECK_FORWARD(countWait, int, pthread_mutex_timedlock, (pthread_mutex_t * m, const timespec* t),
                (m, t))
RTCHECK_FORWARD(countWait, int, pthread_mutex_clocklock,
                (pthread_mutex_t * m, clockid_t c, const timespec* t), (m, c, t))
RTCHECK_FORWARD(countWait, int, pthread_cond_wait, (pthread_cond_t * c, pthread_mutex_t* m), (c, m))
RTCHECK_FORWARD(countWait, int, pthread_cond_timedwait,
                (pthread_cond_t * c, pthread_mutex_t* m, const timespec* t), (c, m, t))
RTCHECK_FORWARD(countWait, int, pthread_cond_clockwait,
                (pthread_cond_t * c, pthread_mutex_t* m, clockid_t k, const timespec* t),
                (c, m, k, t))
RTCHECK_FORWARD(countWait, int, sem_wait, (sem_t * s), (s))
RTCHECK_FORWARD(countWait, int, sem_timedwait, (sem_t * s, const timespec* t), (s, t))
RTCHECK_FORWARD(countWait, int, sem_clockwait, (sem_t * s, clockid_t c, const timespec* t),
                (s, c, t))
RTCHECK_FORWARD(countWait, int, nanosleep, (const timespec* t, timespec* left), (t, left))
RTCHECK_FORWARD(countWait, int, clock_nanosleep,
                (clockid_t c, int flags, const timespec* t, timespec* left), (c, flags, t, left))
RTCHECK_FORWARD(countWait, int, usleep, (useconds_t u), (u))
RTCHECK_FORWARD(countWait, int, sched_yield, (), ())
RTCHECK_FORWARD(countMapping, void*, mmap, (void* a, size_t n, int p, int f, int fd, off_t o),
                (a, n, p, f, fd, o))
RTCHECK_FORWARD(countMapping, void*, mmap64, (void* a, size_t n, int p, int f, int fd, off_t o),
                (a, n, p, f, fd, o))
RTCHECK_FORWARD(countMapping, int, munmap, (void* a, size_t n), (a, n))
namespace {
using mremap_type = void* (*)(void*, size_t, size_t, int, ...);
const mremap_type real_mremap = nextDefinition<mremap_type>("mremap");
}  // namespace
// Its fifth argument (the new address) is there only with MREMAP_FIXED.
extern "C" __attribute__((visibility("default"))) void* mremap(void* a, size_t n, size_t m, int f,
                                                               ...) {
    countMapping();
    void* to = nullptr;
    if (f & MREMAP_FIXED) {
        va_list rest;
        va_start(rest, f);
        to = va_arg(rest, void*);
        va_end(rest);
    }
    const mremap_type next = real_mremap ? real_mremap : nextDefinition<mremap_type>("mremap");
    return next(a, n, m, f, to);
}

#undef RTCHECK_FORWARD

bool rtcheck::waitsCounted() {
    return ::dlsym(RTLD_DEFAULT, "pthread_rwlock_rdlock") ==
                   reinterpret_cast<void*>(&pthread_rwlock_rdlock) &&
           ::dlsym(RTLD_DEFAULT, "pthread_cond_wait") ==
                   reinterpret_cast<void*>(&pthread_cond_wait) &&
           real_pthread_rwlock_rdlock != nullptr && real_pthread_cond_wait != nullptr;
}

bool rtcheck::mappingsCounted() {
    return ::dlsym(RTLD_DEFAULT, "mmap") == reinterpret_cast<void*>(&mmap) && real_mmap != nullptr;
}

#endif
