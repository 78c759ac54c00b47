#include "platform/x11/FileDialog.h"

#include "platform/vstgui/CFileSelector.h"
#include "platform/win/Timer.h"
#include "platform/x11/Connection.h"
#include "platform/x11/TypingField.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>

extern char** environ;

namespace x11 {

namespace fs = std::filesystem;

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

struct DialogRun {
    bool started = false;  // false: the program could not be started
    bool ok = false;       // it exited with status 0 (a choice, or yes to a question)
    std::string line;      // the first line of its output
};

// Ends a dialog that is no longer wanted as closing it would, and reaps it: asked first, then,
// if it has not gone after a while, killed.
void endDialog(pid_t pid) {
    kill(pid, SIGTERM);
    for (int tries = 0; tries < 100; ++tries) {
        const pid_t done = waitpid(pid, nullptr, WNOHANG);
        if (done == pid || (done < 0 && errno != EINTR)) return;
        usleep(10000);
    }
    kill(pid, SIGKILL);
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {}
}

// Closes every descriptor above standard error in the child: the host's process may hold any
// number open without close-on-exec (its display connection, files, pipes), and none of them is
// the dialog's business.
void closeTheRest(posix_spawn_file_actions_t& actions) {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
#else
    // Those open now, each closed by name (the list is read here, not in the child).
    DIR* open = opendir("/proc/self/fd");
    if (open == nullptr) return;
    while (const dirent* entry = readdir(open)) {
        const int fd = std::atoi(entry->d_name);
        if (fd > STDERR_FILENO && fd != dirfd(open))
            posix_spawn_file_actions_addclose(&actions, fd);
    }
    closedir(open);
#endif
}

// Runs an external dialog (argv, no shell) and waits for it, keeping our windows drawn; a quit
// the host asks for (win::quitRequested) ends it as a cancel. It gets its standard output (the
// pipe its answer is read from) and standard error, which goes nowhere (toolkit warnings; the
// editor's host owns ours), and no other descriptor of ours.
DialogRun runDialog(Connection* connection, const std::vector<std::string>& argv) {
    DialogRun result;
    int out[2];
    if (argv.empty() || pipe2(out, O_CLOEXEC) != 0) return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    closeTheRest(actions);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0) {
        ::close(out[0]);
        return result;
    }
    result.started = true;
    InputSink sink;
    EventTarget* previous = connection != nullptr ? connection->setModalTarget(&sink) : nullptr;
    std::string output;
    char buffer[512];
    bool ended = false;
    for (;;) {
        if (win::quitRequested()) {
            ended = true;
            break;
        }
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
    if (ended) {
        endDialog(pid);
        return result;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    const size_t newline = output.find('\n');
    if (newline != std::string::npos) output.resize(newline);
    result.line = output;
    return result;
}

bool isFolder(const std::string& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

bool exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

std::string nameOf(const std::string& path) { return fs::path(path).filename().string(); }

// The file's name in quotes, then more text (built up, not added: GCC 12 warns wrongly about
// the overlap of a literal added to a temporary).
std::string quotedName(const std::string& path, const char* after) {
    std::string text = "\"";
    text += nameOf(path);
    text += '"';
    text += after;
    return text;
}

// A file's name with the request's extension when it has none of its own (a dot after its
// first character).
std::string withExtension(const std::string& path, const CFileSelectorRequest& request) {
    if (request.extensions.empty() || request.extensions[0].empty()) return path;
    const std::string name = nameOf(path);
    if (name.empty() || name.find('.', 1) != std::string::npos) return path;
    return path + "." + request.extensions[0];
}

// A yes-or-no question in the external dialog's own look.
std::vector<std::string> replaceQuestion(const std::string& kind, const std::string& title,
                                         const std::string& path) {
    const std::string text = quotedName(path, " already exists. Replace it?");
    if (kind == "zenity") return {"zenity", "--question", "--title=" + title, "--text=" + text};
    return {"kdialog", "--title", title, "--warningyesno", text};
}

// The external dialog; nothing when it was cancelled. started is false when it could not run.
std::optional<std::string> externalDialog(Connection* connection, const std::string& kind,
                                          CFileSelectorRequest request, bool& started) {
    // The tools ask before replacing the name they were given; a name we give the extension
    // to is asked about here. A "no" opens the dialog again on that name.
    for (int round = 0; round < 16; ++round) {
        const DialogRun chosen = runDialog(connection, fileDialogCommand(kind, request));
        started = chosen.started;
        if (!chosen.ok || chosen.line.empty()) return std::nullopt;
        if (!request.save) return chosen.line;
        const std::string path = withExtension(chosen.line, request);
        if (path == chosen.line || !exists(path)) return path;
        const DialogRun answer = runDialog(connection, replaceQuestion(kind, request.title, path));
        if (answer.ok) return path;
        request.initialPath = path;
    }
    return std::nullopt;
}

// A typed path: "~" stands for the home, and a name without a folder lies in the folder the
// dialog opened on.
std::string typedPath(const std::string& typed, const std::string& base) {
    const std::string path = expandHome(typed);
    if (path.empty() || path[0] == '/') return path;
    return (fs::path(base) / path).lexically_normal().string();
}

// The built-in dialog: a window with the title and a typed path, Return to accept. What is
// wrong with a path is said in the field, which stays open for a corrected one.
std::optional<std::string> builtinDialog(Connection& connection,
                                         const CFileSelectorRequest& request) {
    const Display* d = connection.display();
    const int w = 520, h = 44;
    const int x = std::max(0, (DisplayWidth(d, connection.screen()) - w) / 2);
    const int y = std::max(0, (DisplayHeight(d, connection.screen()) - h) / 3);
    std::string initial = request.initialPath;
    if (isFolder(initial) && !initial.empty() && initial.back() != '/') initial += '/';
    const std::string base = isFolder(initial) ? initial : fs::path(initial).parent_path().string();
    TypingSession session(connection, connection.root(), CRect(x, y, x + w, y + h), initial,
                          request.title, true);
    for (;;) {
        if (session.run() != LineEditor::Outcome::kAccepted || session.text().empty())
            return std::nullopt;
        std::string path = typedPath(session.text(), base);
        if (isFolder(path)) {
            // A folder opens for a name in it.
            if (path.back() != '/') path += '/';
            session.setText(path);
            session.setNotice(request.save ? "Type a name for the file in this folder"
                                           : "Type the name of a file in this folder");
            continue;
        }
        // A name typed without the extension stands for the file with it.
        const std::string extended = withExtension(path, request);
        if (!request.save) {
            std::error_code ec;
            if (fs::is_regular_file(path, ec)) return path;
            if (fs::is_regular_file(extended, ec)) return extended;
            session.setNotice(quotedName(path, " is not there"));
            continue;
        }
        path = extended;
        const std::string folder = fs::path(path).parent_path().string();
        if (!isFolder(folder)) {
            session.setNotice("There is no folder " + folder);
            continue;
        }
        if (access(folder.c_str(), W_OK) != 0) {
            session.setNotice("Cannot write in " + folder);
            continue;
        }
        if (!exists(path)) return path;
        session.setText(path);
        switch (session.ask(quotedName(path, " exists: Return replaces it, Escape goes back"))) {
            case TypingSession::Answer::kYes: return path;
            case TypingSession::Answer::kNo: continue;
            case TypingSession::Answer::kClosed: return std::nullopt;
        }
    }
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
        // zenity opens a folder only when its name ends in "/"; without, it opens the folder
        // above with this one selected.
        std::string initial = request.initialPath;
        if (!initial.empty() && initial.back() != '/' && isFolder(initial)) initial += '/';
        if (!initial.empty()) argv.push_back("--filename=" + initial);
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
        std::optional<std::string> path = externalDialog(connection, kind, request, started);
        if (started) return path;
    }
    if (connection == nullptr) return std::nullopt;
    return builtinDialog(*connection, request);
}

}  // namespace x11
