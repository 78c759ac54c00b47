// The validator's own pieces: the child-process runner reports crashes and hangs as failures,
// the real-time counters see what a scope does, and the options parse strictly.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <shared_mutex>
#include <sstream>
#include <thread>

#include "host/validate/RealTime.h"
#include "host/validate/Runner.h"
#include "host/validate/Validator.h"

namespace {

using validate::Tally;

struct Ran {
    std::string out;
    Tally tally;
};
Ran run(const std::function<void(validate::Reporter&)>& body, int timeout = 30) {
    std::ostringstream out;
    Ran ran;
    validate::runGroup("g", body, timeout, out, ran.tally);
    ran.out = out.str();
    return ran;
}

TEST(Runner, CountsTheChildsLines) {
    const Ran ran = run([](validate::Reporter& r) {
        r.check("one", true);
        r.check("two", false, "why");
        r.check("three", true, "note");
    });
    EXPECT_EQ(ran.tally.passed, 2);
    EXPECT_EQ(ran.tally.failed, 1);
    EXPECT_EQ(ran.out, "PASS g: one\nFAIL g: two: why\nPASS g: three (note)\n");
    const Ran skipped = run([](validate::Reporter& r) { r.skip("four", "not here"); });
    EXPECT_EQ(skipped.tally.skipped, 1);
    EXPECT_EQ(skipped.tally.passed + skipped.tally.failed, 0);
    EXPECT_EQ(skipped.out, "SKIP g: four: not here\n");
}

TEST(Runner, ReportsACrashAfterTheLinesBeforeIt) {
    const Ran ran = run([](validate::Reporter& r) {
        r.check("before", true);
        std::abort();  // a signal that sanitizer runtimes leave alone
    });
    EXPECT_EQ(ran.tally.passed, 1);
    EXPECT_EQ(ran.tally.failed, 1);
    EXPECT_NE(ran.out.find("FAIL g: crashed (signal 6"), std::string::npos) << ran.out;
}

TEST(Runner, ReportsAHangAndAnEarlyExit) {
    const Ran hang = run(
            [](validate::Reporter&) {
                for (;;) pause();
            },
            1);
    EXPECT_EQ(hang.tally.failed, 1);
    EXPECT_NE(hang.out.find("did not finish within 1 s"), std::string::npos) << hang.out;
    const Ran exited = run([](validate::Reporter&) { std::_Exit(3); });
    EXPECT_EQ(exited.tally.failed, 1);
    EXPECT_NE(exited.out.find("exit status 3"), std::string::npos) << exited.out;
}

TEST(RealTime, CountsOnlyInsideAScope) {
    void* volatile outside = std::malloc(8);
    rtcheck::beginScope();
    void* volatile inside = std::malloc(8);
    std::free(inside);
    std::mutex mutex;
    mutex.lock();
    mutex.unlock();
    const rtcheck::Counts seen = rtcheck::endScope();
    std::free(outside);
    EXPECT_EQ(seen.allocations, 1u);
    EXPECT_EQ(seen.frees, 1u);
    if (rtcheck::locksCounted()) {
        EXPECT_EQ(seen.locks, 1u);
    }
    rtcheck::beginScope();
    EXPECT_TRUE(rtcheck::endScope().clean());
}

TEST(RealTime, TheCountersAreTheOnesAModuleBindsTo) {
    EXPECT_TRUE(rtcheck::allocatorCounted());
    EXPECT_TRUE(rtcheck::locksCounted() || rtcheck::sanitizedBuild());
    EXPECT_TRUE(rtcheck::waitsCounted() || rtcheck::sanitizedBuild());
    EXPECT_TRUE(rtcheck::mappingsCounted() || rtcheck::sanitizedBuild());
    EXPECT_TRUE(rtcheck::switchesCounted() || rtcheck::sanitizedBuild());
}

// Each regression a render could make that is neither an allocation nor a mutex lock is seen by
// the counter meant for it (where the build has that counter) and by no other.
TEST(RealTime, SeesWaitsMappingsBlockingAndSystemCalls) {
    using Member = uint64_t rtcheck::Counts::*;
    const int zero = ::open("/dev/zero", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(zero, 0);
    const struct {
        const char* what;
        Member counter;
        bool counted;
        std::function<void()> act;
    } cases[] = {
            {"a shared lock", &rtcheck::Counts::waits, rtcheck::waitsCounted(),
             [] {
                 std::shared_mutex m;
                 m.lock_shared();
                 m.unlock_shared();
             }},
            {"a timed lock", &rtcheck::Counts::waits, rtcheck::waitsCounted(),
             [] {
                 std::timed_mutex m;
                 if (m.try_lock_for(std::chrono::milliseconds(1))) m.unlock();
             }},
            {"a condition variable", &rtcheck::Counts::waits, rtcheck::waitsCounted(),
             [] {
                 std::mutex m;
                 std::condition_variable c;
                 std::unique_lock lock(m);
                 c.wait_for(lock, std::chrono::microseconds(10));
             }},
            {"a memory mapping", &rtcheck::Counts::mappings, rtcheck::mappingsCounted(),
             [] {
                 void* page = ::mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
                 if (page != MAP_FAILED) ::munmap(page, 4096);
             }},
            {"a read system call", &rtcheck::Counts::ioCalls, rtcheck::ioCallsCounted(),
             [zero] {
                 char byte = 0;
                 EXPECT_EQ(::read(zero, &byte, 1), 1);
             }},
            {"blocking", &rtcheck::Counts::switches, rtcheck::switchesCounted(),
             [] { std::this_thread::sleep_for(std::chrono::milliseconds(2)); }},
    };
    for (const auto& c : cases) {
        if (!c.counted) continue;
        rtcheck::beginScope();
        c.act();
        const rtcheck::Counts seen = rtcheck::endScope();
        EXPECT_GE(seen.*c.counter, 1u) << c.what;
        EXPECT_EQ(seen.allocations, 0u) << c.what;
        EXPECT_FALSE(seen.clean()) << c.what;
    }
    ::close(zero);
    // An empty scope sees nothing, the counters' own reads included.
    for (int k = 0; k < 100; ++k) {
        rtcheck::beginScope();
        const rtcheck::Counts seen = rtcheck::endScope();
        ASSERT_TRUE(seen.clean()) << seen.ioCalls << " read and write calls, " << seen.switches
                                  << " switches";
    }
}

TEST(Options, ParseStrictly) {
    validate::Options o;
    std::string error;
    ASSERT_TRUE(
            validate::parseOptions({"m.so", "--strictness", "10", "--seed=42"}, "d.so", o, error))
            << error;
    EXPECT_EQ(o.module, "m.so");
    EXPECT_EQ(o.strictness, 10);
    EXPECT_EQ(o.seed, 42u);
    validate::Options d;
    ASSERT_TRUE(validate::parseOptions({"--module", "x.so"}, "d.so", d, error)) << error;
    EXPECT_EQ(d.module, "x.so");
    validate::Options none;
    ASSERT_TRUE(validate::parseOptions({}, "d.so", none, error)) << error;
    EXPECT_EQ(none.module, "d.so");
    EXPECT_EQ(none.strictness, 5);
    for (const std::vector<std::string>& bad :
         {std::vector<std::string>{"m.so", "--strictness", "11"},
          {"m.so", "--strictness", "0"},
          {"m.so", "--strictness"},
          {"m.so", "--strictness", "5x"},
          {"m.so", "--seed", "-1"},
          {"m.so", "--verbose"},
          {"a.so", "b.so"},
          {"a.so", "--module", "b.so"}}) {
        validate::Options p;
        std::string why;
        EXPECT_FALSE(validate::parseOptions(bad, "d.so", p, why)) << bad.back();
        EXPECT_FALSE(why.empty());
    }
}

TEST(Plan, TheHighestStrictnessTriesEverything) {
    const validate::Plan p = validate::planFor(10);
    EXPECT_EQ(p.sampleRates, (std::vector<int>{22050, 44100, 48000, 88200, 96000, 192000}));
    EXPECT_EQ(p.blockSizes.size(), 8u);
    EXPECT_GT(p.blockSizes.back(), 4096);
    EXPECT_EQ(p.instances, 20);
    EXPECT_EQ(p.programsToRender, 64);
}

}  // namespace
