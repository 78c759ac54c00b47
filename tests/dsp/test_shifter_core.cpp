// The pitch-shift core on signals: latency, pitch, band limit, aliasing blend, resets and
// reads that stay inside the written history.

#include "dsp/ShiftCore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "dsp/test_shifter_signal.h"

using namespace shifter_test;

namespace {

const char* const kModeNames[kShiftModeCount] = {
        "Sync Fwd New", "Sync Rev New",  "Sync Fwd Old",  "Sync Rev Old",  "Async Fwd",
        "Async Rev",    "Async Fwd Geo", "Async Rev Geo", "SemiSynch Fwd", "SemiSynch Rev"};

// A core in one mode, driven sample by sample with a fixed splice.
struct CoreRun {
    std::unique_ptr<ShiftCore> core = std::make_unique<ShiftCore>();
    int splice = 0;

    explicit CoreRun(int mode, double aliasing = 0.0) {
        const ShiftModeFlags flags = shiftModeFlags(mode);
        core->configure(flags);
        core->reset();
        core->setAliasing(aliasing);
        // Splice lengths the strip would give at Smoothing 0.5.
        splice = flags.sync ? 100 : 4410;
    }
    // One mono sample (the analysis sees the left input alone).
    double step(double x, double ratio) {
        double left = x, right = 0.0;
        core->shiftSample(left, right, splice, 1.0 / splice, ratio, false);
        return left;
    }
    // One stereo sample.
    void step(double& left, double& right, double ratio) {
        core->shiftSample(left, right, splice, 1.0 / splice, ratio, true);
    }
};

}  // namespace

TEST(ShiftCoreLatency, SyncForwardModesDelayAnImpulseByExactly32AtRatio1) {
    for (int mode : {0, 2}) {
        SCOPED_TRACE(kModeNames[mode]);
        CoreRun run(mode);
        const int impulseAt = 100;
        for (int n = 0; n < 600; ++n) {
            const double y = run.step(n == impulseAt ? 1.0 : 0.0, 1.0);
            if (n == impulseAt + ShiftCore::kLatency)
                EXPECT_EQ(y, 1.0);
            else
                EXPECT_LT(std::fabs(y), 1e-12) << "sample " << n;
        }
    }
}

TEST(ShiftCoreLatency, AsyncForwardLagsByTwoSplicesPlus32AtRatio1) {
    CoreRun run(4);
    run.splice = 64;  // small splice: the crossfade to the head 2 x L back ends quickly
    std::vector<double> out;
    for (int n = 0; n < 2000; ++n) out.push_back(run.step(n == 1000 ? 1.0 : 0.0, 1.0));
    for (int n = 0; n < 2000; ++n) {
        if (n == 1000 + 2 * run.splice + ShiftCore::kLatency)
            EXPECT_NEAR(out[n], 1.0, 1e-12);
        else
            EXPECT_LT(std::fabs(out[n]), 1e-12) << "sample " << n;
    }
}

// The test tone has a period of 256 samples: the smallest lag the detector tests, and a
// period whose halves fill the "Old" detector's window exactly, so both detector forms
// find it exactly. 256 cycles per 65536 samples put every shifted tone on a bin.
constexpr int kPeriod = 256;

// Splice lengths at which every restart of a mode lands on the tone's phase. Other lengths
// shift the phase at each restart in the asynchronous modes, which moves a steady sine's
// pitch by up to half a cycle per restart: the sound of these modes, but not a measure of
// the ratio. The synchronous modes, forward and reversed, restart on whole periods at the
// splice length of Smoothing 50 %.
int pitchSplice(int mode) {
    const ShiftModeFlags flags = shiftModeFlags(mode);
    // Asynchronous jumps 2 x L of 8 periods; the grains then restart on whole periods too.
    return flags.sync ? 100 : 4 * kPeriod;
}

// A steady sine shifted by each mode: the dominant frequency of the output is ratio x f,
// on the exact bin in the synchronous modes, within 1 % in the others.
TEST(ShiftCorePitch, DominantFrequencyIsRatioTimesInputInEveryMode) {
    constexpr std::size_t kBlock = 65536;
    constexpr double kCycles = static_cast<double>(kBlock) / kPeriod;
    const double f = kCycles / kBlock;
    std::mt19937 random(7);
    std::uniform_real_distribution<double> noise(-1.0, 1.0);
    for (int mode = 0; mode < kShiftModeCount; ++mode) {
        const ShiftModeFlags flags = shiftModeFlags(mode);
        for (double ratio : {0.25, 0.5, 2.0, 4.0}) {
            SCOPED_TRACE(std::string(kModeNames[mode]) + " ratio " + std::to_string(ratio));
            const bool exact = flags.sync && !flags.semiSynch;
            CoreRun run(mode);
            run.splice = pitchSplice(mode);
            // Noise first, then a reset: nothing of it may stay in the history or the detector.
            for (int n = 0; n < 20000; ++n) run.step(noise(random), ratio);
            run.core->reset();
            std::vector<double> out(2 * kBlock);
            for (std::size_t n = 0; n < out.size(); ++n)
                out[n] = run.step(0.5 * std::sin(2.0 * std::numbers::pi * f * n), ratio);
            const auto magnitude = magnitudeSpectrum(out.data() + kBlock, kBlock);
            const std::size_t bin = peakBin(magnitude);
            const double expected = ratio * kCycles;
            if (exact) {
                EXPECT_EQ(static_cast<double>(bin), expected);
            } else {
                EXPECT_NEAR(refinedPeak(magnitude, bin), expected, 0.01 * expected);
            }
        }
    }
}

// The reversed synchronous modes on steady tones: each new grain starts in phase with the
// one it replaces, a whole number of detected periods from its read position, so the
// dominant frequency is ratio x f within 1 %, whatever the tone's period (not a whole
// number of samples here), the rate, the splice length (Smoothing 10 to 100 %: L = 20 ..
// 200) and the interval. A pure sine and a tone of four harmonics. (The "Old" detector's
// lag can be several samples off such periods, and a new grain lies several periods from
// the old one, so "Sync Rev Old" is held to its whole-sample period above.)
TEST(ShiftCorePitch, ReversedSyncModesKeepThePitch) {
    constexpr std::size_t kBlock = 65536;
    struct Tone {
        double hz, rate, smoothing;
        bool harmonics;
    };
    const Tone tones[] = {{110.0, 44100.0, 0.1, false},
                          {220.0, 48000.0, 1.0, false},
                          {440.0, 44100.0, 0.5, true},
                          {880.0, 48000.0, 0.25, false},
                          {165.0, 48000.0, 0.75, true}};
    for (int mode : {1, 9}) {
        for (const Tone& tone : tones) {
            for (int semitones : {12, -12, 7, -5, 24, -24}) {
                const double ratio = std::exp2(semitones / 12.0);
                SCOPED_TRACE(std::string(kModeNames[mode]) + " " + std::to_string(tone.hz) +
                             " Hz at " + std::to_string(tone.rate) + ", smoothing " +
                             std::to_string(tone.smoothing) + ", " + std::to_string(semitones) +
                             " semitones");
                CoreRun run(mode);
                run.splice = static_cast<int>(200.0 * tone.smoothing);
                const double f = tone.hz / tone.rate;
                const auto x = [&](std::size_t n) {
                    const double w = 2.0 * std::numbers::pi * f * n;
                    if (!tone.harmonics) return 0.5 * std::sin(w);
                    return 0.4 * std::sin(w) + 0.2 * std::sin(2 * w + 1) +
                           0.1 * std::sin(3 * w + 2) + 0.05 * std::sin(4 * w + 3);
                };
                std::vector<double> out(kBlock + 8192);
                for (std::size_t n = 0; n < out.size(); ++n) out[n] = run.step(x(n), ratio);
                const auto magnitude = magnitudeSpectrum(out.data() + 8192, kBlock);
                const double measured = refinedPeak(magnitude, peakBin(magnitude)) / kBlock;
                EXPECT_NEAR(measured / (ratio * f), 1.0, 0.01);
            }
        }
    }
}

// Right after a reset a reversed synchronous grain relieves the first one in phase with where
// that one really reads: a steady sine at ratio 1 comes out without a sample-to-sample step
// larger than twice the sine's own largest (the first grain reads the cleared history and
// crossfades to the sine over L frames).
TEST(ShiftCoreReset, ReversedSyncGrainsStartInPhaseAfterAReset) {
    const double f = 220.0 / 48000.0, level = 0.5;
    const double sineStep = level * 2.0 * std::numbers::pi * f;
    for (int mode : {1, 3, 9}) {
        SCOPED_TRACE(kModeNames[mode]);
        CoreRun run(mode);
        double previous = 0.0, largest = 0.0;
        for (int n = 0; n < 20000; ++n) {
            const double y = run.step(level * std::sin(2.0 * std::numbers::pi * f * n), 1.0);
            largest = std::max(largest, std::fabs(y - previous));
            previous = y;
        }
        EXPECT_LE(largest, 2.0 * sineStep);
    }
}

// At ratio 0.5 each history frame lasts two output samples, and the interpolator's cutoff
// (min(ratio, 1 / ratio) of the frames' Nyquist frequency) keeps only the lower half of the
// input band: a tone at 0.1 cycles per frame comes out at 0.05 cycles per sample at full
// level and without its image at 0.45; a tone at 0.4 cycles per frame is removed. With
// aliasing 1 the held frames pass both.
TEST(ShiftCoreInterpolator, BandLimitsAtRatioOneHalf) {
    constexpr std::size_t kBlock = 32768;
    const double low = 3277.0 / kBlock, high = 13107.0 / kBlock;  // about 0.1 and 0.4
    for (double aliasing : {0.0, 1.0}) {
        SCOPED_TRACE(aliasing);
        CoreRun run(4, aliasing);
        run.splice = 32;  // one short splice right after the reset, none in the measured block
        std::vector<double> out(kBlock + 2000);
        for (std::size_t n = 0; n < out.size(); ++n)
            out[n] = run.step(0.5 * std::sin(2.0 * std::numbers::pi * low * n) +
                                      0.5 * std::sin(2.0 * std::numbers::pi * high * n),
                              0.5);
        const double* block = out.data() + 2000;
        const double kept = toneAmplitude(block, kBlock, 0.5 * low) / 0.5;
        const double image = toneAmplitude(block, kBlock, 0.5 - 0.5 * low) / 0.5;
        const double removed = toneAmplitude(block, kBlock, 0.5 * high) / 0.5;
        if (aliasing == 0.0) {
            EXPECT_NEAR(decibels(kept), 0.0, 0.05);
            EXPECT_LT(decibels(image), -65.0);
            EXPECT_LT(decibels(removed), -65.0);
        } else {
            // l x the frames held for two samples.
            EXPECT_GT(decibels(image), -30.0);
            EXPECT_GT(decibels(removed), -12.0);
        }
    }
}

// With aliasing 1 the result is l x the spliced frame 32 back, without interpolation: with
// time stamps as input and the heads settled, every output is 0.5 x a whole time stamp,
// each held for the two samples a frame lasts at ratio 0.5, and stepping by one stamp.
TEST(ShiftCoreInterpolator, AliasingOneGivesTheScaledFrame32Back) {
    CoreRun run(4, 1.0);
    run.splice = 32;
    std::vector<double> out;
    for (int n = 0; n < 4000; ++n) out.push_back(run.step(n, 0.5));
    int changes = 0;
    for (int n = 1000; n < 4000; ++n) {
        const double stamp = 2.0 * out[n];
        ASSERT_NEAR(stamp, std::round(stamp), 1e-9) << "sample " << n;
        const double step = 2.0 * (out[n] - out[n - 1]);
        ASSERT_TRUE(std::fabs(step) < 1e-9 || std::fabs(step - 1.0) < 1e-9) << "sample " << n;
        if (step > 0.5) ++changes;
    }
    EXPECT_NEAR(changes, 1500, 1);
}

// After a reset nothing from before is heard: loud noise, a reset, then silence gives
// silence at once in every mode and at every ratio.
TEST(ShiftCoreReset, LeavesNoStaleAudio) {
    std::mt19937 random(3);
    std::uniform_real_distribution<double> noise(-1.0, 1.0);
    for (int mode = 0; mode < kShiftModeCount; ++mode) {
        for (double ratio : {0.25, 0.7, 1.0, 1.5, 4.0}) {
            SCOPED_TRACE(std::string(kModeNames[mode]) + " ratio " + std::to_string(ratio));
            CoreRun run(mode);
            for (int n = 0; n < 70000; ++n) {
                double l = noise(random), r = noise(random);
                run.step(l, r, ratio);
            }
            run.core->reset();
            double loudest = 0.0;
            for (int n = 0; n < 30000; ++n) {
                double l = 0.0, r = 0.0;
                run.step(l, r, ratio);
                loudest = std::max({loudest, std::fabs(l), std::fabs(r)});
            }
            EXPECT_EQ(loudest, 0.0);
        }
    }
}

// Time stamps as input, aliasing 1: the output is l x the spliced frames, a crossfade of two
// heads. While both heads read the written history the frames move smoothly (by one stamp
// plus the crossfade's share of the jump); a head that passed the oldest frame, or one
// whose read was refused, would jump by a large part of the ring or of the stamp itself.
TEST(ShiftCoreHistory, HeadsNeverLeaveTheWrittenHistory) {
    struct Case {
        int mode;
        double ratio;
        int splice;
    };
    const Case cases[] = {
            {4, 0.25, 8820}, {4, 0.3, 8820},  {4, 0.25, 17640}, {4, 0.26, 35280}, {6, 0.25, 8820},
            {5, 0.25, 8820}, {7, 0.3, 17640}, {0, 0.25, 200},   {2, 0.25, 200},   {1, 0.25, 200},
            {3, 0.25, 200},  {8, 0.25, 200},  {9, 0.25, 200},   {0, 4.0, 0},      {0, 4.0, 2},
            {4, 4.0, 35280}, {5, 4.0, 35280}, {1, 3.0, 1},      {0, 1.01, 200},   {0, 0.99, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(kModeNames[c.mode]) + " ratio " + std::to_string(c.ratio) +
                     " splice " + std::to_string(c.splice));
        CoreRun run(c.mode, 1.0);
        run.splice = c.splice;
        const int ring = run.core->ringSize();
        const double l = c.ratio <= 1.0 ? c.ratio : 1.0 / c.ratio;
        const ShiftModeFlags flags = shiftModeFlags(c.mode);
        // Fill the ring first, so that the oldest frame is a real stamp.
        const int start = ring + 1000;
        const int total = start + 400000;
        // Per frame a head moves by one stamp, and a crossfade step moves the frame by its
        // share of the distance between the heads: the jump J (at most 511 in the
        // synchronous modes), plus the ring for a reversed grain's first frame (the oldest
        // one). Cosine weights do not sum to 1, so they also move the frame by their share of
        // the stamp itself.
        const double jump = flags.sync ? 511.0 : 2.0 * c.splice;
        const double share = std::min(1.0, 1.0 / std::max(c.splice, 0)) *
                             (flags.geo ? std::numbers::pi / 2 : 1.0);
        const double perFrame =
                1.0 + 2.0 * share * (jump + (flags.rev ? ring : 0.0) + (flags.geo ? total : 0.0));
        const double bound = std::ceil(c.ratio) * perFrame + 1.0;
        double previous = 0.0, largest = 0.0;
        for (int n = 0; n < total; ++n) {
            const double frame = run.step(static_cast<double>(n), c.ratio) / l;
            if (n > start) largest = std::max(largest, std::fabs(frame - previous));
            previous = frame;
        }
        EXPECT_LE(largest, bound);
    }
}

// The period detector on a steady tone of a whole number of samples per period: the "New"
// form finds the period exactly within its lags (256..511, or 512..1023 with "Sync New
// Extra Range"), the "Old" form where its window holds whole half periods (256).
TEST(ShiftCoreDetector, FindsTheExactPeriod) {
    const struct {
        int mode;
        bool extraRange;
        int period;
    } cases[] = {{0, false, 300}, {0, false, 457}, {1, false, 256}, {0, true, 700},
                 {8, true, 1000}, {2, false, 256}, {3, false, 256}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " period " + std::to_string(c.period));
        auto core = std::make_unique<ShiftCore>();
        ShiftModeFlags flags = shiftModeFlags(c.mode);
        flags.extraRange = c.extraRange;
        core->configure(flags);
        core->reset();
        EXPECT_EQ(core->lagCount(), c.extraRange ? 512 : 256);
        for (int n = 0; n < 10000; ++n) {
            double l = std::sin(2.0 * std::numbers::pi * n / c.period), r = 0.0;
            core->shiftSample(l, r, 100, 0.01, 1.0, false);
        }
        EXPECT_EQ(core->findPeriod(), c.period);
    }
}

// The cosine-shaped crossfade's sine and cosine: within rounding of the library's over the
// whole crossfade, exact at both ends.
TEST(ShiftCoreCrossfade, QuarterSineAndCosineMatchTheLibrary) {
    double worst = 0.0;
    for (int i = 0; i <= 100000; ++i) {
        const double c = i / 100000.0;
        double sine, cosine;
        shift_core_detail::quarterSinCos(c, sine, cosine);
        const double angle = c * (std::numbers::pi / 2);
        worst = std::max(
                {worst, std::fabs(sine - std::sin(angle)), std::fabs(cosine - std::cos(angle))});
    }
    EXPECT_LE(worst, 3e-16);
    double sine, cosine;
    shift_core_detail::quarterSinCos(0.0, sine, cosine);
    EXPECT_EQ(sine, 0.0);
    EXPECT_EQ(cosine, 1.0);
    shift_core_detail::quarterSinCos(1.0, sine, cosine);
    EXPECT_EQ(sine, 1.0);
    EXPECT_EQ(cosine, 0.0);
}
