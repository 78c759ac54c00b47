#pragma once
// One temporary config home for a whole test program (the preference store is process-wide), so
// nothing touches the user's own files. Register it once per file that needs it:
//   const auto* const configHome = ::testing::AddGlobalTestEnvironment(new ConfigHome("name"));
// Several registrations in one program share one folder (the first one's). ConfigHome::root is
// the temporary folder (the config home is its "config" sub-folder); tests may keep their own
// files below it. It is removed when the program ends.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "support/TemporaryConfigHome.h"

class ConfigHome : public ::testing::Environment {
public:
    explicit ConfigHome(std::string name) : name_(std::move(name)) {}
    void SetUp() override {
        if (users_++ > 0) return;
        home_ = std::make_unique<TemporaryConfigHome>(name_);
        ASSERT_TRUE(home_->ok());
        root = home_->root();
    }
    void TearDown() override {
        if (--users_ > 0) return;
        home_.reset();
        root.clear();
    }
    static inline std::filesystem::path root;

private:
    static inline int users_ = 0;
    static inline std::unique_ptr<TemporaryConfigHome> home_;
    std::string name_;
};
