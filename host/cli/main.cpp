// The quavorine command: the host for people.
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "host/CommandLine.h"
#include "host/validate/Validator.h"

namespace {

// The module beside this program (an installed or built tree), else the one it was built with.
std::string defaultModule() {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const std::filesystem::path beside =
                self.parent_path() / "Quavorine.aaxplugin" / "Quavorine.so";
        if (std::filesystem::exists(beside, ec)) return beside.string();
    }
#ifdef QUAVORINE_BUILT_MODULE
    return QUAVORINE_BUILT_MODULE;
#else
    return {};
#endif
}

}  // namespace

int main(int argc, char** argv) {
    // A write past the file-size limit (ulimit -f) fails with an error the writers report (and
    // their temporary files are removed), rather than ending the process half-way.
    std::signal(SIGXFSZ, SIG_IGN);
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args[0] == "validate") {
        const char* env = std::getenv("QUAVORINE_MODULE");
        return validate::validateCommand({args.begin() + 1, args.end()},
                                         env && *env ? env : defaultModule(), std::cout, std::cerr);
    }
    return host::runCommandLine(args, defaultModule(), std::cout, std::cerr);
}
