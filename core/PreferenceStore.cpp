#include "core/PreferenceStore.h"

#include <cJSON.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "platform/vst/AudioEffect.h"
#include "platform/win/CappedFile.h"
#include "platform/win/ModuleFolder.h"
#include "platform/win/Registry.h"
#include "platform/win/Resources.h"

namespace {

using Json = std::unique_ptr<cJSON, void (*)(cJSON*)>;

Json parseObject(std::string_view text) {
    Json root(cJSON_ParseWithLength(text.data(), text.size()), cJSON_Delete);
    if (root && !cJSON_IsObject(root.get())) root.reset();
    return root;
}

// The first member of an object whose key equals the name without regard to case. The name is
// copied so that it is zero-terminated wherever it came from.
cJSON* member(cJSON* object, std::string_view name) {
    if (object == nullptr || !cJSON_IsObject(object)) return nullptr;
    const std::string key(name);
    if (key.find('\0') != std::string::npos) return nullptr;
    return cJSON_GetObjectItem(object, key.c_str());
}

// A JSON number as a 32-bit integer, saturated at the type's ends.
std::int32_t toInt32(const cJSON* number) {
    const double v = number->valuedouble;
    if (std::isnan(v)) return 0;
    if (v >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    if (v <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

cJSON* child(cJSON* object, int i) {
    if (object == nullptr || i < 0) return nullptr;
    return cJSON_GetArrayItem(object, i);
}

std::optional<std::string> printCompact(const cJSON* values) {
    std::unique_ptr<char, void (*)(void*)> text(cJSON_PrintUnformatted(values), std::free);
    if (!text) return std::nullopt;
    return std::string(text.get());
}

void writeValues(const std::string& keyPath, const cJSON* values) {
    if (const std::optional<std::string> text = printCompact(values))
        writeGlobalsValue(keyPath, text->c_str());
}

}  // namespace

PreferenceStore::PreferenceStore(std::string keyPath) : keyPath_(std::move(keyPath)) {}

PreferenceStore::~PreferenceStore() {
    cJSON_Delete(values_);
    cJSON_Delete(definitions_);
}

PreferenceStore& getPreferences() {
    // Built once, on whichever thread asks first (others wait for it), and destroyed when the
    // module is unloaded.
    struct ProcessStore {
        ProcessStore() { loadPreferenceValues(store); }
        PreferenceStore store;
    };
    static ProcessStore instance;
    return instance.store;
}

bool loadPreferenceValues(PreferenceStore& store) {
    std::vector<char> buffer(kMaxGlobalsBytes);
    const bool read = readRegistryString(buffer.size(), store.keyPath_, "globals", buffer.data());
    Json parsed = read ? parseObject(std::string_view(buffer.data(), std::strlen(buffer.data())))
                       : Json(nullptr, cJSON_Delete);
    std::lock_guard lock(store.mutex_);
    cJSON_Delete(store.values_);
    store.values_ = parsed.release();
    return store.values_ != nullptr;
}

bool loadPreferenceDefinitions(PreferenceStore& store, std::string_view text) {
    std::lock_guard lock(store.mutex_);
    if (store.definitions_ == nullptr) store.definitions_ = parseObject(text).release();
    if (store.definitions_ == nullptr) return false;
    if (store.values_ != nullptr) return true;

    Json values(cJSON_CreateObject(), cJSON_Delete);
    if (!values) return true;
    for (cJSON* definition = store.definitions_->child; definition != nullptr;
         definition = definition->next) {
        const cJSON* value = member(definition, "value");
        const double number = value != nullptr && cJSON_IsNumber(value) ? toInt32(value) : 0;
        cJSON* item = cJSON_CreateNumber(number);
        if (item == nullptr || !cJSON_AddItemToObject(values.get(), definition->string, item)) {
            cJSON_Delete(item);
            return true;
        }
    }
    store.values_ = values.release();
    writeValues(store.keyPath_, store.values_);
    return true;
}

bool loadPreferenceDefinitionsFromResources(PreferenceStore& store) {
    const std::optional<win::ResourceBytes> bytes = win::findResource("json", "defaults");
    if (!bytes) return false;
    return loadPreferenceDefinitions(
            store, std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

std::int32_t getPreference(std::string_view name, PreferenceStore& store) {
    std::lock_guard lock(store.mutex_);
    if (store.values_ == nullptr) return kPreferenceNoValues;
    if (const cJSON* stored = member(store.values_, name);
        stored != nullptr && cJSON_IsNumber(stored))
        return toInt32(stored);
    if (store.definitions_ == nullptr) return 0;
    cJSON* definition = member(store.definitions_, name);
    if (definition == nullptr) return kPreferenceUnknown;
    const cJSON* value = member(definition, "value");
    if (value == nullptr || !cJSON_IsNumber(value)) return kPreferenceNoDefault;
    return toInt32(value);
}

std::int32_t preferenceValue(std::string_view name, PreferenceStore& store) {
    const std::int32_t value = getPreference(name, store);
    if (value <= 0) return 0;
    std::lock_guard lock(store.mutex_);
    const cJSON* choices = member(member(store.definitions_, name), "values");
    const int count =
            choices != nullptr && cJSON_IsArray(choices) ? cJSON_GetArraySize(choices) : 0;
    if (count <= 0) return 0;
    return std::min(value, static_cast<std::int32_t>(count - 1));
}

void setPreference(std::string_view name, PreferenceStore& store, std::int32_t value) {
    std::lock_guard lock(store.mutex_);
    if (store.values_ == nullptr) return;
    const std::string key(name);
    if (key.find('\0') != std::string::npos) return;
    cJSON* stored = member(store.values_, key);
    if (stored != nullptr && cJSON_IsNumber(stored)) {
        cJSON_SetNumberValue(stored, value);
    } else if (stored != nullptr) {
        // Something that is not a number sits under that name: a number takes its place.
        cJSON* number = cJSON_CreateNumber(value);
        if (number == nullptr) return;
        const std::string storedKey(stored->string);
        if (!cJSON_ReplaceItemInObjectCaseSensitive(store.values_, storedKey.c_str(), number)) {
            cJSON_Delete(number);
            return;
        }
    } else {
        cJSON* number = cJSON_CreateNumber(value);
        if (number == nullptr) return;
        if (!cJSON_AddItemToObject(store.values_, key.c_str(), number)) {
            cJSON_Delete(number);
            return;
        }
    }
    writeValues(store.keyPath_, store.values_);
}

int getPreferenceCount(PreferenceStore& store) {
    std::lock_guard lock(store.mutex_);
    return store.definitions_ == nullptr ? 0 : cJSON_GetArraySize(store.definitions_);
}

std::optional<std::string> getPreferenceName(PreferenceStore& store, int i) {
    std::lock_guard lock(store.mutex_);
    const cJSON* definition = child(store.definitions_, i);
    if (definition == nullptr || definition->string == nullptr) return std::nullopt;
    return std::string(definition->string);
}

int getPreferenceValueCount(PreferenceStore& store, int i) {
    std::lock_guard lock(store.mutex_);
    const cJSON* choices = member(child(store.definitions_, i), "values");
    return choices != nullptr && cJSON_IsArray(choices) ? cJSON_GetArraySize(choices) : 0;
}

int getPreferencePage(PreferenceStore& store, int i) {
    std::lock_guard lock(store.mutex_);
    const cJSON* page = member(child(store.definitions_, i), "page");
    if (page == nullptr || !cJSON_IsNumber(page) || !std::isfinite(page->valuedouble)) return 0;
    return static_cast<int>(std::clamp(page->valuedouble, 0.0, double{kMaxPreferencePage}));
}

std::optional<std::string> getPreferenceValueLabel(PreferenceStore& store, int i, int j) {
    std::lock_guard lock(store.mutex_);
    const cJSON* choices = member(child(store.definitions_, i), "values");
    if (choices == nullptr || !cJSON_IsArray(choices) || j < 0) return std::nullopt;
    const cJSON* label = cJSON_GetArrayItem(choices, j);
    if (!cJSON_IsString(label)) return std::nullopt;
    return std::string(label->valuestring);
}

std::optional<std::string> storedPreferencesText(PreferenceStore& store) {
    std::lock_guard lock(store.mutex_);
    if (store.values_ == nullptr) return std::nullopt;
    return printCompact(store.values_);
}

bool readRegistryString(std::size_t size, const std::string& keyPath, const char* valueName,
                        char* buffer) {
    if (buffer == nullptr || size == 0) return false;
    buffer[0] = '\0';
    win::HKEY key = nullptr;
    if (win::RegOpenKeyEx(win::HKEY_CURRENT_USER, keyPath.c_str(), 0, win::KEY_QUERY_VALUE, &key) !=
        win::ERROR_SUCCESS)
        return false;
    win::DWORD got = static_cast<win::DWORD>(
            std::min<std::size_t>(size, std::numeric_limits<win::DWORD>::max()));
    const win::LONG result = win::RegQueryValueEx(key, valueName, nullptr,
                                                  reinterpret_cast<win::BYTE*>(buffer), &got);
    win::RegCloseKey(key);
    if (result != win::ERROR_SUCCESS || got > size) {
        buffer[0] = '\0';
        return false;
    }
    buffer[size - 1] = '\0';
    return got >= 2;
}

bool writeGlobalsValue(const std::string& keyPath, const char* text) {
    if (text == nullptr) return false;
    win::HKEY key = nullptr;
    if (win::RegOpenKeyEx(win::HKEY_CURRENT_USER, keyPath.c_str(), 0, win::KEY_ALL_ACCESS, &key) !=
                win::ERROR_SUCCESS &&
        win::RegCreateKeyEx(win::HKEY_CURRENT_USER, keyPath.c_str(), win::KEY_ALL_ACCESS, &key) !=
                win::ERROR_SUCCESS)
        return false;
    const std::size_t length = std::strlen(text) + 1;
    const bool ok = length <= std::numeric_limits<win::DWORD>::max() &&
                    win::RegSetValueEx(key, "globals", win::REG_SZ,
                                       reinterpret_cast<const win::BYTE*>(text),
                                       static_cast<win::DWORD>(length)) == win::ERROR_SUCCESS;
    win::RegCloseKey(key);
    return ok;
}

std::string getDataFolder(const PreferenceStore& store) {
    char path[kMaxDataPathBytes];
    if (readRegistryString(sizeof path, store.keyPath(), "Path", path)) return std::string(path);
    const std::string home = win::dataHome();
    if (home.empty()) return {};
    return win::joinPath(home, "Brindlex/Quavorine");
}

std::string getFactoryFolder() { return win::moduleFolder(); }

namespace {

// The same folder, spelt with or without a trailing "/".
bool sameFolder(std::string a, std::string b) {
    while (a.size() > 1 && a.back() == '/') a.pop_back();
    while (b.size() > 1 && b.back() == '/') b.pop_back();
    return a == b;
}

}  // namespace

std::vector<std::string> getPresetsFolders(const PreferenceStore& store) {
    std::vector<std::string> folders;
    const std::string user = getDataFolder(store);
    const std::string factory = getFactoryFolder();
    if (!user.empty()) folders.push_back(win::joinPath(user, kPresetsFolderName));
    if (!factory.empty() && (user.empty() || !sameFolder(user, factory)))
        folders.push_back(win::joinPath(factory, kPresetsFolderName));
    return folders;
}

std::vector<std::string> getDefaultBankFiles(const PreferenceStore& store,
                                             const std::string& factoryFolder) {
    const std::string folder = getDataFolder(store);
    std::vector<std::string> files;
    if (!folder.empty()) {
        files.push_back(win::joinPath(folder, kDefaultBankFileName));
        files.push_back(win::joinPath(folder, kFactoryBankFileName));
    }
    if (!factoryFolder.empty() && (folder.empty() || !sameFolder(folder, factoryFolder)))
        files.push_back(win::joinPath(factoryFolder, kFactoryBankFileName));
    return files;
}

std::string loadDefaultBank(const PreferenceStore& store, AudioEffect& effect) {
    const std::string folder = getDataFolder(store);
    const std::string defaultPath =
            folder.empty() ? std::string() : win::joinPath(folder, kDefaultBankFileName);
    for (const std::string& path : getDefaultBankFiles(store, getFactoryFolder())) {
        std::optional<std::string> bytes = win::readFileCapped(path, kMaxDefaultBankBytes);
        if (!bytes || bytes->empty()) continue;
        effect.setChunk(bytes->data(), static_cast<VstInt32>(bytes->size()), false);
        break;
    }
    return defaultPath;
}
