// The preset box's menu and file commands of the product editor: the presets folders as a menu
// tree beside the programs, the menu's choice, the bank and preset files and the setup page's
// credits.
//
// The top menu lists the named programs (a program named "-" is empty and not listed), a
// separator, then the presets folders' entries. Because empty programs are left out, an entry's
// position is not its program's number: topEntryPrograms_ maps every top entry to its program
// (-1 for the separator and the folders' entries), and choosing, check marks and renaming all go
// through it. A preset file at the top level is loaded into the current program.
//
// Choosing an entry of a submenu copies the folder or bank that holds it into the programs and
// selects the program at the entry's position; choosing again from the source last copied only
// selects. The source is known by its path, so it is recognised across rebuilds of the tree. The
// menu holds names and paths only: the chosen file (a bank, or every preset of a folder) is read
// when chosen, and a file that no longer reads changes nothing. A rebuild asked for while a
// submenu reports its own choice waits for the next idle: the menu that is calling must not be
// emptied under it.
//
// A state load (the host's, on any thread) renames the programs: the whole menu is rebuilt, at
// once on the UI thread, else at the next idle; an entry chosen from a menu built before the load
// selects nothing.
#include "editor/PlugEd.h"

#include "core/PlugBaseJSON.h"
#include "core/PreferenceStore.h"
#include "core/StateDocument.h"
#include "dsp/Plug.h"
#include "editor/OptionMenus.h"
#include "editor/PresetFolder.h"
#include "editor/SetupWindow.h"
#include "platform/vstgui/CFileSelector.h"

#include <cJSON.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <vector>

namespace {

constexpr char kEmptyProgramName[] = "-";
constexpr char kImportedName[] = "Imported";
constexpr size_t kPathBufferSize = 4096;

}  // namespace

// ---------------------------------------------------------------------------------------------
// The menu

int32_t PlugEd::topEntryOfProgram(int32_t program) const {
    for (size_t i = 0; i < topEntryPrograms_.size(); ++i)
        if (topEntryPrograms_[i] == program) return static_cast<int32_t>(i);
    return -1;
}

void PlugEd::showProgramInPresetMenu() {
    auto* menu = dynamic_cast<CPresetMenu*>(presetMenu_);
    if (menu == nullptr) return;
    char name[kProgramNameSize] = {};
    plug_->getProgramName(name);
    menu->setDisplayText(name);
    menu->selectNodeEntry(presetTree_, topEntryOfProgram(plug_->getProgram()));
    menu->setValue(-1);
}

void PlugEd::rebuildPresetMenu() {
    auto* menu = dynamic_cast<CPresetMenu*>(presetMenu_);
    if (menu == nullptr) return;
    if (inMenuChoice_) {
        presetRebuildPending_ = true;
        return;
    }
    presetRebuildPending_ = false;
    menu->removeAllEntry();
    freePresetTree();
    presetTree_ = cJSON_CreateObject();
    menu->setNode(presetTree_);
    for (int32_t i = 0; i < kNumPrograms; ++i) {
        char name[kProgramNameSize] = {};
        plug_->getProgramNameIndexed(0, i, name);
        if (std::strcmp(name, kEmptyProgramName) == 0) continue;
        menu->addEntry(name);
        topEntryPrograms_.push_back(i);
    }
    menu->addSeparator();
    topEntryPrograms_.push_back(-1);
    topFolderStart_ = static_cast<int32_t>(topEntryPrograms_.size());
    menuStateLoads_ = stateLoads_.load(std::memory_order_acquire);
    PresetScan scan;
    buildPresetTree(presetTree_, menu, this, getPresetsFolders(getPreferences()), scan);
    presetSources_ = std::move(scan.sources);
    topEntryPrograms_.resize(static_cast<size_t>(menu->getNbEntries()), -1);
    menu->setValue(-1);
    menu->setDisplayText("None");
    showProgramInPresetMenu();
}

void PlugEd::freePresetTree() {
    if (presetTree_ != nullptr) cJSON_Delete(presetTree_);
    presetTree_ = nullptr;
    presetSources_.clear();
    topEntryPrograms_.clear();
    topFolderStart_ = 0;
}

void PlugEd::presetMenuChoice(CControl* control) {
    auto* menu = dynamic_cast<CJSONMenu*>(control);
    if (menu == nullptr) return;
    const int32_t index = menu->getCurrentIndex(true);
    inMenuChoice_ = true;
    if (menuStateLoads_ != stateLoads_.load(std::memory_order_acquire)) {
        // The programs were replaced by a state load after the menu was built: the entry chosen
        // names what was there before, so it selects nothing; the menu is rebuilt instead.
        refreshPresetMenuAfterStateLoad();
    } else if (menu->getNode() != nullptr && menu->getNode() == presetTree_) {
        if (index >= 0 && static_cast<size_t>(index) < topEntryPrograms_.size()) {
            if (const int32_t program = topEntryPrograms_[static_cast<size_t>(index)];
                program >= 0) {
                plug_->setProgram(program);
            } else if (index >= topFolderStart_) {
                const cJSON* member = cJSON_GetArrayItem(presetTree_, index - topFolderStart_);
                if (cJSON_IsString(member))  // a preset file, read now
                    if (const JsonTree document = readStateFile(member->valuestring))
                        loadPresetDocument(document.get());
            }
        }
    } else {
        selectPreset(menu->getNode(), index);
    }
    inMenuChoice_ = false;
    showProgramInPresetMenu();
    invalidFrame();
}

void PlugEd::refreshPresetMenuAfterStateLoad() {
    loadedSource_.clear();  // the programs no longer hold the source copied last
    if (presetMenu_ == nullptr) menuStateLoads_ = stateLoads_.load(std::memory_order_acquire);
    rebuildPresetMenu();
}

void PlugEd::selectPreset(const cJSON* node, int32_t index) {
    const auto source = presetSources_.find(node);
    if (node == nullptr || source == presetSources_.end()) return;
    if (source->second.path != loadedSource_) {
        // The documents are read now, all of them before any program changes: a file that no
        // longer reads refuses the whole copy.
        std::vector<std::pair<std::string, const cJSON*>> programs;
        JsonTree bank;
        std::vector<JsonTree> presets;
        if (source->second.bank) {
            bank = readStateFile(source->second.path);
            if (!bank || !cJSON_IsArray(findMember(bank.get(), "presets"))) return;
            for (const PresetMenuEntry& e : bankPrograms(bank.get(), false))
                programs.emplace_back(e.name, e.node);
        } else {
            // Only the folder's presets become programs: a sub-folder or a bank inside a folder
            // is a submenu, and the menu order puts those after the presets.
            DocumentCost spent;
            for (const cJSON* member = node->child;
                 member != nullptr && programs.size() < static_cast<size_t>(kNumPrograms);
                 member = member->next) {
                if (!cJSON_IsString(member)) continue;
                JsonTree document =
                        readStateFile(member->valuestring, kFolderChoiceAllowance, spent);
                if (!document) return;
                programs.emplace_back(member->string != nullptr ? member->string : "",
                                      document.get());
                presets.push_back(std::move(document));
            }
        }
        int32_t j = 0;
        for (const auto& [name, program] : programs) {
            if (j >= kNumPrograms) break;
            // A bank's mark holds for its programs; a preset carries its own.
            plug_->readStateVersion(bank ? bank.get() : program);
            if (plug_->loadProgramJSON(program, j)) plug_->setProgramNameIndexed(name.c_str(), j);
            ++j;
        }
        for (; j < kNumPrograms; ++j) plug_->setProgramNameIndexed(kEmptyProgramName, j);
        loadedSource_ = source->second.path;
        rebuildPresetMenu();
    }
    if (index >= 0 && index < kNumPrograms) plug_->setProgram(index);
    showProgramInPresetMenu();
    invalidFrame();
}

void PlugEd::loadPresetDocument(const cJSON* document) {
    const int32_t current = plug_->getProgram();
    plug_->readStateVersion(document);
    if (!plug_->loadProgramJSON(document, current)) return;  // refused: name and values stay
    const cJSON* name = findMember(document, "name");
    plug_->setProgramNameIndexed(cJSON_IsString(name) ? name->valuestring : kImportedName, current);
    plug_->setProgram(current);
    rebuildPresetMenu();
    showProgramInPresetMenu();
}

// ---------------------------------------------------------------------------------------------
// Files

bool PlugEd::chooseFile(const char* initialPath, std::string& chosen, bool load, const char* title,
                        const char* extension) {
    VstFileType type;
    std::strncpy(type.macType, extension, sizeof type.macType - 1);
    std::strncpy(type.dosType, extension, sizeof type.dosType - 1);
    std::strncpy(type.unixType, extension, sizeof type.unixType - 1);
    std::strncpy(type.mimeType1, extension, sizeof type.mimeType1 - 1);
    VstFileSelect request;
    request.command = load ? kVstFileLoad : kVstFileSave;
    request.type = kVstFileType;
    request.nbFileTypes = 1;
    request.fileTypes = &type;
    std::strncpy(request.title, title, sizeof request.title - 1);
    std::string initial(initialPath);
    request.initialPath = initial.data();
    std::vector<char> path(kPathBufferSize, 0);
    request.returnPath = path.data();
    request.sizeReturnPath = static_cast<VstInt32>(path.size());
    CFileSelector selector(plug_);
    if (selector.run(&request) != 1) return false;
    chosen = path.data();
    return !chosen.empty();
}

void PlugEd::fileCommand(int32_t tag, CControl* control) {
    if (control == nullptr || control->getValue() != 1.0f) return;  // the release is ignored
    std::string path;
    switch (tag) {
        case kGUISave:
            if (chooseFile("~/Desktop/Quavorine bank.qvb", path, false,
                           "Choose destination filename", kBankExtension))
                saveStateFile(path, false);
            return;
        case kGUISavePreset:
            if (chooseFile("~/Desktop/Quavorine Preset.qvi", path, false,
                           "Choose destination filename", kPresetExtension))
                saveStateFile(path, true);
            return;
        case kGUILoad:
            if (chooseFile("~/Desktop", path, true, "Select preset bank", kBankExtension))
                loadBankFile(path);
            return;
        case kGUILoadPreset:
            if (chooseFile("~/Desktop", path, true, "Select preset file", kPresetExtension))
                if (JsonTree document = readStateFile(path)) loadPresetDocument(document.get());
            return;
        default: return;
    }
}

void PlugEd::saveStateFile(const std::string& path, bool preset) {
    if (writeStateFile(*plug_, path, preset, false)) return;
    // The user believes the file is there: the preset box says it is not, until the program
    // is next shown.
    auto* menu = dynamic_cast<CPresetMenu*>(presetMenu_);
    if (menu == nullptr) return;
    const std::string line = "Not saved: " + std::filesystem::path(path).filename().string();
    menu->setDisplayText(line.c_str());
}

void PlugEd::loadBankFile(const std::string& path) {
    const JsonTree document = readStateFile(path);
    if (!document || !cJSON_IsArray(findMember(document.get(), "presets")))
        return;  // not a bank: nothing changes
    int32_t j = 0;
    for (const PresetMenuEntry& e : bankPrograms(document.get(), true)) {
        if (j >= kNumPrograms) break;
        plug_->readStateVersion(document.get());  // the bank's mark holds for its programs
        if (plug_->loadProgramJSON(e.node, j)) plug_->setProgramNameIndexed(e.name.c_str(), j);
        ++j;
    }
    for (; j < kNumPrograms; ++j) plug_->setProgramNameIndexed(kEmptyProgramName, j);
    loadedSource_.clear();  // nothing in the menu is this bank
    rebuildPresetMenu();
    plug_->setProgram(0);
    showProgramInPresetMenu();
    invalidFrame();
}

bool PlugEd::showCredits() {
    auto* setup = dynamic_cast<SetupWindow*>(firstControl(kGUIPrefsChange));
    if (setup == nullptr) return false;
    setup->setPage(-1);
    return true;
}

void PlugEd::scanPresetFolder(const char* path) { (void)path; }
