#include "dsp/DelayLine.h"
#include "dsp/ShiftCore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numbers>
#include <random>
#include <thread>
#include <vector>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

std::vector<double> noise(int n, unsigned seed = 1) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> dist(-1.0, 1.0);
    std::vector<double> x(n);
    for (double& v : x) v = dist(rng);
    return x;
}

// A line at 44.1 kHz; x[k] is the value written in period k, so during period k (before its
// write) "the sample j back" is x[k - j].
class DelayLineTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(line_.setSampleRate(44100)); }

    // Runs periods of the strip's order: set the delay, read in a mode, write x[k].
    std::vector<double> run(const std::vector<double>& x, double delay, int mode) {
        std::vector<double> y(x.size());
        for (std::size_t k = 0; k < x.size(); ++k) {
            line_.setDelay(delay);
            y[k] = line_.read(mode);
            line_.write(x[k]);
        }
        return y;
    }

    DelayLine line_;
};

TEST_F(DelayLineTest, ModeOutsideTheThreeReadsNothing) {
    const auto x = noise(3000);
    for (int mode : {int{kDelayNone}, -1, 4, 100}) {
        const double fade = line_.fadePosition();
        for (double v : run(x, 100.0, mode)) ASSERT_EQ(v, 0.0) << "mode " << mode;
        EXPECT_EQ(line_.fadePosition(), fade) << "mode " << mode;
    }
}

TEST_F(DelayLineTest, CrunchySettledReadIsTheLinearMixOfItsNeighbours) {
    const auto x = noise(6000);
    const auto y = run(x, 100.25, kDelayCrunchy);
    // Settled after the first fade from 0 to 0 and the fade to the target (about 2 x 1000).
    ASSERT_EQ(line_.fadePosition(), 1.0);
    for (std::size_t k = 3000; k < x.size(); ++k) {
        ASSERT_NEAR(y[k], 0.75 * x[k - 100] + 0.25 * x[k - 101], 1e-15) << k;
    }
}

TEST_F(DelayLineTest, CrunchyCrossfadesToANewDelayAndTakesUpLaterChangesAfterwards) {
    ASSERT_TRUE(line_.setCoefficient(0.01));  // a fade lasts 100 samples
    // Written value = period number, so a read at delay D during period k gives k - D.
    int k = 0;
    auto period = [&](double delay) {
        line_.setDelay(delay);
        const double y = line_.read(kDelayCrunchy);
        line_.write(k++);
        return y;
    };
    for (int i = 0; i < 1000; ++i) period(100.0);
    ASSERT_EQ(line_.fadePosition(), 1.0);
    const double settled = period(100.0);
    ASSERT_DOUBLE_EQ(settled, k - 1 - 100.0);

    // Jump to 200: the output moves from the read at 100 to the read at 200 in 100 steps.
    for (int i = 1; i <= 100; ++i) {
        const double y = period(i <= 50 ? 200.0 : 300.0);  // the second jump waits
        const double pos = i * 0.01;
        const double expected = (k - 1 - 100.0) + ((k - 1 - 200.0) - (k - 1 - 100.0)) * pos;
        ASSERT_NEAR(y, expected, 1e-9) << "step " << i;
        ASSERT_EQ(line_.fadeTo(), 200.0) << "step " << i;
    }
    // The fade to 200 ends; only then the waiting target 300 starts a fade of its own.
    const double ended = period(300.0);
    EXPECT_NEAR(ended, k - 1 - 200.0, 1e-9);
    EXPECT_EQ(line_.fadeFrom(), 200.0);
    period(300.0);
    EXPECT_EQ(line_.fadeTo(), 300.0);
    for (int i = 0; i < 200; ++i) period(300.0);
    const double last = period(300.0);
    EXPECT_NEAR(last, k - 1 - 300.0, 1e-9);
}

TEST_F(DelayLineTest, ModernWholeDelaysAreExactAcrossTheRingWrap) {
    // Three laps of the ring, so reads straddle its end at many positions.
    const int n = 3 * line_.capacity() + 100;
    const auto x = noise(n);
    const int delays[] = {5, 6, 37, 1000, 44100};
    for (int k = 0; k < n; ++k) {
        if (k >= 44101 && k % 7 == 0) {
            for (int d : delays) {
                ASSERT_EQ(line_.readModern(false, d), x[k - d]) << "delay " << d << " at " << k;
            }
        }
        line_.write(x[k]);
    }
}

TEST_F(DelayLineTest, ModernFractionalDelayOfABandLimitedSineHasTheRightPhase) {
    // A sine at 0.05 of the sample rate: an 8-tap windowed sinc interpolates it to about
    // 1e-4; reading on the wrong side of the whole delay (n - t) would be off by 0.3.
    const double w = 2.0 * std::numbers::pi * 0.05;
    const int n = 4000;
    for (int k = 0; k < n; ++k) line_.write(std::sin(w * k));
    struct Case {
        double delay;
        double tolerance;
    };
    // Delays on the table's steps, and between them (the position rounds down by < 1/256).
    for (const Case c :
         {Case{40.25, 2e-4}, Case{40.75, 2e-4}, Case{1000.5, 2e-4}, Case{77.3, w / 256 + 2e-4}}) {
        const double expected = std::sin(w * (n - c.delay));
        EXPECT_NEAR(line_.readModern(false, c.delay), expected, c.tolerance) << "delay " << c.delay;
    }
}

TEST_F(DelayLineTest, ModernRaisesShortAndInvalidDelaysToFive) {
    const auto x = noise(200);
    for (double v : x) line_.write(v);
    const double atFive = line_.readModern(false, 5.0);
    EXPECT_EQ(atFive, x[200 - 5]);
    for (double d : {2.0, 0.0, -3.0, kNaN, -kInf}) {
        EXPECT_EQ(line_.readModern(false, d), atFive) << "delay " << d;
    }
}

TEST_F(DelayLineTest, BitAtTenAndAHalfIsTheAllPassOfTheSamplesTenAndElevenBack) {
    ASSERT_TRUE(line_.setCoefficient(1.0));  // the gliding delay jumps to its target
    const auto x = noise(2000);
    const auto y = run(x, 10.5, kDelayBit);
    ASSERT_EQ(line_.smoothedDelay(), 10.5);
    // The history before the first write is silence.
    auto back = [&](std::size_t k, std::size_t j) { return k >= j ? x[k - j] : 0.0; };
    double state = 0.0;
    for (std::size_t k = 0; k < x.size(); ++k) {
        state = back(k, 11) + 0.333333 * (back(k, 10) - state);
        ASSERT_NEAR(y[k], state, 1e-12) << k;
    }
}

TEST_F(DelayLineTest, BitDelaysALowSineByTheGlidedFractionalDelay) {
    ASSERT_TRUE(line_.setCoefficient(1.0));
    const double w = 2.0 * std::numbers::pi * 0.01;
    for (double delay : {10.25, 10.5, 10.75, 300.4}) {
        std::vector<double> x(3000);
        for (std::size_t k = 0; k < x.size(); ++k) x[k] = std::sin(w * k);
        const auto y = run(x, delay, kDelayBit);
        // The all-pass's phase delay is exact only at low frequencies (1e-3 of a sample here).
        double worst = 0.0;
        for (std::size_t k = 2000; k < x.size(); ++k)
            worst = std::max(worst, std::fabs(y[k] - std::sin(w * (k - delay))));
        EXPECT_LT(worst, 1e-3) << "delay " << delay;
    }
}

TEST_F(DelayLineTest, BitGlidesWithTheTimeConstantOfItsCoefficient) {
    // Delay smoothing of 100 Hz at 44.1 kHz: a time constant of 441 samples (10 ms).
    ASSERT_TRUE(line_.setCoefficient(1.0 - std::exp(-100.0 / 44100.0)));
    for (int i = 0; i < 441; ++i) line_.setDelay(1000.0);
    EXPECT_NEAR(line_.smoothedDelay(), 1000.0 * (1.0 - std::exp(-1.0)), 1.0);
    EXPECT_EQ(line_.targetDelay(), 1000.0);
}

TEST_F(DelayLineTest, LowerSampleRateLeavesNoDelayOutsideTheNewRing) {
    ASSERT_TRUE(line_.setSampleRate(96000));
    ASSERT_TRUE(line_.setCoefficient(1.0));
    const auto x = noise(3000);
    for (int mode : {int{kDelayCrunchy}, int{kDelayModern}}) run(x, 96000.0, mode);
    ASSERT_EQ(line_.smoothedDelay(), 96000.0);
    ASSERT_EQ(line_.fadeTo(), 96000.0);

    ASSERT_TRUE(line_.setSampleRate(22050));
    EXPECT_EQ(line_.capacity(), 22050 + DelayLine::kHeadroom);
    for (double d :
         {line_.smoothedDelay(), line_.targetDelay(), line_.fadeFrom(), line_.fadeTo()}) {
        EXPECT_LE(d, 22050.0);
    }
    // Every mode reads inside the ring (the sanitizer build checks the indexes) and the
    // delay state keeps its meaning: one second back, which is still silence.
    const auto y = noise(1000, 2);
    for (int mode : {int{kDelayBit}, int{kDelayCrunchy}, int{kDelayModern}}) {
        for (double v : run(y, 1e9, mode)) ASSERT_EQ(v, 0.0);
    }
    EXPECT_EQ(line_.targetDelay(), 22050.0);
}

TEST_F(DelayLineTest, RefusesBadSettingsAndKeepsItsState) {
    line_.setDelay(250.0);
    const double target = line_.targetDelay();
    const double smoothed = line_.smoothedDelay();
    for (double d : {kNaN, kInf, -kInf}) line_.setDelay(d);
    EXPECT_EQ(line_.targetDelay(), target);
    EXPECT_EQ(line_.smoothedDelay(), smoothed);

    for (double c : {0.0, -0.5, 1.5, kNaN}) EXPECT_FALSE(line_.setCoefficient(c)) << c;
    EXPECT_EQ(line_.coefficient(), 0.001);

    EXPECT_FALSE(line_.setSampleRate(0));
    EXPECT_FALSE(line_.setSampleRate(-44100));
    EXPECT_EQ(line_.capacity(), 44100 + DelayLine::kHeadroom);
}

TEST_F(DelayLineTest, PlainReadsTakeAnyDelayValue) {
    const auto x = noise(100);
    for (double v : x) line_.write(v);
    for (double d : {kNaN, kInf, -kInf, -1.0, 1e300}) {
        EXPECT_TRUE(std::isfinite(line_.readCrunchy(false, d))) << d;
        EXPECT_TRUE(std::isfinite(line_.readModern(false, d))) << d;
    }
    // NaN and negative delays read at 0: the oldest slot, the one written next.
    EXPECT_EQ(line_.readCrunchy(false, kNaN), 0.0);
    EXPECT_EQ(line_.readCrunchy(false, 0.0), line_.readCrunchy(false, -1.0));
}

TEST_F(DelayLineTest, WritesStoreNonFiniteValuesAsZeroAndFlushDenormals) {
    for (double v : {kNaN, kInf, 1e-310, -1e-320, 0.5}) line_.write(v);
    for (int back = 5; back >= 2; --back) EXPECT_EQ(line_.readCrunchy(false, back), 0.0) << back;
    EXPECT_EQ(line_.readCrunchy(false, 1), 0.5);
}

TEST_F(DelayLineTest, ClearSilencesTheRingAndKeepsTheDelays) {
    const auto x = noise(500);
    run(x, 100.0, kDelayBit);
    line_.clear();
    EXPECT_EQ(line_.targetDelay(), 100.0);
    for (double v : run(std::vector<double>(200, 0.0), 100.0, kDelayBit)) ASSERT_EQ(v, 0.0);
}

// A stereo pair read and written through readPair / writePair gives bit for bit what two
// lines read and written one by one give, in every mode, in step or not.
TEST(DelayLinePair, MatchesTwoSeparateLines) {
    const auto xl = noise(6000, 3), xr = noise(6000, 4);
    for (int mode : {int{kDelayBit}, int{kDelayCrunchy}, int{kDelayModern}, int{kDelayNone}}) {
        for (bool sameDelay : {true, false}) {
            DelayLine pair[2], single[2];
            for (DelayLine* line : {&pair[0], &pair[1], &single[0], &single[1]}) {
                ASSERT_TRUE(line->setSampleRate(44100));
                ASSERT_TRUE(line->setCoefficient(0.01));
            }
            for (std::size_t k = 0; k < xl.size(); ++k) {
                // A delay gliding over whole and fractional values, the right one apart or not.
                const double d = 300.0 + 200.0 * std::sin(0.001 * k);
                const double dr = sameDelay ? d : d * 0.7;
                pair[0].glideTo(d);
                pair[1].glideTo(dr);
                single[0].setDelay(d);
                single[1].setDelay(dr);
                const bool inStep = DelayLine::inStep(pair[0], pair[1]);
                ASSERT_EQ(inStep, sameDelay) << k;
                double l, r;
                DelayLine::readPair(pair[0], pair[1], mode, l, r, inStep);
                ASSERT_EQ(l, single[0].read(mode)) << "mode " << mode << " at " << k;
                ASSERT_EQ(r, single[1].read(mode)) << "mode " << mode << " at " << k;
                const double wl = k % 997 == 0 ? kNaN : xl[k];
                DelayLine::writePair(pair[0], pair[1], wl, xr[k], inStep);
                single[0].write(wl);
                single[1].write(xr[k]);
            }
            EXPECT_EQ(pair[0].writeIndex(), single[0].writeIndex());
            EXPECT_EQ(pair[1].smoothedDelay(), single[1].smoothedDelay());
        }
    }
}

TEST(DelaySincTable, IsBuiltOncePerProcessFromAnyThread) {
    std::vector<const DelaySincTable*> seen(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        threads.emplace_back([&seen, i] {
            DelayLine line;
            seen[i] = &buildDelaySincTable();
        });
    }
    for (auto& t : threads) t.join();
    for (const auto* table : seen) EXPECT_EQ(table, seen[0]);

    // Each phase is an interpolator with unit gain at DC, to within the window's ripple,
    // and phase 0 is the single tap of a whole delay.
    const DelaySincTable& table = buildDelaySincTable();
    for (int p = 0; p < DelaySincTable::kPhases; ++p) {
        double sum = 0.0;
        for (double w : table.weights[p]) sum += w;
        ASSERT_NEAR(sum, 1.0, 1e-3) << "phase " << p;
    }
    for (int m = 0; m < DelaySincTable::kTaps; ++m)
        EXPECT_EQ(table.weights[0][m], m == 4 ? 1.0 : 0.0);
}

// FNV-1a over the bit patterns of the values, in order.
std::uint64_t bitHash(const double* values, int count) {
    std::uint64_t h = 14695981039346656037ull;
    for (int i = 0; i < count; ++i) {
        std::uint64_t bits;
        std::memcpy(&bits, &values[i], sizeof bits);
        for (int b = 0; b < 8; ++b) {
            h ^= (bits >> (8 * b)) & 0xFF;
            h *= 1099511628211ull;
        }
    }
    return h;
}

// The delay lines' and the pitch core's interpolation tables share one Kaiser window; both
// keep every bit of the values they were built with before (hashes of the whole tables, and
// a few values written out).
TEST(SincTables, BothTablesKeepEveryBit) {
    const DelaySincTable& delay = buildDelaySincTable();
    const double* pitch = ShiftCore::sincTable();
    EXPECT_EQ(bitHash(&delay.weights[0][0], DelaySincTable::kPhases * DelaySincTable::kTaps),
              0x58856a5d7702c611ull);
    EXPECT_EQ(bitHash(pitch, ShiftCore::kSincSize), 0x4d6e8a8baf2a1c52ull);
    EXPECT_EQ(delay.weights[128][3], 0x1.2a0d49e3825d5p-1);
    EXPECT_EQ(pitch[8192 + 128], 0x1.457d26af9e5efp-1);
    EXPECT_EQ(pitch[1], -0x1.bea372f6e3e4bp-28);
}

}  // namespace
