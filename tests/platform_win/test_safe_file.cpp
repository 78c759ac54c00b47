#include "platform/win/SafeFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace win;

// This program's own rename and link, which the file code calls: they pass every call on to the
// kernel, count the links made, and can be told to refuse the renames onto one name after the
// first, so a test can make a second fault happen inside a commit.
namespace {
std::string refusedRenameTarget;
int renamesOntoRefusedTarget = 0;
int linksMade = 0;
}  // namespace

extern "C" int rename(const char* from, const char* to) noexcept {
    if (!refusedRenameTarget.empty() && refusedRenameTarget == to &&
        renamesOntoRefusedTarget++ > 0) {
        errno = EACCES;
        return -1;
    }
    return static_cast<int>(::syscall(SYS_renameat, AT_FDCWD, from, AT_FDCWD, to));
}

extern "C" int link(const char* from, const char* to) noexcept {
    const auto made = static_cast<int>(::syscall(SYS_linkat, AT_FDCWD, from, AT_FDCWD, to, 0));
    if (made == 0) ++linksMade;
    return made;
}

namespace {

class SafeFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/quavorine-safefile-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    std::string path(const char* name) const { return (dir_ / name).string(); }
    static std::string read(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    static void put(const std::string& p, const std::string& text) {
        std::ofstream(p, std::ios::binary) << text;
    }
    static WriteFault write(const std::string& p, const std::string& text) {
        return writeFileSafely(p, text.data(), text.size());
    }
    int entries() const {
        int n = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir_)) ++n;
        return n;
    }
    // The hidden files beside a target: its temporary files and second names.
    std::vector<fs::path> hiddenBeside(const char* name) const {
        const std::string prefix = std::string(".") + name + ".";
        std::vector<fs::path> found;
        for (const auto& e : fs::directory_iterator(dir_))
            if (e.path().filename().string().rfind(prefix, 0) == 0) found.push_back(e.path());
        return found;
    }
    fs::path dir_;
};

TEST_F(SafeFileTest, NewAndExistingFilesGetTheWholeBytesAndKeepTheirMode) {
    EXPECT_EQ(write(path("new.qvb"), "first"), WriteFault::None);
    EXPECT_EQ(read(path("new.qvb")), "first");
    ASSERT_EQ(::chmod(path("new.qvb").c_str(), 0640), 0);
    EXPECT_EQ(write(path("new.qvb"), "second"), WriteFault::None);
    EXPECT_EQ(read(path("new.qvb")), "second");
    struct stat info {};
    ASSERT_EQ(::stat(path("new.qvb").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(entries(), 1);  // no temporary file left
}

// A link planted at the name a fixed-name writer would use (TARGET.part) is never followed: the
// victim it points to keeps its bytes.
TEST_F(SafeFileTest, PlantedLinksBesideTheTargetAreNotFollowed) {
    put(path("victim"), "precious");
    for (const char* planted : {"s.qvb.part", "s.qvb.tmp", ".s.qvb.tmp"})
        ASSERT_EQ(::symlink(path("victim").c_str(), path(planted).c_str()), 0);
    EXPECT_EQ(write(path("s.qvb"), "state"), WriteFault::None);
    EXPECT_EQ(read(path("s.qvb")), "state");
    EXPECT_EQ(read(path("victim")), "precious");
}

TEST_F(SafeFileTest, TargetsThatAreNoRegularFileAreRefusedAndLeftAsTheyWere) {
    put(path("victim"), "precious");
    ASSERT_EQ(::symlink(path("victim").c_str(), path("link").c_str()), 0);
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
    fs::create_directory(dir_ / "folder");
    const struct {
        std::string target;
        WriteFault fault;
    } cases[] = {
            {path("link"), WriteFault::NotRegularFile},
            {path("fifo"), WriteFault::NotRegularFile},
            {path("folder"), WriteFault::NotRegularFile},
            {"/dev/null", WriteFault::NotRegularFile},
            {path("missing/out.wav"), WriteFault::NoFolder},
            {path("victim/out.wav"), WriteFault::NoFolder},
            {(dir_ / std::string(300, 'x')).string(), WriteFault::NameTooLong},
            {(dir_ / std::string(300, 'x') / "out.wav").string(), WriteFault::NameTooLong},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(checkWriteTarget(c.target), c.fault) << c.target;
        EXPECT_EQ(write(c.target, "x"), c.fault) << c.target;
    }
    EXPECT_TRUE(fs::is_symlink(path("link")));
    EXPECT_TRUE(fs::is_fifo(path("fifo")));
    EXPECT_TRUE(fs::is_directory(dir_ / "folder"));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    EXPECT_EQ(read(path("victim")), "precious");
    EXPECT_EQ(entries(), 4);
}

TEST_F(SafeFileTest, AFileNotCommittedOrFailedLeavesTheTargetAlone) {
    put(path("out.wav"), "old");
    {
        PendingFile file(path("out.wav"));
        ASSERT_TRUE(file.ok());
        ASSERT_GE(file.descriptor(), 0);
        EXPECT_TRUE(file.write("new", 3));
    }  // destroyed without commit
    EXPECT_EQ(read(path("out.wav")), "old");
    {
        PendingFile file(path("out.wav"));
        EXPECT_TRUE(file.write("new", 3));
        file.fail(WriteFault::WriteFailed);  // as a writer on the descriptor reports
        EXPECT_EQ(file.commit(), WriteFault::WriteFailed);
    }
    EXPECT_EQ(read(path("out.wav")), "old");
    EXPECT_EQ(entries(), 1);
    EXPECT_STRNE(writeFaultText(WriteFault::NotRegularFile), writeFaultText(WriteFault::NoFolder));
}

// Files committed together all take their targets' places, or none does: a target that became a
// folder while they were written refuses them all before anything is renamed, and a rename that
// fails (a temporary file removed by someone else) puts back what the earlier ones replaced.
TEST_F(SafeFileTest, FilesCommittedTogetherReplaceAllTargetsOrNone) {
    put(path("a.wav"), "old audio");
    put(path("b.qvb"), "old state");
    {
        PendingFile audio(path("a.wav")), state(path("b.qvb"));
        EXPECT_TRUE(audio.write("new audio", 9));
        EXPECT_TRUE(state.write("new state", 9));
        fs::remove(path("a.wav"));
        fs::create_directory(path("a.wav"));
        EXPECT_EQ(commitTogether({&state, &audio}), WriteFault::NotRegularFile);
        EXPECT_EQ(audio.fault(), WriteFault::NotRegularFile);
    }
    EXPECT_EQ(read(path("b.qvb")), "old state");
    EXPECT_EQ(entries(), 2);
    fs::remove(path("a.wav"));
    put(path("a.wav"), "old audio");
    {
        PendingFile audio(path("a.wav")), fresh(path("new.mid")), state(path("b.qvb"));
        EXPECT_TRUE(audio.write("new audio", 9));
        EXPECT_TRUE(fresh.write("new midi", 8));
        EXPECT_TRUE(state.write("new state", 9));
        for (const fs::path& hidden : hiddenBeside("b.qvb")) fs::remove(hidden);
        EXPECT_EQ(commitTogether({&audio, &fresh, &state}), WriteFault::RenameFailed);
        EXPECT_EQ(state.fault(), WriteFault::RenameFailed);
    }
    EXPECT_EQ(read(path("a.wav")), "old audio");
    EXPECT_EQ(read(path("b.qvb")), "old state");
    EXPECT_FALSE(fs::exists(path("new.mid")));
    EXPECT_EQ(entries(), 2);
    {
        PendingFile audio(path("a.wav")), state(path("b.qvb"));
        EXPECT_TRUE(audio.write("new audio", 9));
        EXPECT_TRUE(state.write("new state", 9));
        EXPECT_EQ(commitTogether({&audio, nullptr, &state}), WriteFault::None);
    }
    EXPECT_EQ(read(path("a.wav")), "new audio");
    EXPECT_EQ(read(path("b.qvb")), "new state");
    EXPECT_EQ(entries(), 2);
}

// Two faults in one commit: the state's rename fails, and then the audio's old file cannot go
// back either. The user's old audio is then kept beside its target, never removed. A lone file
// (a null partner left out) makes no second name at all.
TEST_F(SafeFileTest, AnOldFileThatCannotGoBackIsKept) {
    put(path("a.wav"), "old audio");
    put(path("b.qvb"), "old state");
    {
        PendingFile audio(path("a.wav")), state(path("b.qvb"));
        EXPECT_TRUE(audio.write("new audio", 9));
        EXPECT_TRUE(state.write("new state", 9));
        for (const fs::path& hidden : hiddenBeside("b.qvb")) fs::remove(hidden);
        refusedRenameTarget = path("a.wav");  // the audio goes in; its old file cannot go back
        renamesOntoRefusedTarget = 0;
        EXPECT_EQ(commitTogether({&audio, &state}), WriteFault::RenameFailed);
        refusedRenameTarget.clear();
    }
    EXPECT_EQ(read(path("b.qvb")), "old state");
    EXPECT_EQ(read(path("a.wav")), "new audio");
    std::vector<std::string> kept;
    for (const fs::path& hidden : hiddenBeside("a.wav")) kept.push_back(read(hidden.string()));
    EXPECT_EQ(kept, std::vector<std::string>{"old audio"});

    linksMade = 0;
    {
        PendingFile state(path("b.qvb"));
        EXPECT_TRUE(state.write("newer state", 11));
        EXPECT_EQ(commitTogether({nullptr, &state}), WriteFault::None);
    }
    EXPECT_EQ(read(path("b.qvb")), "newer state");
    EXPECT_EQ(linksMade, 0);
}

}  // namespace
