// The factory bank as the build encodes it beside the module, and its encoder's refusals.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "core/ParameterIdTable.h"
#include "core/ParameterIds.h"
#include "core/ParameterTable.h"
#include "core/PlugBaseJSON.h"
#include "core/StateDocument.h"
#include "host/Bank.h"
#include "tests/host/HostTestSupport.h"

namespace {

float plainOf(int index, double normalized) {
    return normalizedToPlain(getConstantParameterTable()[static_cast<std::size_t>(index)],
                             static_cast<float>(normalized));
}

TEST(FactoryBank, HoldsNamedProgramsFilledWithDefaults) {
    const host::Bytes bank = host::readFileBytes(QUAVORINE_FACTORY_BANK);
    ASSERT_NO_THROW(host::checkBank(bank, "factory bank"));
    const std::vector<std::string> names = host::programNames(bank);
    ASSERT_EQ(names.size(), 64u);
    const auto named = std::count_if(names.begin(), names.end(),
                                     [](const std::string& n) { return n != "-"; });
    EXPECT_GE(named, 16);
    // Named programs first, so the preset sequencer steps through them all.
    for (std::size_t i = 0; i < static_cast<std::size_t>(named); ++i) EXPECT_NE(names[i], "-") << i;
    for (const char* name :
         {"Octave Up", "Octave Down", "Reverse Grains", "Crunchy Echo", "MIDI Transpose"})
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;

    const host::ProgramValues up = host::programValues(bank, 0);
    ASSERT_EQ(up.parameters.size(),
              static_cast<std::size_t>(kNumParams));  // every parameter written
    EXPECT_NEAR(plainOf(kPitchShift, up.parameters.at("kPitchShift")), 100.0, 1e-3);
    // What the source leaves out is the default.
    for (int i : {kWetDry, kFreq, kMode, kPitchShift_b, kMIDIEnable})
        EXPECT_FLOAT_EQ(static_cast<float>(up.parameters.at(documentKeyOf(i))),
                        getConstantParameterTable()[static_cast<std::size_t>(i)].getNormalized())
                << documentKeyOf(i);
    EXPECT_EQ(up.curves.size(), 3u);
    for (const std::string& curve : up.curves) EXPECT_FALSE(curve.empty());
}

class Encoder : public HostFolder {
protected:
    int encode(const std::string& source) {
        std::ofstream(file("source.json")) << source;
        const std::string command = std::string("'") + QUAVORINE_BANK_ENCODER + "' '" +
                                    file("source.json") + "' '" + file("out.qvb") +
                                    "' >/dev/null 2>&1";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

TEST_F(Encoder, RefusesABadSource) {
    EXPECT_EQ(
            encode(R"({"presets": [{"name": "Fine", "parameters": {"kDelay": "250 ms", "kWetDry": 0.5}}]})"),
            0);
    EXPECT_TRUE(std::filesystem::exists(file("out.qvb")));
    std::filesystem::remove(file("out.qvb"));
    for (const char* bad : {R"({"presets": [{"name": "X", "parameters": {"kNoSuch": 1}}]})",
                            R"({"presets": [{"name": "X", "parameters": {"kDelay": "5 s"}}]})",
                            R"({"presets": [{"name": "X", "parameters": {"kWetDry": 2}}]})",
                            R"({"presets": [{"parameters": {}}]})",
                            R"({"presets": [{"name": "A name that is far too long"}]})",
                            R"({"presets": 1})", "{oops"}) {
        EXPECT_EQ(encode(bad), 1) << bad;
        EXPECT_FALSE(std::filesystem::exists(file("out.qvb"))) << bad;
    }
}

// The factory "Presets" folder beside the module: presets in category folders, each named as
// its file and carrying the version mark, and one bank, so a fresh install's preset menu has
// content; every program comes from the factory bank with the same values.
TEST(FactoryBank, PresetsFolderHoldsCategoriesAndABank) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(QUAVORINE_FACTORY_BANK).parent_path() / "Presets";
    const host::Bytes bank = host::readFileBytes(QUAVORINE_FACTORY_BANK);
    const std::vector<std::string> names = host::programNames(bank);
    std::set<std::string> categories;
    int presets = 0;
    int banks = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        const host::Bytes bytes = host::readFileBytes(entry.path().string());
        DocumentFault fault = DocumentFault::None;
        const JsonTree document = parseStateDocument(bytes.data(), bytes.size(), &fault);
        ASSERT_TRUE(document) << entry.path();
        EXPECT_NE(findMember(document.get(), "v1.2"), nullptr) << entry.path();
        if (entry.path().extension() == ".qvi") {
            ++presets;
            categories.insert(entry.path().parent_path().filename().string());
            const cJSON* name = findMember(document.get(), "name");
            ASSERT_TRUE(cJSON_IsString(name));
            EXPECT_EQ(entry.path().stem().string(), name->valuestring);
            const auto at = std::find(names.begin(), names.end(), name->valuestring);
            ASSERT_NE(at, names.end()) << name->valuestring;
            const host::ProgramValues values =
                    host::programValues(bank, static_cast<int>(at - names.begin()));
            const cJSON* parameters = findMember(document.get(), "parameters");
            for (int i = 0; i < kNumProgramParams; ++i) {
                const cJSON* v = findMember(parameters, documentKeyOf(i));
                ASSERT_TRUE(cJSON_IsNumber(v)) << documentKeyOf(i);
                const auto want = values.parameters.find(documentKeyOf(i));
                ASSERT_NE(want, values.parameters.end()) << documentKeyOf(i);
                EXPECT_DOUBLE_EQ(v->valuedouble, want->second) << documentKeyOf(i);
            }
        } else {
            ASSERT_EQ(entry.path().extension(), ".qvb");
            EXPECT_EQ(entry.path().parent_path(), folder);
            ++banks;
            EXPECT_GE(cJSON_GetArraySize(findMember(document.get(), "presets")), 2);
        }
    }
    EXPECT_GE(categories.size(), 3u);
    EXPECT_GE(presets, 10);
    EXPECT_EQ(banks, 1);
}

}  // namespace
