#include "fuzz/FuzzTargets.h"
#include "tests/support/TemporaryConfigHome.h"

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
    // A config home of our own for the process, removed when it ends normally (a crash leaves the
    // small folder behind).
    static const TemporaryConfigHome home("fuzz");
    if (!home.ok()) fuzzFail("setup", "cannot make a temporary config home");
}

void fuzzFail(const char* target, const char* what) {
    std::fprintf(stderr, "fuzz target %s: invariant broken: %s%s%s\n", target, what,
                 inputLabel().empty() ? "" : " (input ",
                 inputLabel().empty() ? "" : (inputLabel() + ")").c_str());
    std::fflush(stderr);
    std::abort();
}
