#pragma once
// A temporary config home, so that nothing a test, benchmark or fuzz replay does touches the
// user's own files: a fresh folder /tmp/quavorine-<name>-XXXXXX (root) whose "config" sub-folder,
// or the folder itself, QUAVORINE_CONFIG_HOME names while the object lives. When it ends the
// variable gets its previous value back and the folder goes with everything below it. Plain C++
// (no GoogleTest), so the benchmarks and the fuzz targets use it too; ConfigHome.h is the
// GoogleTest environment built on it.

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

class TemporaryConfigHome {
public:
    enum class Layout { ConfigSubfolder, RootIsConfigHome };

    explicit TemporaryConfigHome(const std::string& name, Layout layout = Layout::ConfigSubfolder) {
        if (const char* previous = std::getenv(kVariable)) previous_ = previous;
        std::string pattern =
                (std::filesystem::temp_directory_path() / ("quavorine-" + name + "-XXXXXX"))
                        .string();
        if (::mkdtemp(pattern.data()) == nullptr) return;
        root_ = pattern;
        configHome_ = layout == Layout::ConfigSubfolder ? root_ / "config" : root_;
        ::setenv(kVariable, configHome_.c_str(), 1);
    }
    ~TemporaryConfigHome() {
        if (root_.empty()) return;
        if (previous_)
            ::setenv(kVariable, previous_->c_str(), 1);
        else
            ::unsetenv(kVariable);
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    TemporaryConfigHome(const TemporaryConfigHome&) = delete;
    TemporaryConfigHome& operator=(const TemporaryConfigHome&) = delete;

    // False when the folder could not be made (nothing was changed then).
    bool ok() const { return !root_.empty(); }
    const std::filesystem::path& root() const { return root_; }
    const std::filesystem::path& configHome() const { return configHome_; }

private:
    static constexpr const char* kVariable = "QUAVORINE_CONFIG_HOME";
    std::filesystem::path root_;
    std::filesystem::path configHome_;
    std::optional<std::string> previous_;
};

// For a program without a test framework (a benchmark, a fuzz target, shared test helpers): a
// config home for the rest of the process, made at the first call unless one is set already, and
// removed when the process ends normally.
inline void useTemporaryConfigHomeForProcess(const std::string& name) {
    if (std::getenv("QUAVORINE_CONFIG_HOME")) return;
    static TemporaryConfigHome home(name);
}
