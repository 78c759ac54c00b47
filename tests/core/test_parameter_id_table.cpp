#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/ParameterIdTable.h"

namespace {

TEST(ParameterIdTable, NumbersOfTheIdentifiers) {
    const std::pair<const char*, int> cases[] = {
            {"kBypass", 0},
            {"kPitchShift", 1},
            {"kOutMix", 12},
            {"kMod11", 13},
            {"kMod21", 22},
            {"kMod49", 48},
            {"kPitchLock", 49},
            {"kPitchShift_b", 50},
            {"kMod11_b", 62},
            {"kPitchLock_b", 98},
            {"kSync1", 99},
            {"kPhase3", 113},
            {"kEnvLPF", 114},
            {"kStereoMode", 123},
            {"kSpliceScalar_b", 129},
            {"kSynchFree1", 130},
            {"kRetrigger3", 144},
            {"kTopology", 145},
            {"kPresetSequence", 149},
            {"kMIDIEnable", 153},
            {"kNumParams", 154},
            {"kGUIParams", 500},
            {"kGUIPrefsChange", 511},
            {"kGUIPresetBox", 513},
            {"kGUIEditBoth", 536},
            {"kGUISavedParams", 1000},
            {"kGUIModShow", 1000},
            {"kGUIControls", 1007},
            {"kGUIEndOfSavedParams", 1008},
            {"kNumPrograms", 64},
    };
    for (auto [id, number] : cases) EXPECT_EQ(parameterIdOf(id), number) << id;
}

TEST(ParameterIdTable, LookupsAreExact) {
    const char* misses[] = {
            "kpitchshift", "KPITCHSHIFT", "kPitchShift ", " kPitchShift", "kPitch", "", nullptr};
    for (const char* id : misses) EXPECT_EQ(parameterIdOf(id), -1) << (id ? id : "(null)");

    const ParameterIdTable& table = getParameterIdTable();
    EXPECT_STREQ(lookupParameterName(1000, table), "kGUISavedParams");
    EXPECT_STREQ(lookupParameterName(1008, table), "kGUIEndOfSavedParams");
    EXPECT_STREQ(lookupParameterName(64, table),
                 "kMod13_b");  // a parameter comes before kNumPrograms
    EXPECT_EQ(lookupParameterName(512, table), nullptr);
    EXPECT_EQ(lookupParameterName(537, table), nullptr);
    EXPECT_EQ(lookupParameterName(-1, table), nullptr);
}

TEST(ParameterIdTable, OneEntryPerIdentifierInTextOrder) {
    const ParameterIdTable& table = getParameterIdTable();
    // 154 parameters, kNumParams, 36 GUI tags, 10 saved-value names, kNumPrograms.
    ASSERT_EQ(table.size(), 202u);
    ASSERT_EQ(table.numbers.size(), table.size());
    EXPECT_EQ(table.identifiers.front(), "kBypass");
    EXPECT_EQ(table.identifiers.back(), "kNumPrograms");
    std::set<std::string> unique(table.identifiers.begin(), table.identifiers.end());
    EXPECT_EQ(unique.size(), table.size());
    for (int i = 0; i < kNumParams; ++i) {
        EXPECT_EQ(table.numbers[static_cast<std::size_t>(i)], i);
        EXPECT_EQ(parameterIdOf(lookupParameterName(i, table)), i);
    }
}

TEST(ParameterIdTable, EnumerationMatchesTheText) {
    EXPECT_EQ(parameterIdOf("kDelaySynchTime_b"), kDelaySynchTime_b);
    EXPECT_EQ(parameterIdOf("kSynchFreeFreq3"), kSynchFreeFreq3);
    EXPECT_EQ(parameterIdOf("kGUIShowSpliceScalar2"), kGUIShowSpliceScalar2);
    EXPECT_EQ(parameterIdOf("kGUILFOShape2"), kGUILFOShape2);
    EXPECT_EQ(std::strncmp(ParameterEnumText, "kBypass=0,kPitchShift,", 22), 0);
    const std::string text(ParameterEnumText);
    EXPECT_EQ(text.substr(text.size() - 16), ",kNumPrograms=64");
}

TEST(ParameterIdTable, ParsesNumbersBlanksAndTheLastEntry) {
    struct Case {
        const char* text;
        std::vector<std::string> identifiers;
        std::vector<int> numbers;
    };
    const Case cases[] = {
            {"a=0, b ,\n\tc = 10 ,d", {"a", "b", "c", "d"}, {0, 1, 10, 11}},
            {"x=5,y=-3,z", {"x", "y", "z"}, {5, -3, -2}},
            {"p=+7,q=junk,r", {"p", "q", "r"}, {7, 8, 9}},  // no number after "=": counting goes on
            {"first,,second,", {"first", "second"}, {0, 1}},
            {"", {}, {}},
    };
    for (const Case& c : cases) {
        ParameterIdTable table;
        fillParameterIdTable(table, c.text);
        EXPECT_EQ(table.identifiers, c.identifiers) << c.text;
        EXPECT_EQ(table.numbers, c.numbers) << c.text;
    }
    ParameterIdTable table;
    fillParameterIdTable(table, nullptr);
    EXPECT_EQ(table.size(), 0u);
}

TEST(ParameterIdTable, ConcurrentFirstUseFillsOnce) {
    std::vector<std::thread> threads;
    std::vector<std::size_t> sizes(8);
    for (std::size_t i = 0; i < sizes.size(); ++i)
        threads.emplace_back([&sizes, i] {
            sizes[i] = getParameterIdTable().size() + (parameterIdOf("kMIDIEnable") == 153);
        });
    for (std::thread& t : threads) t.join();
    for (std::size_t s : sizes) EXPECT_EQ(s, 203u);
    EXPECT_EQ(&getParameterIdTable(), &getParameterIdTable());
}

}  // namespace
