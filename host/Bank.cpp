#include "host/Bank.h"

#include <cJSON.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <ostream>

#include "core/PlugBaseJSON.h"
#include "core/PreferenceStore.h"
#include "core/StateDocument.h"
#include "core/ZipChunk.h"
#include "host/Host.h"
#include "host/ParameterValue.h"
#include "platform/win/CappedFile.h"
#include "platform/win/SafeFile.h"

namespace host {

namespace {

using Tree = JsonTree;

// The parsed document (bounded in what it may cost, core/StateDocument.h), or null with the reason.
Tree parse(const Bytes& bytes, std::string* why) {
    DocumentFault fault = DocumentFault::None;
    Tree tree = parseStateDocument(bytes.data(), bytes.size(), &fault);
    if (!tree) *why = documentFaultText(fault);
    return tree;
}

// Only what makes a document a bank: the effect alone decides whether it takes the rest (the
// host asks it and reports its answer).
Tree parseBank(const Bytes& bytes, const std::string& what) {
    std::string why;
    Tree tree = parse(bytes, &why);
    if (!tree) throw HostError(what + ": not a Quavorine bank: " + why);
    const cJSON* presets = findMember(tree.get(), "presets");
    if (!cJSON_IsArray(presets) || cJSON_GetArraySize(presets) == 0)
        throw HostError(what + ": not a Quavorine bank: it holds no programs");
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

Bytes readFileBytes(const std::string& path, std::size_t cap) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) throw HostError(path + ": is a folder");
    if (std::filesystem::exists(path, ec) && !std::filesystem::is_regular_file(path, ec))
        throw HostError(path + ": is not a regular file");
    std::ifstream in(path, std::ios::binary);
    if (!in) throw HostError(path + ": cannot open the file");
    Bytes bytes;
    char buffer[65536];
    while (in) {
        in.read(buffer, sizeof buffer);
        bytes.insert(bytes.end(), buffer, buffer + in.gcount());
        if (bytes.size() > cap)
            throw HostError(path + ": too large (more than " + std::to_string(cap >> 20) + " MiB)");
    }
    return bytes;
}

void writeFileBytes(const std::string& path, const Bytes& bytes) {
    const win::WriteFault fault = win::writeFileSafely(path, bytes.data(), bytes.size());
    if (fault != win::WriteFault::None) throw HostError(path + ": " + win::writeFaultText(fault));
}

void checkBank(const Bytes& bytes, const std::string& what) { (void)parseBank(bytes, what); }

std::optional<std::string> defaultBankRefusal(const std::string& modulePath) {
    // Only the registry's "Path" is read; the factory folder is the module's.
    const PreferenceStore store;
    std::error_code ec;
    const std::filesystem::path module =
            std::filesystem::weakly_canonical(std::filesystem::absolute(modulePath, ec), ec);
    const std::vector<std::string> candidates =
            getDefaultBankFiles(store, module.parent_path().string());
    for (const std::string& path : candidates) {
        const std::optional<std::string> text = win::readFileCapped(path, kMaxDefaultBankBytes);
        if (!text || text->empty()) continue;
        try {
            checkBank(Bytes(text->begin(), text->end()), path);
        } catch (const HostError& e) {
            return std::string("the default bank is refused, so every program starts empty: ") +
                   e.what();
        }
        return std::nullopt;
    }
    return std::nullopt;
}

void reportRefusedDefaultBank(const std::string& modulePath, std::ostream& err) {
    if (const std::optional<std::string> refusal = defaultBankRefusal(modulePath))
        err << "quavorine: " << *refusal << "\n";
}

JsonTree readPreset(const Bytes& bytes, const std::string& what) {
    std::string why;
    Tree tree = parse(bytes, &why);
    if (!tree) throw HostError(what + ": not a Quavorine preset: " + why);
    if (!cJSON_IsObject(findMember(tree.get(), "parameters")))
        throw HostError(what + ": not a Quavorine preset: it holds no parameters");
    return tree;
}

void checkPreset(const Bytes& bytes, const std::string& what) { (void)readPreset(bytes, what); }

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

Bytes bankWithPreset(const Bytes& bank, const cJSON* preset, int index) {
    Tree tree = parseBank(bank, "the bank");
    Tree program(cJSON_Duplicate(preset, 1));
    if (!program) throw HostError("cannot copy the preset");
    cJSON* presets = cJSON_GetObjectItem(tree.get(), "presets");
    if (index < 0 || index >= cJSON_GetArraySize(presets))
        throw HostError("no program " + std::to_string(index + 1));
    // A program object holds the program members only.
    cJSON_DeleteItemFromObject(program.get(), "settings");
    cJSON_DeleteItemFromObject(program.get(), "v1.2");
    // A preset leaves the global parameters as they are; in a bank they would be taken from it.
    if (cJSON* parameters = cJSON_GetObjectItem(program.get(), "parameters"))
        for (int i = kNumProgramParams; i < kNumParams; ++i)
            while (cJSON_GetObjectItem(parameters, documentKeyOf(i)))
                cJSON_DeleteItemFromObject(parameters, documentKeyOf(i));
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

int findProgram(const std::vector<std::string>& names, const std::string& text, NameMatch match) {
    if (const std::optional<double> n = parseNumber(text)) {
        if (*n != std::floor(*n) || *n < 1 || *n > static_cast<double>(names.size()))
            throw HostError("--program: no program " + text + " (programs are 1 to " +
                            std::to_string(names.size()) + ")");
        return static_cast<int>(*n) - 1;
    }
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == text) return static_cast<int>(i);
    if (match == NameMatch::ExactThenAnyCase) {
        auto lower = [](std::string s) {
            for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            return s;
        };
        for (std::size_t i = 0; i < names.size(); ++i)
            if (lower(names[i]) == lower(text)) return static_cast<int>(i);
    }
    throw HostError("--program: no program named '" + text + "' (see quavorine info)");
}

void loadBank(Instance& instance, const Bytes& bank, const std::string& what) {
    if (instance.loadState(bank) != AAX_SUCCESS) throw HostError(what + ": the effect refused it");
}

}  // namespace host
