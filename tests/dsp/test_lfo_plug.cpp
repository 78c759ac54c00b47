// The effect's LFOs and envelope follower: parameters into the engines, restarts between the
// LFOs in their rendering order, the random shapes, and the envelope history.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "dsp/Plug.h"
#include "dsp/Random.h"
#include "support/RecordingHost.h"

namespace {

// Bottom for the first half of the cycle, top for the second.
constexpr char kSquare[] = "0,1,0.5,1,0,1,0.5,1,0.5,0,1,0,0.5,0,1,0";

class LfoPlugTest : public ::testing::Test {
protected:
    void SetUp() override {
        plug_ = std::make_unique<Plug>(RecordingHost::callback);
        plug_->setSampleRate(48000.0f);
        plug_->resume();
    }

    void setPlain(int index, float plain) {
        plug_->setParameter(index, plug_->plainToNormalized(index, plain));
    }
    void setLfo(int lfo, int first, float plain) {
        setPlain(first + (kSync2 - kSync1) * lfo, plain);
    }

    // Song position at 120 bpm (24000 samples per beat), 4/4, playing.
    static VstTimeInfo songAt(double samples) {
        VstTimeInfo t;
        t.ppqPos = samples / 24000.0;
        t.tempo = 120.0;
        t.timeSigNumerator = 4;
        t.timeSigDenominator = 4;
        t.flags = kVstPpqPosValid | kVstTempoValid | kVstTimeSigValid | kVstTransportPlaying;
        return t;
    }

    // One block of all three LFOs in the block process's order, starting at a sample position.
    void block(double start, int frames) {
        const VstTimeInfo t = songAt(start);
        for (int lfo = 0; lfo < kNumLfos; ++lfo) {
            auto& out = outputs_[static_cast<std::size_t>(lfo)];
            out.resize(static_cast<std::size_t>(frames));
            plug_->renderLfo(lfo, t, out.data(), frames);
        }
    }

    int indexOf(int lfo) const { return plug_->getLfoState(lfo).lastTableIndex(); }

    std::unique_ptr<Plug> plug_;
    std::vector<double> outputs_[kNumLfos];
};

}  // namespace

TEST_F(LfoPlugTest, ParametersReachTheEngine) {
    // LFO 2 free-running at 3 Hz, phase 90, polarity "+"; the smoothing from kSmooth2.
    setLfo(1, kSynchFree1, 1);
    setLfo(1, kSynchFreeFreq1, 3);
    setLfo(1, kPhase1, 90);
    setLfo(1, kPolarity1, 1);
    setLfo(1, kSmooth1, 10);
    plug_->resume();
    EXPECT_NEAR(1.0 - std::exp(-2.0 / 480.0), plug_->getLfoState(1).smoothingCoefficient(), 1e-6);
    block(0, 8000);  // half a cycle of 16000 samples, read 512 entries ahead
    EXPECT_EQ(1023 + 512, indexOf(1));
    EXPECT_NEAR(0.5f, plug_->getLfoDisplayPosition(1), 1e-3);
    EXPECT_TRUE(std::all_of(outputs_[1].begin(), outputs_[1].end(),
                            [](double v) { return v >= 0.0 && v <= 1.0; }));
}

TEST_F(LfoPlugTest, ChangedCurveIsPlayedAfterParametersChanged) {
    setLfo(0, kSmooth1, 0.1f);
    ASSERT_TRUE(plug_->getLfoCurve(0)->fromText("0,0,1,0,0,0,1,0"));  // flat at the top
    block(0, 512);
    EXPECT_LT(outputs_[0].back(), 0.99);  // still the default curve
    plug_->parametersChanged(0);
    block(512, 512);
    EXPECT_NEAR(1.0, outputs_[0].back(), 1e-9);
}

TEST_F(LfoPlugTest, LfoOneRestartsTheOthersInTheSameBlock) {
    // LFO 1 at 1/64 bar (1500 samples) reaches its top at sample 750, inside the second block.
    // LFO 2 and 3 follow "LFO1+": they restart in that block, so its start becomes their cycle
    // start.
    ASSERT_TRUE(plug_->getLfoCurve(0)->fromText(kSquare));
    setLfo(0, kSync1, 10);
    setLfo(1, kRetriggerType1, 1);  // LFO 2: "LFO1+"
    setLfo(2, kRetriggerType1, 1);  // LFO 3: "LFO1+"
    plug_->resume();
    block(0, 512);
    EXPECT_EQ(10, indexOf(1));  // 511 samples of a 96000-sample bar
    block(512, 512);
    for (int lfo : {1, 2}) EXPECT_EQ(10, indexOf(lfo)) << "LFO " << lfo + 1;  // not 21
    block(1024, 512);
    EXPECT_EQ(21, indexOf(1));
}

TEST_F(LfoPlugTest, LaterLfosRestartEarlierOnesInTheNextBlock) {
    // LFO 3 (1/64 bar, square) starts at its bottom in the first block and reaches its top in the
    // second. LFO 1 "LFO3-" restarts in the second block; LFO 2 "LFO3+" in the third.
    ASSERT_TRUE(plug_->getLfoCurve(2)->fromText(kSquare));
    setLfo(2, kSync1, 10);
    setLfo(0, kRetriggerType1, 4);  // LFO 1: "LFO3-"
    setLfo(1, kRetriggerType1, 3);  // LFO 2: "LFO3+"
    plug_->resume();
    block(0, 512);
    EXPECT_EQ(10, indexOf(0));
    EXPECT_EQ(10, indexOf(1));
    block(512, 512);
    EXPECT_EQ(10, indexOf(0));  // restarted at this block's start
    EXPECT_EQ(21, indexOf(1));  // not yet
    block(1024, 512);
    EXPECT_EQ(21, indexOf(0));
    EXPECT_EQ(10, indexOf(1));
}

TEST_F(LfoPlugTest, RetriggerTypesThatFollowNobodyLeaveTheLfoRunning) {
    ASSERT_TRUE(plug_->getLfoCurve(0)->fromText(kSquare));
    setLfo(0, kSync1, 10);
    setLfo(1, kRetriggerType1, 3);  // LFO 2: "LFO3+", not LFO 1
    setLfo(2, kRetriggerType1, 5);  // LFO 3: "MIDI B0+"
    plug_->resume();
    block(0, 512);
    block(512, 512);
    EXPECT_EQ(21, indexOf(1));
    EXPECT_EQ(21, indexOf(2));
}

TEST_F(LfoPlugTest, RetriggerControlRestartsAtTheNextRendering) {
    block(0, 512);
    block(512, 512);
    EXPECT_EQ(21, indexOf(0));
    setLfo(0, kRetrigger1, 0);  // whatever the value
    block(1024, 512);
    EXPECT_EQ(10, indexOf(0));
    EXPECT_FALSE(plug_->isRetriggerRequested(0));
}

TEST_F(LfoPlugTest, FlatRandomShapePlaysOneDrawnLevelPerCycle) {
    setLfo(0, kSync1, 10);                     // 1500-sample cycles
    plug_->setParameter(kGUILFOShape1, 7.0f);  // "C Rnd S"
    plug_->resume();
    (void)plug_->takeCurveChanged();
    resetRandomUniform();
    std::vector<double> out;
    for (int start = 0; start < 6000; start += 500) {
        block(start, 500);
        out.insert(out.end(), outputs_[0].begin(), outputs_[0].end());
    }
    // Levels of the first draws (the height fraction y gives 1 - 2y), each held for a cycle.
    resetRandomUniform();
    for (int cycle = 1; cycle < 4; ++cycle) {
        const double level = 1.0 - 2.0 * randomUniform();
        const auto first = out.begin() + 1500 * cycle + 100;  // after the smoothing settled
        const auto last = out.begin() + 1500 * (cycle + 1);
        for (auto it = first; it != last; ++it) ASSERT_NEAR(level, *it, 0.01) << "cycle " << cycle;
    }
    EXPECT_TRUE(plug_->takeCurveChanged());
    EXPECT_EQ(1, plug_->getLfoCurve(0)->count);
    resetRandomUniform();
}

TEST_F(LfoPlugTest, RandomShapeDrawsACurveOfSeveralSegmentsEachCycle) {
    setLfo(0, kSync1, 10);
    plug_->setParameter(kGUILFOShape1, 6.0f);  // "C Random"
    plug_->resume();
    std::string previous = plug_->getLfoCurve(0)->toText();
    for (int start = 0; start < 4500; start += 500) {
        block(start, 500);
        if (start > 0 && start % 1500 == 0) {  // the cycle wrapped at this block's start
            EXPECT_TRUE(
                    plug_->takeCurveChanged());  // the editor's tick takes the audio thread's curve
            const std::string now = plug_->getLfoCurve(0)->toText();
            EXPECT_NE(previous, now);
            EXPECT_GE(plug_->getLfoCurve(0)->count, 2);
            previous = now;
        }
    }
}

TEST_F(LfoPlugTest, EditorsRandomCurve) {
    resetRandomUniform();
    plug_->randomizeLfoCurve(1, true);
    const BezierCurve& flat = *plug_->getLfoCurve(1);
    EXPECT_EQ(1, flat.count);
    EXPECT_TRUE(flat.needsRender);
    EXPECT_NEAR(0.285381 * flat.height, flat.segments[0].start.y, 1e-3);
    EXPECT_EQ(flat.segments[0].start.y, flat.segments[0].end.y);
    plug_->randomizeLfoCurve(2, false);
    EXPECT_GE(plug_->getLfoCurve(2)->count, 2);
    plug_->randomizeLfoCurve(3, false);  // no such LFO: nothing
    plug_->randomizeLfoCurve(-1, true);
    resetRandomUniform();
}

TEST_F(LfoPlugTest, ResumeStartsEveryLfoAgain) {
    setLfo(0, kSynchFree1, 1);
    block(0, 4000);
    EXPECT_GT(plug_->getLfoState(0).freeRunPosition(), 0.0);
    EXPECT_NE(0.0f, plug_->getLfoDisplayPosition(0));
    plug_->resume();
    EXPECT_EQ(0.0, plug_->getLfoState(0).freeRunPosition());
    EXPECT_EQ(0.0f, plug_->getLfoDisplayPosition(0));
    EXPECT_EQ(0, indexOf(0));
    EXPECT_TRUE(plug_->takeCurveChanged());
}

TEST_F(LfoPlugTest, EnvelopeFollowsTheParametersAndFilesItsHistory) {
    setPlain(kEnvAttack, 10);
    setPlain(kEnvThresh, -48);
    setPlain(kEnvScale, 0);
    std::vector<double> buffer(512);
    for (int b = 0; b < 200; ++b) {  // 102400 samples of a constant 1
        std::fill(buffer.begin(), buffer.end(), 1.0);
        plug_->followEnvelope(512, buffer.data());
    }
    EXPECT_NEAR(0.0041580, plug_->getEnvelopeFollower().coefficients().attack, 5e-6);
    EXPECT_NEAR(0.996019, buffer.back(), 1e-5);
    std::vector<float> history(kEnvelopeHistorySize);
    plug_->getEnvelopeHistory(history.data());
    // 200 blocks filed 64 values each: the ring is full, and it spans the last 65536 samples, all
    // of them settled.
    for (float v : history) ASSERT_NEAR(0.996019f, v, 1e-4f);
    plug_->resume();
    plug_->getEnvelopeHistory(history.data());
    EXPECT_TRUE(std::all_of(history.begin(), history.end(), [](float v) { return v == 0.0f; }));
    EXPECT_EQ(0.0, plug_->getEnvelopeFollower().envelope());
}

// The saved shape values are plain floats from documents and hosts; the engine reads them as
// whole numbers on every block. Values beyond int are limited, not converted directly (which is
// undefined and traps in the sanitizer build), so the huge ones still name a drawn curve.
struct ShapeReadingPlug : Plug {
    using Plug::Plug;
    using Plug::readLfoSettings;
};

TEST(LfoPlugShapes, SavedShapesBeyondIntAreLimitedBeforeTheyBecomeWholeNumbers) {
    ShapeReadingPlug plug(RecordingHost::callback);
    plug.setSampleRate(48000.0f);
    plug.resume();
    const VstTimeInfo time{};
    std::vector<double> output(256);
    const struct {
        float saved;
        int shape;
    } cases[] = {{3e38f, std::numeric_limits<int>::max()},
                 {-3e38f, std::numeric_limits<int>::min()},
                 {1e10f, std::numeric_limits<int>::max()},
                 {6.9f, kLfoShapeRandom},
                 {-0.5f, 0}};
    for (const auto& c : cases) {
        plug.setParameter(kGUILFOShape1, c.saved);
        EXPECT_EQ(c.shape, plug.readLfoSettings(0).shape) << c.saved;
        plug.renderLfo(0, time, output.data(), static_cast<int>(output.size()));
        EXPECT_TRUE(std::all_of(output.begin(), output.end(), [](double v) {
            return std::isfinite(v);
        })) << c.saved;
    }
    EXPECT_EQ(0, truncatedInt(std::nan("")));
}
