// The period detector's sums: they equal a direct computation over their windows whatever the
// history, return to zero after silence and leave no residue of loud passages behind.

#include "dsp/ShiftCore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace {

// A core in a synchronous mode fed mono samples at ratio 1; keeps the analysis signal it saw.
struct Detector {
    std::unique_ptr<ShiftCore> core = std::make_unique<ShiftCore>();
    std::vector<double> seen;

    Detector(int mode, bool extraRange) {
        ShiftModeFlags flags = shiftModeFlags(mode);
        flags.extraRange = extraRange;
        core->configure(flags);
        core->reset();
    }
    void feed(double x) {
        double left = x, right = 0.0;
        core->shiftSample(left, right, 100, 0.01, 1.0, false);
        seen.push_back(x);
    }
    double at(long t) const { return t >= 0 ? seen[static_cast<std::size_t>(t)] : 0.0; }
};

// Direct sums for lag index j at the newest sample, with the sum of the terms' magnitudes as
// the scale their rounding is measured against.
struct Direct {
    long double correlation = 0, cross = 0, correlationScale = 0, crossScale = 0;
};

Direct direct(const Detector& d, bool old, int j) {
    const long T = static_cast<long>(d.seen.size()) - 1;
    const int W = d.core->windowSize();
    const int lag = W / 4 + j;
    Direct r;
    if (old) {
        for (long t = T - W / 4 + 1; t <= T; ++t) {
            const long double p = static_cast<long double>(d.at(t)) * d.at(t - lag);
            r.correlation += p;
            r.correlationScale += std::fabs(p);
        }
        return r;
    }
    for (long t = T - lag + 1; t <= T; ++t) {
        const long double p = static_cast<long double>(d.at(t)) * d.at(t - lag);
        r.cross += p;
        r.crossScale += std::fabs(p);
    }
    for (long t = T - 2 * lag + 1; t <= T; ++t) {
        r.correlation += static_cast<long double>(d.at(t)) * d.at(t);
    }
    r.correlationScale = r.correlation;
    return r;
}

struct Form {
    int mode;
    bool extraRange;
};
const Form kForms[] = {{0, false}, {0, true}, {2, false}, {9, true}};

}  // namespace

// Varied material (noise, a tone, a gap, a loud burst, a quiet tone), the sums checked at
// times that fall anywhere inside the detector's blocks.
TEST(ShiftCoreDetectorSums, EqualADirectComputationOverTheirWindows) {
    for (const Form& f : kForms) {
        SCOPED_TRACE("mode " + std::to_string(f.mode) + (f.extraRange ? " extra range" : ""));
        Detector d(f.mode, f.extraRange);
        const bool old = d.core->flags().old;
        std::mt19937 random(3);
        std::normal_distribution<double> noise(0.0, 1.0);
        for (int n = 0; n < 12000; ++n) {
            double x;
            if (n < 3000)
                x = 0.3 * noise(random);
            else if (n < 6000)
                x = 0.5 * std::sin(2.0 * std::numbers::pi * n / 333.3);
            else if (n < 6500)
                x = 0.0;
            else if (n < 7000)
                x = 50.0 * noise(random);
            else
                x = 1e-3 * std::sin(2.0 * std::numbers::pi * n / 411.0);
            d.feed(x);
            if (n % 997 != 5 && n != 100) continue;
            const int lags = d.core->lagCount();
            std::vector<double> correlation(lags), cross(lags);
            d.core->detectorSums(correlation.data(), cross.data());
            for (int j = 0; j < lags; j += 7) {
                const Direct want = direct(d, old, j);
                EXPECT_NEAR(correlation[j], static_cast<double>(want.correlation),
                            1e-9 * static_cast<double>(want.correlationScale) + 1e-300)
                        << "sample " << n << " lag " << lags + j;
                if (!old) {
                    EXPECT_NEAR(cross[j], static_cast<double>(want.cross),
                                1e-9 * static_cast<double>(want.crossScale) + 1e-300)
                            << "sample " << n << " lag " << lags + j;
                }
            }
        }
    }
}

// After a long loud passage, silence longer than the windows brings every sum back to exactly
// zero: the "New" form then skips every lag (the shortest lag is returned), the "Old" form
// finds all lags equal (again the shortest).
TEST(ShiftCoreDetectorSums, ReturnToZeroAfterALoudPassage) {
    for (const Form& f : kForms) {
        SCOPED_TRACE("mode " + std::to_string(f.mode) + (f.extraRange ? " extra range" : ""));
        Detector d(f.mode, f.extraRange);
        std::mt19937 random(5);
        std::normal_distribution<double> noise(0.0, 1.0);
        for (int n = 0; n < 200000; ++n) d.feed(100.0 * noise(random));
        // The longest window reaches W - 2 samples back; the blocks add fewer than 128.
        for (int n = 0; n < d.core->windowSize() + 128; ++n) d.feed(0.0);
        const int lags = d.core->lagCount();
        std::vector<double> correlation(lags), cross(lags);
        d.core->detectorSums(correlation.data(), cross.data());
        for (int j = 0; j < lags; ++j) {
            EXPECT_EQ(correlation[j], 0.0) << "lag " << lags + j;
            if (!d.core->flags().old) {
                EXPECT_EQ(cross[j], 0.0) << "lag " << lags + j;
            }
        }
        EXPECT_EQ(d.core->findPeriod(), lags);
    }
}

// A quiet tone after a long loud passage: the period of the tone is found exactly, as if the
// loud passage had never been (nothing of it lingers in the sums).
TEST(ShiftCoreDetectorSums, AQuietToneAfterALoudPassageFindsItsPeriod) {
    const struct {
        int mode;
        bool extraRange;
        int period;
    } cases[] = {{0, false, 300}, {0, true, 700}, {1, false, 457}, {8, true, 1000}};
    for (const auto& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " period " + std::to_string(c.period));
        Detector d(c.mode, c.extraRange);
        std::mt19937 random(9);
        std::normal_distribution<double> noise(0.0, 1.0);
        for (int n = 0; n < 300000; ++n) d.feed(1000.0 * noise(random));
        for (int n = 0; n < 5000; ++n)
            d.feed(1e-6 * std::sin(2.0 * std::numbers::pi * n / c.period));
        EXPECT_EQ(d.core->findPeriod(), c.period);
    }
}
