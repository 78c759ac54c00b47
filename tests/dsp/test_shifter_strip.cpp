// The Shifter channel strip on signals: latency, control mapping, topologies, gain points,
// echo period, reset and sample-rate lifecycle, and robustness under random settings.

#include "dsp/Shifter.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "dsp/test_shifter_signal.h"

using namespace shifter_test;

namespace {

constexpr int kRate = 48000;
constexpr int kBlock = 512;

// Per-sample controls held constant over a run, in the units Shifter::process reads.
struct Controls {
    double shift = 0.0;  // octaves / 2
    double wet = 1.0;
    double delay = 0.0;     // seconds
    double feedback = 0.5;  // 0.5: no feedback
    double freq = 1.0;
    double q = 0.4247;  // Q 0.707
    double gain = 0.5;  // 100 %
    double smoothing = 1.0;
    double outMix = 0.0;
};

struct Strip {
    std::unique_ptr<Shifter> shifter = std::make_unique<Shifter>();
    Controls controls;

    explicit Strip(int mode = 0) {
        shifter->setSampleRate(kRate);
        setMode(mode);
        shifter->setDelayMode(kDelayCrunchy);
        shifter->setGlobalParams(0.0, 0.0, 1.0);  // delay crossfades of about two samples
        shifter->setFilterType(kEqLowPass, 2);
        shifter->setTopology(kTopologyDelayFilterFb, kFxMixDelay, kGainMix);
    }
    void setMode(int mode) {
        const ShiftModeFlags f = shiftModeFlags(mode);
        shifter->setModeFlags(f.old, f.rev, f.sync, f.geo, f.semiSynch);
        shifter->reset();
    }
    // Runs a mono signal (or, with right, a stereo pair) through the strip in blocks.
    std::vector<double> run(std::vector<double> left, std::vector<double>* right = nullptr,
                            int block = kBlock) {
        std::vector<double> buffers[9];
        const double values[9] = {controls.shift,    controls.wet,       controls.delay,
                                  controls.feedback, controls.freq,      controls.q,
                                  controls.gain,     controls.smoothing, controls.outMix};
        for (int b = 0; b < 9; ++b) buffers[b].assign(static_cast<std::size_t>(block), values[b]);
        for (std::size_t start = 0; start < left.size(); start += static_cast<std::size_t>(block)) {
            const int n = static_cast<int>(
                    std::min<std::size_t>(static_cast<std::size_t>(block), left.size() - start));
            ChannelPair pair{left.data() + start, right ? right->data() + start : nullptr};
            shifter->process(pair, n, buffers[0].data(), buffers[1].data(), buffers[2].data(),
                             buffers[3].data(), buffers[4].data(), buffers[5].data(),
                             buffers[6].data(), buffers[7].data(), buffers[8].data());
        }
        return left;
    }
};

std::vector<double> impulse(std::size_t length, std::size_t at, double value = 1.0) {
    std::vector<double> x(length, 0.0);
    x[at] = value;
    return x;
}

std::vector<double> sine(std::size_t length, double cyclesPerSample, double amplitude = 0.5) {
    std::vector<double> x(length);
    for (std::size_t n = 0; n < length; ++n)
        x[n] = amplitude * std::sin(2.0 * std::numbers::pi * cyclesPerSample * n);
    return x;
}

std::vector<double> noise(std::size_t length, unsigned seed, double amplitude = 0.5) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> u(-amplitude, amplitude);
    std::vector<double> x(length);
    for (double& v : x) v = u(random);
    return x;
}

// Position of the largest magnitude at or after `from`.
std::size_t loudest(const std::vector<double>& x, std::size_t from = 0) {
    std::size_t best = from;
    for (std::size_t n = from; n < x.size(); ++n)
        if (std::fabs(x[n]) > std::fabs(x[best])) best = n;
    return best;
}

}  // namespace

TEST(ShifterLatency, SyncForwardModesPassAnImpulse32SamplesLater) {
    for (int mode : {0, 2}) {
        SCOPED_TRACE(mode);
        Strip strip(mode);
        const std::size_t at = 2000;  // the smoothed gain has settled
        const auto out = strip.run(impulse(4000, at));
        for (std::size_t n = 0; n < out.size(); ++n) {
            if (n == at + Shifter::kLatency)
                EXPECT_NEAR(out[n], 1.0, 1e-12);
            else
                EXPECT_LT(std::fabs(out[n]), 1e-12) << "sample " << n;
        }
    }
}

// Wet/Dry 0: the raw input delayed by exactly 32 samples, bit for bit, whatever the rest.
TEST(ShifterLatency, DryIsTheInputDelayedBy32WhateverElseIsSet) {
    struct Case {
        int mode, topology, gainPoint;
        double shift, feedback, gain, outMix;
    };
    const Case cases[] = {{0, 1, 4, 0.0, 0.5, 0.5, 0.0},
                          {4, 0, 0, 0.7, 1.0, 1.0, 1.0},
                          {9, 2, 2, -1.0, 0.0, 0.2, 0.5},
                          {7, 3, 3, 0.3, 0.9, 0.8, 1.0}};
    for (const Case& c : cases) {
        Strip strip(c.mode);
        strip.shifter->setTopology(c.topology, 1, c.gainPoint);
        strip.controls = {c.shift, 0.0, 0.01, c.feedback, 0.5, 0.5, c.gain, 0.5, c.outMix};
        std::vector<double> left = noise(6000, 1), right = noise(6000, 2);
        const std::vector<double> inLeft = left, inRight = right;
        left = strip.run(left, &right);
        for (std::size_t n = Shifter::kLatency; n < left.size(); ++n) {
            ASSERT_EQ(left[n], inLeft[n - Shifter::kLatency]) << "sample " << n;
            ASSERT_EQ(right[n], inRight[n - Shifter::kLatency]) << "sample " << n;
        }
    }
}

// Shift in octaves / 2 to the pitch ratio 2^(2 x shift), limited to two octaves either way:
// measured on a steady tone in "Sync Fwd New" (exact bins, as for the core).
TEST(ShifterMapping, ShiftGivesTheRatio) {
    constexpr std::size_t kFft = 65536;
    const double cycles = 256.0;  // period 256 samples
    const struct {
        double shift, ratio;
    } cases[] = {{0.0, 1.0},   {0.5, 2.0}, {-0.5, 0.5}, {1.0, 4.0},
                 {-1.0, 0.25}, {3.0, 4.0}, {-7.0, 0.25}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shift);
        Strip strip(0);
        strip.controls.shift = c.shift;
        strip.controls.smoothing = 0.5;
        const auto out = strip.run(sine(2 * kFft, cycles / kFft));
        const auto magnitude = magnitudeSpectrum(out.data() + kFft, kFft);
        EXPECT_EQ(static_cast<double>(peakBin(magnitude)), c.ratio * cycles);
    }
}

// Feedback to the loop gain 2 x feedback - 1, Delay to D = rate x delay samples: an impulse
// comes back every D + 32 samples (the delay plus the shifter's latency), scaled by the
// loop gain each time.
TEST(ShifterMapping, FeedbackAndDelayGiveEchoesEveryDPlus32Samples) {
    const struct {
        double feedback, gain;
        int delay;
    } cases[] = {{0.75, 0.5, 1000},
                 {0.25, -0.5, 1000},
                 {1.0, 1.0, 300},
                 {0.0, -1.0, 2500},
                 {0.5, 0.0, 1000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.feedback);
        Strip strip(0);
        strip.shifter->setTopology(kTopologyDelayFbFilter, kFxMixDelay, kGainMix);
        strip.controls.feedback = c.feedback;
        strip.controls.delay = c.delay / static_cast<double>(kRate);
        const std::size_t at = 2000;
        const auto out = strip.run(impulse(at + 4 * (c.delay + 32) + 100, at));
        double expected = 1.0;
        for (int k = 0; k < 4; ++k) {
            const std::size_t echo = at + 32 + k * (c.delay + 32);
            EXPECT_NEAR(out[echo], expected, 1e-6) << "echo " << k;
            EXPECT_NEAR(out[echo + 1], 0.0, 1e-6);
            expected *= c.gain;
        }
    }
}

// Gain to 2 x gain (0..200 %), smoothed; Freq to 20 x 1100^freq Hz and Q to 0.1 x 100^q,
// observed through the filter alone ("Delay (FB) | Filter", output mix 1 on the filter).
TEST(ShifterMapping, GainFrequencyAndQ) {
    const double tone = 997.0 / kRate;
    for (const auto& [gain, level] :
         {std::pair{0.25, 0.5}, {0.5, 1.0}, {1.0, 2.0}, {1.7, 2.0}, {-1.0, 0.0}}) {
        Strip strip(0);
        strip.controls.gain = gain;
        const auto out = strip.run(sine(20000, tone));
        EXPECT_NEAR(toneAmplitude(out.data() + 3616, 16384, tone) / 0.5, level, 1e-3) << gain;
    }
    const struct {
        double freq, q, hz, decibels;
    } filters[] = {
            {0.5, 0.4247, 20.0 * std::sqrt(1100.0), -3.01},  // Q 0.707: -3 dB at the cutoff
            {0.3, 0.4247, 20.0 * std::pow(1100.0, 0.3), -3.01},
            {0.5, 1.0, 20.0 * std::sqrt(1100.0), 20.0},   // Q 10: the resonance peak
            {0.5, 0.0, 20.0 * std::sqrt(1100.0), -20.0},  // Q 0.1
    };
    for (const auto& f : filters) {
        SCOPED_TRACE(f.hz);
        Strip strip(0);
        strip.shifter->setTopology(kTopologyDelayFbParallel, kFxMixFilter, kGainMix);
        strip.controls.outMix = 1.0;
        strip.controls.freq = f.freq;
        strip.controls.q = f.q;
        const double cycles = f.hz / kRate;
        const auto out = strip.run(sine(40000, cycles));
        const double level = toneAmplitude(out.data() + 7232, 32768, cycles) / 0.5;
        EXPECT_NEAR(decibels(level), f.decibels, 0.3);
    }
}

// Splice length: Smoothing s gives L = 8820 x scalar x s (at least 32) in the asynchronous
// modes, which "Async Fwd" at ratio 1 shows as a lag of 2 x L + 32 after a reset.
TEST(ShifterMapping, AsyncSpliceLength) {
    const struct {
        double smoothing;
        float scalar;
        int splice;
    } cases[] = {{0.1, 1.0f, 882}, {0.1, 0.5f, 441},  {0.05, 2.0f, 882},
                 {0.0, 1.0f, 32},  {0.001, 1.0f, 32}, {0.25, 0.125f, 275}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.splice);
        Strip strip(4);
        strip.shifter->setSpliceScalar(c.scalar);
        strip.controls.smoothing = c.smoothing;
        const std::size_t at = 6000;  // after the first crossfade has ended
        const auto out = strip.run(impulse(at + 2 * c.splice + 500, at));
        EXPECT_EQ(loudest(out, at), at + 2 * c.splice + 32);
        EXPECT_NEAR(out[at + 2 * c.splice + 32], 1.0, 1e-9);
    }
}

// The shortest delay (0 ms asks for one sample) heard through the output mix, in every
// delay mode: the impulse comes back once and nothing follows it, over more than the whole
// ring (a read that took the oldest slot as its newest tap would repeat the impulse about
// one ring length later).
TEST(ShifterDelay, ShortestDelayHasNothingAfterItsPeak) {
    for (int mode : {int{kDelayBit}, int{kDelayCrunchy}, int{kDelayModern}}) {
        SCOPED_TRACE(mode);
        Strip strip(0);
        strip.shifter->setDelayMode(mode);
        strip.shifter->setGlobalParams(0.0, 0.0, 1000.0 / kRate);  // the fastest delay glide
        strip.shifter->setTopology(kTopologyDelayFbFilter, kFxMixDelay, kGainMix);
        strip.controls.delay = 0.0;
        strip.controls.outMix = 1.0;  // the delay output alone
        const std::size_t at = 2000;
        const auto out = strip.run(impulse(at + kRate + kRate / 4, at));
        const std::size_t peak = loudest(out);
        EXPECT_NEAR(std::fabs(out[peak]), 1.0, 1e-6);
        double after = 0.0;
        std::size_t where = peak;
        for (std::size_t n = peak + 1; n < out.size(); ++n) {
            if (std::fabs(out[n]) > after) {
                after = std::fabs(out[n]);
                where = n;
            }
        }
        EXPECT_LT(after, 1e-7) << "at " << where - peak << " samples after the peak";
    }
}

// The four topologies, told apart by two measurements with an echo of D = 1000:
// an opaque filter (low-pass at 20 Hz) removes the echo from the shifted signal only when
// it sits inside the loop; a transparent one (high-pass at 20 Hz) heard through the output
// mix gives the first pulse after D + 32 when it takes the delay output, after 32 when it
// takes the shifted signal.
TEST(ShifterTopology, FilterPlacement) {
    const struct {
        int topology;
        bool echoThroughFilter;  // the feedback passes the filter
        bool filterOnDelay;
    } cases[] = {{0, false, true}, {1, true, true}, {2, true, false}, {3, false, false}};
    constexpr int kDelay = 1000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.topology);
        const std::size_t at = 3000;
        {
            Strip strip(0);
            strip.shifter->setTopology(c.topology, kFxMixDelay, kGainMix);
            strip.controls.freq = 0.0;
            strip.controls.feedback = 1.0;
            strip.controls.delay = kDelay / static_cast<double>(kRate);
            const auto out = strip.run(impulse(at + 2 * kDelay + 200, at));
            EXPECT_NEAR(out[at + 32], 1.0, 1e-9);
            const double echo = std::fabs(out[at + 32 + kDelay + 32]);
            if (c.echoThroughFilter)
                EXPECT_LT(echo, 1e-3);
            else
                EXPECT_NEAR(echo, 1.0, 1e-9);
        }
        {
            Strip strip(0);
            strip.shifter->setFilterType(kEqHighPass, 2);
            strip.shifter->setTopology(c.topology, kFxMixFilter, kGainMix);
            strip.controls.freq = 0.0;
            strip.controls.outMix = 1.0;
            strip.controls.delay = kDelay / static_cast<double>(kRate);
            const auto out = strip.run(impulse(at + 2 * kDelay + 200, at));
            const std::size_t first = loudest(out, at);
            EXPECT_EQ(first, at + 32 + (c.filterOnDelay ? kDelay : 0));
            EXPECT_NEAR(out[first], 1.0, 0.01);
        }
    }
}

// Gain 200 % at each gain point, no feedback, output mix 0 (the shifted signal): only the
// points on that path scale it. Then the inverted output.
TEST(ShifterTopology, GainPointsAndInversion) {
    const double tone = 997.0 / kRate;
    const struct {
        int point;
        double level;
    } cases[] = {{kGainInput, 2.0},
                 {kGainShifter, 2.0},
                 {kGainDelay, 1.0},
                 {kGainFilter, 1.0},
                 {kGainMix, 2.0}};
    for (const auto& c : cases) {
        Strip strip(0);
        strip.shifter->setTopology(kTopologyDelayFilterFb, kFxMixDelay, c.point);
        strip.controls.gain = 1.0;
        const auto out = strip.run(sine(20000, tone));
        EXPECT_NEAR(toneAmplitude(out.data() + 3616, 16384, tone) / 0.5, c.level, 1e-3) << c.point;
    }
    Strip strip(0);
    strip.shifter->setInvertOutput(true);
    const auto in = sine(6000, tone);
    const auto out = strip.run(in);
    for (std::size_t n = 3000; n < out.size(); ++n) ASSERT_NEAR(out[n], -in[n - 32], 1e-9);
}

// After a reset the shifted signal starts from silence and the parameter delays hold the
// current values: with Wet 1 right after a long stretch at Wet 0, no dry signal leaks
// through, and the input comes back 32 samples later.
TEST(ShifterLifecycle, ResetStartsFromSilenceWithCurrentParameters) {
    Strip strip(4);
    strip.controls.wet = 0.0;
    strip.run(noise(20000, 5));
    strip.setMode(0);
    strip.controls.wet = 1.0;
    const auto in = noise(3000, 6);
    const auto out = strip.run(in);
    for (int n = 0; n < 32; ++n) EXPECT_LT(std::fabs(out[n]), 1e-12) << n;
    for (std::size_t n = 32; n < out.size(); ++n) ASSERT_NEAR(out[n], in[n - 32], 1e-9);
}

// A new sample rate gives fresh, silent rings at that rate: nothing of the old audio comes
// out, a one-second delay fits the new ring, and a refused rate changes nothing.
TEST(ShifterLifecycle, SampleRateChange) {
    Strip strip(4);
    strip.controls.feedback = 0.9;
    strip.controls.delay = 0.3;
    strip.run(noise(30000, 8));
    ASSERT_TRUE(strip.shifter->setSampleRate(22050));
    strip.setMode(0);
    const auto silent = strip.run(std::vector<double>(30000, 0.0));
    for (double v : silent) ASSERT_EQ(v, 0.0);

    strip.controls.feedback = 1.0;
    strip.controls.delay = 1.0;  // the longest delay: one second
    const std::size_t at = 1000;
    const auto out = strip.run(impulse(at + 22050 + 500, at));
    EXPECT_NEAR(out[at + 32], 1.0, 1e-9);
    EXPECT_EQ(loudest(out, at + 100), at + 32 + 22050 + 32);

    EXPECT_FALSE(strip.shifter->setSampleRate(0));
    EXPECT_FALSE(strip.shifter->setSampleRate(-44100));
    EXPECT_EQ(strip.shifter->sampleRate(), 22050);
    EXPECT_FALSE(strip.shifter->setFilterType(kEqPeak, 2));
    EXPECT_FALSE(strip.shifter->setFilterType(kEqLowPass, 9));
    EXPECT_FALSE(strip.shifter->setSpliceScalar(0.0f));
    EXPECT_FALSE(strip.shifter->setGlobalParams(std::nan(""), 0.0, 0.001));
}

// A faded reset fades the wet output out over 5 ms, and the silence between the fade-out and
// the fade-in lasts the restarted shifter's latency, whatever the block size: on a steady
// level through "Sync Fwd New" at ratio 1, the wet output is exactly 0 for 1 + 32 samples
// (the fade-out's last sample and the latency), starting 240 samples (5 ms) after the change.
TEST(ShifterLifecycle, FadedResetIsSilentForTheLatencyAtEveryBlockSize) {
    constexpr int kFade = 240;  // 5 ms at 48 kHz
    for (int block : {32, 100, 480, 512, 4096}) {
        SCOPED_TRACE(block);
        Strip strip(0);
        strip.run(std::vector<double>(8192, 0.5), nullptr, block);
        strip.shifter->resetFaded();
        const auto out = strip.run(std::vector<double>(8192, 0.5), nullptr, block);
        int first = -1, silent = 0;
        for (int n = 0; n < static_cast<int>(out.size()); ++n)
            if (out[static_cast<std::size_t>(n)] == 0.0) {
                if (first < 0) first = n;
                ++silent;
            }
        EXPECT_EQ(first, kFade - 1);
        EXPECT_EQ(silent, 1 + Shifter::kLatency);
        EXPECT_NEAR(out.back(), 0.5, 1e-9) << "faded in again";
    }
}

// A block of 0 samples still takes up a pending reset.
TEST(ShifterLifecycle, EmptyBlockAppliesAPendingReset) {
    Strip strip(4);
    strip.controls.smoothing = 0.0;
    strip.run(noise(5000, 9));
    strip.setMode(4);
    double dummy = 0.0;
    strip.shifter->process({&dummy, nullptr}, 0, &dummy, &dummy, &dummy, &dummy, &dummy, &dummy,
                           &dummy, &dummy, &dummy);
    const auto out = strip.run(std::vector<double>(3000, 0.0));
    for (double v : out) ASSERT_EQ(v, 0.0);
}

// With distortion 0 and a loop gain of 2 (gain 200 % at the delay, feedback +1) the loop
// would grow without bound; it is held at +36 dBFS (64), so that no output sample exceeds
// that, and the strip keeps sounding.
TEST(ShifterRobustness, DivergingLoopIsHeldAt36dBFS) {
    Strip strip(0);
    strip.shifter->setTopology(kTopologyDelayFbFilter, kFxMixDelay, kGainDelay);
    strip.controls.gain = 1.0;
    strip.controls.feedback = 1.0;
    strip.controls.delay = 0.001;
    strip.controls.outMix = 1.0;
    const auto out = strip.run(noise(400000, 10));
    double largest = 0.0, late = 0.0;
    for (std::size_t n = 0; n < out.size(); ++n) {
        ASSERT_TRUE(std::isfinite(out[n])) << n;
        largest = std::max(largest, std::fabs(out[n]));
        if (n > out.size() - 1000) late = std::max(late, std::fabs(out[n]));
    }
    EXPECT_LE(largest, 64.0);
    EXPECT_GT(largest, 32.0);  // it did grow to the limit
    EXPECT_GT(late, 1.0);
}

// Noise through random settings every block: all ten modes, every topology, gain point,
// delay mode and filter, both extreme ratios and beyond, modulation pushed out of range
// (NaN and Inf included), and input with NaN, Inf and subnormal samples. Every output
// sample is finite and not subnormal. QUAVORINE_ROBUSTNESS_BLOCKS sets the length.
// The strip prepares its controls in runs of samples ahead of the signal loop: how a signal
// is cut into blocks changes nothing in the result (modulated controls, both channel counts,
// every topology).
TEST(ShifterBlocks, OutputDoesNotDependOnTheBlockSizes) {
    constexpr int kLength = 6000;
    std::vector<double> controls[9];
    const double base[9] = {0.2, 0.6, 0.01, 0.7, 0.6, 0.4, 0.5, 0.3, 0.4};
    for (int d = 0; d < 9; ++d) {
        controls[d].resize(kLength);
        for (int i = 0; i < kLength; ++i)
            controls[d][i] = base[d] + 0.2 * std::sin(0.003 * (d + 1) * i);
    }
    const auto render = [&](int mode, int topology, bool stereo, const std::vector<int>& sizes) {
        auto strip = std::make_unique<Shifter>();
        strip->setSampleRate(kRate);
        const ShiftModeFlags f = shiftModeFlags(mode);
        strip->setModeFlags(f.old, f.rev, f.sync, f.geo, f.semiSynch);
        strip->setDelayMode(kDelayBit);
        strip->setFilterType(kEqBandPass, 4);
        strip->setTopology(topology, topology % 2, topology + 1);
        strip->setGlobalParams(0.2, 0.3, 0.01);
        std::vector<double> left = noise(kLength, 5), right = noise(kLength, 6);
        std::size_t size = 0;
        for (int start = 0; start < kLength;) {
            const int n = std::min(sizes[size++ % sizes.size()], kLength - start);
            std::vector<const double*> c;
            for (auto& v : controls) c.push_back(v.data() + start);
            strip->process({left.data() + start, stereo ? right.data() + start : nullptr}, n, c[0],
                           c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8]);
            start += n;
        }
        left.insert(left.end(), right.begin(), right.end());
        return left;
    };
    for (int mode : {0, 5, 6}) {
        for (int topology = 0; topology < 4; ++topology) {
            for (bool stereo : {true, false}) {
                const auto whole = render(mode, topology, stereo, {kLength});
                const auto cut = render(mode, topology, stereo, {1, 700, 31, 256, 257, 0, 513});
                ASSERT_EQ(whole, cut) << "mode " << mode << " topology " << topology
                                      << (stereo ? " stereo" : " mono");
            }
        }
    }
}

TEST(ShifterRobustness, RandomSettingsEveryBlock) {
    int blocks = 1500;
    if (const char* env = std::getenv("QUAVORINE_ROBUSTNESS_BLOCKS")) blocks = std::atoi(env);
    std::mt19937 random(11);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const auto pick = [&](int n) { return static_cast<int>(unit(random) * n) % n; };
    const double specials[] = {std::numeric_limits<double>::quiet_NaN(),
                               std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity(),
                               1e300,
                               -1e300,
                               DBL_MIN / 4,
                               -5.0,
                               5.0};
    auto strip = std::make_unique<Shifter>();
    strip->setSampleRate(44100);
    const int filterTypes[] = {kEqLowPass, kEqHighPass, kEqBandPass, kEqNotch};
    std::vector<double> left(kBlock), right(kBlock);
    std::vector<double> controls[9];
    for (auto& c : controls) c.resize(kBlock);
    long checked = 0;
    for (int b = 0; b < blocks; ++b) {
        if (b % 8 == 0) {
            const int mode = pick(kShiftModeCount);
            const ShiftModeFlags f = shiftModeFlags(mode);
            strip->setModeFlags(f.old, f.rev, f.sync, f.geo, f.semiSynch);
            if (pick(3) == 0) strip->reset();
            strip->setSyncExtraRange(pick(2) == 0);
            strip->setTopology(pick(5), pick(2), pick(6));
            strip->setDelayMode(pick(4));
            strip->setFilterType(filterTypes[pick(4)], 1 + pick(8));
            strip->setGlobalParams(unit(random), pick(2) ? unit(random) : 0.0, unit(random) * 0.05);
            strip->setSpliceScalar(static_cast<float>(std::exp2(pick(6) - 3)));
            strip->setInvertOutput(pick(2) == 0);
        }
        const bool stereo = pick(4) != 0;
        for (int d = 0; d < 9; ++d) {
            const double base =
                    d == 0 ? (pick(3) == 0 ? (pick(2) ? 1.0 : -1.0) : 2 * unit(random) - 1)
                           : unit(random);
            const double depth = pick(2) ? 0.0 : unit(random) * 2.0;
            for (int i = 0; i < kBlock; ++i)
                controls[d][i] = base + depth * std::sin(0.01 * (i + b * kBlock) * (d + 1));
            if (pick(16) == 0) controls[d][pick(kBlock)] = specials[pick(8)];
        }
        for (int i = 0; i < kBlock; ++i) {
            left[i] = 2 * unit(random) - 1;
            right[i] = 2 * unit(random) - 1;
        }
        if (pick(8) == 0) left[pick(kBlock)] = specials[pick(8)];
        if (pick(8) == 0) right[pick(kBlock)] = specials[pick(8)];
        const int n = pick(5) == 0 ? pick(kBlock + 1) : kBlock;
        strip->process({left.data(), stereo ? right.data() : nullptr}, n, controls[0].data(),
                       controls[1].data(), controls[2].data(), controls[3].data(),
                       controls[4].data(), controls[5].data(), controls[6].data(),
                       controls[7].data(), controls[8].data());
        for (int i = 0; i < n; ++i) {
            ASSERT_TRUE(std::isfinite(left[i])) << "block " << b;
            ASSERT_TRUE(left[i] == 0.0 || std::fabs(left[i]) >= DBL_MIN) << "block " << b;
            ASSERT_LE(std::fabs(left[i]), 64.0) << "block " << b;
            if (stereo) {
                ASSERT_LE(std::fabs(right[i]), 64.0) << "block " << b;
                ASSERT_TRUE(std::isfinite(right[i])) << "block " << b;
                ASSERT_TRUE(right[i] == 0.0 || std::fabs(right[i]) >= DBL_MIN) << "block " << b;
            }
        }
        checked += n;
    }
    EXPECT_GT(checked, 0);
}
