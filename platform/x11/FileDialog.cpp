#include "platform/x11/FileDialog.h"

#include "platform/win/Timer.h"
#include "platform/x11/Connection.h"
#include "platform/x11/TypingField.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

extern char** environ;

namespace x11 {

namespace {

// Drops the input our windows get while an external dialog runs: the editor is modal to it.
class InputSink : public EventTarget {
public:
    void handleEvent(const XEvent&) override {}
    void serverLost() override {}
};

bool onPath(const char* program) {
    const char* path = std::getenv("PATH");
    if (path == nullptr) return false;
    std::string all(path);
    size_t start = 0;
    while (start <= all.size()) {
        const size_t end = std::min(all.find(':', start), all.size());
        const std::string dir = all.substr(start, end - start);
        if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

// Runs an external dialog (argv, no shell) and answers its first line of output when it exits
// with status 0; nothing for cancel. Keeps our windows drawn while it runs. Ok is false when
// the program could not be started.
std::optional<std::string> runDialog(Connection* connection, const std::vector<std::string>& argv,
                                     bool& ok) {
    ok = false;
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0) {
        ::close(out[0]);
        return std::nullopt;
    }
    ok = true;
    InputSink sink;
    EventTarget* previous = connection != nullptr ? connection->setModalTarget(&sink) : nullptr;
    std::string output;
    char buffer[512];
    for (;;) {
        pollfd fds[2] = {{out[0], POLLIN, 0}, {-1, POLLIN, 0}};
        if (connection != nullptr && !connection->lost())
            fds[1].fd = ConnectionNumber(connection->display());
        const int64_t untilTimer = win::millisecondsUntilNextTimer();
        poll(fds, 2, untilTimer < 0 ? 50 : static_cast<int>(std::min<int64_t>(untilTimer, 50)));
        win::pumpMessages();  // drains the connection too
        if (fds[0].revents == 0) continue;
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n <= 0) break;
        if (output.size() < 8192) output.append(buffer, static_cast<size_t>(n));
    }
    ::close(out[0]);
    if (connection != nullptr) connection->setModalTarget(previous);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    const size_t newline = output.find('\n');
    if (newline != std::string::npos) output.resize(newline);
    if (output.empty()) return std::nullopt;
    return output;
}

}  // namespace

std::string fileDialogKind() {
    const char* forced = std::getenv("QUAVORINE_FILE_DIALOG");
    if (forced != nullptr && *forced != '\0') {
        const std::string kind(forced);
        if (kind == "zenity" || kind == "kdialog" || kind == "builtin") return kind;
    }
    if (onPath("zenity")) return "zenity";
    if (onPath("kdialog")) return "kdialog";
    return "builtin";
}

std::vector<std::string> fileDialogCommand(const std::string& kind,
                                           const CFileSelectorRequest& request) {
    std::string patterns;
    for (const std::string& e : request.extensions) {
        if (e.empty()) continue;
        if (!patterns.empty()) patterns += ' ';
        patterns += "*." + e;
    }
    if (kind == "zenity") {
        std::vector<std::string> argv{"zenity", "--file-selection", "--title=" + request.title};
        if (request.save) {
            argv.push_back("--save");
            argv.push_back("--confirm-overwrite");
        }
        if (!request.initialPath.empty()) argv.push_back("--filename=" + request.initialPath);
        if (!patterns.empty()) argv.push_back("--file-filter=" + patterns);
        return argv;
    }
    if (kind == "kdialog") {
        std::vector<std::string> argv{"kdialog", "--title", request.title,
                                      request.save ? "--getsavefilename" : "--getopenfilename",
                                      request.initialPath.empty() ? "." : request.initialPath};
        if (!patterns.empty()) argv.push_back(patterns);
        return argv;
    }
    return {};
}

std::optional<std::string> FileSelectorProvider::selectFile(const CFileSelectorRequest& request) {
    Connection* connection = Connection::get();
    const std::string kind = fileDialogKind();
    if (kind != "builtin") {
        bool started = false;
        std::optional<std::string> path =
                runDialog(connection, fileDialogCommand(kind, request), started);
        if (started) return path;
    }
    if (connection == nullptr) return std::nullopt;
    // Our own dialog: a window with the title and a typed path, Return to accept.
    const Display* d = connection->display();
    const int w = 520, h = 44;
    const int x = std::max(0, (DisplayWidth(d, connection->screen()) - w) / 2);
    const int y = std::max(0, (DisplayHeight(d, connection->screen()) - h) / 3);
    TypingSession session(*connection, connection->root(), CRect(x, y, x + w, y + h),
                          request.initialPath, request.title, true);
    if (session.run() != LineEditor::Outcome::kAccepted || session.text().empty())
        return std::nullopt;
    return session.text();
}

}  // namespace x11
