#include "host/Bank.h"

#include <cJSON.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

#include "core/PlugBaseJSON.h"
#include "core/ZipChunk.h"
#include "host/Host.h"

namespace host {

namespace {

struct TreeDeleter {
    void operator()(cJSON* node) const { cJSON_Delete(node); }
};
using Tree = std::unique_ptr<cJSON, TreeDeleter>;

// The parsed document, or null with the reason.
Tree parse(const Bytes& bytes, std::string* why) {
    const std::optional<std::string> text = decodeChunk(bytes.data(), bytes.size());
    if (!text) {
        *why = "its compressed data is damaged";
        return nullptr;
    }
    Tree tree(cJSON_Parse(text->c_str()));
    if (!tree)
        *why = "it is not a state document (no valid JSON inside)";
    else if (!cJSON_IsObject(tree.get())) {
        *why = "it is not a state document";
        tree.reset();
    }
    return tree;
}

bool numbersOnly(const cJSON* parameters) {
    if (parameters == nullptr) return true;
    if (!cJSON_IsObject(parameters)) return false;
    for (const cJSON* p = parameters->child; p; p = p->next)
        if (!isStorableNumber(p)) return false;
    return true;
}

// The rules the effect applies before it loads anything: parameters are finite numbers that fit
// a float, a name is a text.
bool validProgram(const cJSON* program) {
    if (!cJSON_IsObject(program) || !numbersOnly(findMember(program, "parameters"))) return false;
    const cJSON* name = findMember(program, "name");
    return name == nullptr || cJSON_IsString(name);
}

bool validSlotsAndSettings(const cJSON* root) {
    if (const cJSON* slots = findMember(root, "AB")) {
        if (!cJSON_IsArray(slots)) return false;
        for (const cJSON* s = slots->child; s; s = s->next)
            if (!cJSON_IsObject(s) || !numbersOnly(findMember(s, "parameters"))) return false;
    }
    if (const cJSON* settings = findMember(root, "settings")) {
        if (!cJSON_IsObject(settings)) return false;
        for (const char* key : {"editBoth", "currentPreset", "currentPage"})
            if (const cJSON* v = findMember(settings, key); v && !isStorableNumber(v)) return false;
    }
    return true;
}

Tree parseBank(const Bytes& bytes, const std::string& what) {
    std::string why;
    Tree tree = parse(bytes, &why);
    if (!tree) throw HostError(what + ": not a Quavorine bank: " + why);
    const cJSON* presets = findMember(tree.get(), "presets");
    if (!cJSON_IsArray(presets) || cJSON_GetArraySize(presets) == 0)
        throw HostError(what + ": not a Quavorine bank: it holds no programs");
    for (const cJSON* p = presets->child; p; p = p->next)
        if (!validProgram(p))
            throw HostError(what + ": not a Quavorine bank: a program is malformed");
    if (!validSlotsAndSettings(tree.get()))
        throw HostError(what + ": not a Quavorine bank: its A/B slots or settings are malformed");
    return tree;
}

Bytes encode(const cJSON* tree) {
    char* text = cJSON_Print(tree);
    if (text == nullptr) throw HostError("cannot print a state document");
    std::vector<uint8_t> bytes = encodeZipChunk(text);
    cJSON_free(text);
    return Bytes(bytes.begin(), bytes.end());
}

}  // namespace

Bytes readFileBytes(const std::string& path) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) throw HostError(path + ": is a folder");
    std::ifstream in(path, std::ios::binary);
    if (!in) throw HostError(path + ": cannot open the file");
    constexpr std::size_t kMaxSize = std::size_t{64} << 20;
    Bytes bytes;
    char buffer[65536];
    while (in) {
        in.read(buffer, sizeof buffer);
        bytes.insert(bytes.end(), buffer, buffer + in.gcount());
        if (bytes.size() > kMaxSize) throw HostError(path + ": file too large");
    }
    return bytes;
}

void writeFileBytes(const std::string& path, const Bytes& bytes) {
    namespace fs = std::filesystem;
    const std::string temporary = path + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) throw HostError(path + ": cannot write the file");
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out) {
            std::error_code ec;
            fs::remove(temporary, ec);
            throw HostError(path + ": write failed");
        }
    }
    std::error_code ec;
    fs::rename(temporary, path, ec);
    if (ec) {
        fs::remove(temporary, ec);
        throw HostError(path + ": write failed");
    }
}

void checkBank(const Bytes& bytes, const std::string& what) { (void)parseBank(bytes, what); }

void checkPreset(const Bytes& bytes, const std::string& what) {
    std::string why;
    Tree tree = parse(bytes, &why);
    if (!tree) throw HostError(what + ": not a Quavorine preset: " + why);
    if (!cJSON_IsObject(findMember(tree.get(), "parameters")) || !validProgram(tree.get()))
        throw HostError(what + ": not a Quavorine preset: it holds no parameters");
}

std::vector<std::string> programNames(const Bytes& bank) {
    Tree tree = parseBank(bank, "the bank");
    std::vector<std::string> names;
    for (const cJSON* p = findMember(tree.get(), "presets")->child; p; p = p->next) {
        const cJSON* name = findMember(p, "name");
        names.push_back(cJSON_IsString(name) ? std::string(name->valuestring).substr(0, 23)
                                             : std::string("-"));
        if (names.size() == static_cast<std::size_t>(kNumPrograms)) break;
    }
    return names;
}

ProgramValues programValues(const Bytes& bank, int index) {
    Tree tree = parseBank(bank, "the bank");
    const cJSON* program = cJSON_GetArrayItem(findMember(tree.get(), "presets"), index);
    ProgramValues values;
    if (program == nullptr) return values;
    if (const cJSON* parameters = findMember(program, "parameters"))
        for (const cJSON* p = parameters->child; p; p = p->next)
            if (p->string && isStorableNumber(p)) values.parameters[p->string] = p->valuedouble;
    for (int k = 0; k < 3; ++k) {
        const std::string key = "LFO" + std::to_string(k);
        const cJSON* curve = findMember(program, key.c_str());
        values.curves.push_back(cJSON_IsString(curve) ? curve->valuestring : "");
    }
    return values;
}

Bytes bankWithPreset(const Bytes& bank, const Bytes& preset, int index) {
    checkPreset(preset, "the preset");
    Tree tree = parseBank(bank, "the bank");
    std::string why;
    Tree program = parse(preset, &why);
    cJSON* presets = cJSON_GetObjectItem(tree.get(), "presets");
    if (index < 0 || index >= cJSON_GetArraySize(presets))
        throw HostError("no program " + std::to_string(index + 1));
    // A program object holds the program members only.
    cJSON_DeleteItemFromObject(program.get(), "settings");
    cJSON_DeleteItemFromObject(program.get(), "v1.2");
    cJSON_ReplaceItemInArray(presets, index, program.release());
    return encode(tree.get());
}

Bytes bankWithProgramFirst(const Bytes& bank, int index) {
    Tree tree = parseBank(bank, "the bank");
    cJSON* presets = cJSON_GetObjectItem(tree.get(), "presets");
    if (index < 0 || index >= cJSON_GetArraySize(presets))
        throw HostError("no program " + std::to_string(index + 1));
    if (index == 0) return bank;
    cJSON* copy = cJSON_Duplicate(cJSON_GetArrayItem(presets, index), 1);
    if (copy == nullptr) throw HostError("cannot copy program " + std::to_string(index + 1));
    cJSON_ReplaceItemInArray(presets, 0, copy);
    return encode(tree.get());
}

}  // namespace host
