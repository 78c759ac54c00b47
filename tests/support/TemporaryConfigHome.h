#pragma once
// A temporary config home, so that nothing a test, benchmark or fuzz replay does touches the
// user's own files: a fresh folder /tmp/quavorine-<name>-XXXXXX (root) whose "config" sub-folder,
// or the folder itself, QUAVORINE_CONFIG_HOME names while the object lives; its "data" sub-folder
// (made when something saves there) is the data home, QUAVORINE_DATA_HOME. When it ends the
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
        if (const char* previous = std::getenv(kDataVariable)) previousData_ = previous;
        std::string pattern =
                (std::filesystem::temp_directory_path() / ("quavorine-" + name + "-XXXXXX"))
                        .string();
        if (::mkdtemp(pattern.data()) == nullptr) return;
        root_ = pattern;
        configHome_ = layout == Layout::ConfigSubfolder ? root_ / "config" : root_;
        dataHome_ = root_ / "data";
        ::setenv(kVariable, configHome_.c_str(), 1);
        ::setenv(kDataVariable, dataHome_.c_str(), 1);
    }
    ~TemporaryConfigHome() {
        if (root_.empty()) return;
        if (previous_)
            ::setenv(kVariable, previous_->c_str(), 1);
        else
            ::unsetenv(kVariable);
        if (previousData_)
            ::setenv(kDataVariable, previousData_->c_str(), 1);
        else
            ::unsetenv(kDataVariable);
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    TemporaryConfigHome(const TemporaryConfigHome&) = delete;
    TemporaryConfigHome& operator=(const TemporaryConfigHome&) = delete;

    // False when the folder could not be made (nothing was changed then).
    bool ok() const { return !root_.empty(); }
    const std::filesystem::path& root() const { return root_; }
    const std::filesystem::path& configHome() const { return configHome_; }
    const std::filesystem::path& dataHome() const { return dataHome_; }

private:
    static constexpr const char* kVariable = "QUAVORINE_CONFIG_HOME";
    static constexpr const char* kDataVariable = "QUAVORINE_DATA_HOME";
    std::filesystem::path root_;
    std::filesystem::path configHome_;
    std::filesystem::path dataHome_;
    std::optional<std::string> previous_;
    std::optional<std::string> previousData_;
};

// For a program without a test framework (a benchmark, a fuzz target, shared test helpers): a
// config home for the rest of the process, made at the first call unless one is set already, and
// removed when the process ends normally.
inline void useTemporaryConfigHomeForProcess(const std::string& name) {
    if (std::getenv("QUAVORINE_CONFIG_HOME")) return;
    static TemporaryConfigHome home(name);
}
