#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "core/ParameterTable.h"

namespace {

const ParameterRecord& row(int index) {
    return getConstantParameterTable()[static_cast<std::size_t>(index)];
}

struct RowCase {
    int index;
    const char* name;
    const char* label;
    float plain, min, max;
    int taper;
    float normalized;
};

// Rows as the parameter table defines them, with the normalised defaults construction computes.
const RowCase kRows[] = {
        {kBypass, "Bypass", "On/Off", 0, 0, 1, 6, 0},
        {kPitchShift, "Shift", "%", 0, -200, 200, 8, 0.5f},
        {kWetDry, "Wet/Dry", "%", 100, 0, 100, 0, 1},
        {kDelay, "Delay", "ms", 0, 0, 1000, 3, 0},
        {kFeedback, "Feedback", "%", 0, -100, 100, 0, 0.5f},
        {kGain, "Gain", "%", 100, 0, 200, 0, 0.5f},
        {kFreq, "Freq", "Hz", 22000, 20, 22000, 1, 1},
        {kQ, "Q", "", 1, 0.1f, 10, 1, 0.5f},
        {kMode, "Mode", "", 0, 0, 9, 4, 0},
        {kDelayMode, "DelayMode", "", 0, 0, 2, 4, 0},
        {kFiltType, "FiltType", "", 0, 0, 8, 4, 0},
        {kFadeTime, "Smoothing", "%", 100, 0, 100, 0, 1},
        {kOutMix, "OutputMix", "%", 100, 0, 100, 0, 1},
        {kMod11, "Mod 1->1", "%", 0, -100, 100, 0, 0.5f},
        {kMod19, "Mod 1->9", "%", 0, -100, 100, 0, 0.5f},
        {kMod21, "Mod 2->1", "%", 0, -100, 100, 0, 0.5f},
        {kMod37, "Mod 3->7", "%", 0, -100, 100, 0, 0.5f},
        {kMod49, "Mod 4->9", "%", 0, -100, 100, 0, 0.5f},
        {kPitchLock, "PitchLock", "Off/On", 0, 0, 1, 6, 0},
        {kPitchShift_b, "Shift 2", "%", 0, -200, 200, 8, 0.5f},
        {kFreq_b, "Freq 2", "Hz", 22000, 20, 22000, 1, 1},
        {kMode_b, "Mode 2", "", 0, 0, 9, 4, 0},
        {kMod11_b, "Mod 1->1 2", "%", 0, -100, 100, 0, 0.5f},
        {kMod49_b, "Mod 4->9 2", "%", 0, -100, 100, 0, 0.5f},
        {kPitchLock_b, "PitchLock 2", "Off/On", 0, 0, 1, 6, 0},
        {kSync1, "Synch 1", "", 4, 0, 10, 0, 0.4f},
        {kTrip1, "Trip 1", "None/Dot/Triplet", 0, 0, 2, 4, 0},
        {kSwing2, "Swing 2", "%", 0, -100, 100, 0, 0.5f},
        {kSmooth3, "Smooth 3", "ms", 0.1f, 0.1f, 100, 1, 0},
        {kPhase3, "Phase 3", "deg", 0, -180, 180, 0, 0.5f},
        {kEnvLPF, "Env LPF", "Hz", 20000, 20, 20000, 1, 1},
        {kEnvAttack, "Env Attack", "ms", 10, 2, 200, 1, 0.349485f},
        {kEnvRelease, "Env Release", "ms", 50, 20, 1000, 1, 0.234224f},
        {kEnvThresh, "Env Thresh", "dB", -48, -72, 0, 0, 0.333333f},
        {kEnvScale, "Env Scale", "dB", 0, -24, 24, 0, 0.5f},
        {kEnvSource, "Env Source", "Int+Ext/Ext/Int", 0, 0, 2, 4, 0},
        {kAliasing, "Aliasing", "%", 0, 0, 100, 0, 0},
        {kDistortion, "Distortion", "%", 100, 0, 100, 0, 1},
        {kDelaySmooth, "DelaySmooth", "Hz", 100, 1, 1000, 1, 0.666667f},
        {kStereoMode, "Stereo Mode", "Stereo/LR/MS/Dual", 0, 0, 3, 4, 0},
        {kDelaySynch, "Delay Synch", "Off/On", 0, 0, 1, 6, 0},
        {kDelaySynchTime, "Delay Time", "", 6, 0, 14, 4, 0.4f},
        {kSpliceScalar, "SpliceScalar", "1/2/3/4/5/6", 3, 0, 5, 4, 0.5f},
        {kDelaySynch_b, "Delay Synch 2", "Off/On", 0, 0, 1, 6, 0},
        {kDelaySynchTime_b, "Delay Time 2", "", 6, 0, 14, 4, 0.4f},
        {kSpliceScalar_b, "SpliceScalar 2", "1/2/3/4/5/6", 3, 0, 5, 4, 0.5f},
        {kSynchFree1, "SynchFree 1", "Off/On", 0, 0, 1, 6, 0},
        {kSynchFreeFreq2, "Free Freq 2", "Hz", 1, 0.01f, 50, 1, 0.540691f},
        {kPolarity3, "Polarity 3", "+-/+/-", 0, 0, 2, 4, 0},
        {kRetriggerType1, "Retrigger Type 1", "0/L2+/L2-/L3+/L3-/G0+/G0-", 0, 0, 6, 4, 0},
        {kRetriggerType2, "Retrigger Type 2", "0/L1+/L1-/L3+/L3-/A0+/A0-", 0, 0, 6, 4, 0},
        {kRetriggerType3, "Retrigger Type 3", "0/L1+/L1-/L2+/L2-/B0+/B0-", 0, 0, 6, 4, 0},
        {kRetrigger2, "Retrigger 2", "Touch", 0, 0, 1, 0, 0},
        {kTopology, "Topology", "1/2/3/4", 1, 0, 3, 4, 0.25f},
        {kFXMixPoint, "FX Mix", "Delay/Filter", 0, 0, 1, 4, 0},
        {kGainPoint, "Gain Stage", "1/2/3/4/5", 4, 0, 4, 4, 0.8f},
        {kDualPhase, "Dual Phase", "Off/On", 0, 0, 1, 6, 0},
        {kPresetSequence, "Preset Sequence", "Off/On", 0, 0, 1, 6, 0},
        {kSequenceRate, "Sequence Rate", "", 0, 0, 6, 4, 0},
        {kSequenceRateDot, "Sequence Rate Tr", "None/Dot/Triplet", 0, 0, 2, 6, 0},
        {kSequenceRandom, "Sequence Random", "Off/On", 0, 0, 1, 6, 0},
        {kMIDIEnable, "MIDI Enable", "Off/On", 1, 0, 1, 6, 1},
};

TEST(ParameterTable, RowsHoldTheirDefinitionsAndNormalisedDefaults) {
    for (const RowCase& c : kRows) {
        SCOPED_TRACE(c.name);
        const ParameterRecord& r = row(c.index);
        EXPECT_STREQ(r.name, c.name);
        EXPECT_STREQ(r.label, c.label);
        EXPECT_FLOAT_EQ(r.getPlain(), c.plain);
        EXPECT_FLOAT_EQ(r.min, c.min);
        EXPECT_FLOAT_EQ(r.max, c.max);
        EXPECT_EQ(r.taper, c.taper);
        EXPECT_NEAR(r.getNormalized(), c.normalized, 1e-6);
    }
}

TEST(ParameterTable, FamiliesFollowTheirPatterns) {
    std::set<std::string> names;
    for (const ParameterRecord& r : getConstantParameterTable()) names.insert(r.name);
    EXPECT_EQ(names.size(), static_cast<std::size_t>(kNumParams))
            << "every row named, and uniquely";

    for (int s = 1; s <= 4; ++s)
        for (int d = 1; d <= 9; ++d) {
            const std::string name = "Mod " + std::to_string(s) + "->" + std::to_string(d);
            EXPECT_EQ(row(kMod11 + 9 * (s - 1) + (d - 1)).name, name);
            EXPECT_EQ(row(kMod11_b + 9 * (s - 1) + (d - 1)).name, name + " 2");
        }
    // The second set equals the first in everything but the name.
    for (int i = kPitchShift; i <= kPitchLock; ++i) {
        const ParameterRecord& a = row(i);
        const ParameterRecord& b = row(i + 49);
        EXPECT_EQ(std::string(a.name) + " 2", b.name);
        EXPECT_STREQ(a.label, b.label);
        EXPECT_EQ(a.getPlain(), b.getPlain());
        EXPECT_EQ(a.min, b.min);
        EXPECT_EQ(a.max, b.max);
        EXPECT_EQ(a.taper, b.taper);
        EXPECT_EQ(a.getNormalized(), b.getNormalized());
    }
}

struct TaperCase {
    int index;
    float x;
    float plain;
};

TEST(ParameterTaper, ForwardGivesThePlainValue) {
    const TaperCase cases[] = {
            // bipolar cube
            {kPitchShift, 0.0f, -200},
            {kPitchShift, 0.5f, 0},
            {kPitchShift, 0.75f, 25},
            {kPitchShift, 1.0f, 200},
            // linear
            {kFeedback, 0.25f, -50},
            {kEnvThresh, 1.0f / 3.0f, -48},
            // exponential
            {kFreq, 0.0f, 20},
            {kFreq, 1.0f, 22000},
            {kQ, 0.5f, 1},
            {kEnvAttack, 0.5f, 20},
            // cube
            {kDelay, 0.5f, 125},
            {kDelay, 1.0f, 1000},
            // stepped
            {kMode, 0.0f, 0},
            {kMode, 0.05f, 0},
            {kMode, 0.1f, 1},
            {kMode, 0.9f, 9},
            {kMode, 0.95f, 9},
            {kMode, 1.0f, 9},
            {kDelaySynchTime, 0.4f, 6},
            // switch: max only at exactly 1
            {kBypass, 0.0f, 0},
            {kBypass, 0.999f, 0},
            {kBypass, 1.0f, 1},
            {kSequenceRateDot, 0.49f, 0},
            {kSequenceRateDot, 0.5f, 1},
            {kSequenceRateDot, 1.0f, 2},
            // clamped before and after
            {kWetDry, -0.5f, 0},
            {kWetDry, 1.5f, 100},
            {kPitchShift, 7.0f, 200},
            {kMode, NAN, 0},
    };
    for (const TaperCase& c : cases) {
        SCOPED_TRACE(std::string(row(c.index).name) + " x=" + std::to_string(c.x));
        EXPECT_NEAR(normalizedToPlain(row(c.index), c.x), c.plain,
                    1e-3f * std::max(1.0f, std::fabs(c.plain)));
    }
}

TEST(ParameterTaper, InverseGivesTheNormalisedValue) {
    const TaperCase cases[] = {
            {kPitchShift, 0.0f, -200},
            {kPitchShift, 0.5f, 0},
            {kPitchShift, 0.75f, 25},
            {kPitchShift, 1.0f, 200},
            {kFeedback, 0.25f, -50},
            {kFreq, 0.0f, 20},
            {kQ, 0.5f, 1},
            {kDelay, 0.5f, 125},
            {kMode, 0.9f, 9},
            {kMode, 0.1f, 1},
            {kDelaySynchTime, 0.4f, 6},
            {kBypass, 1.0f, 1},
            {kSequenceRateDot, 0.5f, 1},
            // clamped to min..max first
            {kWetDry, 0.0f, -20},
            {kWetDry, 1.0f, 250},
            {kFreq, 0.0f, 1},
            {kFreq, 0.0f, NAN},
    };
    for (const TaperCase& c : cases) {
        SCOPED_TRACE(std::string(row(c.index).name) + " v=" + std::to_string(c.plain));
        EXPECT_NEAR(plainToNormalized(row(c.index), c.plain), c.x, 1e-6f);
    }
}

TEST(ParameterTaper, SteppedValuesSurviveTheRoundTrip) {
    for (int i = 0; i < kNumParams; ++i) {
        const ParameterRecord& r = row(i);
        if (parameterStepCount(r) == 0 || r.taper == kTaperBipolarCube) continue;
        for (float v = r.min; v <= r.max; v += 1.0f) {
            SCOPED_TRACE(std::string(r.name) + " v=" + std::to_string(v));
            const float back = normalizedToPlain(r, plainToNormalized(r, v));
            if (r.taper == kTaperSwitch && v > r.min && v < r.max)
                continue;  // a switch only ends at min or max
            EXPECT_EQ(back, v);
        }
    }
}

// Tapers no row uses, on records made for the test.
TEST(ParameterTaper, UnusedCodes) {
    ParameterRecord r;
    r.min = 0;
    r.max = 100;
    struct Case {
        int taper;
        float x, plain;
    };
    const Case forward[] = {
            {kTaperSquare, 0.5f, 25},         {kTaperSteppedSixes, 0.5f, 48},
            {kTaperSteppedSixes, 0.52f, 48},  {kTaperSteppedSixes, 0.54f, 54},
            {kTaperSteppedTwelves, 0.5f, 48}, {kTaperSteppedTwelves, 1.0f, 96},
    };
    for (const Case& c : forward) {
        r.taper = c.taper;
        EXPECT_NEAR(normalizedToPlain(r, c.x), c.plain, 1e-4f)
                << "taper " << c.taper << " x " << c.x;
    }
    r.taper = kTaperSquare;
    EXPECT_NEAR(plainToNormalized(r, 25), 0.5f, 1e-6f);

    r.taper = kTaperPowersOfTwo;
    r.min = 1;
    r.max = 64;  // six octaves
    const std::pair<float, float> powers[] = {{0.0f, 1}, {0.5f, 8}, {0.99f, 32}, {1.0f, 64}};
    for (auto [x, plain] : powers) EXPECT_EQ(normalizedToPlain(r, x), plain) << x;
    for (float v : {1.0f, 2.0f, 8.0f, 32.0f, 64.0f, 48.0f}) {
        const float expected = v == 48.0f ? 32.0f : v;  // between powers: the one below
        EXPECT_EQ(normalizedToPlain(r, plainToNormalized(r, v)), expected) << v;
    }
}

TEST(ParameterSteps, CountsByTaper) {
    const std::pair<int, int> cases[] = {
            {kBypass, 1},     {kPitchShift, 401},    {kPitchShift_b, 401}, {kWetDry, 0},
            {kQ, 0},          {kDelay, 0},           {kFreq, 0},           {kMode, 10},
            {kFiltType, 9},   {kDelaySynchTime, 15}, {kStereoMode, 4},     {kSequenceRateDot, 1},
            {kRetrigger1, 0}, {kGainPoint, 5},       {kRetriggerType2, 7},
    };
    for (auto [index, steps] : cases)
        EXPECT_EQ(parameterStepCount(row(index)), steps) << row(index).name;

    ParameterRecord r;
    r.min = 0;
    r.max = 100;
    r.taper = kTaperSteppedTwelves;
    EXPECT_EQ(parameterStepCount(r), 9);
    r.taper = kTaperSteppedSixes;
    EXPECT_EQ(parameterStepCount(r), 17);
}

struct DisplayCase {
    int index;
    float plain;  // converted to the normalised value shown
    const char* base;
    const char* product;
};

float normalizedOf(int index, float plain) { return plainToNormalized(row(index), plain); }

const DisplayCase kDisplay[] = {
        {kEnvThresh, -48, "-48.00 dB", "-48.00 dB"},
        {kFreq, 999.99f, "1000 Hz",
         "1000 Hz"},  // 1000 Hz itself does not survive the exponential round trip
        {kFreq, 1000.5f, "1.0 kHz", "1.0 kHz"},
        {kFreq, 22000, "22.0 kHz", "22.0 kHz"},
        {kWetDry, 0.004f, "0 %", "0 %"},
        {kWetDry, 0.5f, "0 %", "0.50 %"},
        {kWetDry, 3, "3 %", "3.0 %"},
        {kWetDry, 100, "100 %", "100 %"},
        {kFeedback, -0.5f, "-0 %", "-0.50 %"},
        {kSynchFreeFreq1, 0.25f, "0 Hz", "0.250 Hz"},
        {kSynchFreeFreq1, 5, "5 Hz", "5.00 Hz"},
        {kSynchFreeFreq2, 50, "50 Hz", "50.0 Hz"},
        {kDelay, 0.5f, "0.50 ms", "0.50 ms"},
        {kDelay, 1000, "1000 ms", "1000 ms"},
        {kQ, 1, "1.00 ", "1.00 "},
        {kBypass, 0, "Off", "Off"},
        {kBypass, 1, "On", "On"},
        {kSequenceRateDot, 1, "On", "On"},
        {kGainPoint, 4, "4 1/2/3/4/5", "4 1/2/3/4/5"},
        {kMode, 3, "3 ", "3 "},
        {kPhase1, -90, "-90.00 deg", "-90.00 deg"},
        {kPitchShift, 100, "100 %", "100 %"},
};

TEST(ParameterDisplay, BaseAndProductTexts) {
    for (const DisplayCase& c : kDisplay) {
        SCOPED_TRACE(std::string(row(c.index).name) + " " + std::to_string(c.plain));
        const float x = normalizedOf(c.index, c.plain);
        char text[kDisplayTextSize];
        formatParameterDisplay(row(c.index), x, text);
        EXPECT_STREQ(text, c.base);
        formatProductParameterDisplay(c.index, row(c.index), x, text, false);
        EXPECT_STREQ(text, c.product);
    }
}

TEST(ParameterDisplay, SwitchShowsOnOnlyAtOne) {
    char text[kDisplayTextSize];
    for (float x : {0.0f, 0.3f, 0.999999f}) {
        formatParameterDisplay(row(kBypass), x, text);
        EXPECT_STREQ(text, "Off") << x;
    }
    formatParameterDisplay(row(kBypass), 1.0f, text);
    EXPECT_STREQ(text, "On");
}

TEST(ParameterDisplay, AlternateShowsTheShiftInCents) {
    const std::pair<float, const char*> cases[] = {
            {0.5f, "+0"},
            {0.75f, "+300"},
            {1.0f, "+2400"},
            {0.0f, "-2400"},
            {normalizedOf(kPitchShift, 100), "+1200"},
            {normalizedOf(kPitchShift, -50.0f / 12.0f), "-50"},   // a quarter tone down
            {normalizedOf(kPitchShift, 50.0f / 12.0f), "+50"},    // and up
            {normalizedOf(kPitchShift, 700.0f / 12.0f), "+700"},  // a fifth
    };
    char text[kDisplayTextSize];
    for (auto [x, expected] : cases)
        for (int index : {kPitchShift, kPitchShift_b}) {
            formatProductParameterDisplay(index, row(index), x, text, true);
            EXPECT_STREQ(text, expected) << x;
        }
    // Other parameters ignore the flag.
    formatProductParameterDisplay(kWetDry, row(kWetDry), 1.0f, text, true);
    EXPECT_STREQ(text, "100 %");
}

TEST(ParameterRecordCopy, CopiesEveryField) {
    ParameterRecord copy = row(kEnvAttack);
    EXPECT_STREQ(copy.name, "Env Attack");
    EXPECT_EQ(copy.getPlain(), 10.0f);
    EXPECT_EQ(copy.getNormalized(), row(kEnvAttack).getNormalized());
    EXPECT_EQ(copy.taper, kTaperExponential);
}

}  // namespace
