// The block process's pure pieces: note lengths, knob positions, the modulation matrix, the
// strip settings of the menus and the preset sequencer's stepping.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "dsp/EQ.h"
#include "dsp/ModMatrix.h"
#include "dsp/PresetSequencer.h"

TEST(NoteLength, SecondsAtTempo) {
    struct Case {
        int index;
        float tempo;
        float seconds;
    };
    const Case cases[] = {
            {3, 120.0f, 0.5f},                    // "1/4"
            {2, 120.0f, 0.75f},                   // "1/4."
            {4, 120.0f, 1.0f / 3.0f},             // "1/4t"
            {0, 120.0f, 1.0f},                    // "1/2"
            {5, 100.0f, 0.45f},                   // "1/8."
            {13, 120.0f, 0.0625f * 2.0f / 3.0f},  // "1/32t"
            {14, 120.0f, 0.0625f * 2.0f / 3.0f},  // the menu's value past the table: the last entry
            {-1, 120.0f, 1.0f},
            {3, 0.0f, 0.5f},  // no usable tempo: 120
            {3, NAN, 0.5f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(noteLengthSeconds(c.index, c.tempo), c.seconds, 1e-6f)
                << c.index << " at " << c.tempo;
}

TEST(ModDisplayCurve, InvertsTheKnobTapers) {
    EXPECT_NEAR(modDisplayCurve(kModShift, 0.5f), 0.89685f, 1e-5f);
    EXPECT_NEAR(modDisplayCurve(kModShift, -0.5f), 1.0f - 0.89685f, 1e-5f);
    EXPECT_FLOAT_EQ(modDisplayCurve(kModShift, 0.0f), 0.5f);
    EXPECT_FLOAT_EQ(modDisplayCurve(kModShift, 3.0f), 1.0f);
    EXPECT_FLOAT_EQ(modDisplayCurve(kModDelay, 0.125f), 0.5f);
    EXPECT_FLOAT_EQ(modDisplayCurve(kModDelay, -1.0f), 0.0f);
    EXPECT_FLOAT_EQ(modDisplayCurve(kModWetDry, 0.25f), 0.25f);
    EXPECT_FLOAT_EQ(modDisplayCurve(kModGain, 1.5f), 1.0f);
    EXPECT_FLOAT_EQ(modDisplayCurve(kModQ, NAN), 0.0f);
}

TEST(ModMatrix, AddsScaledSourcesToTheBase) {
    constexpr int n = 16;
    std::vector<double> lfo1(n), lfo2(n, 0.5), lfo3(n, -1.0), env(n, 0.25);
    for (int k = 0; k < n; ++k) lfo1[k] = k / double(n);
    const double* sources[kNumModSources] = {lfo1.data(), lfo2.data(), lfo3.data(), env.data()};
    std::vector<std::vector<double>> out(kNumModDestinations, std::vector<double>(n, 99.0));
    double* destinations[kNumModDestinations];
    for (int d = 0; d < kNumModDestinations; ++d) destinations[d] = out[d].data();
    double base[kNumModDestinations] = {1.0, 0.0, 0.1, 0.5, 0.5, 0.5, 0.5, 0.5, 0.0};
    double amounts[kNumModSources][kNumModDestinations] = {};
    amounts[kModLfo1][kModShift] = 100.0;
    amounts[kModLfo2][kModShift] = -50.0;
    amounts[kModEnvelope][kModShift] = 20.0;
    amounts[kModLfo3][kModGain] = 10.0;
    float display[kNumModDestinations] = {};
    renderModulation(base, amounts, sources, destinations, n, display);
    for (int k = 0; k < n; ++k) {
        EXPECT_DOUBLE_EQ(out[kModShift][k], lfo1[k] - 0.25 + 0.05);
        EXPECT_DOUBLE_EQ(out[kModGain][k], 0.5 - 0.1);
        EXPECT_DOUBLE_EQ(out[kModWetDry][k], 1.0);
    }
    EXPECT_FLOAT_EQ(display[kModShift], modDisplayCurve(kModShift, float(out[kModShift][n - 1])));
    EXPECT_FLOAT_EQ(display[kModDelay], modDisplayCurve(kModDelay, 0.1f));

    display[0] = 7.0f;
    renderModulation(base, amounts, sources, destinations, 0, display);
    EXPECT_EQ(display[0], 7.0f) << "a block without samples has no last value to show";
}

TEST(ModMatrix, PitchLockRoundsToSemitones) {
    std::vector<double> shift = {0.03, -0.03, 0.5, 1.0 / 48.0 - 1e-9, 0.0};
    quantizeShiftToSemitones(shift.data(), int(shift.size()));
    EXPECT_DOUBLE_EQ(shift[0], 1.0 / 24.0);
    EXPECT_DOUBLE_EQ(shift[1], -1.0 / 24.0);
    EXPECT_DOUBLE_EQ(shift[2], 0.5);
    EXPECT_DOUBLE_EQ(shift[3], 0.0);
    EXPECT_DOUBLE_EQ(shift[4], 0.0);
}

TEST(StripSettings, MenusMapToTheStrip) {
    const int codes[] = {4, 6, 5, 7, 0, 2, 8, 10, 20, 22};
    for (int mode = 0; mode < 10; ++mode) {
        EXPECT_EQ(shiftModeCode(mode), codes[mode]) << mode;
        EXPECT_EQ(shiftModeCode(mode + 10), codes[mode]) << "modulo 10";
    }
    const FilterSetting filters[] = {{kEqLowPass, 2},  {kEqLowPass, 4},  {kEqLowPass, 8},
                                     {kEqHighPass, 2}, {kEqHighPass, 4}, {kEqHighPass, 8},
                                     {kEqBandPass, 2}, {kEqBandPass, 4}, {kEqNotch, 2}};
    for (int v = 0; v < 9; ++v) EXPECT_EQ(filterSettingFor(v), filters[v]) << v;
    EXPECT_EQ(filterSettingFor(7), (FilterSetting{7, 4})) << "24dB BPF";
    EXPECT_EQ(filterSettingFor(16), filters[7]) << "modulo 9";
    EXPECT_FLOAT_EQ(spliceScalarFor(3), 1.0f);
    EXPECT_FLOAT_EQ(spliceScalarFor(0), 0.125f);
    EXPECT_FLOAT_EQ(spliceScalarFor(5), 4.0f);
}

TEST(PresetSequencer, PeriodsAndNextProgram) {
    EXPECT_DOUBLE_EQ(PresetSequencer::periodBeats(0, 0), 64.0);  // "16 bars"
    EXPECT_DOUBLE_EQ(PresetSequencer::periodBeats(6, 0), 1.0);   // "1/4"
    EXPECT_DOUBLE_EQ(PresetSequencer::periodBeats(6, 1), 1.5);
    EXPECT_DOUBLE_EQ(PresetSequencer::periodBeats(4, 2), 4.0 * 2.0 / 3.0);
    EXPECT_EQ(PresetSequencer::nextProgram(3, 4, false, 0.0), 0);
    EXPECT_EQ(PresetSequencer::nextProgram(1, 4, false, 0.0), 2);
    EXPECT_EQ(PresetSequencer::nextProgram(0, 0, false, 0.5), -1) << "no named program";
    EXPECT_EQ(PresetSequencer::nextProgram(0, 0, true, 0.9), -1);
    EXPECT_EQ(PresetSequencer::nextProgram(5, 1, true, 0.99), 0) << "one program: always 0";
    EXPECT_EQ(PresetSequencer::nextProgram(5, 1, true, 0.01), 0);
    EXPECT_EQ(PresetSequencer::nextProgram(0, 4, true, 0.01), -1) << "negative choice: no change";
    EXPECT_EQ(PresetSequencer::nextProgram(0, 4, true, 0.999), 3);
}

// Steps over 10 beats at 120 bpm and 44.1 kHz with the song position the way a host computes
// it (sample position / samples per beat): one step per beat, never two, in the block that
// reaches the beat.
TEST(PresetSequencer, StepsOncePerBeatWhateverTheBlockSize) {
    const double spb = 44100.0 * 60.0 / 120.0;
    for (int block : {1, 64, 256, 441, 512, 1050, 4096, 22050}) {
        PresetSequencer sequencer;
        std::vector<long> stepsAt;
        for (long pos = 0; pos < 10 * 22050; pos += block)
            if (sequencer.stepDue(pos / spb, spb, block, 1.0)) stepsAt.push_back(pos);
        ASSERT_EQ(stepsAt.size(), 10u) << "block " << block;
        for (std::size_t b = 0; b < stepsAt.size(); ++b) {
            const long beat = long(b + 1) * 22050;
            EXPECT_LE(stepsAt[b], beat) << "block " << block;
            EXPECT_GE(stepsAt[b] + block, beat) << "block " << block;
        }
    }
}

TEST(PresetSequencer, RoundingOfTheSongPositionNeitherLosesNorDoublesSteps) {
    const double spb = 22050.0;
    const double wobble[] = {1e-12, -1e-12, 3e-10, -3e-10};
    for (double w : wobble) {
        PresetSequencer sequencer;
        int steps = 0;
        for (long pos = 0; pos < 8 * 22050; pos += 441) {
            const double ppq = pos / spb + ((pos / 441) % 2 ? w : -w);
            steps += sequencer.stepDue(ppq, spb, 441, 1.0);
        }
        EXPECT_EQ(steps, 8) << w;
    }
}

TEST(PresetSequencer, BlockStartingOnABeatAfterAJumpDoesNotStep) {
    PresetSequencer sequencer;
    EXPECT_FALSE(sequencer.stepDue(4.0, 22050.0, 512, 1.0));
    EXPECT_TRUE(sequencer.stepDue(7.99, 22050.0, 512, 1.0))
            << "after a jump the block stands alone";
    EXPECT_FALSE(sequencer.stepDue(NAN, 22050.0, 512, 1.0));
    EXPECT_FALSE(sequencer.stepDue(1.0, 0.0, 512, 1.0));
}

TEST(PresetSequencer, StoppedTransportStepsNoMoreThanOnce) {
    PresetSequencer sequencer;
    int steps = 0;
    for (int b = 0; b < 50; ++b) steps += sequencer.stepDue(0.99, 22050.0, 4096, 1.0);
    EXPECT_EQ(steps, 1);
    EXPECT_TRUE(sequencer.stepDue(1.99, 22050.0, 4096, 1.0)) << "moving again";
}
