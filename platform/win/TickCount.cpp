#include "platform/win/TickCount.h"

#include <atomic>
#include <chrono>

namespace win {
namespace {

std::uint64_t steadyMilliseconds() {
    using namespace std::chrono;
    static const steady_clock::time_point origin = steady_clock::now();
    return static_cast<std::uint64_t>(
            duration_cast<milliseconds>(steady_clock::now() - origin).count());
}

std::atomic<TickSource> tickSource{nullptr};

}  // namespace

std::uint64_t GetTickCount64() {
    TickSource source = tickSource.load(std::memory_order_acquire);
    return source != nullptr ? source() : steadyMilliseconds();
}

DWORD GetTickCount() { return static_cast<DWORD>(GetTickCount64()); }

void setTickSource(TickSource source) { tickSource.store(source, std::memory_order_release); }

}  // namespace win
