#pragma once
// Shared by the host tests: a temporary folder that also holds the effect's registry (so no
// user's preferences or data folder reach the tests), audio and state files.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "host/AudioFile.h"
#include "host/Host.h"
#include "support/TemporaryConfigHome.h"

class HostFolder : public ::testing::Test {
protected:
    void SetUp() override {
        home_.emplace("host");
        ASSERT_TRUE(home_->ok());
        folder_ = home_->root();
    }
    void TearDown() override { home_.reset(); }
    std::string file(const std::string& name) const { return (folder_ / name).string(); }

    static host::AudioData sine(int channels, double frequency, int frames, int rate = 48000,
                                double level = 0.5) {
        host::AudioData a;
        a.sampleRate = rate;
        a.channels.assign(static_cast<std::size_t>(channels),
                          std::vector<float>(static_cast<std::size_t>(frames)));
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < frames; ++i)
                a.channels[static_cast<std::size_t>(c)][static_cast<std::size_t>(i)] =
                        static_cast<float>(
                                level *
                                std::sin(2.0 * std::numbers::pi * frequency * i / rate + c * 0.3));
        return a;
    }

    std::optional<TemporaryConfigHome> home_;
    std::filesystem::path folder_;
};

// A host folder with the built module loaded for the test.
class HostModule : public HostFolder {
protected:
    void SetUp() override {
        HostFolder::SetUp();
        module_ = std::make_unique<host::Module>(QUAVORINE_MODULE_PATH);
    }
    void TearDown() override {
        module_.reset();
        HostFolder::TearDown();
    }
    std::unique_ptr<host::Module> module_;
};
