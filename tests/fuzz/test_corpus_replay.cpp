// Replays every file of the committed seed corpus (fuzz/corpus/<target>/) through its fuzz
// target, so the inputs that once broke a parser keep being run in every build. A broken
// invariant aborts the program with the target, the reason and the file named.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/FuzzTargets.h"

namespace fs = std::filesystem;

namespace {

std::vector<fs::path> corpusOf(const std::string& target) {
    std::vector<fs::path> files;
    const fs::path folder = fs::path(QUAVORINE_FUZZ_CORPUS) / target;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<std::uint8_t> bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class CorpusReplay : public ::testing::TestWithParam<FuzzTarget> {};

TEST_P(CorpusReplay, EveryCorpusFileRunsClean) {
    const std::string name = GetParam().name;
    const std::vector<fs::path> files = corpusOf(name);
    ASSERT_GE(files.size(), 3u) << "the seed corpus of " << name << " is missing or thin";
    for (const fs::path& file : files) {
        const std::vector<std::uint8_t> bytes = bytesOf(file);
        fuzzSetInputLabel(file.string());
        EXPECT_TRUE(fuzzOne(name, bytes.data(), bytes.size()));
    }
    fuzzSetInputLabel("");
}

INSTANTIATE_TEST_SUITE_P(Targets, CorpusReplay,
                         ::testing::ValuesIn(fuzzTargets().begin(), fuzzTargets().end()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FuzzTargets, UnknownTargetIsNotRun) {
    const std::uint8_t byte = 0;
    EXPECT_FALSE(fuzzOne("no-such-target", &byte, 1));
}

}  // namespace
