#pragma once
// One temporary config home for a whole test program (the preference store is process-wide), so
// nothing touches the user's own files. Register it once per program:
//   const auto* const configHome = ::testing::AddGlobalTestEnvironment(new ConfigHome("name"));
// ConfigHome::root is the temporary folder (the config home is its "config" sub-folder); tests
// may keep their own files below it. It is removed when the program ends.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

class ConfigHome : public ::testing::Environment {
public:
    explicit ConfigHome(std::string name) : name_(std::move(name)) {}
    void SetUp() override {
        std::string pattern = "/tmp/quavorine-" + name_ + "-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
        ::setenv("QUAVORINE_CONFIG_HOME", (root / "config").c_str(), 1);
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    static inline std::filesystem::path root;

private:
    std::string name_;
};
