// The modulation sources as the block process runs them: LFO positions that do not depend on
// how the samples are cut into blocks (swing pairs and cycles turning inside a block), the LFO
// smoothing run beside the envelope follower against the LFOs and the follower run one by one,
// and the matrix with any set of sources in use.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "dsp/BezierCurve.h"
#include "dsp/Lfo.h"
#include "dsp/ModMatrix.h"
#include "dsp/Plug.h"
#include "dsp/Random.h"
#include "platform/vst/VstRecords.h"
#include "support/RecordingHost.h"

namespace {

// A rising ramp: table value about -1 + 2 i / 2048 at index i.
constexpr char kRamp[] = "0,1,1,0,0.333333,0.666667,0.666667,0.333333";

VstTimeInfo songAt(double ppq, double tempo = 120.0) {
    VstTimeInfo t;
    t.ppqPos = ppq;
    t.tempo = tempo;
    t.timeSigNumerator = 4;
    t.timeSigDenominator = 4;
    t.flags = kVstPpqPosValid | kVstTempoValid | kVstTimeSigValid | kVstTransportPlaying;
    return t;
}

// total samples of an unsmoothed ramp LFO in blocks of `block`, the song position following.
std::vector<double> rampRun(const LfoSettings& s, int total, int block) {
    constexpr double sr = 48000.0;
    BezierCurve curve;
    EXPECT_TRUE(curve.fromText(kRamp));
    LfoState lfo;
    lfo.reset(curve);
    lfo.setSmoothing(0.0, sr);
    std::vector<double> out(static_cast<std::size_t>(total));
    for (int done = 0; done < total; done += block) {
        const int n = std::min(block, total - done);
        lfo.render(s, songAt(done / 24000.0), sr, false, out.data() + done, n);
    }
    return out;
}

// The table index a ramp value came from, and the distance of two indices around the table.
int rampIndex(double v) { return static_cast<int>(std::lround((v + 1.0) * kLfoTableSize / 2.0)); }
int tableDistance(int a, int b) {
    const int d = std::abs(a - b) % kLfoTableSize;
    return std::min(d, kLfoTableSize - d);
}

TEST(LfoBlocks, PositionsDoNotDependOnTheBlockSize) {
    struct Case {
        const char* what;
        bool free;
        double frequency;  // free-running
        double sync;       // synced
        double swing;
        double phase;
    };
    const Case cases[] = {
            {"synced, swing 60 (pairs of beats turn inside blocks)", false, 0.0, 6.0, 60.0, 0.0},
            {"synced fast, swing -80, phase -90", false, 0.0, 9.0, -80.0, -90.0},
            {"free 3 kHz, swing 50 (a pair every 32 samples)", true, 3000.0, 0.0, 50.0, 45.0},
            {"free 12 kHz, swing -30 (a pair every 8 samples)", true, 12000.0, 0.0, -30.0, 0.0},
            {"free 48 kHz: a cycle of one sample", true, 48000.0, 0.0, 100.0, 0.0},
    };
    constexpr int kTotal = 30000;
    for (const Case& c : cases) {
        LfoSettings s;
        s.freeRunning = c.free;
        s.freeFrequency = c.frequency;
        s.sync = c.sync;
        s.swing = c.swing;
        s.phase = c.phase;
        const std::vector<double> single = rampRun(s, kTotal, 1);
        for (int block : {37, 4096}) {
            const std::vector<double> blocked = rampRun(s, kTotal, block);
            int worst = 0;
            for (int k = 0; k < kTotal; ++k)
                worst = std::max(worst, tableDistance(rampIndex(single[k]), rampIndex(blocked[k])));
            // Rounding may put a position that falls on a whole entry on either side of it.
            EXPECT_LE(worst, 1) << c.what << ", blocks of " << block;
        }
    }
}

// Two effects with the same settings: one renders its LFOs and follower one by one, the other
// as the block process does.
class ModulationPathsTest : public ::testing::Test {
protected:
    std::unique_ptr<Plug> makePlug() {
        auto plug = std::make_unique<Plug>(RecordingHost::callback);
        plug->setSampleRate(48000.0f);
        plug->resume();
        auto set = [&](int index, float plain) {
            plug->setParameter(index, plug->plainToNormalized(index, plain));
        };
        set(kSwing1, 40.0f);
        set(kSmooth1, 5.0f);
        set(kPolarity1, 1.0f);
        set(kSynchFree2, 1.0f);
        set(kSynchFreeFreq2, 3.3f);
        set(kSmooth2, 20.0f);
        set(kPhase3, 90.0f);
        set(kPolarity3, 2.0f);
        set(kEnvAttack, 3.0f);
        set(kEnvRelease, 80.0f);
        set(kEnvThresh, -30.0f);
        return plug;
    }

    // Blocks of varied sizes; in blocks 10 to 14 the host gives no tempo, so only the
    // free-running LFO renders.
    struct Render {
        std::vector<double> lfo[kNumLfos];
        std::vector<double> envelope;
    };
    Render run(Plug& plug, bool together) {
        Render r;
        const int sizes[] = {512, 1, 300, 1024, 64};
        double ppq = 0.0;
        long t = 0;
        for (int b = 0; b < 40; ++b) {
            const int n = sizes[b % 5];
            VstTimeInfo time = songAt(ppq);
            if (b >= 10 && b < 15) time.flags &= ~kVstTempoValid;
            std::vector<double> lfo[kNumLfos], envelope(static_cast<std::size_t>(n));
            for (auto& v : lfo) v.assign(static_cast<std::size_t>(n), 0.0);
            for (int k = 0; k < n; ++k)
                envelope[k] = 0.7 * std::sin(0.01 * double(t + k)) * (b % 8 < 5 ? 1.0 : 0.0);
            if (together) {
                for (int l = 0; l < kNumLfos; ++l) plug.renderLfoRaw(l, time, lfo[l].data(), n);
                double* const buffers[kNumLfos] = {lfo[0].data(), lfo[1].data(), lfo[2].data()};
                plug.followEnvelopeAndFinishLfos(n, envelope.data(), buffers);
            } else {
                for (int l = 0; l < kNumLfos; ++l) plug.renderLfo(l, time, lfo[l].data(), n);
                plug.followEnvelope(n, envelope.data());
            }
            for (int l = 0; l < kNumLfos; ++l)
                r.lfo[l].insert(r.lfo[l].end(), lfo[l].begin(), lfo[l].end());
            r.envelope.insert(r.envelope.end(), envelope.begin(), envelope.end());
            ppq += n / 24000.0;
            t += n;
        }
        return r;
    }
};

TEST_F(ModulationPathsTest, TogetherEqualsOneByOne) {
    auto a = makePlug();
    auto b = makePlug();
    const Render apart = run(*a, false);
    const Render together = run(*b, true);
    // Equal up to rounding (the compiler may fuse a multiply and add in one loop and not the other).
    for (int l = 0; l < kNumLfos; ++l) {
        ASSERT_EQ(apart.lfo[l].size(), together.lfo[l].size());
        for (std::size_t k = 0; k < apart.lfo[l].size(); ++k)
            ASSERT_NEAR(apart.lfo[l][k], together.lfo[l][k], 1e-12)
                    << "LFO " << l + 1 << " sample " << k;
        EXPECT_NEAR(a->getLfoState(l).smoothedValue(), b->getLfoState(l).smoothedValue(), 1e-12);
    }
    for (std::size_t k = 0; k < apart.envelope.size(); ++k)
        ASSERT_NEAR(apart.envelope[k], together.envelope[k], 1e-12) << "envelope sample " << k;
    EXPECT_NEAR(a->getEnvelopeFollower().envelope(), b->getEnvelopeFollower().envelope(), 1e-12);
    EXPECT_GT(*std::max_element(apart.envelope.begin(), apart.envelope.end()), 0.1);
}

TEST(ModMatrix, AnySetOfSourcesSumsInSourceOrder) {
    constexpr int n = 33;
    std::vector<double> src[kNumModSources];
    for (int s = 0; s < kNumModSources; ++s) {
        src[s].resize(n);
        for (int k = 0; k < n; ++k) src[s][k] = std::sin(0.3 * k + s) * (s + 1);
    }
    const double* sources[kNumModSources] = {src[0].data(), src[1].data(), src[2].data(),
                                             src[3].data()};
    std::vector<std::vector<double>> out(kNumModDestinations, std::vector<double>(n, 99.0));
    double* destinations[kNumModDestinations];
    for (int d = 0; d < kNumModDestinations; ++d) destinations[d] = out[d].data();
    const double base[kNumModDestinations] = {0.5, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8};
    // Destination d uses the sources in the bits of d, then of d + 7: all sixteen sets appear.
    for (int round = 0; round < 2; ++round) {
        double amounts[kNumModSources][kNumModDestinations] = {};
        for (int d = 0; d < kNumModDestinations; ++d)
            for (int s = 0; s < kNumModSources; ++s)
                if (((d + 7 * round) >> s) & 1) amounts[s][d] = 25.0 * (s + 1) - 60.0;
        renderModulation(base, amounts, sources, destinations, n, nullptr);
        for (int d = 0; d < kNumModDestinations; ++d)
            for (int k = 0; k < n; ++k) {
                double expected = base[d];
                for (int s = 0; s < kNumModSources; ++s)
                    expected += amounts[s][d] * 0.01 * src[s][k];
                ASSERT_NEAR(expected, out[d][k], 1e-14)
                        << "destination " << d << " round " << round;
            }
    }
}

}  // namespace
