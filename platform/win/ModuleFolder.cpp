#include "platform/win/ModuleFolder.h"

#include <dlfcn.h>
#include <link.h>

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace win {

namespace {
char anchor;  // its address lies in this binary, whatever else is loaded
}  // namespace

std::string moduleFileName() {
    Dl_info info{};
    link_map* map = nullptr;
    // Returns 0 when no loaded object holds the address; on success map points to the loader's own
    // entry, which must not be freed.
    if (::dladdr1(static_cast<void*>(&anchor), &info, reinterpret_cast<void**>(&map),
                  RTLD_DL_LINKMAP) == 0)
        return {};
    std::error_code ec;
    // The main program's entry has no name; its path is the process image.
    if (map == nullptr || map->l_name == nullptr || map->l_name[0] == '\0') {
        std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
        return ec ? std::string() : exe.string();
    }
    std::filesystem::path file = std::filesystem::absolute(map->l_name, ec);
    if (ec) return {};
    // Resolves symbolic links; if that fails, the absolute path still serves.
    std::filesystem::path canonical = std::filesystem::weakly_canonical(file, ec);
    return (ec ? file : canonical).string();
}

std::string moduleFolder() {
    const std::string file = moduleFileName();
    if (file.empty()) return {};
    std::string folder = std::filesystem::path(file).parent_path().string();
    return folder.empty() ? std::string("/") : folder;
}

std::string dataHome() {
    const char* own = std::getenv("QUAVORINE_DATA_HOME");
    if (own != nullptr && *own != '\0') return own;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg != nullptr && *xdg == '/') return xdg;
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != '\0') return joinPath(home, ".local/share");
    if (const passwd* user = ::getpwuid(::getuid());
        user != nullptr && user->pw_dir != nullptr && *user->pw_dir)
        return joinPath(user->pw_dir, ".local/share");
    return {};
}

std::string joinPath(std::string_view folder, std::string_view name) {
    std::string path(folder);
    if (!path.empty() && path.back() != '/') path += '/';
    path += name;
    return path;
}

}  // namespace win
