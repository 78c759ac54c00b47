#include "core/InstanceTimer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/PlugBase.h"
#include "platform/win/TickCount.h"
#include "platform/win/Timer.h"

namespace {

std::atomic<std::uint64_t> fakeNow{1000};
std::uint64_t fakeClock() { return fakeNow.load(); }
void advance(std::uint64_t ms) { fakeNow += ms; }

// Ticks are logged by name; onTimer may run an action (create or destroy effects).
std::mutex logMutex;
std::vector<char> tickLog;

std::vector<char> takeLog() {
    std::lock_guard lock(logMutex);
    std::vector<char> log;
    log.swap(tickLog);
    return log;
}

// An effect that joins the list as its construction ends and leaves it as its destruction
// begins, as the product's effect does.
class TickingEffect : public PlugBase {
public:
    explicit TickingEffect(char name, bool join = true) : PlugBase(nullptr), name_(name) {
        if (join) joinInstanceList(this);
    }
    ~TickingEffect() override {
        removeTimerInstance(this);
        alive_ = 0;
    }
    void onTimer() override {
        EXPECT_EQ(alive_, kAlive);  // never ticked once its destruction began
        {
            std::lock_guard lock(logMutex);
            tickLog.push_back(name_);
        }
        if (onTick) onTick();
    }
    void processDouble(double**, double**, int, double) override {}
    void processFloat(float**, float**, int, float) override {}

    std::function<void()> onTick;

private:
    static constexpr int kAlive = 0x5EED;
    char name_;
    volatile int alive_ = kAlive;
};

class InstanceTimerTest : public ::testing::Test {
protected:
    InstanceTimerTest() : clock_(fakeClock) {}
    void SetUp() override {
        fakeNow = 1000;
        takeLog();
        ASSERT_TRUE(instanceList().empty());
        ASSERT_EQ(instanceTimerId(), 0u);
    }
    // Delivers one period's ticks on this thread.
    static std::vector<char> tick() {
        advance(kInstanceTimerPeriodMs);
        win::pumpMessages();
        return takeLog();
    }

    win::ScopedTickSource clock_;
};

using Log = std::vector<char>;

TEST_F(InstanceTimerTest, TheFirstEffectStartsTheTimerAndTheLastStopsIt) {
    auto a = std::make_unique<TickingEffect>('a');
    EXPECT_NE(instanceTimerId(), 0u);
    EXPECT_EQ(instanceList(), std::vector<PlugBase*>{a.get()});
    EXPECT_EQ(tick(), Log{'a'});
    a.reset();
    EXPECT_EQ(instanceTimerId(), 0u);
    EXPECT_TRUE(instanceList().empty());
    EXPECT_EQ(tick(), Log{});
    EXPECT_EQ(win::millisecondsUntilNextTimer(), -1);
}

TEST_F(InstanceTimerTest, TicksEveryTenMillisecondsInOrderOfCreation) {
    auto a = std::make_unique<TickingEffect>('a');
    auto b = std::make_unique<TickingEffect>('b');
    auto c = std::make_unique<TickingEffect>('c');
    EXPECT_EQ(instanceList(), (std::vector<PlugBase*>{a.get(), b.get(), c.get()}));
    EXPECT_EQ(tick(), (Log{'a', 'b', 'c'}));
    advance(kInstanceTimerPeriodMs - 1);
    EXPECT_EQ(win::pumpMessages(), 0);
    advance(1);
    EXPECT_EQ(win::pumpMessages(), 1);
    EXPECT_EQ(takeLog(), (Log{'a', 'b', 'c'}));
}

TEST_F(InstanceTimerTest, DestroyingTheSecondOfThreeKeepsTheOrderAndRestartsTheTimer) {
    auto a = std::make_unique<TickingEffect>('a');
    auto b = std::make_unique<TickingEffect>('b');
    auto c = std::make_unique<TickingEffect>('c');
    const win::UINT_PTR before = instanceTimerId();
    advance(7);
    b.reset();
    EXPECT_NE(instanceTimerId(), 0u);
    EXPECT_NE(instanceTimerId(), before);
    EXPECT_EQ(instanceList(), (std::vector<PlugBase*>{a.get(), c.get()}));
    advance(3);  // due for the old timer, not for the restarted one
    EXPECT_EQ(win::pumpMessages(), 0);
    advance(7);
    win::pumpMessages();
    EXPECT_EQ(takeLog(), (Log{'a', 'c'}));
}

TEST_F(InstanceTimerTest, RemovingAnUnknownEffectChangesNoListButRestartsTheTimer) {
    TickingEffect stranger('s', false);
    removeTimerInstance(&stranger);
    removeTimerInstance(nullptr);
    EXPECT_EQ(instanceTimerId(), 0u);  // nothing to tick

    auto a = std::make_unique<TickingEffect>('a');
    const win::UINT_PTR before = instanceTimerId();
    advance(5);
    removeTimerInstance(&stranger);
    EXPECT_NE(instanceTimerId(), 0u);
    EXPECT_NE(instanceTimerId(), before);
    EXPECT_EQ(instanceList(), std::vector<PlugBase*>{a.get()});
    advance(5);
    EXPECT_EQ(win::pumpMessages(), 0);  // restarted five milliseconds ago
    EXPECT_EQ(tick(), Log{'a'});

    joinInstanceList(a.get());  // joining twice does not tick twice
    EXPECT_EQ(tick(), Log{'a'});
}

TEST_F(InstanceTimerTest, TheTimerTicksOnlyOnTheThreadThatPumpsIt) {
    auto a = std::make_unique<TickingEffect>('a');
    advance(kInstanceTimerPeriodMs);
    // Another thread's pump delivers nothing: the timer is this thread's.
    std::thread([] { EXPECT_EQ(win::pumpMessages(), 0); }).join();
    EXPECT_EQ(takeLog(), Log{});
    EXPECT_EQ(win::pumpMessages(), 1);
    EXPECT_EQ(takeLog(), Log{'a'});

    // Creating an effect on another thread takes the timer there.
    std::unique_ptr<TickingEffect> b;
    std::thread([&b] {
        b = std::make_unique<TickingEffect>('b');
        EXPECT_EQ(tick(), (Log{'a', 'b'}));
    }).join();
    EXPECT_EQ(tick(), Log{});

    b.reset();  // and destroying one takes it back
    EXPECT_EQ(tick(), Log{'a'});
}

TEST_F(InstanceTimerTest, AnEffectDestroyedDuringATickIsNotTickedAfterwards) {
    auto a = std::make_unique<TickingEffect>('a');
    auto b = std::make_unique<TickingEffect>('b');
    auto c = std::make_unique<TickingEffect>('c');
    std::unique_ptr<TickingEffect> d;
    a->onTick = [&] {
        b.reset();
        if (!d) d = std::make_unique<TickingEffect>('d');
    };
    EXPECT_EQ(tick(), (Log{'a', 'c'}));  // d joined during the walk: ticked from the next one
    EXPECT_EQ(instanceList(), (std::vector<PlugBase*>{a.get(), c.get(), d.get()}));
    EXPECT_EQ(tick(), (Log{'a', 'c', 'd'}));
}

TEST_F(InstanceTimerTest, CreationAndDestructionOnOtherThreadsWhileTicksRun) {
    auto resident = std::make_unique<TickingEffect>('r');
    std::atomic<int> ticks{0};
    resident->onTick = [&ticks] { ++ticks; };

    // Every thread creates and destroys effects and pumps: the timer hops between them, and
    // each thread's ticks walk the list while the others change it.
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < 100; ++i) {
                auto effect = std::make_unique<TickingEffect>('x');
                advance(kInstanceTimerPeriodMs);
                win::pumpMessages();
                effect.reset();
                advance(kInstanceTimerPeriodMs);
                win::pumpMessages();
            }
        });
    for (auto& thread : threads) thread.join();
    { TickingEffect passing('p', true); }  // takes the timer back to this thread

    EXPECT_EQ(instanceList(), std::vector<PlugBase*>{resident.get()});
    const int before = ticks;
    EXPECT_GT(before, 0);
    takeLog();
    EXPECT_EQ(tick(), Log{'r'});
    EXPECT_EQ(ticks, before + 1);
}

}  // namespace
