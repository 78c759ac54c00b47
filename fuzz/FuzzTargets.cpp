#include "fuzz/FuzzTargets.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>

namespace {

constexpr std::array<FuzzTarget, 10> kTargets = {{
        {"zipchunk", fuzzZipChunk},
        {"bank", fuzzBankChunk},
        {"preset", fuzzPresetChunk},
        {"curve", fuzzCurveText},
        {"xml", fuzzXml},
        {"png", fuzzPng},
        {"registry", fuzzRegistry},
        {"audio", fuzzAudioFile},
        {"midi", fuzzMidiFile},
        {"parameter", fuzzParameterValue},
}};

std::string& inputLabel() {
    static std::string label;
    return label;
}

}  // namespace

void fuzzSetInputLabel(std::string_view label) { inputLabel().assign(label); }

std::span<const FuzzTarget> fuzzTargets() { return kTargets; }

bool fuzzOne(std::string_view target, const std::uint8_t* data, std::size_t size) {
    for (const FuzzTarget& t : kTargets) {
        if (target == t.name) {
            fuzzSetUpProcess();
            t.run(data, size);
            return true;
        }
    }
    return false;
}

void fuzzSetUpProcess() {
    static std::once_flag once;
    std::call_once(once, [] {
        // A config home of our own, left behind in the temporary folder (the process may end in a
        // crash; the folder is small).
        std::string pattern =
                (std::filesystem::temp_directory_path() / "quavorine-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) fuzzFail("setup", "cannot make a temporary config home");
        ::setenv("QUAVORINE_CONFIG_HOME", pattern.c_str(), 1);
    });
}

void fuzzFail(const char* target, const char* what) {
    std::fprintf(stderr, "fuzz target %s: invariant broken: %s%s%s\n", target, what,
                 inputLabel().empty() ? "" : " (input ",
                 inputLabel().empty() ? "" : (inputLabel() + ")").c_str());
    std::fflush(stderr);
    std::abort();
}
