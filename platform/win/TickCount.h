#pragma once

#include <cstdint>

#include "platform/win/WinTypes.h"

namespace win {

// Milliseconds of a monotonic clock (steady_clock), counted from the first call
// in the process. Tests may replace the source.
std::uint64_t GetTickCount64();
// The same count, wrapping at 2^32 as on Windows.
DWORD GetTickCount();

// Replaces the clock behind GetTickCount64 (and the thread timers); nullptr
// restores the real clock. The function must be callable from any thread.
using TickSource = std::uint64_t (*)();
void setTickSource(TickSource source);

// Replaces the clock for one scope.
class ScopedTickSource {
public:
    explicit ScopedTickSource(TickSource source) { setTickSource(source); }
    ~ScopedTickSource() { setTickSource(nullptr); }
    ScopedTickSource(const ScopedTickSource&) = delete;
    ScopedTickSource& operator=(const ScopedTickSource&) = delete;
};

}  // namespace win
