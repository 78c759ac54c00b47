#include "platform/win/Registry.h"
#include "support/TemporaryConfigHome.h"

#include <cJSON.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
using namespace win;

namespace {

// The leading SOFTWARE is not part of the path on disk; the two components after it become nested
// folders, as folder_ in SetUp() spells out.
const char* kKey = "SOFTWARE\\Brindlex\\Quavorine";

// A temporary config home per test, restored afterwards.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        saveEnv("XDG_CONFIG_HOME", savedXdg_, hadXdg_);
        temporary_.emplace("registry", TemporaryConfigHome::Layout::RootIsConfigHome);
        ASSERT_TRUE(temporary_->ok());
        home_ = temporary_->configHome();
        folder_ = home_ / "Brindlex" / "Quavorine";
    }
    void TearDown() override {
        temporary_.reset();  // QUAVORINE_CONFIG_HOME as it was, the folder removed
        restoreEnv("XDG_CONFIG_HOME", savedXdg_, hadXdg_);
    }

    // The flag keeps an unset variable apart from one set to an empty text. The value is copied
    // because a later setenv may invalidate the pointer from getenv.
    static void saveEnv(const char* name, std::string& value, bool& had) {
        const char* v = std::getenv(name);
        had = v != nullptr;
        if (had) value = v;
    }
    static void restoreEnv(const char* name, const std::string& value, bool had) {
        if (had)
            ::setenv(name, value.c_str(), 1);
        else
            ::unsetenv(name);
    }

    // Opens the key, making it if needed. It returns a value, so it can't use ASSERT macros: a
    // failure is recorded and the handle is returned as it stands, for the caller to check and
    // close.
    HKEY create(REGSAM access = KEY_ALL_ACCESS) {
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, kKey, access, &key), ERROR_SUCCESS);
        return key;
    }
    static LONG set(HKEY key, const char* name, const std::string& text) {
        // The size counts the terminating zero, which c_str() guarantees: "abcdef" is passed as 7
        // bytes.
        return RegSetValueEx(key, name, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                             static_cast<DWORD>(text.size() + 1));
    }
    // The value's text, or the error code as text.
    static std::string query(HKEY key, const char* name) {
        // Queries twice: the first call has no buffer and only learns the size, the second fills a
        // buffer of that size.
        DWORD size = 0;
        LONG error = RegQueryValueEx(key, name, nullptr, nullptr, &size);
        if (error != ERROR_SUCCESS) return "error " + std::to_string(error);
        // The question marks make a missing terminator visible, since a last byte left unwritten
        // would fail the check for zero below.
        std::string buffer(size, '?');
        error = RegQueryValueEx(key, name, nullptr, reinterpret_cast<BYTE*>(buffer.data()), &size);
        if (error != ERROR_SUCCESS) return "error " + std::to_string(error);
        EXPECT_EQ(buffer.back(), '\0');
        buffer.pop_back();
        return buffer;
    }
    // Plants content behind the registry's back. The folder is made here because no key may have
    // been created yet, and the temporary stream closes at the end of the statement, so the bytes
    // are on file before the next call.
    void writeFile(const std::string& content) {
        fs::create_directories(folder_);
        std::ofstream(folder_ / "registry.json", std::ios::binary) << content;
    }
    // A file that can't be opened gives an empty string.
    std::string readFile() const {
        std::ifstream in(folder_ / "registry.json", std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }

    std::optional<TemporaryConfigHome> temporary_;
    fs::path home_, folder_;
    std::string savedXdg_;
    bool hadXdg_ = false;
};

}  // namespace

TEST_F(RegistryTest, MissingKeyDoesNotOpen) {
    HKEY key = reinterpret_cast<HKEY>(1);
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, kKey, 0, KEY_QUERY_VALUE, &key),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(key, nullptr);
    EXPECT_FALSE(fs::exists(folder_));
}

TEST_F(RegistryTest, ValuesRoundTripThroughTheFile) {
    HKEY key = create();
    ASSERT_NE(key, nullptr);
    EXPECT_TRUE(fs::is_directory(folder_));
    EXPECT_EQ(query(key, "globals"), "error " + std::to_string(ERROR_FILE_NOT_FOUND));

    // The value is itself JSON text with quotes, so it has to be escaped when stored as a string
    // inside the outer object.
    const std::string globals = R"({"MouseWheel Sensitivity":0,"Hide Mouse":1})";
    ASSERT_EQ(set(key, "globals", globals), ERROR_SUCCESS);
    ASSERT_EQ(set(key, "Path", "/data/Quavorine"), ERROR_SUCCESS);
    ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);

    // The file is one JSON object of strings, and no temporary file is left.
    cJSON* root = cJSON_Parse(readFile().c_str());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(cJSON_GetArraySize(root), 2);
    EXPECT_STREQ(cJSON_GetObjectItem(root, "globals")->valuestring, globals.c_str());
    EXPECT_STREQ(cJSON_GetObjectItem(root, "Path")->valuestring, "/data/Quavorine");
    cJSON_Delete(root);
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder_)) ++entries;
    EXPECT_EQ(entries, 1);

    // A second open reads what the first wrote; names compare without case.
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key), ERROR_SUCCESS);
    EXPECT_EQ(query(key, "GLOBALS"), globals);
    EXPECT_EQ(query(key, "path"), "/data/Quavorine");
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);

    // Rewriting one value keeps the other.
    key = create();
    // The name differs in case from the stored one, yet the old value must be replaced and not
    // joined by a second entry.
    ASSERT_EQ(set(key, "GLOBALS", "{}"), ERROR_SUCCESS);
    EXPECT_EQ(query(key, "globals"), "{}");
    EXPECT_EQ(query(key, "Path"), "/data/Quavorine");
    RegCloseKey(key);
}

TEST_F(RegistryTest, SizedQueries) {
    HKEY key = create();
    ASSERT_EQ(set(key, "Path", "abcdef"), ERROR_SUCCESS);

    DWORD type = REG_NONE, size = 0;
    ASSERT_EQ(RegQueryValueEx(key, "Path", &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(size, 7u);  // the zero byte included

    char small[6];
    std::memset(small, 'x', sizeof small);
    size = sizeof small;
    EXPECT_EQ(RegQueryValueEx(key, "Path", nullptr, reinterpret_cast<BYTE*>(small), &size),
              ERROR_MORE_DATA);
    EXPECT_EQ(size, 7u);
    EXPECT_EQ(std::string(small, sizeof small), "xxxxxx");  // nothing copied

    char exact[7];
    size = sizeof exact;
    ASSERT_EQ(RegQueryValueEx(key, "Path", nullptr, reinterpret_cast<BYTE*>(exact), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(size, 7u);
    EXPECT_STREQ(exact, "abcdef");

    // The text ends at the first zero byte within the given size; an empty text is 1 byte.
    const BYTE withZero[] = {'a', 'b', 0, 'c'};
    ASSERT_EQ(RegSetValueEx(key, "Path", REG_SZ, withZero, sizeof withZero), ERROR_SUCCESS);
    EXPECT_EQ(query(key, "Path"), "ab");
    const BYTE noZero[] = {'x', 'y'};
    ASSERT_EQ(RegSetValueEx(key, "Path", REG_SZ, noZero, sizeof noZero), ERROR_SUCCESS);
    EXPECT_EQ(query(key, "Path"), "xy");
    ASSERT_EQ(RegSetValueEx(key, "Path", REG_SZ, nullptr, 0), ERROR_SUCCESS);
    size = 0;
    EXPECT_EQ(RegQueryValueEx(key, "Path", nullptr, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 1u);

    // Only strings, and nothing that would overflow the file cap.
    const DWORD number = 5;
    EXPECT_EQ(RegSetValueEx(key, "n", 4, reinterpret_cast<const BYTE*>(&number), 4),
              ERROR_INVALID_PARAMETER);
    const std::string huge(kMaxRegistryFileSize, 'h');
    EXPECT_EQ(set(key, "huge", huge), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(query(key, "huge"), "error " + std::to_string(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(query(key, "Path"), "");
    EXPECT_EQ(RegQueryValueEx(key, "Path", nullptr, reinterpret_cast<BYTE*>(exact), nullptr),
              ERROR_INVALID_PARAMETER);
    RegCloseKey(key);
}

TEST_F(RegistryTest, HandlesAndAccess) {
    HKEY readOnly = nullptr;
    RegCloseKey(create());
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, kKey, 0, KEY_QUERY_VALUE, &readOnly), ERROR_SUCCESS);
    EXPECT_EQ(set(readOnly, "globals", "{}"), ERROR_ACCESS_DENIED);
    HKEY writeOnly = create(KEY_SET_VALUE);
    EXPECT_EQ(set(writeOnly, "globals", "{}"), ERROR_SUCCESS);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueEx(writeOnly, "globals", nullptr, nullptr, &size), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegCloseKey(readOnly), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(writeOnly), ERROR_SUCCESS);
    // Closed, foreign and root handles hold no values.
    EXPECT_EQ(RegCloseKey(readOnly), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegQueryValueEx(readOnly, "globals", nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegQueryValueEx(HKEY_CURRENT_USER, "globals", nullptr, nullptr, &size),
              ERROR_INVALID_HANDLE);
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyEx(readOnly, "SOFTWARE\\x", 0, KEY_READ, &key), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, kKey, 1, KEY_READ, &key), ERROR_INVALID_PARAMETER);
}

TEST_F(RegistryTest, KeyPathsThatLeaveTheConfigHomeAreRefused) {
    const char* refused[] = {
            "SOFTWARE",
            "SOFTWARE\\",
            "SOFTWARE\\..\\x",
            "SOFTWARE\\a\\.\\b",
            "SOFTWARE\\a\\\\b",
            "SOFTWARE\\a/b",
            "SOFTWARE\\/etc",
            "HARDWARE\\x",
            "Brindlex\\Quavorine",
            "",
    };
    for (const char* path : refused) {
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, path, KEY_ALL_ACCESS, &key),
                  ERROR_INVALID_PARAMETER)
                << path;
        EXPECT_EQ(key, nullptr);
    }
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, nullptr, KEY_ALL_ACCESS, &key),
              ERROR_INVALID_PARAMETER);
    EXPECT_TRUE(fs::is_empty(home_));
    // The first component is "SOFTWARE" in any case.
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "software\\Brindlex\\Quavorine", KEY_ALL_ACCESS,
                             &key),
              ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_TRUE(fs::is_directory(folder_));
}

TEST_F(RegistryTest, ConfigHomeLookup) {
    // The lookup order is the program's own variable, then XDG_CONFIG_HOME, then .config under
    // HOME.
    EXPECT_EQ(configHome(), home_);
    ::unsetenv("QUAVORINE_CONFIG_HOME");
    ::setenv("XDG_CONFIG_HOME", (home_ / "xdg").c_str(), 1);
    EXPECT_EQ(configHome(), home_ / "xdg");
    ::setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
    // A relative XDG path is skipped and the lookup goes on to HOME. Where HOME is unset or empty,
    // there is nothing to compare with.
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home) {
        EXPECT_EQ(configHome(), fs::path(home) / ".config");
    }
    ::setenv("QUAVORINE_CONFIG_HOME", "", 1);  // empty counts as unset
    // XDG_CONFIG_HOME still holds the relative path here, so the empty variable again leads to the
    // folder under HOME.
    if (home != nullptr && *home) {
        EXPECT_EQ(configHome(), fs::path(home) / ".config");
    }
}

// A file that is there but does not read holds no values and is never rewritten: a write is
// refused and every byte of it stays (it may hold "Path" and values a later version wrote).
TEST_F(RegistryTest, BadFilesHoldNoValuesAndAreLeftAlone) {
    std::string deep(5000, '[');
    const std::string bad[] = {
            "",
            "not json",
            "[\"globals\", \"x\"]",
            "\"globals\"",
            R"({"globals": "unterminated)",
            R"({"Path": "/data", "globals": "{}",})",  // one syntax error
            deep,
            std::string(kMaxRegistryFileSize, ' ') + R"({"Path": "/data"})",  // over the cap
            std::string("\xff\xfe\x00\x01garbage", 11),
    };
    for (const std::string& content : bad) {
        writeFile(content);
        HKEY key = create();
        EXPECT_EQ(query(key, "globals"), "error " + std::to_string(ERROR_FILE_NOT_FOUND))
                << content.substr(0, 40);
        EXPECT_EQ(set(key, "globals", "{}"), ERROR_ACCESS_DENIED) << content.substr(0, 40);
        RegCloseKey(key);
        EXPECT_TRUE(readFile() == content) << content.substr(0, 40);
    }
}

// A readable file whose members are not all string values: those are no values, but a write keeps
// them as they were.
TEST_F(RegistryTest, MembersThatAreNoValuesAreKeptByWrites) {
    writeFile(R"({"globals": 5, "Path": null, "nested": {"x": 1}})");
    HKEY key = create();
    EXPECT_EQ(query(key, "globals"), "error " + std::to_string(ERROR_FILE_NOT_FOUND));
    ASSERT_EQ(set(key, "globals", "{}"), ERROR_SUCCESS);
    EXPECT_EQ(query(key, "globals"), "{}");
    RegCloseKey(key);
    cJSON* root = cJSON_Parse(readFile().c_str());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(cJSON_GetArraySize(root), 4);  // globals 5, Path, nested, globals "{}"
    EXPECT_TRUE(cJSON_IsNull(cJSON_GetObjectItem(root, "Path")));
    EXPECT_TRUE(cJSON_IsObject(cJSON_GetObjectItem(root, "nested")));
    cJSON_Delete(root);
}

TEST_F(RegistryTest, FirstOfEachNameCountsAndTheRestIsKept) {
    writeFile(R"({"Path": 3, "PATH": "/first", "path": "/second", "globals": "{}"})");
    HKEY key = create();
    EXPECT_EQ(query(key, "Path"), "/first");
    ASSERT_EQ(set(key, "path", "/new"), ERROR_SUCCESS);
    ASSERT_EQ(set(key, "other", "1"), ERROR_SUCCESS);
    EXPECT_EQ(query(key, "Path"), "/new");
    RegCloseKey(key);
    cJSON* root = cJSON_Parse(readFile().c_str());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(cJSON_GetArraySize(root), 5);
    EXPECT_STREQ(cJSON_GetArrayItem(root, 1)->string, "PATH");  // the file's own spelling
    EXPECT_STREQ(cJSON_GetArrayItem(root, 1)->valuestring, "/new");
    EXPECT_STREQ(cJSON_GetArrayItem(root, 2)->valuestring, "/second");
    cJSON_Delete(root);
}

TEST_F(RegistryTest, FilesThatAreNotPlainFilesAreNeverReplaced) {
    // A pipe must not block the reader; a pipe, a folder or a link stays what it is.
    fs::create_directories(folder_);
    const fs::path file = folder_ / "registry.json";
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    HKEY key = create();
    EXPECT_EQ(query(key, "globals"), "error " + std::to_string(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(set(key, "globals", "{}"), ERROR_ACCESS_DENIED);
    EXPECT_TRUE(fs::is_fifo(file));
    fs::remove(file);
    fs::create_directory(file);
    EXPECT_EQ(query(key, "globals"), "error " + std::to_string(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(set(key, "globals", "{}"), ERROR_ACCESS_DENIED);
    EXPECT_TRUE(fs::is_directory(file));
    fs::remove(file);
    ASSERT_EQ(::symlink((home_ / "elsewhere.json").c_str(), file.c_str()), 0);  // dangling
    EXPECT_EQ(set(key, "globals", "{}"), ERROR_ACCESS_DENIED);
    EXPECT_TRUE(fs::is_symlink(file));
    EXPECT_FALSE(fs::exists(home_ / "elsewhere.json"));
    RegCloseKey(key);
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder_)) ++entries;
    EXPECT_EQ(entries, 1);  // the refused writes left no temporary file
}

// A registry.json that is a link, as dotfile managers make: reads go through it, and a write
// replaces the file it ends at, beside that file, keeping the link, when every link and that file
// are the user's and that file is a plain file. Any other link is refused and left as it is.
class RegistryLinkTest : public RegistryTest {
protected:
    // The key's folder with no registry.json yet, and the user's dotfiles folder holding the
    // file the links end at.
    void fresh() {
        std::error_code ec;
        fs::remove_all(folder_, ec);
        fs::remove_all(dotfiles(), ec);
        fs::create_directories(folder_);
        fs::create_directories(dotfiles());
        std::ofstream(target()) << R"({"Path": "/kept"})";
        ::chmod(target().c_str(), 0640);
    }
    fs::path file() const { return folder_ / "registry.json"; }
    fs::path dotfiles() const { return home_ / "dotfiles"; }
    fs::path target() const { return dotfiles() / "registry.json"; }
    std::string targetText() const {
        std::ifstream in(target(), std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    static int entries(const fs::path& folder) {
        int n = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder)) ++n;
        return n;
    }
    static void link(const std::string& text, const fs::path& at) {
        ASSERT_EQ(::symlink(text.c_str(), at.c_str()), 0) << at;
    }
};

TEST_F(RegistryLinkTest, TheUsersLinkStaysAndTheFileItEndsAtIsReplaced) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> links;  // text, where (below home)
    };
    const std::vector<Case> cases = {
            {"relative", {{"../../dotfiles/registry.json", "Brindlex/Quavorine/registry.json"}}},
            {"absolute", {{"", "Brindlex/Quavorine/registry.json"}}},  // "": the file's path
            {"a chain",
             {{"../../dotfiles/middle.json", "Brindlex/Quavorine/registry.json"},
              {"registry.json", "dotfiles/middle.json"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        for (const auto& [text, at] : c.links)
            link(text.empty() ? target().string() : text, home_ / at);
        HKEY key = create();
        EXPECT_EQ(query(key, "Path"), "/kept");
        ASSERT_EQ(set(key, "globals", R"({"a":1})"), ERROR_SUCCESS);
        EXPECT_EQ(query(key, "globals"), R"({"a":1})");
        RegCloseKey(key);
        EXPECT_TRUE(fs::is_symlink(file()));
        cJSON* root = cJSON_Parse(targetText().c_str());
        ASSERT_NE(root, nullptr);
        EXPECT_STREQ(cJSON_GetStringValue(cJSON_GetObjectItem(root, "Path")), "/kept");
        EXPECT_STREQ(cJSON_GetStringValue(cJSON_GetObjectItem(root, "globals")), R"({"a":1})");
        cJSON_Delete(root);
        struct stat info {};
        ASSERT_EQ(::stat(target().c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0640u);  // the file keeps its own mode
        // No temporary file is left beside the link or the file.
        EXPECT_EQ(entries(folder_), 1);
        EXPECT_EQ(entries(dotfiles()), static_cast<int>(c.links.size()));
    }
}

TEST_F(RegistryLinkTest, OtherLinksAreRefusedAndLeftAsTheyAre) {
    // Only root can give a file to another user; as anyone else those cases are left out.
    const bool root = ::geteuid() == 0;
    const uid_t other = 65534;
    enum class Kind { ToFolder, ToFifo, TooManyLinks, FileOfOther, LinkOfOther };
    struct Case {
        const char* what;
        Kind kind;
    };
    const std::vector<Case> cases = {
            {"to a folder", Kind::ToFolder},
            {"to a fifo", Kind::ToFifo},
            {"through too many links", Kind::TooManyLinks},
            {"to a file of another user", Kind::FileOfOther},
            {"a link of another user", Kind::LinkOfOther},
    };
    for (const Case& c : cases) {
        if (!root && (c.kind == Kind::FileOfOther || c.kind == Kind::LinkOfOther)) continue;
        SCOPED_TRACE(c.what);
        fresh();
        const std::string before = targetText();
        switch (c.kind) {
            case Kind::ToFolder:
                fs::create_directory(dotfiles() / "folder");
                link((dotfiles() / "folder").string(), file());
                break;
            case Kind::ToFifo:
                ASSERT_EQ(::mkfifo((dotfiles() / "fifo").c_str(), 0600), 0);
                link((dotfiles() / "fifo").string(), file());
                break;
            case Kind::TooManyLinks: {
                fs::path next = target();
                for (int i = 0; i < 9; ++i) {
                    const fs::path at = dotfiles() / ("link" + std::to_string(i));
                    link(next.string(), at);
                    next = at;
                }
                link(next.string(), file());
                break;
            }
            case Kind::FileOfOther:
            case Kind::LinkOfOther: {
                link(target().string(), file());
                const fs::path given = c.kind == Kind::FileOfOther ? target() : file();
                ASSERT_EQ(::lchown(given.c_str(), other, static_cast<gid_t>(-1)), 0);
                break;
            }
        }
        HKEY key = create();
        EXPECT_EQ(set(key, "globals", "{}"), ERROR_ACCESS_DENIED);
        RegCloseKey(key);
        EXPECT_TRUE(fs::is_symlink(file()));
        EXPECT_EQ(targetText(), before);
        EXPECT_EQ(entries(folder_), 1);
    }
}
