// The desktop's file dialogs (zenity, kdialog) as the editor runs them: a fake program of that
// name on PATH records the command line it was given and answers from a script, so what is
// asked of the real tools, and what is done with their answers, is tested without them.

#include <gtest/gtest.h>

#include "platform/win/Timer.h"
#include "platform/x11/FileDialog.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const char kFakeDialog[] = R"(#!/bin/sh
# One answer line a run: "exit N" ends with that status and prints nothing, anything else is
# printed as the chosen path. Each run's arguments go to args.N, one a line.
n=$(cat "$FAKE_DIALOG/count" 2>/dev/null || echo 0)
n=$((n + 1))
echo "$n" > "$FAKE_DIALOG/count"
printf '%s\n' "$@" > "$FAKE_DIALOG/args.$n"
echo "(zenity:1234): Gtk-WARNING **: 12:00:00.000: Unable to find a parent window" >&2
# "stay" (or "stay deaf", ignoring SIGTERM) keeps the dialog open a while, its process id in
# pid, and then chooses Late.qvb. "descriptors" lists the descriptors the program was given in
# descriptors (ls, in the program's place: the shell's own, on this script, are close-on-exec).
answer=$(sed -n "${n}p" "$FAKE_DIALOG/answers")
case "$answer" in
  "exit "*) exit "${answer#exit }" ;;
  "descriptors") exec ls -l /proc/self/fd > "$FAKE_DIALOG/descriptors" ;;
  "stay deaf") trap '' TERM ;;
esac
case "$answer" in
  "stay"*) echo $$ > "$FAKE_DIALOG/pid.tmp"; mv "$FAKE_DIALOG/pid.tmp" "$FAKE_DIALOG/pid"
           sleep 5; answer=$FAKE_DIALOG/Desktop/Late.qvb ;;
esac
printf '%s\n' "$answer"
)";

std::string readAll(const fs::path& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class FakeDialogTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/quavorine-dialog-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        fs::create_directories(dir_ / "bin");
        fs::create_directories(dir_ / "Desktop");
        const fs::path program = dir_ / "bin" / GetParam();
        std::ofstream(program) << kFakeDialog;
        fs::permissions(program, fs::perms::owner_all);
        const char* path = std::getenv("PATH");
        oldPath_ = path != nullptr ? path : "";
        setenv("PATH", ((dir_ / "bin").string() + ":" + oldPath_).c_str(), 1);
        setenv("FAKE_DIALOG", dir_.c_str(), 1);
        setenv("QUAVORINE_FILE_DIALOG", GetParam(), 1);
        unsetenv("DISPLAY");  // no window of ours: the dialog alone
    }
    void TearDown() override {
        setenv("PATH", oldPath_.c_str(), 1);
        unsetenv("FAKE_DIALOG");
        unsetenv("QUAVORINE_FILE_DIALOG");
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    void answers(const std::vector<std::string>& lines) {
        std::ofstream out(dir_ / "answers");
        for (const std::string& l : lines) out << l << '\n';
    }
    // The arguments of run n (from 1), one a line.
    std::vector<std::string> args(int n) const {
        std::vector<std::string> lines;
        std::ifstream in(dir_ / ("args." + std::to_string(n)));
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        return lines;
    }
    int runs() const {
        const std::string count = readAll(dir_ / "count");
        return count.empty() ? 0 : std::stoi(count);
    }
    static bool has(const std::vector<std::string>& args, const std::string& arg) {
        return std::find(args.begin(), args.end(), arg) != args.end();
    }
    static bool hasContaining(const std::vector<std::string>& args, const std::string& part) {
        for (const std::string& a : args)
            if (a.find(part) != std::string::npos) return true;
        return false;
    }

    // Runs the provider with our standard error caught in a file; answers what it wrote there.
    std::optional<std::string> select(const CFileSelectorRequest& request,
                                      std::string& stderrText) {
        const fs::path caught = dir_ / "stderr";
        const int file = open(caught.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // Kept from the dialog's program, which may leave a process behind when it is ended.
        const int saved = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
        dup2(file, STDERR_FILENO);
        close(file);
        x11::FileSelectorProvider provider;
        std::optional<std::string> path = provider.selectFile(request);
        dup2(saved, STDERR_FILENO);
        close(saved);
        stderrText = readAll(caught);
        return path;
    }
    CFileSelectorRequest saveBank(const std::string& initial) const {
        CFileSelectorRequest request;
        request.save = true;
        request.title = "Choose destination filename";
        request.initialPath = initial;
        request.extensions = {"qvb"};
        return request;
    }

    fs::path dir_;
    std::string oldPath_;
};

TEST_P(FakeDialogTest, ALoadDialogOpensInTheFolderAndNothingReachesOurStandardError) {
    const std::string folder = (dir_ / "Desktop").string();
    answers({folder + "/Pads.qvb"});
    CFileSelectorRequest request;
    request.title = "Select preset bank";
    request.initialPath = folder;
    request.extensions = {"qvb"};
    std::string errors;
    EXPECT_EQ(select(request, errors), folder + "/Pads.qvb");
    EXPECT_EQ(errors, "") << "the dialog's warnings are not the editor's";
    ASSERT_EQ(runs(), 1);
    const std::vector<std::string> a = args(1);
    if (std::string(GetParam()) == "zenity") {
        EXPECT_TRUE(has(a, "--filename=" + folder + "/")) << "opened, not selected in its parent";
        EXPECT_FALSE(has(a, "--save"));
    } else {
        EXPECT_TRUE(has(a, "--getopenfilename"));
        EXPECT_TRUE(has(a, folder));
    }
}

TEST_P(FakeDialogTest, ASavedNameWithoutExtensionGetsIt) {
    const std::string folder = (dir_ / "Desktop").string();
    answers({folder + "/Pads", folder + "/Lead.v2"});
    std::string errors;
    EXPECT_EQ(select(saveBank(folder + "/Quavorine bank.qvb"), errors), folder + "/Pads.qvb");
    EXPECT_EQ(select(saveBank(folder + "/Quavorine bank.qvb"), errors), folder + "/Lead.v2")
            << "a name with an extension of its own keeps it";
    EXPECT_EQ(runs(), 2) << "nothing was there to ask about";
    const std::vector<std::string> a = args(1);
    if (std::string(GetParam()) == "zenity") {
        EXPECT_TRUE(has(a, "--save"));
        EXPECT_TRUE(has(a, "--confirm-overwrite")) << "zenity asks about the name it is given";
        EXPECT_TRUE(has(a, "--filename=" + folder + "/Quavorine bank.qvb"));
    } else {
        EXPECT_TRUE(has(a, "--getsavefilename"));
    }
}

TEST_P(FakeDialogTest, AnExistingFileThatTheExtensionNamesIsAskedAboutBeforeItIsReplaced) {
    const std::string folder = (dir_ / "Desktop").string();
    std::ofstream(folder + "/Pads.qvb") << "a bank the user keeps";
    // No: the dialog opens again on the full name, and another name is chosen.
    answers({folder + "/Pads", "exit 1", folder + "/Pads 2.qvb", folder + "/Pads", "exit 0"});
    std::string errors;
    EXPECT_EQ(select(saveBank(folder + "/Quavorine bank.qvb"), errors), folder + "/Pads 2.qvb");
    ASSERT_EQ(runs(), 3);
    const std::vector<std::string> question = args(2);
    EXPECT_TRUE(
            has(question, std::string(GetParam()) == "zenity" ? "--question" : "--warningyesno"));
    EXPECT_TRUE(hasContaining(question, "\"Pads.qvb\" already exists"));
    EXPECT_TRUE(hasContaining(args(3), folder + "/Pads.qvb")) << "back on the name asked about";
    // Yes: that file.
    EXPECT_EQ(select(saveBank(folder + "/Quavorine bank.qvb"), errors), folder + "/Pads.qvb");
    EXPECT_EQ(runs(), 5);
    EXPECT_EQ(errors, "");
    EXPECT_EQ(readAll(folder + "/Pads.qvb"), "a bank the user keeps")
            << "the dialog writes nothing";
}

TEST_P(FakeDialogTest, ACancelledDialogChoosesNothing) {
    answers({"exit 1"});
    std::string errors;
    EXPECT_EQ(select(saveBank((dir_ / "Desktop").string()), errors), std::nullopt);
    EXPECT_EQ(runs(), 1);
}

// The host asks to quit (its signal handler raises the flag) while the dialog is open: the
// dialog ends as a cancel and its program is ended, whether it goes when asked or has to be
// killed.
TEST_P(FakeDialogTest, AQuitTheHostAsksForEndsTheDialogAndItsProgram) {
    for (const char* answer : {"stay", "stay deaf"}) {
        SCOPED_TRACE(answer);
        fs::remove(dir_ / "count");
        fs::remove(dir_ / "pid");
        answers({answer});
        std::atomic<int> quit{0};
        win::setQuitRequest(&quit);
        std::thread host([&] {
            while (!fs::exists(dir_ / "pid")) std::this_thread::sleep_for(10ms);
            quit.store(SIGTERM);
        });
        std::string errors;
        EXPECT_EQ(select(saveBank((dir_ / "Desktop").string()), errors), std::nullopt);
        host.join();
        win::setQuitRequest(nullptr);
        EXPECT_EQ(runs(), 1) << "a cancel: the dialog does not open again";
        const pid_t program = std::stoi(readAll(dir_ / "pid"));
        EXPECT_NE(kill(program, 0), 0) << "the dialog's program is gone (and reaped)";
    }
}

// The dialog's program gets its standard input, its standard output (the pipe its answer is
// read from) and its standard error, and none of the other descriptors the host holds open.
TEST_P(FakeDialogTest, TheDialogsProgramGetsNoOtherDescriptorOfTheHost) {
    answers({"descriptors"});
    const fs::path held = dir_ / "held by the host";
    const int kept = open(held.c_str(), O_WRONLY | O_CREAT, 0600);  // not close-on-exec
    ASSERT_GE(kept, 0);
    std::string errors;
    EXPECT_EQ(select(saveBank((dir_ / "Desktop").string()), errors), std::nullopt);
    close(kept);
    // "N -> target" a descriptor; the listing's own, on the folder it reads, is left out.
    std::map<int, std::string> given;
    std::ifstream in(dir_ / "descriptors");
    for (std::string line; std::getline(in, line);) {
        const size_t arrow = line.find(" -> ");
        if (arrow == std::string::npos) continue;
        const std::string target = line.substr(arrow + 4);
        if (target.rfind("/proc/", 0) == 0 && target.ends_with("/fd")) continue;
        given[std::stoi(line.substr(line.rfind(' ', arrow - 1) + 1))] = target;
    }
    std::vector<int> numbers;
    for (const auto& [fd, target] : given) numbers.push_back(fd);
    EXPECT_EQ(numbers, (std::vector<int>{0, 1, 2})) << "not " << held << " (held)";
    EXPECT_EQ(given[2], "/dev/null");
}

INSTANTIATE_TEST_SUITE_P(Tools, FakeDialogTest, ::testing::Values("zenity", "kdialog"));

}  // namespace
