#include "editor/PresetFolder.h"

#include "core/PlugBaseJSON.h"
#include "core/PreferenceStore.h"
#include "core/StateDocument.h"
#include "editor/OptionMenus.h"
#include "platform/win/CappedFile.h"
#include "platform/vst/AudioEffect.h"
#include "platform/win/ModuleFolder.h"
#include "platform/win/SafeFile.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>

namespace fs = std::filesystem;

namespace {

enum class EntryKind { Other, Folder, File };

struct Listed {
    std::string name;
    EntryKind kind;
};

// At most kMaxPresetFolderEntries entries of a folder, sorted by name; a symlink to a folder is
// no folder here, and anything that is neither a real folder nor a file (or a link to one) is
// left out.
std::vector<Listed> listFolder(const std::string& folder) {
    std::vector<Listed> listed;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return listed;
    for (std::size_t seen = 0; it != fs::directory_iterator() && seen < kMaxPresetFolderEntries;
         it.increment(ec), ++seen) {
        if (ec) break;
        const std::string name = it->path().filename().string();
        const fs::file_status own = it->symlink_status(ec);
        if (ec) {
            ec.clear();
            continue;
        }
        EntryKind kind = EntryKind::Other;
        if (fs::is_directory(own)) {
            kind = EntryKind::Folder;
        } else if (fs::is_regular_file(own)) {
            kind = EntryKind::File;
        } else if (fs::is_symlink(own)) {
            // A link may stand for a file (read through the capped reader); never for a folder.
            const fs::file_status target = it->status(ec);
            if (!ec && fs::is_regular_file(target)) kind = EntryKind::File;
            ec.clear();
        }
        if (kind != EntryKind::Other) listed.push_back({name, kind});
    }
    std::sort(listed.begin(), listed.end(),
              [](const Listed& a, const Listed& b) { return a.name < b.name; });
    return listed;
}

std::string extensionOf(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

// What is left of a budget once spent is taken from it.
DocumentAllowance allowanceLeft(const DocumentAllowance& budget, const DocumentCost& spent) {
    return {budget.text > spent.text ? budget.text - spent.text : 0,
            budget.values > spent.values ? budget.values - spent.values : 0};
}

constexpr DocumentAllowance kScanBudget{kMaxPresetScanText, kMaxPresetScanValues};

// Whether the scan has spent what it may read.
bool scanSpent(const PresetScan& scan) {
    const DocumentAllowance left = allowanceLeft(kScanBudget, scan.cost);
    return scan.bytes >= kMaxPresetScanBytes || left.text == 0 || left.values == 0;
}

// What the scan learnt of a file.
enum class FileRead {
    Document,  // it holds a document
    Refused,   // it cannot be read or holds none
    Unread,    // the scan had spent what it may read before it knew
};

// Reads a document file within what the scan may still read; the document when it holds one.
FileRead readDocument(const std::string& path, PresetScan& scan, JsonTree* document) {
    if (scanSpent(scan)) return FileRead::Unread;
    const std::size_t bytesLeft = kMaxPresetScanBytes - scan.bytes;
    const std::optional<std::string> bytes =
            win::readFileCapped(path, std::min(kMaxDefaultBankBytes, bytesLeft));
    if (!bytes) {
        // Past what is left of the scan's bytes, but within what one file may hold: not known.
        std::error_code ec;
        const std::uintmax_t size = fs::file_size(path, ec);
        const bool cutByScan = !ec && size > bytesLeft && size <= kMaxDefaultBankBytes;
        return cutByScan ? FileRead::Unread : FileRead::Refused;
    }
    if (bytes->empty()) return FileRead::Refused;
    scan.bytes += bytes->size();
    const DocumentAllowance left = allowanceLeft(kScanBudget, scan.cost);
    DocumentFault fault = DocumentFault::None;
    JsonTree tree = parseStateDocument(bytes->data(), bytes->size(), left, scan.cost, &fault);
    if (tree) {
        if (document != nullptr) *document = std::move(tree);
        return FileRead::Document;
    }
    const bool cutByScan =
            (fault == DocumentFault::TooLarge && left.text < kMaxDocumentText) ||
            (fault == DocumentFault::TooManyValues && left.values < kMaxDocumentValues);
    return cutByScan ? FileRead::Unread : FileRead::Refused;
}

CJSONMenu* newSubmenu(CJSONMenu* menu, CControlListener* listener, cJSON* node) {
    if (menu == nullptr) return nullptr;
    return new CJSONMenu(nullptr, menu->getTag(), listener, CRect(0, 0, 0, 0), node);
}

// Orders entries, adds them to the menu (releasing the scan's reference to each submenu) and
// their nodes to the parent, keyed by name.
void addInOrder(std::vector<PresetMenuEntry>& entries, cJSON* parent, CJSONMenu* menu) {
    std::stable_sort(entries.begin(), entries.end(), comparePresetEntries);
    for (PresetMenuEntry& e : entries) {
        if (menu != nullptr) {
            if (e.menu != nullptr)
                menu->addEntry(e.menu, e.name.c_str());
            else
                menu->addEntry(e.name.c_str());
        }
        if (e.menu != nullptr) e.menu->forget();
        cJSON_AddItemToObject(parent, e.name.c_str(), e.node);
    }
}

// A bank's object (and submenu): one member per named program, in menu order.
cJSON* bankNode(const cJSON* document, CJSONMenu* submenu) {
    cJSON* bank = cJSON_CreateObject();
    if (submenu != nullptr) submenu->setNode(bank);
    std::vector<PresetMenuEntry> programs = bankPrograms(document, false);
    for (PresetMenuEntry& program : programs) program.node = cJSON_CreateNull();
    addInOrder(programs, bank, submenu);
    return bank;
}

}  // namespace

int32_t presetLeadingNumber(const std::string& name) {
    const char* p = name.c_str();
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    int64_t n = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        n = std::min<int64_t>(n * 10 + (*p - '0'), int64_t{INT32_MAX} + 1);
    if (negative) return static_cast<int32_t>(-n);
    return static_cast<int32_t>(std::min<int64_t>(n, INT32_MAX));
}

bool comparePresetEntries(const PresetMenuEntry& a, const PresetMenuEntry& b) {
    if (a.isMenu != b.isMenu) return b.isMenu;
    const int32_t na = presetLeadingNumber(a.name);
    const int32_t nb = presetLeadingNumber(b.name);
    if (na != nb) return na < nb;
    return a.name.compare(b.name) < 0;  // bytes as unsigned values, a prefix first
}

std::string presetDisplayName(const std::string& fileName) {
    const std::size_t dot = fileName.rfind('.');
    return dot == std::string::npos ? fileName : fileName.substr(0, dot);
}

std::vector<PresetMenuEntry> bankPrograms(const cJSON* document, bool dropEmpty) {
    std::vector<PresetMenuEntry> programs;
    const cJSON* presets = document != nullptr ? findMember(document, "presets") : nullptr;
    if (!cJSON_IsArray(presets)) return programs;
    for (const cJSON* p = presets->child; p != nullptr && programs.size() < kMaxPresetFolderEntries;
         p = p->next) {
        const cJSON* name = findMember(p, "name");
        if (!cJSON_IsObject(p) || !cJSON_IsString(name)) continue;
        if (dropEmpty && std::strcmp(name->valuestring, "-") == 0) continue;
        programs.push_back({false, nullptr, name->valuestring, const_cast<cJSON*>(p)});
    }
    std::stable_sort(programs.begin(), programs.end(), comparePresetEntries);
    return programs;
}

void buildPresetTree(cJSON* parent, CJSONMenu* menu, CControlListener* listener,
                     const std::vector<std::string>& folders, PresetScan& scan, int32_t depth) {
    if (parent == nullptr) return;
    std::vector<PresetMenuEntry> entries;
    for (const std::string& folder : folders)
        for (const Listed& item : listFolder(folder)) {
            if (scan.entries >= kMaxPresetScanEntries) break;
            if (item.name.empty() || item.name[0] == '.') continue;
            const std::string path = win::joinPath(folder, item.name);
            const std::string name = presetDisplayName(item.name);
            if (item.kind == EntryKind::Folder) {
                if (depth + 1 > kMaxPresetDepth) continue;
                ++scan.entries;
                cJSON* node = cJSON_CreateObject();
                CJSONMenu* submenu = newSubmenu(menu, listener, node);
                scan.sources[node] = {path, false};
                buildPresetTree(node, submenu, listener, {path}, scan, depth + 1);
                entries.push_back({true, submenu, name, node});
                continue;
            }
            const std::string extension = extensionOf(item.name);
            if (extension == kPresetExtension) {
                // Read only to leave out what holds no document; listed unread once the scan
                // has spent what it may read.
                if (readDocument(path, scan, nullptr) == FileRead::Refused) continue;
                ++scan.entries;
                entries.push_back({false, nullptr, name, cJSON_CreateString(path.c_str())});
            } else if (extension == kBankExtension) {
                ++scan.entries;
                JsonTree document;
                readDocument(path, scan, &document);
                CJSONMenu* submenu = newSubmenu(menu, listener, nullptr);
                cJSON* node = bankNode(document.get(), submenu);
                scan.sources[node] = {path, true};
                entries.push_back({true, submenu, name, node});
            }
        }
    addInOrder(entries, parent, menu);
}

JsonTree readStateFile(const std::string& path) {
    const std::optional<std::string> bytes = win::readFileCapped(path, kMaxDefaultBankBytes);
    if (!bytes || bytes->empty()) return nullptr;
    DocumentFault fault = DocumentFault::None;
    return parseStateDocument(bytes->data(), bytes->size(), &fault);
}

JsonTree readStateFile(const std::string& path, const DocumentAllowance& budget,
                       DocumentCost& spent) {
    const DocumentAllowance left = allowanceLeft(budget, spent);
    if (left.text == 0 || left.values == 0) return nullptr;
    const std::optional<std::string> bytes = win::readFileCapped(path, kMaxDefaultBankBytes);
    if (!bytes || bytes->empty()) return nullptr;
    DocumentFault fault = DocumentFault::None;
    return parseStateDocument(bytes->data(), bytes->size(), left, spent, &fault);
}

namespace {

// Whether a path lies in the folder or below it, after links are resolved as far as they exist.
bool isInside(const fs::path& path, const std::string& folder) {
    if (folder.empty()) return false;
    std::error_code ec;
    const fs::path base = fs::weakly_canonical(folder, ec);
    if (ec) return false;
    const fs::path target = fs::weakly_canonical(path, ec);
    if (ec) return false;
    auto b = base.begin();
    auto t = target.begin();
    for (; b != base.end(); ++b, ++t) {
        if (b->empty() && std::next(b) == base.end()) break;  // a trailing "/"
        if (t == target.end() || *b != *t) return false;
    }
    return true;
}

}  // namespace

bool writeStateFile(AudioEffect& effect, const std::string& path, bool preset, bool makeFolder) {
    const fs::path target(path);
    if (path.empty() || !target.is_absolute() || !target.has_filename()) return false;
    if (isInside(target.parent_path(), getFactoryFolder())) return false;
    void* data = nullptr;
    const VstInt32 size = effect.getChunk(&data, preset);
    if (size <= 0 || data == nullptr) return false;
    if (makeFolder) {
        std::error_code ec;
        fs::create_directories(target.parent_path(), ec);
    }
    return win::writeFileSafely(path, data, static_cast<std::size_t>(size)) ==
           win::WriteFault::None;
}
