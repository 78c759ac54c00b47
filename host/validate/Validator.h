#pragma once
// The module validator:
// `quavorine validate [MODULE] [--strictness 1..10] [--seed N] [--as-installed]`.
//
// Loads the module as a host does and runs check groups against it, each group in a child
// process of its own (description, instances, processing of each component, real time,
// automation, state, programs). It prints one line per check and then "N passed, N failed"
// alone on a line, and answers 0 only when nothing failed. Strictness scales how much is tried
// (sample rates, block sizes, durations, instance counts, corrupted chunks); 10 tries all.

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace validate {

struct Options {
    std::string module;  // the module file
    int strictness = 5;
    uint64_t seed = 1;
    // Check the module with the user's own preferences and data folder (their registry, default
    // bank and presets); otherwise it runs against a fresh, empty home of the validator's own
    // and nothing of the user's is read or written.
    bool asInstalled = false;
};

// The arguments after the subcommand; without a MODULE argument, defaultModule. False with a
// message on a bad argument.
bool parseOptions(const std::vector<std::string>& args, const std::string& defaultModule,
                  Options& options, std::string& error);

// What a strictness tries.
struct Plan {
    std::vector<int> sampleRates;
    std::vector<int> blockSizes;  // the last is larger than any block the host announces
    double secondsPerRun = 0.02;  // audio per block size and signal
    int instances = 4;            // created and destroyed in a row, and interleaved
    double threadSeconds = 0.2;   // two instances on two threads
    double realTimeSeconds = 1.0;
    double automationSeconds = 0.5;
    int corruptions = 10;      // per kind of corruption
    int programsToRender = 8;  // factory programs loaded and rendered (all at 10)
    double programRaceSeconds = 0.3;
};
Plan planFor(int strictness);

// Runs every group and prints to out; answers the exit status (0: nothing failed).
int runValidation(const Options& options, std::ostream& out);

// The subcommand: parses args (those after "validate"), runs, prints usage errors to err (2).
// -h or --help prints the usage.
int validateCommand(const std::vector<std::string>& args, const std::string& defaultModule,
                    std::ostream& out, std::ostream& err);
std::string validateHelp();

}  // namespace validate
