#pragma once
// Counts what cJSON holds while an object of this class lives, through the library's allocation
// hooks: the bytes held now (live, relative to the start; frees of what was held before make it
// smaller) and the most held at once (peak). One at a time; for the presets scan's tests and its
// benchmark.

#include <cJSON.h>
#include <malloc.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>

class CountedJson {
public:
    CountedJson() {
        live = 0;
        peak = 0;
        cJSON_Hooks hooks{&allocate, &release};
        cJSON_InitHooks(&hooks);
    }
    ~CountedJson() { cJSON_InitHooks(nullptr); }
    CountedJson(const CountedJson&) = delete;
    CountedJson& operator=(const CountedJson&) = delete;

    static inline std::atomic<int64_t> live{0};
    static inline std::atomic<int64_t> peak{0};

private:
    static void* allocate(size_t size) {
        void* p = std::malloc(size);
        if (p == nullptr) return p;
        const int64_t now = live += static_cast<int64_t>(malloc_usable_size(p));
        for (int64_t was = peak; now > was && !peak.compare_exchange_weak(was, now);) {}
        return p;
    }
    static void release(void* p) {
        if (p != nullptr) live -= static_cast<int64_t>(malloc_usable_size(p));
        std::free(p);
    }
};
