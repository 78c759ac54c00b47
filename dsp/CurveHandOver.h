#pragma once
// A curve record handed from one thread to another whole: the writer fills the slot it owns and
// swaps it in; the reader swaps out the newest record handed over since its last take. Three
// slots and one exchanged index; neither side waits, locks or allocates. One writer thread and
// one reader at a time: the reader's side may be taken by different threads when a lock of
// theirs orders their takes (the effect's curve lock does).

#include <atomic>

#include "dsp/BezierCurve.h"

class CurveHandOver {
public:
    // [any-thread] Writer side, one thread at a time: the record to fill, then publish() to hand it
    // over.
    BezierCurve& writeSlot() { return slots_[writing_]; }
    void publish() {
        writing_ = middle_.exchange(writing_ | kFresh, std::memory_order_acq_rel) & 3;
    }

    // [any-thread] Reader side, one thread at a time: the newest record published since the last
    // take, or null; it stays the reader's until the next take.
    const BezierCurve* take() {
        if (!(middle_.load(std::memory_order_relaxed) & kFresh)) return nullptr;
        reading_ = middle_.exchange(reading_, std::memory_order_acq_rel) & 3;
        return &slots_[reading_];
    }

private:
    static constexpr int kFresh = 4;  // the middle slot holds a record the reader has not taken
    BezierCurve slots_[3];
    int writing_ = 0;  // writer's side
    int reading_ = 1;  // reader's side
    std::atomic<int> middle_{2};
};
