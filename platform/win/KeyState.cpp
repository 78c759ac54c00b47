/*
 * Answers key, button and metric queries from one replaceable source, with the headless state as
 * the fallback. Setting a key there changes both its held state and a one-time press mark, which
 * the next query of that key reads and clears.
 */
#include "platform/win/KeyState.h"

namespace win {
namespace {

KeyStateSource* current = nullptr;

}  // namespace

std::int16_t HeadlessKeyState::asyncKeyState(int virtualKey) {
    queries_.push_back(virtualKey);
    if (virtualKey < 0 || virtualKey > 255) return 0;
    // Pressed and still held gives 0x8001, then 0x8000 on the next query; pressed and released
    // between queries gives 1, then 0.
    std::int16_t state = down_[virtualKey] ? static_cast<std::int16_t>(0x8000) : 0;
    if (pressedSinceQuery_[virtualKey]) state = static_cast<std::int16_t>(state | 1);
    pressedSinceQuery_[virtualKey] = false;
    return state;
}

bool HeadlessKeyState::buttonsSwapped() {
    ++swapQueries_;
    return swapped_;
}

void HeadlessKeyState::setKeyDown(int virtualKey, bool down) {
    if (virtualKey < 0 || virtualKey > 255) return;
    // Only a change from up to down counts, so repeating down adds no new press.
    if (down && !down_[virtualKey]) pressedSinceQuery_[virtualKey] = true;
    down_[virtualKey] = down;
}

void HeadlessKeyState::releaseAll() {
    for (bool& d : down_) d = false;
    for (bool& p : pressedSinceQuery_) p = false;
}

void HeadlessKeyState::clearRecord() {
    queries_.clear();
    swapQueries_ = 0;
}

HeadlessKeyState& headlessKeyState() {
    static HeadlessKeyState instance;
    return instance;
}

KeyStateSource& keyState() { return current != nullptr ? *current : headlessKeyState(); }

void setKeyStateSource(KeyStateSource* source) { current = source; }

std::int16_t GetAsyncKeyState(int virtualKey) { return keyState().asyncKeyState(virtualKey); }

int GetSystemMetrics(int index) {
    if (index == SM_SWAPBUTTON) return keyState().buttonsSwapped() ? 1 : 0;
    return 0;
}

}  // namespace win
