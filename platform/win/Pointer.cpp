/*
 * Forwards the pointer calls to one replaceable source, by default a headless one that keeps a
 * position and a display counter and logs what is asked of it.
 */
#include "platform/win/Pointer.h"

namespace win {
namespace {

PointerSource* current = nullptr;

}  // namespace

bool HeadlessPointer::position(POINT& point) {
    point = at_;
    calls_.push_back({Call::kGetPosition, at_.x, at_.y});
    return true;
}

bool HeadlessPointer::moveTo(int x, int y) {
    at_ = POINT{x, y};
    calls_.push_back({Call::kSetPosition, x, y});
    return true;
}

int HeadlessPointer::show(bool show) {
    // The counter has no limits: from 0, two hides give -2, one show gives -1 (still hidden), and
    // a second show gives 0.
    counter_ += show ? 1 : -1;
    calls_.push_back({show ? Call::kShow : Call::kHide, counter_, 0});
    return counter_;
}

int HeadlessPointer::count(Call call) const {
    int n = 0;
    for (const Record& r : calls_) n += r.call == call ? 1 : 0;
    return n;
}

void HeadlessPointer::reset() {
    at_ = POINT{};
    counter_ = 0;
    calls_.clear();
}

HeadlessPointer& headlessPointer() {
    static HeadlessPointer instance;
    return instance;
}

PointerSource& pointer() { return current != nullptr ? *current : headlessPointer(); }

void setPointerSource(PointerSource* source) { current = source; }

bool GetCursorPos(POINT* point) {
    // Refused before the source is reached, so a null call leaves no record.
    if (point == nullptr) return false;
    return pointer().position(*point);
}

bool SetCursorPos(int x, int y) { return pointer().moveTo(x, y); }

int ShowCursor(bool show) { return pointer().show(show); }

}  // namespace win
