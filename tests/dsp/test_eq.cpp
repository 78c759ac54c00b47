#include "dsp/EQ.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <ostream>
#include <random>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;

// An EQ set up as the strip does it: type, order, bypass off, frequency and Q, one update.
void configure(EQ& eq, int type, int order, float hz, float q) {
    // A failed ASSERT in this helper returns from the helper alone; the calling test is marked
    // failed but carries on with a half configured filter.
    ASSERT_TRUE(eq.setType(type));
    ASSERT_TRUE(eq.setOrder(order));
    eq.setBypass(0);
    ASSERT_TRUE(eq.setFreq(hz));
    ASSERT_TRUE(eq.setQ(q));
    eq.update(true);
}

// Runs the ramp to its end (1001 processed samples) on silence.
void finishRamp(EQ& eq) {
    // The bound is inclusive because the first sample still uses the old coefficients: 1000 steps
    // need 1001 samples.
    for (int i = 0; i <= EQ::kRampLength; ++i) {
        double x = 0.0;
        eq.processSample(x);
    }
}

// Steady-state level in dB of a sine at hz through the filter.
double measureGainDb(EQ& eq, double hz, double fs) {
    const double w = 2.0 * kPi * hz / fs;
    double peak = 0.0;
    for (int k = 0; k < 20000; ++k) {
        double x = std::sin(w * k);
        eq.processSample(x);
        // The first 16000 samples cover the 1001-sample ramp and let the transient die away. The
        // input has amplitude 1, so the peak of the last 4000 outputs is the gain itself.
        if (k >= 16000) peak = std::max(peak, std::fabs(x));
    }
    return 20.0 * std::log10(peak);
}

// True when |actual| rounded to six significant digits gives expected.
::testing::AssertionResult sixDigits(double actual, double expected) {
    if (expected == 0.0) {
        if (std::fabs(actual) < 1e-12) return ::testing::AssertionSuccess();
    } else {
        const double unit = std::pow(10.0, std::floor(std::log10(std::fabs(expected))) - 5.0);
        if (std::fabs(actual - expected) <= 0.5 * unit * (1.0 + 1e-9))
            return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << actual << " is not " << expected << " to six digits";
}

struct TableCase {
    const char* name;
    int type;
    // Filled by position, so the numbers in the table must follow the order in which EQ::Section
    // declares its fields.
    EQ::Section expected;
};

void PrintTo(const TableCase& c, std::ostream* os) { *os << c.name; }

class EqCoefficientTable : public ::testing::TestWithParam<TableCase> {};

TEST_P(EqCoefficientTable, AtOneKilohertzQ0707And44100Hz) {
    const TableCase& c = GetParam();
    EQ eq;
    configure(eq, c.type, 2, 1000.0f, 0.707f);
    finishRamp(eq);
    ASSERT_EQ(eq.activeSections(), 1);
    const EQ::Section& s = eq.coefficients(0);
    EXPECT_TRUE(sixDigits(s.b0, c.expected.b0)) << "b0";
    EXPECT_TRUE(sixDigits(s.b1, c.expected.b1)) << "b1";
    EXPECT_TRUE(sixDigits(s.b2, c.expected.b2)) << "b2";
    EXPECT_TRUE(sixDigits(s.a1, c.expected.a1)) << "a1";
    EXPECT_TRUE(sixDigits(s.a2, c.expected.a2)) << "a2";
}

INSTANTIATE_TEST_SUITE_P(
        Designs, EqCoefficientTable,
        ::testing::Values(
                TableCase{"LowPass",
                          kEqLowPass,
                          {0.0135990, 0.00545726, -0.000703723, -1.79901, 0.817366}},
                TableCase{
                        "BandPass", kEqBandPass, {0.0912563, 0.0, -0.0912563, -1.79907, 0.817487}},
                TableCase{"HighPass",
                          kEqHighPass,
                          {0.904137, -1.80827, 0.904137, -1.79907, 0.817487}},
                TableCase{"Notch", kEqNotch, {0.906881, -1.79538, 0.906881, -1.79911, 0.817486}}),
        [](const ::testing::TestParamInfo<TableCase>& info) {
            return std::string(info.param.name);
        });

TEST(EqResponse, MeasuredAtTheCutoffOnSines) {
    struct Case {
        const char* name;
        int type;
        int order;
        double hz;  // where the sine is measured
        double expectDb;
        double toleranceDb;
    };
    // Q 0.707: the analog magnitude at the cutoff is 0.707, -3.01 dB per section.
    const Case cases[] = {
            {"12dB LPF at fc", kEqLowPass, 2, 1000.0, -3.01, 0.01},
            {"24dB LPF at fc", kEqLowPass, 4, 1000.0, -6.02, 0.02},
            {"48dB LPF at fc", kEqLowPass, 8, 1000.0, -12.04, 0.04},
            {"12dB LPF two octaves up", kEqLowPass, 2, 4000.0, -24.1, 0.2},
            {"12dB HPF at fc", kEqHighPass, 2, 1000.0, -3.01, 0.01},
            {"48dB HPF at fc", kEqHighPass, 8, 1000.0, -12.04, 0.04},
            {"12dB HPF two octaves down", kEqHighPass, 2, 250.0, -24.1, 0.2},
            {"12dB BPF at fc", kEqBandPass, 2, 1000.0, 0.0, 0.01},
            {"12dB Notch an octave up", kEqNotch, 2, 2000.0, -2.76, 0.05},
    };
    for (const Case& c : cases) {
        EQ eq;
        configure(eq, c.type, c.order, 1000.0f, 0.707f);
        EXPECT_NEAR(measureGainDb(eq, c.hz, 44100.0), c.expectDb, c.toleranceDb) << c.name;
    }
    EQ notch;
    configure(notch, kEqNotch, 2, 1000.0f, 0.707f);
    EXPECT_LT(measureGainDb(notch, 1000.0, 44100.0), -100.0) << "12dB Notch at fc";
}

TEST(EqStability, EveryDesignOfTheStripsRangeIsStableAtEveryRate) {
    const float rates[] = {22050.0f, 32000.0f, 44100.0f, 48000.0f, 96000.0f, 192000.0f};
    const int types[] = {kEqLowPass, kEqHighPass, kEqBandPass, kEqNotch};
    for (float fs : rates) {
        for (int type : types) {
            for (int i = 0; i <= 60; ++i) {
                const float hz = static_cast<float>(20.0 * std::exp(i / 60.0 * std::log(1100.0)));
                for (int j = 0; j <= 30; ++j) {
                    const float q = static_cast<float>(0.1 * std::exp(j / 30.0 * std::log(100.0)));
                    EQ::Section s{};
                    ASSERT_TRUE(EQ::design(type, hz, q, fs, s))
                            << fs << " Hz type " << type << " " << hz << " Hz Q " << q;
                    // Both poles strictly inside the unit circle, with a margin for rounding.
                    ASSERT_LT(std::fabs(s.a2), 1.0 - 1e-12)
                            << fs << " type " << type << " " << hz << " Q " << q;
                    ASSERT_LT(std::fabs(s.a1), 1.0 + s.a2 - 1e-12)
                            << fs << " type " << type << " " << hz << " Q " << q;
                }
            }
        }
    }
}

TEST(EqStability, SweptLikeTheStripAtLowRatesTheOutputStaysBounded) {
    // Noise through a 48 dB filter whose frequency and Q jump every 128 samples over the
    // whole range, as modulation drives it.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (float fs : {22050.0f, 32000.0f}) {
        for (int type : {int{kEqLowPass}, int{kEqHighPass}, int{kEqBandPass}, int{kEqNotch}}) {
            EQ eq;
            ASSERT_TRUE(eq.setSampleRate(fs));
            // The notch runs at order 2, the one order the menu table below gives it; the other
            // types run four sections.
            configure(eq, type, type == kEqNotch ? 2 : 8, 1000.0f, 0.707f);
            double peak = 0.0;
            for (int k = 0; k < 20000; ++k) {
                // 128 samples are far fewer than a ramp needs, so no ramp finishes before the next
                // one starts, and the filter runs on interpolated coefficients nearly throughout.
                if (k % 128 == 0) {
                    eq.setFreq(static_cast<float>(20.0 * std::exp(unit(rng) * std::log(1100.0))));
                    eq.setQ(static_cast<float>(0.1 * std::exp(unit(rng) * std::log(100.0))));
                    eq.update(true);
                }
                double x = unit(rng) * 2.0 - 1.0;
                eq.processSample(x);
                // Must come before the maximum: std::max(peak, NaN) keeps peak, so a NaN would go
                // unnoticed there.
                ASSERT_TRUE(std::isfinite(x));
                peak = std::max(peak, std::fabs(x));
            }
            // A bound against runaway growth, not a level to expect. Four low-pass sections at Q
            // 10 already reach about 10^4 at the cutoff in steady state.
            EXPECT_LT(peak, 1e5) << fs << " Hz type " << type;
        }
    }
}

TEST(EqFrequencyLimit, FollowsTheSampleRate) {
    EXPECT_EQ(EQ::frequencyLimit(44100.0f), 22000.0f);
    EXPECT_EQ(EQ::frequencyLimit(22050.0f), 11000.0f);
    // Above the limit a setting is designed at the limit.
    EQ::Section above{}, atLimit{};
    // 22000 Hz is above half of 32000 Hz; design accepts it and uses the limit instead of
    // refusing.
    ASSERT_TRUE(EQ::design(kEqLowPass, 22000.0f, 2.0f, 32000.0f, above));
    ASSERT_TRUE(EQ::design(kEqLowPass, EQ::frequencyLimit(32000.0f), 2.0f, 32000.0f, atLimit));
    EXPECT_EQ(above.b0, atLimit.b0);
    EXPECT_EQ(above.a1, atLimit.a1);
}

TEST(EqLifecycle, NewFilterPassesSignalUnchangedUntilDesigned) {
    EQ eq;
    std::mt19937 rng(3);
    std::normal_distribution<double> dist;
    // The generator is captured by reference, so each call goes on with new noise. The comparison
    // is exact: a flat filter may not change even the last bit.
    auto passes = [&](int n) {
        for (int k = 0; k < n; ++k) {
            const double in = dist(rng);
            double x = in;
            eq.processSample(x);
            if (x != in) return false;
        }
        return true;
    };
    EXPECT_TRUE(passes(500));
    eq.update(true);  // nothing changed
    EXPECT_TRUE(passes(500));
    ASSERT_TRUE(eq.setType(kEqLowPass));
    eq.update(true);  // still bypassed: ramps flat to flat
    // 1500 samples take in the whole ramp and some 500 samples after it.
    EXPECT_TRUE(passes(1500));
    eq.setBypass(0);
    EXPECT_TRUE(passes(10));  // not designed until the next update
    eq.update(true);
    EXPECT_FALSE(passes(50));
}

TEST(EqRamp, MovesLinearlyOverAThousandSamplesAndEndsExactlyOnTheTarget) {
    EQ eq;
    configure(eq, kEqLowPass, 2, 1000.0f, 0.707f);
    EQ::Section target{};
    ASSERT_TRUE(EQ::design(kEqLowPass, 1000.0f, 0.707f, 44100.0f, target));
    ASSERT_EQ(eq.rampCounter(), 1000);

    std::vector<double> a1;
    for (int k = 0; k < 1100; ++k) {
        double x = 0.0;
        eq.processSample(x);
        // Read after the sample is processed, so entry k holds the coefficient in force for sample
        // k.
        a1.push_back(eq.coefficients(0).a1);
    }
    // First processed sample: the old (flat) coefficients; then equal steps of 1/1000.
    EXPECT_NEAR(a1[0], 0.0, 1e-15);
    // After 500 steps of about -0.001799 the value is near -0.8995. Rounding may build up on the
    // way, hence a tolerance here but exact equality at the end.
    EXPECT_NEAR(a1[500], 0.5 * target.a1, 1e-12);
    EXPECT_EQ(a1[1000], target.a1);
    EXPECT_EQ(a1[1099], target.a1);
    EXPECT_EQ(eq.rampCounter(), -1);
    EXPECT_EQ(eq.coefficients(0).b0, target.b0);
}

TEST(EqRamp, UnchangedSettingsDesignOnceAndANewDesignStartsFromWhereTheRampIs) {
    EQ eq;
    configure(eq, kEqLowPass, 2, 1000.0f, 0.707f);
    for (int k = 0; k < 300; ++k) {
        double x = 0.0;
        eq.processSample(x);
    }
    const int counter = eq.rampCounter();
    // If this restarted the ramp, a caller that updates more often than every 1001 samples would
    // never reach the target.
    eq.update(true);  // nothing changed: the ramp runs on
    EXPECT_EQ(eq.rampCounter(), counter);

    // 300 samples make 299 steps, so this is about 0.299 of the first target.
    const double reached = eq.coefficients(0).a1;
    ASSERT_TRUE(eq.setFreq(5000.0f));
    eq.update(true);
    EXPECT_EQ(eq.rampCounter(), 1000);
    double x = 0.0;
    eq.processSample(x);
    EXPECT_NEAR(eq.coefficients(0).a1, reached, 1e-12);  // no jump
    finishRamp(eq);
    EQ::Section target{};
    ASSERT_TRUE(EQ::design(kEqLowPass, 5000.0f, 0.707f, 44100.0f, target));
    EXPECT_EQ(eq.coefficients(0).a1, target.a1);
}

TEST(EqLifecycle, SampleRateChangeRedesignsAtTheNextUpdate) {
    EQ eq;
    configure(eq, kEqLowPass, 2, 1000.0f, 0.707f);
    finishRamp(eq);
    // Frequency and Q stay the same, so the rate alone must trigger the new design. The old
    // coefficients run at 96000 Hz would put the cutoff near 2177 Hz.
    ASSERT_TRUE(eq.setSampleRate(96000.0f));
    eq.update(true);
    finishRamp(eq);
    EQ::Section at96{};
    ASSERT_TRUE(EQ::design(kEqLowPass, 1000.0f, 0.707f, 96000.0f, at96));
    EXPECT_EQ(eq.coefficients(0).a1, at96.a1);
    EXPECT_NEAR(measureGainDb(eq, 1000.0, 96000.0), -3.01, 0.01);
}

TEST(EqLifecycle, OrderSetsIdenticalSectionsAndNewSectionsStartClean) {
    EQ eq;
    configure(eq, kEqHighPass, 8, 21000.0f, 10.0f);
    finishRamp(eq);
    ASSERT_EQ(eq.activeSections(), 4);
    for (int k = 1; k < 4; ++k) EXPECT_EQ(eq.coefficients(k).a1, eq.coefficients(0).a1);
    // Near 22050 Hz the high-pass resonance fades: Q 10 at 21000 Hz acts as about 0.79,
    // while at 16000 Hz it still peaks by 20 dB at the cutoff.
    const float x = (22050.0f - 21000.0f) / 5050.0f;
    // Arithmetic alone: x is about 0.208 and its cube 0.009, which leaves 0.707 + 0.0835. At the
    // cutoff such a Q gives about -2 dB, hence the bound below 0 dB further down.
    EXPECT_NEAR(0.707f + x * x * x * (10.0f - 0.707f), 0.79, 0.005);
    EQ below, above;
    configure(below, kEqHighPass, 2, 16000.0f, 10.0f);
    configure(above, kEqHighPass, 2, 21000.0f, 10.0f);
    EXPECT_NEAR(measureGainDb(below, 16000.0, 44100.0), 20.0, 0.1);
    EXPECT_LT(measureGainDb(above, 21000.0, 44100.0), 0.0);

    // Down to one section and back to four: the three come back flat and silent, so a
    // steady input meets no leftover memory.
    EQ lp;
    configure(lp, kEqLowPass, 8, 1000.0f, 0.707f);
    finishRamp(lp);
    ASSERT_TRUE(lp.setOrder(2));
    lp.update(true);
    EXPECT_EQ(lp.activeSections(), 1);
    // Long enough for the remaining section to finish its ramp and settle at its DC gain of 1.
    for (int k = 0; k < 3000; ++k) {
        double v = 1.0;
        lp.processSample(v);
    }
    ASSERT_TRUE(lp.setOrder(8));
    lp.update(true);
    double v = 1.0;
    // The first sample of the new ramp, where the added sections must still be flat. On their old
    // low-pass design with empty memories each would let through only b0, about 0.0136, and v
    // would be close to 0.
    lp.processSample(v);
    EXPECT_NEAR(v, 1.0, 1e-9);  // settled DC through one section, flat new ones
}

TEST(EqRobustness, NonFiniteAndDenormalMemoriesAreCleared) {
    for (double poison :
         {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        EQ eq;
        configure(eq, kEqLowPass, 8, 1000.0f, 5.0f);
        for (int k = 0; k < 2000; ++k) {
            double x = std::sin(0.1 * k);
            eq.processSample(x);
        }
        double x = poison;
        eq.processSample(x);
        for (int k = 0; k < 2000; ++k) {
            double y = std::sin(0.1 * k);
            eq.processSample(y);
            ASSERT_TRUE(std::isfinite(y)) << "sample " << k << " after " << poison;
        }
    }
    // A subnormal impulse: the memories holding it read as 0, so the filter does not ring on.
    EQ eq;
    configure(eq, kEqLowPass, 2, 1000.0f, 0.707f);
    finishRamp(eq);
    double x = 1e-310;
    eq.processSample(x);
    for (int k = 0; k < 10; ++k) {
        double y = 0.0;
        eq.processSample(y);
        if (k >= 1) {
            EXPECT_EQ(y, 0.0) << k;
        }
    }
}

TEST(EqSettings, RefusesWhatItCannotDesign) {
    EQ eq;
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    for (float hz : {0.0f, -10.0f, kNaN, std::numeric_limits<float>::infinity()})
        EXPECT_FALSE(eq.setFreq(hz));
    for (float q : {0.0f, -1.0f, kNaN}) EXPECT_FALSE(eq.setQ(q));
    for (int order : {0, 9, -2}) EXPECT_FALSE(eq.setOrder(order));
    for (int type : {int{kEqLowShelf}, int{kEqPeak}, int{kEqHighShelf}, int{kEqAllPass}, 9, -1})
        EXPECT_FALSE(eq.setType(type));
    for (float fs : {0.0f, -44100.0f, kNaN}) EXPECT_FALSE(eq.setSampleRate(fs));
    EXPECT_EQ(eq.getFreq(), 1000.0f);
    EXPECT_EQ(eq.getQ(), 0.707f);
    EXPECT_EQ(eq.getOrder(), 2);
    EXPECT_EQ(eq.getType(), kEqFlat);
    EXPECT_EQ(eq.getSampleRate(), 44100.0f);
}

TEST(EqFilterChoice, MenuValuesGiveTypeAndOrder) {
    const FilterChoice expected[9] = {
            {kEqLowPass, 2},  {kEqLowPass, 4},  {kEqLowPass, 8},
            {kEqHighPass, 2}, {kEqHighPass, 4}, {kEqHighPass, 8},
            {kEqBandPass, 2}, {kEqBandPass, 4}, {kEqNotch, 2},
    };
    for (int v = -9; v < 18; ++v) {
        const FilterChoice c = filterChoice(v);
        const FilterChoice& e = expected[((v % 9) + 9) % 9];
        EXPECT_EQ(c.type, e.type) << v;
        EXPECT_EQ(c.order, e.order) << v;
    }
}

}  // namespace
