#include "core/InstanceTimer.h"

#include <algorithm>
#include <cstdint>
#include <mutex>

#include "core/PlugBase.h"
#include "platform/win/Timer.h"

namespace {

// A joined effect and the number of its joining, so that a walk does not take a new effect
// made at a destroyed one's address for the old one.
struct Entry {
    PlugBase* effect;
    std::uint64_t serial;
};

struct Instances {
    // Recursive: onTimer may create or destroy effects on the ticking thread.
    std::recursive_mutex mutex;
    std::vector<Entry> effects;
    std::uint64_t lastSerial = 0;
    win::UINT_PTR timerId = 0;
};

Instances& instances() {
    static Instances list;
    return list;
}

void stopTimer(Instances& list) {
    if (list.timerId != 0) {
        win::KillTimer(nullptr, list.timerId);
        list.timerId = 0;
    }
}

void startTimerWhileEffectsRemain(Instances& list) {
    if (list.timerId == 0 && !list.effects.empty())
        list.timerId = win::SetTimer(nullptr, 0, kInstanceTimerPeriodMs, instanceTimerProc);
}

std::vector<Entry>::iterator find(Instances& list, const PlugBase* effect) {
    return std::find_if(list.effects.begin(), list.effects.end(),
                        [effect](const Entry& e) { return e.effect == effect; });
}

bool contains(const Instances& list, const Entry& entry) {
    return std::any_of(list.effects.begin(), list.effects.end(),
                       [&entry](const Entry& e) { return e.serial == entry.serial; });
}

}  // namespace

void joinInstanceList(PlugBase* effect) {
    Instances& list = instances();
    std::lock_guard lock(list.mutex);
    stopTimer(list);
    if (effect != nullptr && find(list, effect) == list.effects.end())
        list.effects.push_back({effect, ++list.lastSerial});
    startTimerWhileEffectsRemain(list);
}

void removeTimerInstance(PlugBase* effect) {
    Instances& list = instances();
    std::lock_guard lock(list.mutex);
    stopTimer(list);
    const auto found = find(list, effect);
    if (found != list.effects.end()) list.effects.erase(found);
    startTimerWhileEffectsRemain(list);
}

void instanceTimerProc(win::HWND, win::UINT, win::UINT_PTR, win::DWORD) {
    Instances& list = instances();
    std::lock_guard lock(list.mutex);
    // The walk follows the list as it was when the tick began, skipping effects that an earlier
    // onTimer of this walk destroyed.
    const std::vector<Entry> order = list.effects;
    for (const Entry& entry : order)
        if (contains(list, entry)) entry.effect->onTimer();
}

std::vector<PlugBase*> instanceList() {
    Instances& list = instances();
    std::lock_guard lock(list.mutex);
    std::vector<PlugBase*> effects;
    effects.reserve(list.effects.size());
    for (const Entry& e : list.effects) effects.push_back(e.effect);
    return effects;
}

win::UINT_PTR instanceTimerId() {
    Instances& list = instances();
    std::lock_guard lock(list.mutex);
    return list.timerId;
}
