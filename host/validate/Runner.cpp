#include "host/validate/Runner.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <ostream>

namespace validate {

void Reporter::check(const std::string& name, bool passed, const std::string& detail) {
    if (!passed) ++failures_;
    std::string line = passed ? "PASS " : "FAIL ";
    line += group_ + ": " + name;
    if (!detail.empty()) line += (passed ? " (" + detail + ")" : ": " + detail);
    writeLine(line);
}

void Reporter::skip(const std::string& name, const std::string& why) {
    writeLine("SKIP " + group_ + ": " + name + ": " + why);
}

void Reporter::writeLine(std::string line) {
    line += '\n';
    // One write per line: lines of a child that dies stay whole.
    const char* p = line.data();
    std::size_t left = line.size();
    while (left > 0) {
        const ssize_t n = ::write(fd_, p, left);
        if (n <= 0) break;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
}

namespace {

void countLine(const std::string& line, std::ostream& out, Tally& tally) {
    if (line.rfind("PASS ", 0) == 0)
        ++tally.passed;
    else if (line.rfind("FAIL ", 0) == 0)
        ++tally.failed;
    else if (line.rfind("SKIP ", 0) == 0)
        ++tally.skipped;
    out << line << '\n' << std::flush;
}

}  // namespace

void runGroup(const std::string& group, const std::function<void(Reporter&)>& body,
              int timeoutSeconds, std::ostream& out, Tally& tally) {
    out << std::flush;
    int fds[2];
    if (::pipe(fds) != 0) {
        countLine("FAIL " + group + ": no pipe for the child", out, tally);
        return;
    }
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        countLine("FAIL " + group + ": fork failed", out, tally);
        return;
    }
    if (child == 0) {
        ::close(fds[0]);
        Reporter reporter(fds[1]);
        reporter.setGroup(group);
        body(reporter);
        ::close(fds[1]);
        // No destructors of the parent's objects, no buffered output of the parent's streams.
        ::_exit(0);
    }
    ::close(fds[1]);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    std::string pending;
    bool timedOut = false;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timedOut = true;
            ::kill(child, SIGKILL);
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 1000)));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) continue;
        char buffer[4096];
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        pending.append(buffer, static_cast<std::size_t>(n));
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
            countLine(pending.substr(0, end), out, tally);
            pending.erase(0, end + 1);
        }
    }
    ::close(fds[0]);
    if (!pending.empty()) countLine(pending, out, tally);

    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    if (timedOut) {
        countLine("FAIL " + group + ": did not finish within " + std::to_string(timeoutSeconds) +
                          " s",
                  out, tally);
    } else if (WIFSIGNALED(status)) {
        const int sig = WTERMSIG(status);
        const char* name = ::strsignal(sig);
        countLine("FAIL " + group + ": crashed (signal " + std::to_string(sig) + ", " +
                          (name ? name : "?") + ")",
                  out, tally);
    } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        countLine("FAIL " + group + ": ended early (exit status " +
                          std::to_string(WEXITSTATUS(status)) + ")",
                  out, tally);
    }
}

}  // namespace validate
