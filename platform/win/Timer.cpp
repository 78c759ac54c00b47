#include "platform/win/Timer.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/win/TickCount.h"

namespace win {
namespace {

struct ThreadTimer {
    std::thread::id owner;
    UINT period = 0;
    TIMERPROC proc = nullptr;
    std::uint64_t due = 0;
    std::uint64_t order = 0;  // start order, for ties
};

struct TimerTable {
    std::mutex mutex;
    std::map<UINT_PTR, ThreadTimer> timers;
    UINT_PTR lastId = 0;
    std::uint64_t lastOrder = 0;
};

struct EventSource {
    std::thread::id owner;
    int descriptor = -1;
    EVENTSOURCEPROC drain = nullptr;
    void* context = nullptr;
};

struct SourceTable {
    std::mutex mutex;
    std::map<int, EventSource> sources;
    int lastId = 0;
};

SourceTable& sources() {
    static SourceTable* instance = new SourceTable;  // outlives every static destructor
    return *instance;
}

int drainEventSources() {
    SourceTable& t = sources();
    const std::thread::id self = std::this_thread::get_id();
    std::vector<int> ids;
    {
        std::lock_guard lock(t.mutex);
        for (const auto& [id, source] : t.sources)
            if (source.owner == self) ids.push_back(id);
    }
    int handled = 0;
    for (int id : ids) {
        EventSource source;
        {
            std::lock_guard lock(t.mutex);
            auto found = t.sources.find(id);
            if (found == t.sources.end()) continue;  // removed by an earlier drain
            source = found->second;
        }
        handled += source.drain(source.context);
    }
    return handled;
}

TimerTable& table() {
    static TimerTable* instance = new TimerTable;  // outlives every static destructor
    return *instance;
}

std::atomic<const std::atomic<int>*> quitRequest{nullptr};

UINT limitPeriod(UINT period) { return std::clamp(period, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM); }

}  // namespace

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT periodMs, TIMERPROC proc) {
    if (window != nullptr || proc == nullptr) return 0;
    TimerTable& t = table();
    const std::uint64_t now = GetTickCount64();
    const std::thread::id self = std::this_thread::get_id();
    std::lock_guard lock(t.mutex);
    auto found = id != 0 ? t.timers.find(id) : t.timers.end();
    // An id owned by another thread is treated like an unknown one: that timer stays as it is and
    // the caller gets a fresh id.
    if (found == t.timers.end() || found->second.owner != self) {
        // After a wrap the counter could land on 0, the failure value, or on an id still in use;
        // both are passed over.
        do {
            ++t.lastId;
        } while (t.lastId == 0 || t.timers.count(t.lastId) != 0);
        id = t.lastId;
    }
    ThreadTimer& timer = t.timers[id];
    timer.owner = self;
    timer.period = limitPeriod(periodMs);
    timer.proc = proc;
    timer.due = now + timer.period;
    // A restart also takes a new order number, which is how pumpMessages tells a restarted timer
    // from the one it collected.
    timer.order = ++t.lastOrder;
    return id;
}

bool KillTimer(HWND window, UINT_PTR id) {
    if (window != nullptr) return false;
    TimerTable& t = table();
    std::lock_guard lock(t.mutex);
    return t.timers.erase(id) != 0;
}

int pumpMessages() {
    TimerTable& t = table();
    const std::thread::id self = std::this_thread::get_id();
    const std::uint64_t now = GetTickCount64();

    struct Due {
        std::uint64_t due, order;
        UINT_PTR id;
    };
    std::vector<Due> due;
    {
        std::lock_guard lock(t.mutex);
        for (const auto& [id, timer] : t.timers)
            if (timer.owner == self && timer.due <= now)
                due.push_back({timer.due, timer.order, id});
    }
    std::sort(due.begin(), due.end(), [](const Due& a, const Due& b) {
        return a.due != b.due ? a.due < b.due : a.order < b.order;
    });

    int delivered = 0;
    for (const Due& d : due) {
        TIMERPROC proc = nullptr;
        {
            std::lock_guard lock(t.mutex);
            auto found = t.timers.find(d.id);
            // Killed, restarted or taken over by an earlier callback: skip.
            if (found == t.timers.end() || found->second.owner != self ||
                found->second.order != d.order)
                continue;
            found->second.due = now + found->second.period;
            proc = found->second.proc;
        }
        proc(nullptr, WM_TIMER, d.id, static_cast<DWORD>(now));
        ++delivered;
    }
    return delivered + drainEventSources();
}

int addEventSource(int descriptor, EVENTSOURCEPROC drain, void* context) {
    if (drain == nullptr) return 0;
    SourceTable& t = sources();
    std::lock_guard lock(t.mutex);
    do {
        ++t.lastId;
    } while (t.lastId <= 0 || t.sources.count(t.lastId) != 0);
    t.sources[t.lastId] = EventSource{std::this_thread::get_id(), descriptor, drain, context};
    return t.lastId;
}

bool removeEventSource(int id) {
    SourceTable& t = sources();
    std::lock_guard lock(t.mutex);
    return t.sources.erase(id) != 0;
}

int eventDescriptors(int* descriptors, int capacity) {
    SourceTable& t = sources();
    const std::thread::id self = std::this_thread::get_id();
    std::lock_guard lock(t.mutex);
    int count = 0;
    for (const auto& [id, source] : t.sources) {
        if (source.owner != self) continue;
        if (descriptors != nullptr && count < capacity) descriptors[count] = source.descriptor;
        ++count;
    }
    return count;
}

std::int64_t millisecondsUntilNextTimer() {
    TimerTable& t = table();
    const std::thread::id self = std::this_thread::get_id();
    const std::uint64_t now = GetTickCount64();
    std::lock_guard lock(t.mutex);
    std::int64_t best = -1;
    for (const auto& [id, timer] : t.timers) {
        if (timer.owner != self) continue;
        // The comparison comes first because the subtraction is unsigned: an overdue timer would
        // wrap to a huge value.
        const std::int64_t wait = timer.due <= now ? 0 : static_cast<std::int64_t>(timer.due - now);
        if (best < 0 || wait < best) best = wait;
    }
    return best;
}

void setQuitRequest(const std::atomic<int>* request) { quitRequest.store(request); }

bool quitRequested() {
    const std::atomic<int>* request = quitRequest.load();
    return request != nullptr && request->load(std::memory_order_relaxed) != 0;
}

}  // namespace win
