#pragma once
// The mouse pointer: its screen position, moving it, and showing and hiding it with the
// system's display counter (each hide needs one show: the pointer shows while the counter is
// 0 or more). The pointer comes from a replaceable source; the headless one (the default)
// keeps the state and records every call.

#include <cstdint>
#include <vector>

namespace win {

struct POINT {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

// The pointer's screen position; false when there is none to read (null out).
bool GetCursorPos(POINT* point);
// Moves the pointer; false when it cannot be moved.
bool SetCursorPos(int x, int y);
// Raises (show) or lowers (hide) the display counter by one and returns its new value.
int ShowCursor(bool show);

class PointerSource {
public:
    virtual ~PointerSource() = default;
    virtual bool position(POINT& point) = 0;
    virtual bool moveTo(int x, int y) = 0;
    virtual int show(bool show) = 0;
};

class HeadlessPointer : public PointerSource {
public:
    enum class Call { kGetPosition, kSetPosition, kShow, kHide };
    struct Record {
        Call call;
        std::int32_t x;  // position read or set; the new counter for show and hide
        std::int32_t y;
    };

    bool position(POINT& point) override;
    bool moveTo(int x, int y) override;
    int show(bool show) override;

    // The user moves the pointer (not recorded).
    void place(int x, int y) { at_ = POINT{x, y}; }
    POINT current() const { return at_; }
    int displayCounter() const { return counter_; }
    bool visible() const { return counter_ >= 0; }
    const std::vector<Record>& calls() const { return calls_; }
    int count(Call call) const;
    // Forgets the record and puts the pointer back at (0, 0), shown.
    void reset();

private:
    POINT at_;
    int counter_ = 0;
    std::vector<Record> calls_;
};

// The process-wide source (a HeadlessPointer unless replaced); nullptr restores it.
PointerSource& pointer();
HeadlessPointer& headlessPointer();
void setPointerSource(PointerSource* source);

}  // namespace win
