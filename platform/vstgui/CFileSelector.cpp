#include "platform/vstgui/CFileSelector.h"

#include "platform/vstgui/Providers.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// A fixed-size text field up to its first zero (or its end).
std::string fieldText(const char* field, size_t size) {
    size_t n = 0;
    while (n < size && field[n] != 0) ++n;
    return std::string(field, n);
}

bool isFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

std::string expandHome(const std::string& path) {
    if (path.empty() || path[0] != '~' || (path.size() > 1 && path[1] != '/')) return path;
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0') return path;
    const std::string base(home);
    static const std::string kDesktop = "~/Desktop";
    if (path.compare(0, kDesktop.size(), kDesktop) == 0 &&
        (path.size() == kDesktop.size() || path[kDesktop.size()] == '/')) {
        const std::string desktop = base + "/Desktop";
        return (isFolder(desktop) ? desktop : base) + path.substr(kDesktop.size());
    }
    return base + path.substr(1);
}

VstInt32 CFileSelector::run(VstFileSelect* request) {
    (void)effect;
    if (request == nullptr ||
        (request->command != kVstFileLoad && request->command != kVstFileSave))
        return 0;
    if (request->returnPath == nullptr || request->sizeReturnPath <= 0) return 0;
    IFileSelectorProvider* provider = getFileSelectorProvider();
    if (provider == nullptr) return 0;
    CFileSelectorRequest question;
    question.save = request->command == kVstFileSave;
    question.title = fieldText(request->title, sizeof request->title);
    if (request->initialPath != nullptr) question.initialPath = expandHome(request->initialPath);
    if (request->fileTypes != nullptr)
        for (VstInt32 i = 0; i < request->nbFileTypes; ++i) {
            const VstFileType& type = request->fileTypes[i];
            std::string extension = fieldText(type.dosType, sizeof type.dosType);
            if (extension.empty()) extension = fieldText(type.unixType, sizeof type.unixType);
            if (!extension.empty()) question.extensions.push_back(extension);
        }
    const std::optional<std::string> path = provider->selectFile(question);
    if (!path || path->empty() || path->size() + 1 > static_cast<size_t>(request->sizeReturnPath))
        return 0;
    std::memcpy(request->returnPath, path->c_str(), path->size() + 1);
    return 1;
}
