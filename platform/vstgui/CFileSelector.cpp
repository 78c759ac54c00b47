#include "platform/vstgui/CFileSelector.h"

#include "platform/vstgui/Providers.h"

#include <cstring>
#include <string>

namespace {

// A fixed-size text field up to its first zero (or its end).
std::string fieldText(const char* field, size_t size) {
    size_t n = 0;
    while (n < size && field[n] != 0) ++n;
    return std::string(field, n);
}

}  // namespace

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
    if (request->initialPath != nullptr) question.initialPath = request->initialPath;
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
