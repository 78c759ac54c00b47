#include "host/validate/RealTime.h"

#include <dlfcn.h>
#include <pthread.h>

#include <cstddef>
#include <cstdlib>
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
};
// Initial-exec TLS of the executable: reading it never allocates.
thread_local ThreadCounts tls;

inline void countAllocation() {
    if (tls.active) ++tls.counts.allocations;
}
inline void countFree(const void* p) {
    if (tls.active && p != nullptr) ++tls.counts.frees;
}
[[maybe_unused]] inline void countLock() {
    if (tls.active) ++tls.counts.locks;
}

}  // namespace

namespace rtcheck {

void beginScope() {
    tls.counts = Counts{};
    tls.active = true;
}

Counts endScope() {
    tls.active = false;
    return tls.counts;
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
bool rtcheck::sanitizedBuild() { return true; }

#else

extern "C" {
// The C library's own entry points under their compatibility names.
int libcMutexLock(pthread_mutex_t* mutex);
int libcMutexTrylock(pthread_mutex_t* mutex);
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

#endif
