// The envelope follower on signals and its history ring.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "dsp/EnvelopeFollower.h"

namespace {

class Follower {
public:
    explicit Follower(double sampleRate, EnvelopeSettings s = {}) { f.setSettings(s, sampleRate); }

    // total samples of x(k) in blocks of 512; answers the output.
    template <typename Signal>
    std::vector<double> run(int total, Signal x) {
        std::vector<double> out(static_cast<std::size_t>(total));
        for (int k = 0; k < total; ++k) out[static_cast<std::size_t>(k)] = x(k);
        for (int done = 0; done < total; done += 512)
            f.process(out.data() + done, std::min(512, total - done));
        return out;
    }

    EnvelopeFollower f;
};

bool normalOrZero(double v) { return v == 0.0 || std::isnormal(v); }

}  // namespace

TEST(EnvelopeCoefficients, FromTheSettings) {
    const EnvelopeCoefficients c = envelopeCoefficients({20000, 10, 50, -48, 6}, 48000);
    EXPECT_NEAR(0.0041580, c.attack, 5e-8);
    EXPECT_NEAR(1.0 - std::exp(-2.0 / 2400.0), c.release, 1e-15);
    EXPECT_NEAR(std::pow(10.0, -2.4), c.threshold, 1e-15);
    EXPECT_NEAR(1.9952623, c.scale, 1e-7);
    // The low-pass passes 0 Hz unchanged.
    EXPECT_NEAR(1.0, (c.b0 + c.b1 + c.b2) / (1.0 + c.a1 + c.a2), 1e-12);
}

TEST(EnvelopeCoefficients, LowPassIsHeldBelowHalfTheSampleRate) {
    // At 32 kHz the default 20 kHz would lie above the Nyquist frequency, where the design is
    // unstable; it is held at 0.49 of the rate. Stable: |a2| < 1 and |a1| < 1 + a2.
    for (double sr : {22050.0, 32000.0, 44100.0, 48000.0, 96000.0}) {
        const EnvelopeCoefficients c = envelopeCoefficients({20000, 10, 50, -48, 0}, sr);
        EXPECT_LT(std::fabs(c.a2), 1.0) << sr;
        EXPECT_LT(std::fabs(c.a1), 1.0 + c.a2) << sr;
    }
    // Below the limit the frequency is used as set.
    const EnvelopeCoefficients held = envelopeCoefficients({15680, 10, 50, -48, 0}, 32000);
    const EnvelopeCoefficients asSet = envelopeCoefficients({20000, 10, 50, -48, 0}, 32000);
    EXPECT_DOUBLE_EQ(held.b0, asSet.b0);
    EXPECT_NE(envelopeCoefficients({20000, 10, 50, -48, 0}, 48000).b0,
              envelopeCoefficients({19000, 10, 50, -48, 0}, 48000).b0);
}

TEST(EnvelopeCoefficients, SettingsThatAreNotNumbersFallBackToTheDefaults) {
    const EnvelopeCoefficients d = envelopeCoefficients({}, 48000);
    const EnvelopeCoefficients c =
            envelopeCoefficients({NAN, INFINITY, NAN, NAN, -INFINITY}, 48000);
    EXPECT_EQ(d.b0, c.b0);
    EXPECT_EQ(d.attack, c.attack);
    EXPECT_EQ(d.release, c.release);
    EXPECT_EQ(d.threshold, c.threshold);
    EXPECT_EQ(d.scale, c.scale);
}

TEST(EnvelopeFollower, ConstantInputSettlesAboveTheThreshold) {
    // A constant 1 with the threshold at -48 dB and the scale at 0 dB: 1 - 10^-2.4.
    for (double level : {1.0, -1.0}) {
        Follower e(48000);
        const auto out = e.run(96000, [&](int) { return level; });
        EXPECT_NEAR(0.996019, out.back(), 5e-7) << level;
        EXPECT_NEAR(1.0, e.f.envelope(), 1e-9);
    }
}

TEST(EnvelopeFollower, AttackAndReleaseSetTheTimes) {
    // A 100 Hz sine rectified and low-passed at 20 Hz: the envelope rises with the attack time and
    // falls with the release time; the output follows it less the threshold.
    Follower e(48000, {20, 10, 200, -72, 0});
    const auto tone = e.run(
            48000, [](int k) { return std::sin(2.0 * std::numbers::pi * 100.0 * k / 48000.0); });
    EXPECT_NEAR(2.0 / std::numbers::pi, e.f.envelope(), 0.05);  // the mean of |sin|
    const double held = e.f.envelope();
    const auto silence = e.run(9600, [](int) { return 0.0; });  // 0.2 s: about e^-2 of it left
    EXPECT_NEAR(held * std::exp(-2.0), e.f.envelope(), 0.03);
    EXPECT_LT(silence.back(), tone.back());
}

TEST(EnvelopeFollower, SilenceReachesZeroWithoutDenormals) {
    Follower e(48000);
    e.run(4800, [](int k) { return (k % 50) < 25 ? 0.8 : -0.8; });
    const auto out = e.run(5 * 48000, [](int) { return 0.0; });  // 100 release times
    // Below the threshold the output is exactly 0 and stays there.
    const auto firstZero = std::find(out.begin(), out.end(), 0.0);
    ASSERT_NE(firstZero, out.end());
    EXPECT_TRUE(std::all_of(firstZero, out.end(), [](double v) { return v == 0.0; }));
    EXPECT_EQ(0.0, e.f.envelope());
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), normalOrZero));
}

TEST(EnvelopeFollower, StaysFiniteAndBoundedAtEveryRate) {
    std::mt19937 random(5);
    std::uniform_real_distribution<double> noise(-1.0, 1.0);
    for (double sr : {22050.0, 32000.0, 44100.0, 48000.0, 192000.0}) {
        Follower e(sr);
        const auto out = e.run(static_cast<int>(sr), [&](int) { return noise(random); });
        const double peak = *std::max_element(out.begin(), out.end());
        EXPECT_LT(peak, 2.0) << sr;
        EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](double v) {
            return std::isfinite(v) && v >= 0.0;
        })) << sr;
    }
}

TEST(EnvelopeFollower, InputThatIsNotANumberEntersAsSilence) {
    Follower e(48000);
    const auto out =
            e.run(2048, [](int k) { return k % 3 == 0 ? NAN : (k % 3 == 1 ? INFINITY : 0.5); });
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](double v) { return std::isfinite(v); }));
}

TEST(EnvelopeFollower, SettingsReachTheNextBlock) {
    Follower e(48000);
    std::vector<double> one(1, 1.0);
    e.f.process(one.data(), 1);
    EXPECT_NEAR(0.0041580, e.f.coefficients().attack, 5e-8);
    e.f.setSettings({20000, 100, 50, -48, 0}, 48000);
    e.f.process(one.data(), 1);
    EXPECT_NEAR(1.0 - std::exp(-2.0 / 4800.0), e.f.coefficients().attack, 1e-15);
}

TEST(EnvelopeFollower, ResetClearsTheMemory) {
    Follower e(48000);
    e.run(4800, [](int) { return 1.0; });
    EXPECT_GT(e.f.envelope(), 0.0);
    e.f.reset();
    EXPECT_EQ(0.0, e.f.envelope());
    const auto out = e.run(1, [](int) { return 0.0; });
    EXPECT_EQ(0.0, out[0]);
}

TEST(EnvelopeHistory, FilesEveryEighthValue) {
    struct Case {
        int index, frames, newIndex;
    };
    const Case cases[] = {
            {0, 100, 12},                  // positions 0, 8 .. 88
            {8190, 64, 6},                 // 8190, 8191, then 0 .. 5
            {17, 7, 17},                   // too short to file anything
            {5, 0, 5},     {0, 65536, 0},  // a whole ring
            {8195, 16, 5},                 // an index past the ring is taken modulo its size
    };
    for (const Case& c : cases) {
        std::array<std::atomic<float>, kEnvelopeHistoryLength> ring{};
        for (auto& v : ring) v.store(-1.0f);
        std::vector<double> values(static_cast<std::size_t>(c.frames));
        for (int k = 0; k < c.frames; ++k) values[static_cast<std::size_t>(k)] = k;
        EXPECT_EQ(c.newIndex, pushEnvelopeHistory(c.index, values.data(), ring.data(), c.frames));
        const int filed = c.frames / 8;
        const int start = c.index & (kEnvelopeHistoryLength - 1);
        for (int j = 0; j < std::min(filed, kEnvelopeHistoryLength); ++j)
            EXPECT_EQ(8.0f * static_cast<float>(j + (filed > kEnvelopeHistoryLength
                                                             ? filed - kEnvelopeHistoryLength
                                                             : 0)),
                      ring[static_cast<std::size_t>((start + j) % kEnvelopeHistoryLength)].load())
                    << "index " << c.index << " frames " << c.frames << " value " << j;
        int untouched = 0;
        for (auto& v : ring) untouched += v.load() == -1.0f;
        EXPECT_EQ(kEnvelopeHistoryLength - std::min(filed, kEnvelopeHistoryLength), untouched);
    }
}

TEST(EnvelopeHistory, EveryBlockRestartsTheDecimation) {
    std::array<std::atomic<float>, kEnvelopeHistoryLength> ring{};
    const std::vector<double> values = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    int index = pushEnvelopeHistory(0, values.data(), ring.data(), 12);  // files 1; 9..12 dropped
    index = pushEnvelopeHistory(index, values.data() + 4, ring.data(), 8);  // files 5
    EXPECT_EQ(2, index);
    EXPECT_EQ(1.0f, ring[0].load());
    EXPECT_EQ(5.0f, ring[1].load());
}
