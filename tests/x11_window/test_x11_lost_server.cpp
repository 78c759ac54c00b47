// A lost X server, inside someone else's process: our windows close and the process goes on.
// The test runs a private Xvfb of its own (skipped when Xvfb is not installed), so it needs no
// display and kills nobody else's server.

#include <gtest/gtest.h>

#include "platform/vstgui/VSTGUI.h"
#include "platform/win/Timer.h"
#include "platform/x11/Connection.h"
#include "platform/x11/WindowSystem.h"
#include "tests/x11_window/WindowPass.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

extern char** environ;

namespace {

// Xvfb on a free display it picks itself (-displayfd), without listening on TCP.
class PrivateServer {
public:
    PrivateServer() {
        int fds[2];
        if (pipe(fds) != 0) return;
        const std::string fd = std::to_string(fds[1]);
        const char* argv[] = {"Xvfb",       "-displayfd", fd.c_str(), "-screen", "0",
                              "320x240x24", "-nolisten",  "tcp",      nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        const int devnull = open("/dev/null", O_WRONLY | O_CLOEXEC);
        posix_spawn_file_actions_adddup2(&actions, devnull, STDERR_FILENO);
        const bool started = posix_spawnp(&pid_, "Xvfb", &actions, nullptr,
                                          const_cast<char* const*>(argv), environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
        close(devnull);
        close(fds[1]);
        if (!started) {
            pid_ = 0;
            close(fds[0]);
            return;
        }
        // The server writes its display number when it is ready.
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        char c = 0;
        while (poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (!number.empty()) display_ = ":" + number;
    }
    ~PrivateServer() { kill(); }
    void kill() {
        if (pid_ == 0) return;
        ::kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = 0;
    }
    const std::string& display() const { return display_; }

private:
    pid_t pid_ = 0;
    std::string display_;
};

TEST(X11LostServer, OurWindowsCloseAndTheProcessGoesOn) {
    PrivateServer server;
    if (server.display().empty()) {
        WINDOW_TEST_SKIP("Xvfb is not installed or did not start");
    }
    setenv("DISPLAY", server.display().c_str(), 1);
    x11::installWindowSystem();
    x11::Connection* connection = x11::Connection::get();
    ASSERT_NE(connection, nullptr);
    // The host's window (made on our connection: a connection of the test's own would meet the
    // dead server with Xlib's own handler, which ends the process as it should for a host).
    Display* d = connection->display();
    const Window parent = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 200, 100, 0, 0, 0);
    XMapWindow(d, parent);
    XSync(d, False);
    {
        CFrame frame(CRect(0, 0, 200, 100), reinterpret_cast<void*>(parent), nullptr);
        ASSERT_NE(frame.getFrameWindow(), nullptr);
        frame.idle();

        server.kill();
        // The next use of the connection meets the dead server: our side marks it lost instead
        // of ending the process, the frame draws on offscreen, and the loop goes on.
        for (int i = 0; i < 20 && !connection->lost(); ++i) {
            frame.invalid();
            frame.idle();
            win::pumpMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_TRUE(connection->lost());
        EXPECT_EQ(x11::Connection::get(), nullptr);
        win::pumpMessages();
        frame.invalid();
        frame.idle();
    }
    x11::uninstallWindowSystem();
    unsetenv("DISPLAY");
}

}  // namespace
