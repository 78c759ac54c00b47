#include "platform/win/Registry.h"

#include <cJSON.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/win/CappedFile.h"
#include "platform/win/SafeFile.h"

namespace win {

// The folder is worked out once, at opening, so a later change of the environment does not move an
// open key.
struct RegistryKey {
    std::filesystem::path folder;
    REGSAM access = 0;
};

namespace {

// Only its address matters. It is not in the live set: closing it succeeds without deleting
// anything, while queries and sets refuse it.
RegistryKey rootKey;

// Live handles, so that a stale or foreign handle is refused, not followed.
std::mutex& handleMutex() {
    // Allocated and never deleted, so it stays usable while static objects are being destroyed.
    static std::mutex* m = new std::mutex;
    return *m;
}
std::set<HKEY>& liveHandles() {
    static std::set<HKEY>* s = new std::set<HKEY>;
    return *s;
}
bool isLive(HKEY key) {
    std::lock_guard lock(handleMutex());
    // Compares the pointer value without following it, so a handle already closed can be asked
    // about.
    return liveHandles().count(key) != 0;
}

// Serialises read-modify-write of the files within the process.
std::mutex& fileMutex() {
    static std::mutex* m = new std::mutex;
    return *m;
}

const char* kFileName = "registry.json";

bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        // Folds ASCII letters only, whatever the locale; other bytes must match exactly.
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// The folder of HKEY_CURRENT_USER\<subKey>, or ERROR_INVALID_PARAMETER /
// ERROR_FILE_NOT_FOUND when the path is refused or no config home exists.
LONG keyFolder(const char* subKey, std::filesystem::path& out) {
    if (subKey == nullptr) return ERROR_INVALID_PARAMETER;
    std::vector<std::string_view> parts;
    std::string_view rest(subKey);
    while (true) {
        const std::size_t cut = rest.find('\\');
        // "SOFTWARE\A\B" gives three parts. A trailing backslash gives an empty last part, which
        // is refused below.
        parts.push_back(rest.substr(0, cut));
        if (cut == std::string_view::npos) break;
        rest.remove_prefix(cut + 1);
    }
    // "SOFTWARE" alone is refused too, as it would name the config home itself.
    if (parts.size() < 2 || !equalsNoCase(parts[0], "SOFTWARE")) return ERROR_INVALID_PARAMETER;
    const std::optional<std::filesystem::path> home = configHome();
    if (!home) return ERROR_FILE_NOT_FOUND;
    std::filesystem::path folder = *home;
    for (std::size_t i = 1; i < parts.size(); ++i) {
        const std::string_view p = parts[i];
        // Each component must be one plain folder name: ".." would climb out of the config home,
        // and appending a part that starts with "/" would replace the path built so far.
        if (p.empty() || p == "." || p == ".." || p.find('/') != std::string_view::npos)
            return ERROR_INVALID_PARAMETER;
        folder /= std::string(p);
    }
    out = std::move(folder);
    return ERROR_SUCCESS;
}

HKEY newHandle(std::filesystem::path folder, REGSAM access) {
    // The caller owns the handle until RegCloseKey deletes it.
    HKEY key = new RegistryKey{std::move(folder), access};
    std::lock_guard lock(handleMutex());
    liveHandles().insert(key);
    return key;
}

using Values = std::vector<std::pair<std::string, std::string>>;
using Tree = std::unique_ptr<cJSON, void (*)(cJSON*)>;

// The file's object as it stands: a new empty one when there is no file; null when a file is
// there but cannot be read (larger than the cap, no plain file, no JSON object, a dangling link).
Tree readTree(const std::filesystem::path& folder) {
    const std::filesystem::path file = folder / kFileName;
    struct stat info {};
    if (::lstat(file.c_str(), &info) != 0 && errno == ENOENT)
        return {cJSON_CreateObject(), cJSON_Delete};
    const std::optional<std::string> text = readFileCapped(file.string(), kMaxRegistryFileSize);
    if (!text) return {nullptr, cJSON_Delete};
    Tree root(cJSON_ParseWithLength(text->data(), text->size()), cJSON_Delete);
    if (!root || !cJSON_IsObject(root.get())) return {nullptr, cJSON_Delete};
    return root;
}

// The first string member of that name (without regard to case); null when there is none.
cJSON* findValue(cJSON* root, std::string_view name) {
    for (cJSON* item = root ? root->child : nullptr; item != nullptr; item = item->next)
        if (item->string != nullptr && cJSON_IsString(item) && item->valuestring != nullptr &&
            equalsNoCase(item->string, name))
            return item;
    return nullptr;
}

// The string members of the file's object, first of each name (without regard to case) only.
// Anything unreadable gives no values.
Values readValues(const std::filesystem::path& folder) {
    Values values;
    const Tree root = readTree(folder);
    for (const cJSON* item = root ? root->child : nullptr; item != nullptr; item = item->next) {
        if (item->string == nullptr || !cJSON_IsString(item) || item->valuestring == nullptr)
            continue;
        bool seen = false;
        for (const auto& v : values) seen = seen || equalsNoCase(v.first, item->string);
        if (!seen) values.emplace_back(item->string, item->valuestring);
    }
    return values;
}

// Links followed at most from the registry file to the file it stands for.
constexpr int kMaxLinks = 8;

// The file that a write replaces: the registry file itself, or, when it is a link (as dotfile
// managers make), the file at the end of its links, when every link and that file belong to the
// user and that file is a plain file; the link then stays as it is. None for any other link.
std::optional<std::filesystem::path> replacedFile(const std::filesystem::path& file) {
    std::filesystem::path at = file;
    for (int links = 0;; ++links) {
        struct stat info {};
        if (::lstat(at.c_str(), &info) != 0) {
            if (links == 0) return at;  // a new file (or one the write then refuses)
            return std::nullopt;        // a dangling link
        }
        if (!S_ISLNK(info.st_mode)) {
            if (links == 0) return at;  // the file itself, whatever it is (the write checks)
            if (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) return std::nullopt;
            return at;
        }
        if (info.st_uid != ::geteuid() || links == kMaxLinks) return std::nullopt;
        std::error_code ec;
        const std::filesystem::path next = std::filesystem::read_symlink(at, ec);
        if (ec || next.empty()) return std::nullopt;
        at = next.is_absolute() ? next : at.parent_path() / next;
    }
}

// The whole object into the file, through a temporary file beside the file it replaces, renamed
// over it when complete (never written through a link or anything else that stands at its name).
LONG writeTree(const std::filesystem::path& folder, const cJSON* root) {
    std::unique_ptr<char, void (*)(void*)> printed(cJSON_Print(root), std::free);
    if (!printed) return ERROR_ACCESS_DENIED;
    std::string text(printed.get());
    text += '\n';
    if (text.size() > kMaxRegistryFileSize) return ERROR_INVALID_PARAMETER;
    const std::optional<std::filesystem::path> target = replacedFile(folder / kFileName);
    if (!target) return ERROR_ACCESS_DENIED;
    PendingFile file(target->string(), 0600);
    file.write(text.data(), text.size());
    return file.commit() == WriteFault::None ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

}  // namespace

const HKEY HKEY_CURRENT_USER = &rootKey;

std::optional<std::filesystem::path> configHome() {
    const char* own = std::getenv("QUAVORINE_CONFIG_HOME");
    if (own != nullptr && *own != '\0') return std::filesystem::path(own);
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg != nullptr && *xdg == '/') return std::filesystem::path(xdg);
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != '\0') return std::filesystem::path(home) / ".config";
    if (const passwd* user = ::getpwuid(::getuid());
        user != nullptr && user->pw_dir != nullptr && *user->pw_dir)
        return std::filesystem::path(user->pw_dir) / ".config";
    return std::nullopt;
}

LONG RegOpenKeyEx(HKEY root, const char* subKey, DWORD options, REGSAM access, HKEY* result) {
    if (result == nullptr) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    // The result is already null here, so every later failure leaves the caller without a handle.
    if (root != HKEY_CURRENT_USER) return ERROR_INVALID_HANDLE;
    if (options != 0) return ERROR_INVALID_PARAMETER;
    std::filesystem::path folder;
    if (LONG error = keyFolder(subKey, folder); error != ERROR_SUCCESS) return error;
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) return ERROR_FILE_NOT_FOUND;
    *result = newHandle(std::move(folder), access);
    return ERROR_SUCCESS;
}

LONG RegCreateKeyEx(HKEY root, const char* subKey, REGSAM access, HKEY* result) {
    if (result == nullptr) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    if (root != HKEY_CURRENT_USER) return ERROR_INVALID_HANDLE;
    std::filesystem::path folder;
    if (LONG error = keyFolder(subKey, folder); error != ERROR_SUCCESS) return error;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // This test decides, not the error code above: a folder that already exists is a success.
    if (!std::filesystem::is_directory(folder, ec)) return ERROR_ACCESS_DENIED;
    *result = newHandle(std::move(folder), access);
    return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key) {
    if (key == HKEY_CURRENT_USER) return ERROR_SUCCESS;
    {
        std::lock_guard lock(handleMutex());
        // Looking up and removing are one step under the lock, so of two closes of one handle only
        // the first goes on to delete it.
        if (liveHandles().erase(key) == 0) return ERROR_INVALID_HANDLE;
    }
    delete key;
    return ERROR_SUCCESS;
}

LONG RegQueryValueEx(HKEY key, const char* name, DWORD* type, BYTE* data, DWORD* size) {
    if (key == HKEY_CURRENT_USER || !isLive(key)) return ERROR_INVALID_HANDLE;
    // KEY_READ (0x20019) contains this bit; KEY_WRITE (0x20006) does not, so a key opened with
    // KEY_WRITE alone cannot be queried.
    if ((key->access & KEY_QUERY_VALUE) == 0) return ERROR_ACCESS_DENIED;
    if (data != nullptr && size == nullptr) return ERROR_INVALID_PARAMETER;
    const std::string_view wanted = name != nullptr ? name : "";
    Values values;
    {
        std::lock_guard lock(fileMutex());
        values = readValues(key->folder);
    }
    for (const auto& [valueName, text] : values) {
        if (!equalsNoCase(valueName, wanted)) continue;
        const std::size_t needed = text.size() + 1;
        if (type != nullptr) *type = REG_SZ;
        if (size == nullptr) return ERROR_SUCCESS;
        // The buffer size must be saved before it is overwritten with the needed size. For "abc" 4
        // bytes are needed: room for 3 gives ERROR_MORE_DATA with size set to 4, room for 4 copies
        // the text and its zero.
        const DWORD room = *size;
        *size = static_cast<DWORD>(needed);
        if (data == nullptr) return ERROR_SUCCESS;
        if (room < needed) return ERROR_MORE_DATA;
        std::memcpy(data, text.c_str(), needed);
        return ERROR_SUCCESS;
    }
    return ERROR_FILE_NOT_FOUND;
}

LONG RegSetValueEx(HKEY key, const char* name, DWORD type, const BYTE* data, DWORD size) {
    if (key == HKEY_CURRENT_USER || !isLive(key)) return ERROR_INVALID_HANDLE;
    if ((key->access & KEY_SET_VALUE) == 0) return ERROR_ACCESS_DENIED;
    if (type != REG_SZ || (data == nullptr && size != 0)) return ERROR_INVALID_PARAMETER;
    if (size > kMaxRegistryFileSize) return ERROR_INVALID_PARAMETER;
    const char* bytes = reinterpret_cast<const char*>(data);
    const std::string text(bytes, size == 0 ? 0 : strnlen(bytes, size));
    const std::string valueName = name != nullptr ? name : "";

    std::lock_guard lock(fileMutex());
    std::error_code ec;
    if (!std::filesystem::is_directory(key->folder, ec)) return ERROR_ACCESS_DENIED;
    // A file that is there but cannot be read is left alone: rewriting it from nothing would lose
    // every value it holds ("Path" among them). The caller works without the value this run.
    Tree root = readTree(key->folder);
    if (!root) return ERROR_ACCESS_DENIED;
    cJSON* item = cJSON_CreateString(text.c_str());
    if (item == nullptr) return ERROR_ACCESS_DENIED;
    if (cJSON* old = findValue(root.get(), valueName)) {
        item->string = old->string;  // the member keeps its key as the file spells it
        old->string = nullptr;
        cJSON_ReplaceItemViaPointer(root.get(), old, item);
    } else
        cJSON_AddItemToObject(root.get(), valueName.c_str(), item);
    return writeTree(key->folder, root.get());
}

}  // namespace win
