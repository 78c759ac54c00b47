#pragma once
// Check groups in child processes: each group runs in a fork of the validator, writes one line
// per check to a pipe, and a crash, a hang or an early exit of the child is itself reported as a
// failed check of that group. The parent prints every line as it arrives and counts.

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>

namespace validate {

// The results of checks, as the child reports them.
class Reporter {
public:
    explicit Reporter(int fd) : fd_(fd) {}
    // One line: "PASS group: name" or "FAIL group: name: detail".
    void check(const std::string& name, bool passed, const std::string& detail = {});
    // "SKIP group: name: why": a check this build or machine cannot make (neither passed nor
    // failed).
    void skip(const std::string& name, const std::string& why);
    void setGroup(std::string group) { group_ = std::move(group); }
    int failures() const { return failures_; }

private:
    void writeLine(std::string line);

    int fd_;
    std::string group_;
    int failures_ = 0;
};

struct Tally {
    int passed = 0;
    int failed = 0;
    int skipped = 0;
};

// Runs body in a child process and prints its lines to out. timeoutSeconds ends a child that
// runs longer (a failed check). Lines are counted into tally.
void runGroup(const std::string& group, const std::function<void(Reporter&)>& body,
              int timeoutSeconds, std::ostream& out, Tally& tally);

}  // namespace validate
