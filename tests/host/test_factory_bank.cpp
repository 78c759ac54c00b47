// The factory bank as the build encodes it beside the module, and its encoder's refusals.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <fstream>

#include "core/ParameterIdTable.h"
#include "core/ParameterIds.h"
#include "core/ParameterTable.h"
#include "core/PlugBaseJSON.h"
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

}  // namespace
