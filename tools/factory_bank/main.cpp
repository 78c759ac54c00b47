// Encodes the factory bank: reads the readable JSON source (a bank document whose programs may
// list only the parameters that differ from the defaults, as normalised numbers or as plain
// values with units, "100 %", "250 ms", "Dual"), fills every program to the full document with
// the defaults (all 154 parameters, the saved editor values, the three LFO curves, 64 programs,
// the unused ones named "-") and writes it with the product's chunk codec.
//
// Given a presets list as well, it writes the factory "Presets" folder from the same programs:
// one preset file per program named in a category folder, and bank files of the programs
// named for each bank, so the preset menu has content on a fresh install.
//
//   quavorine_bank_encoder SOURCE.json "OUT/Factory Bank.qvb" [PRESETS.json OUT/Presets]

#include <cJSON.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/ParameterIds.h"
#include "core/ParameterTable.h"
#include "core/PlugBaseJSON.h"
#include "core/ZipChunk.h"
#include "dsp/Plug.h"
#include "host/ParameterValue.h"

namespace {

int fail(const std::string& message) {
    std::cerr << "quavorine_bank_encoder: " << message << "\n";
    return 1;
}

// The value of one source member: a number is normalised, a string a plain value.
bool sourceValue(int index, const cJSON* member, double* normalized, std::string* why) {
    if (cJSON_IsNumber(member)) {
        if (!(member->valuedouble >= 0.0 && member->valuedouble <= 1.0)) {
            *why = "a normalised value must be 0..1";
            return false;
        }
        *normalized = member->valuedouble;
        return true;
    }
    if (cJSON_IsString(member)) {
        const auto v =
                host::parseParameterValue(index, member->valuestring, host::ValueForm::Plain, why);
        if (!v) return false;
        *normalized = *v;
        return true;
    }
    *why = "expected a number or a text";
    return false;
}

// Writes bytes to a file through a temporary file beside it.
bool writeBytes(const std::filesystem::path& out, const std::vector<uint8_t>& bytes) {
    std::error_code ec;
    if (out.has_parent_path()) std::filesystem::create_directories(out.parent_path(), ec);
    const std::string temporary = out.string() + ".part";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        if (!file.flush()) return false;
    }
    std::filesystem::rename(temporary, out, ec);
    return !ec;
}

std::vector<uint8_t> encodeTree(const cJSON* tree) {
    char* printed = cJSON_Print(tree);
    std::vector<uint8_t> bytes = encodeZipChunk(printed);
    cJSON_free(printed);
    return bytes;
}

// The filled program object of that name in the bank, or null.
const cJSON* programNamed(const cJSON* bank, const char* name) {
    for (const cJSON* p = findMember(bank, "presets")->child; p; p = p->next) {
        const cJSON* n = findMember(p, "name");
        if (cJSON_IsString(n) && std::string(n->valuestring) == name) return p;
    }
    return nullptr;
}

// The factory "Presets" folder from the list: preset documents in category folders, banks of
// named programs.
int writePresets(const cJSON* bank, const char* listPath, const std::filesystem::path& outDir) {
    std::ifstream in(listPath, std::ios::binary);
    if (!in) return fail(std::string(listPath) + ": cannot open");
    std::stringstream text;
    text << in.rdbuf();
    const std::unique_ptr<cJSON, void (*)(cJSON*)> list(cJSON_Parse(text.str().c_str()),
                                                        cJSON_Delete);
    if (!list) return fail(std::string(listPath) + ": not valid JSON");
    std::error_code ec;
    std::filesystem::remove_all(outDir, ec);
    int presets = 0;
    int banks = 0;
    const cJSON* folders = findMember(list.get(), "folders");
    for (const cJSON* folder = folders ? folders->child : nullptr; folder; folder = folder->next)
        for (const cJSON* name = folder->child; name; name = name->next) {
            const cJSON* program =
                    cJSON_IsString(name) ? programNamed(bank, name->valuestring) : nullptr;
            if (!program)
                return fail(std::string("presets list: no program named ") +
                            (cJSON_IsString(name) ? name->valuestring : "?"));
            const std::unique_ptr<cJSON, void (*)(cJSON*)> preset(cJSON_Duplicate(program, 1),
                                                                  cJSON_Delete);
            cJSON_AddObjectToObject(preset.get(), "settings");
            cJSON_AddTrueToObject(preset.get(), "v1.2");
            const auto path = outDir / folder->string / (std::string(name->valuestring) + ".qvi");
            if (!writeBytes(path, encodeTree(preset.get())))
                return fail(path.string() + ": write failed");
            ++presets;
        }
    const cJSON* bankList = findMember(list.get(), "banks");
    for (const cJSON* b = bankList ? bankList->child : nullptr; b; b = b->next) {
        const std::unique_ptr<cJSON, void (*)(cJSON*)> out(cJSON_CreateObject(), cJSON_Delete);
        cJSON* programs = cJSON_AddArrayToObject(out.get(), "presets");
        for (const cJSON* name = b->child; name; name = name->next) {
            const cJSON* program =
                    cJSON_IsString(name) ? programNamed(bank, name->valuestring) : nullptr;
            if (!program) return fail("presets list: a bank names an unknown program");
            cJSON_AddItemToArray(programs, cJSON_Duplicate(program, 1));
        }
        cJSON_AddObjectToObject(out.get(), "settings");
        cJSON_AddTrueToObject(out.get(), "v1.2");
        const auto path = outDir / (std::string(b->string) + ".qvb");
        if (!writeBytes(path, encodeTree(out.get()))) return fail(path.string() + ": write failed");
        ++banks;
    }
    std::cout << "factory presets: " << presets << " presets, " << banks << " banks\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 5)
        return fail("usage: quavorine_bank_encoder SOURCE.json OUT.qvb [PRESETS.json OUT_DIR]");
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) return fail(std::string(argv[1]) + ": cannot open");
    std::stringstream text;
    text << in.rdbuf();
    // The trees are freed on every way out, a refused source included.
    const std::unique_ptr<cJSON, void (*)(cJSON*)> sourceTree(cJSON_Parse(text.str().c_str()),
                                                              cJSON_Delete);
    const cJSON* source = sourceTree.get();
    if (!source) return fail(std::string(argv[1]) + ": not valid JSON");
    const cJSON* programs = findMember(source, "presets");
    if (!cJSON_IsArray(programs)) return fail("the source has no \"presets\" array");
    if (cJSON_GetArraySize(programs) > kNumPrograms) return fail("more than 64 programs");

    const ParameterTable& table = getConstantParameterTable();
    const std::unique_ptr<cJSON, void (*)(cJSON*)> bankTree(cJSON_CreateObject(), cJSON_Delete);
    cJSON* bank = bankTree.get();
    cJSON* presets = cJSON_AddArrayToObject(bank, "presets");
    cJSON* firstParameters = nullptr;
    int count = 0;
    for (int p = 0; p < kNumPrograms; ++p) {
        const cJSON* program = cJSON_GetArrayItem(programs, p);
        const cJSON* values = program ? findMember(program, "parameters") : nullptr;
        if (program && values && !cJSON_IsObject(values))
            return fail("program " + std::to_string(p + 1) + ": \"parameters\" is no object");
        // Every member of the source must name a parameter.
        if (values)
            for (const cJSON* m = values->child; m; m = m->next) {
                const auto index = host::parameterIndexOf(m->string ? m->string : "");
                if (!index)
                    return fail("program " + std::to_string(p + 1) + ": unknown parameter " +
                                (m->string ? m->string : "?"));
            }
        cJSON* object = cJSON_CreateObject();
        cJSON_AddItemToArray(presets, object);
        cJSON* parameters = cJSON_AddObjectToObject(object, "parameters");
        for (int i = 0; i < kNumParams; ++i) {
            double v = table[static_cast<std::size_t>(i)].getNormalized();
            if (const cJSON* m = values ? cJSON_GetObjectItemCaseSensitive(values, documentKeyOf(i))
                                        : nullptr) {
                std::string why;
                if (!sourceValue(i, m, &v, &why))
                    return fail("program " + std::to_string(p + 1) + ": " + documentKeyOf(i) +
                                ": " + why);
            }
            cJSON_AddNumberToObject(parameters, documentKeyOf(i), v);
        }
        cJSON* gui = cJSON_AddObjectToObject(object, "gui_parameters");
        const ProgramExtras defaults;
        for (int k = 0; k < kNumSavedGuiValues; ++k)
            cJSON_AddNumberToObject(gui, documentKeyOf(kGUISavedParams + k),
                                    defaults.getSavedValue(k));
        for (int k = 0; k < kNumLfos; ++k) {
            const std::string key = "LFO" + std::to_string(k);
            const cJSON* curve = program ? findMember(program, key.c_str()) : nullptr;
            cJSON_AddStringToObject(object, key.c_str(),
                                    cJSON_IsString(curve) ? curve->valuestring : kDefaultCurveText);
        }
        const cJSON* name = program ? findMember(program, "name") : nullptr;
        if (program && !cJSON_IsString(name))
            return fail("program " + std::to_string(p + 1) + " has no name");
        if (name && std::string(name->valuestring).size() > 23)
            return fail(std::string("program name longer than 23 characters: ") +
                        name->valuestring);
        cJSON_AddStringToObject(object, "name", name ? name->valuestring : "-");
        if (p == 0) firstParameters = parameters;
        if (program) ++count;
    }
    // The A/B slots hold what the first program holds.
    cJSON* ab = cJSON_AddArrayToObject(bank, "ab");
    for (int s = 0; s < 8; ++s) {
        cJSON* slot = cJSON_CreateObject();
        cJSON_AddItemToObject(slot, "parameters", cJSON_Duplicate(firstParameters, 1));
        cJSON_AddItemToArray(ab, slot);
    }
    cJSON* settings = cJSON_AddObjectToObject(bank, "settings");
    cJSON_AddNumberToObject(settings, "editBoth", 0);
    cJSON_AddNumberToObject(settings, "currentPreset", 0);
    cJSON_AddNumberToObject(settings, "currentPage", 0);
    cJSON_AddTrueToObject(bank, "v1.2");

    const std::vector<uint8_t> bytes = encodeTree(bank);
    const std::filesystem::path out(argv[2]);
    if (!writeBytes(out, bytes)) return fail(out.string() + ": write failed");
    std::cout << "factory bank: " << count << " programs, " << bytes.size() << " bytes\n";
    if (argc == 5) return writePresets(bank, argv[3], argv[4]);
    return 0;
}
