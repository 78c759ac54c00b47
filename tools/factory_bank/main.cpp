// Encodes the factory bank: reads the readable JSON source (a bank document whose programs may
// list only the parameters that differ from the defaults, as normalised numbers or as plain
// values with units, "100 %", "250 ms", "Dual"), fills every program to the full document with
// the defaults (all 154 parameters, the saved editor values, the three LFO curves, 64 programs,
// the unused ones named "-") and writes it with the product's chunk codec.
//
//   quavorine_bank_encoder SOURCE.json "OUT/Factory Bank.qvb"

#include <cJSON.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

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

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return fail("usage: quavorine_bank_encoder SOURCE.json OUT.qvb");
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

    char* printed = cJSON_Print(bank);
    const std::vector<uint8_t> bytes = encodeZipChunk(printed);
    cJSON_free(printed);

    const std::filesystem::path out(argv[2]);
    std::error_code ec;
    if (out.has_parent_path()) std::filesystem::create_directories(out.parent_path(), ec);
    const std::string temporary = out.string() + ".part";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        if (!file.flush()) return fail(temporary + ": write failed");
    }
    std::filesystem::rename(temporary, out, ec);
    if (ec) return fail(out.string() + ": write failed");
    std::cout << "factory bank: " << count << " programs, " << bytes.size() << " bytes\n";
    return 0;
}
