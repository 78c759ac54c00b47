#include "platform/win/Timer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/win/TickCount.h"

using namespace win;

namespace {

// Atomic because timers started on worker threads may read the clock while the test thread moves
// it.
std::atomic<std::uint64_t> fakeNow{1000};
std::uint64_t fakeClock() { return fakeNow.load(); }

std::mutex ticksMutex;
std::vector<std::pair<UINT_PTR, DWORD>> ticks;  // (id, time) in delivery order
UINT_PTR killOnTick = 0;                        // a timer the next tick kills

void recordTick(HWND window, UINT message, UINT_PTR id, DWORD time) {
    EXPECT_EQ(window, nullptr);
    EXPECT_EQ(message, WM_TIMER);
    std::lock_guard lock(ticksMutex);
    ticks.emplace_back(id, time);
    // Clearing the id afterwards limits the kill to a single tick.
    if (killOnTick != 0) {
        KillTimer(nullptr, killOnTick);
        killOnTick = 0;
    }
}

// Takes the lock itself, so it must not be called while ticksMutex is held; std::mutex can't be
// locked twice by one thread.
std::vector<UINT_PTR> tickIds() {
    std::lock_guard lock(ticksMutex);
    std::vector<UINT_PTR> ids;
    for (const auto& t : ticks) ids.push_back(t.first);
    return ids;
}

class TimerTest : public ::testing::Test {
protected:
    TimerTest() : clock_(fakeClock) {}
    void SetUp() override {
        fakeNow = 1000;
        std::lock_guard lock(ticksMutex);
        ticks.clear();
        killOnTick = 0;
    }
    // Timers outlive the fixture unless killed, and would tick in the next test. Ids that a test
    // has already killed, or that were listed twice by a restart, just make KillTimer() return
    // false.
    void TearDown() override {
        for (UINT_PTR id : started_) KillTimer(nullptr, id);
    }
    // An id of 0 asks for a new timer; another id asks to restart that one.
    UINT_PTR start(UINT period, UINT_PTR id = 0) {
        const UINT_PTR got = SetTimer(nullptr, id, period, recordTick);
        EXPECT_NE(got, 0u);
        started_.push_back(got);
        return got;
    }
    static void advance(std::uint64_t ms) { fakeNow += ms; }

    // Replaces the tick source for as long as the fixture lives, which covers TearDown() too.
    ScopedTickSource clock_;
    std::vector<UINT_PTR> started_;
};

}  // namespace

TEST_F(TimerTest, TicksOnlyWhenDueAndPumped) {
    const UINT_PTR id = start(10);
    // Started at 1000 with a period of 10, so it is due at 1010: the pump at 1009 finds nothing
    // and the one at 1010 delivers.
    EXPECT_EQ(millisecondsUntilNextTimer(), 10);
    advance(9);
    EXPECT_EQ(pumpMessages(), 0);
    advance(1);
    EXPECT_EQ(millisecondsUntilNextTimer(), 0);
    EXPECT_EQ(pumpMessages(), 1);
    EXPECT_EQ(pumpMessages(), 0);  // once per period
    // Several periods without a pump give one tick; the next is a period later.
    advance(35);
    EXPECT_EQ(pumpMessages(), 1);
    // The late tick came at 1045 and the next due time counts from there: 1055, not 1050 as a
    // fixed grid would give.
    advance(9);
    EXPECT_EQ(pumpMessages(), 0);
    advance(1);
    EXPECT_EQ(pumpMessages(), 1);
    std::lock_guard lock(ticksMutex);
    ASSERT_EQ(ticks.size(), 3u);
    EXPECT_EQ(ticks[0], std::make_pair(id, DWORD{1010}));
    EXPECT_EQ(ticks[1], std::make_pair(id, DWORD{1045}));
    EXPECT_EQ(ticks[2], std::make_pair(id, DWORD{1055}));
}

TEST_F(TimerTest, OrderOfTicks) {
    const UINT_PTR a = start(30);
    const UINT_PTR b = start(10);
    const UINT_PTR c = start(10);
    advance(10);
    pumpMessages();
    advance(20);
    pumpMessages();  // b and c due again at 1020 go first, then a at 1030
    EXPECT_EQ(tickIds(), (std::vector<UINT_PTR>{b, c, b, c, a}));
    EXPECT_NE(a, b);
    EXPECT_NE(b, c);
}

TEST_F(TimerTest, EarliestDueFirstThenStartOrder) {
    const UINT_PTR slow = start(50);
    const UINT_PTR fast = start(20);
    const UINT_PTR same = start(20);
    advance(100);  // all overdue: fast and same were due at 1020, slow at 1050
    EXPECT_EQ(pumpMessages(), 3);
    EXPECT_EQ(tickIds(), (std::vector<UINT_PTR>{fast, same, slow}));
}

TEST_F(TimerTest, KillAndRestart) {
    const UINT_PTR a = start(10);
    const UINT_PTR b = start(10);
    EXPECT_TRUE(KillTimer(nullptr, a));
    EXPECT_FALSE(KillTimer(nullptr, a));
    // The timer has no window, so naming one does not match it and b keeps running.
    EXPECT_FALSE(KillTimer(reinterpret_cast<HWND>(1), b));
    advance(10);
    EXPECT_EQ(pumpMessages(), 1);
    EXPECT_EQ(tickIds(), (std::vector<UINT_PTR>{b}));

    // Restarting a running timer of this thread keeps its id and moves its due time.
    advance(5);
    // At 1015 timer b was due at 1020. The restart moves that to 1025, so the pump at 1020 is
    // empty and the one at 1025 delivers.
    EXPECT_EQ(start(10, b), b);
    advance(5);
    EXPECT_EQ(pumpMessages(), 0);
    advance(5);
    EXPECT_EQ(pumpMessages(), 1);

    // A callback that kills a timer due in the same pump stops it at once.
    const UINT_PTR c = start(10);
    advance(10);
    {
        // The lock is released at the end of this block because recordTick() takes it during the
        // pump.
        std::lock_guard lock(ticksMutex);
        ticks.clear();
        killOnTick = c;
    }
    // Both b and c are due at 1035. b was started first, so its callback runs first and kills c
    // before c's turn.
    EXPECT_EQ(pumpMessages(), 1);
    EXPECT_EQ(tickIds(), (std::vector<UINT_PTR>{b}));
}

TEST_F(TimerTest, RefusedAndLimitedRequests) {
    EXPECT_EQ(SetTimer(reinterpret_cast<HWND>(1), 0, 10, recordTick), 0u);
    EXPECT_EQ(SetTimer(nullptr, 0, 10, nullptr), 0u);
    start(0);  // raised to the minimum period
    // One millisecond short of the minimum nothing is due, although the requested period was 0.
    advance(USER_TIMER_MINIMUM - 1);
    EXPECT_EQ(pumpMessages(), 0);
    advance(1);
    EXPECT_EQ(pumpMessages(), 1);
    // An unknown id gives a new timer.
    const UINT_PTR fresh = start(10, 999999);
    EXPECT_NE(fresh, 999999u);
}

TEST_F(TimerTest, TimersBelongToTheThreadThatStartedThem) {
    const UINT_PTR mine = start(10);
    advance(10);
    int pumpedElsewhere = -1;
    // Pumping on a thread without timers delivers nothing and does not use up the tick that is due
    // on this one.
    std::thread([&] { pumpedElsewhere = pumpMessages(); }).join();
    EXPECT_EQ(pumpedElsewhere, 0);
    EXPECT_EQ(pumpMessages(), 1);

    // A timer started on another thread ticks only there, and restarting its id
    // here makes a new timer of this thread.
    UINT_PTR theirs = 0;
    int pumpedThere = 0;
    std::atomic<bool> go{false}, done{false};
    std::thread other([&] {
        // Written before go is set and read here after go is seen, so the atomic flag makes this
        // plain variable visible to the test thread.
        theirs = SetTimer(nullptr, 0, 10, recordTick);
        go = true;
        while (!done) std::this_thread::yield();
        pumpedThere = pumpMessages();
        // This timer is not in started_, so the thread kills it itself.
        KillTimer(nullptr, theirs);
    });
    while (!go) std::this_thread::yield();
    advance(10);
    EXPECT_EQ(pumpMessages(), 1);  // only mine
    // The clock is at 1020 and the new timer is due at 1030, so it adds no tick to the list
    // checked below.
    const UINT_PTR taken = start(10, theirs);
    EXPECT_NE(taken, theirs);
    done = true;
    other.join();
    EXPECT_EQ(pumpedThere, 1);
    EXPECT_EQ(tickIds(), (std::vector<UINT_PTR>{mine, mine, theirs}));
}

TEST_F(TimerTest, KilledFromAnotherThread) {
    const UINT_PTR id = start(10);
    bool killed = false;
    // Ticks are tied to the starting thread, but a kill is accepted from another one.
    std::thread([&] { killed = KillTimer(nullptr, id); }).join();
    EXPECT_TRUE(killed);
    advance(10);
    EXPECT_EQ(pumpMessages(), 0);
    // A result of -1 means this thread has no timer left to wait for.
    EXPECT_EQ(millisecondsUntilNextTimer(), -1);
}

TEST_F(TimerTest, StartAndKillFromManyThreadsWhilePumping) {
    const UINT_PTR steady = start(10);
    std::atomic<bool> stop{false};
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w)
        workers.emplace_back([&] {
            // The workers don't pump, so their timers are started and killed without a tick, even
            // when the clock moves in between.
            for (int i = 0; i < 2000 && !stop; ++i) {
                const UINT_PTR id = SetTimer(nullptr, 0, 10, recordTick);
                EXPECT_NE(id, 0u);
                EXPECT_TRUE(KillTimer(nullptr, id));
            }
        });
    int delivered = 0;
    for (int i = 0; i < 200; ++i) {
        // Each step equals the period of the steady timer, so 200 rounds give exactly 200 ticks if
        // the workers' changes disturb nothing.
        advance(10);
        delivered += pumpMessages();
    }
    stop = true;
    for (auto& t : workers) t.join();
    EXPECT_EQ(delivered, 200);
    for (UINT_PTR id : tickIds()) EXPECT_EQ(id, steady);
}

TEST(TickCount, MonotonicAndReplaceable) {
    const std::uint64_t a = GetTickCount64();
    const std::uint64_t b = GetTickCount64();
    EXPECT_LE(a, b);
    {
        // The value is 2^32 + 5, so the 32-bit count keeps only the low part, 5. When the block
        // ends the real source is back, and the last check compares against it.
        ScopedTickSource fake([] { return std::uint64_t{0x100000005}; });
        EXPECT_EQ(GetTickCount64(), 0x100000005u);
        EXPECT_EQ(GetTickCount(), 5u);  // wraps at 2^32
    }
    EXPECT_GE(GetTickCount64(), b);
}

TEST_F(TimerTest, EventSourcesAreDrainedByTheirOwnThreadsLoop) {
    struct Source {
        int drains = 0;
        int pending = 0;
        static int drain(void* self) {
            auto* s = static_cast<Source*>(self);
            ++s->drains;
            return std::exchange(s->pending, 0);
        }
    } first, second;
    EXPECT_EQ(addEventSource(3, nullptr, &first), 0) << "a source needs a drain";
    const int a = addEventSource(11, Source::drain, &first);
    const int b = addEventSource(12, Source::drain, &second);
    ASSERT_NE(a, 0);
    ASSERT_NE(b, a);

    // Descriptors of this thread, truncated to the room given but counted in full.
    int fds[4] = {-1, -1, -1, -1};
    EXPECT_EQ(eventDescriptors(fds, 4), 2);
    EXPECT_EQ((std::vector<int>{fds[0], fds[1]}), (std::vector<int>{11, 12}));
    int one = -1;
    EXPECT_EQ(eventDescriptors(&one, 1), 2);
    EXPECT_EQ(one, 11);
    int elsewhere = -1;
    std::thread([&] { elsewhere = eventDescriptors(nullptr, 0); }).join();
    EXPECT_EQ(elsewhere, 0);

    // The events a drain handled count with the ticks; another thread's pump drains nothing.
    first.pending = 2;
    const UINT_PTR timer = start(10);
    advance(10);
    EXPECT_EQ(pumpMessages(), 1 + 2);
    std::thread([] { pumpMessages(); }).join();
    EXPECT_EQ(first.drains, 1);
    EXPECT_EQ(second.drains, 1);
    KillTimer(nullptr, timer);

    EXPECT_TRUE(removeEventSource(a));
    EXPECT_FALSE(removeEventSource(a));
    pumpMessages();
    EXPECT_EQ(first.drains, 1);
    EXPECT_EQ(second.drains, 2);
    EXPECT_TRUE(removeEventSource(b));
    EXPECT_EQ(eventDescriptors(nullptr, 0), 0);
}
