#pragma once
// Window tests skip where they cannot run (no X server, no 24-bit visual, a tool missing), so
// the display-less ctest run passes. The test command runs them again under a private Xvfb
// precisely so that they run: there QUAVORINE_WINDOW_TESTS=required, and a reason to skip
// fails the test instead (window_pass.sh does the same for the window test scripts).

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace xtest {

inline bool windowTestsRequired() {
    const char* value = std::getenv("QUAVORINE_WINDOW_TESTS");
    return value != nullptr && std::strcmp(value, "required") == 0;
}

}  // namespace xtest

// Skips the test with a reason, or fails it with that reason where window tests must run.
#define WINDOW_TEST_SKIP(reason)                                                                   \
    if (xtest::windowTestsRequired())                                                              \
        GTEST_FAIL() << "a window test that must run cannot: " << (reason);                        \
    else                                                                                           \
        GTEST_SKIP() << (reason)
