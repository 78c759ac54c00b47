// The LFO engine on its own: periods and positions measured on the rendered signal, phase,
// swing, polarity, smoothing, long free runs, the table hand-over between threads, and the
// random generator with its curve texts.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <map>
#include <cmath>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "dsp/BezierCurve.h"
#include "dsp/Lfo.h"
#include "dsp/Random.h"
#include "platform/vst/VstRecords.h"

namespace {

// A rising ramp: table value about -1 + 2 i / 2048 at index i, so the signal is a sawtooth whose
// falls mark the cycle wraps.
constexpr char kRamp[] = "0,1,1,0,0.333333,0.666667,0.666667,0.333333";
constexpr char kFlatTop[] = "0,0,1,0,0,0,1,0";
constexpr char kFlatBottom[] = "0,1,1,1,0,1,1,1";

VstTimeInfo songAt(double ppq, double tempo = 120.0, int numerator = 4, int denominator = 4,
                   bool playing = true) {
    VstTimeInfo t;
    t.ppqPos = ppq;
    t.tempo = tempo;
    t.timeSigNumerator = numerator;
    t.timeSigDenominator = denominator;
    t.flags = kVstPpqPosValid | kVstTempoValid | kVstTimeSigValid |
              (playing ? kVstTransportPlaying : 0);
    return t;
}

// One LFO playing a curve, without smoothing.
class Rig {
public:
    explicit Rig(const char* text, double sampleRate = 48000.0) : sr(sampleRate) {
        EXPECT_TRUE(curve.fromText(text));
        lfo.reset(curve);
        lfo.setSmoothing(0.0, sr);
    }

    // total samples in blocks, the song position following the samples (tempo, time signature).
    std::vector<double> run(const LfoSettings& s, int total, int block = 512, double startPpq = 0.0,
                            double tempo = 120.0, int numerator = 4, int denominator = 4) {
        std::vector<double> out(static_cast<std::size_t>(total));
        const double samplesPerBeat = sr * 60.0 / tempo;
        for (int done = 0; done < total; done += block) {
            const int n = std::min(block, total - done);
            const VstTimeInfo t =
                    songAt(startPpq + done / samplesPerBeat, tempo, numerator, denominator);
            lfo.render(s, t, sr, false, out.data() + done, n);
        }
        return out;
    }

    // The table index of one sample rendered at a song position.
    int indexAt(const LfoSettings& s, const VstTimeInfo& t, bool restart = false) {
        double v = 0.0;
        lfo.render(s, t, sr, restart, &v, 1);
        return lfo.lastTableIndex();
    }

    double sr;
    BezierCurve curve;
    LfoState lfo;
};

// Sample positions where the sawtooth falls (a new cycle starts).
std::vector<int> wraps(const std::vector<double>& x) {
    std::vector<int> at;
    for (std::size_t k = 1; k < x.size(); ++k)
        if (x[k] < x[k - 1] - 1.0) at.push_back(static_cast<int>(k));
    return at;
}

// Mean distance between wraps, with every single one within a sample of it.
double period(const std::vector<double>& x) {
    const std::vector<int> at = wraps(x);
    EXPECT_GE(at.size(), 3u);
    if (at.size() < 2) return 0.0;
    const double mean = double(at.back() - at.front()) / double(at.size() - 1);
    for (std::size_t k = 1; k < at.size(); ++k) EXPECT_NEAR(at[k] - at[k - 1], mean, 1.0);
    return mean;
}

LfoSettings synced(double sync = 4.0, int trip = 0) {
    LfoSettings s;
    s.sync = sync;
    s.trip = trip;
    return s;
}

LfoSettings freeAt(double hz) {
    LfoSettings s;
    s.freeRunning = true;
    s.freeFrequency = hz;
    return s;
}

}  // namespace

TEST(LfoTable, RampRendersFromBottomToTop) {
    Rig rig(kRamp);
    const float* t = rig.lfo.playingTable();
    EXPECT_NEAR(t[0], -1.0, 1e-6);
    EXPECT_NEAR(t[1024], 0.0, 2e-3);
    EXPECT_GE(t[2047], 0.999f);
    EXPECT_TRUE(std::is_sorted(t, t + kLfoTableSize));
}

TEST(LfoSynced, SongPositionGivesTheTableIndex) {
    // 120 bpm at 48 kHz in 4/4, Sync 4: one pass through the table per bar of 96000 samples.
    struct Case {
        double ppq;
        int index;
    };
    for (const Case c :
         {Case{0, 0}, Case{1, 512}, Case{2, 1024}, Case{3, 1536}, Case{4, 0}, Case{5.5, 768}}) {
        Rig rig(kRamp);
        EXPECT_EQ(c.index, rig.indexAt(synced(), songAt(c.ppq))) << "ppq " << c.ppq;
    }
}

TEST(LfoSynced, CycleLengthsFollowTempoMeterAndDivision) {
    struct Case {
        const char* what;
        double sync;
        int trip, numerator, denominator;
        double tempo, sr, samples;
    };
    const Case cases[] = {
            {"4/4, one bar", 4, 0, 4, 4, 120, 48000, 96000},
            {"6/8: three beats", 4, 0, 6, 8, 120, 48000, 72000},
            {"dotted: 1.5 times", 4, 1, 4, 4, 120, 48000, 144000},
            {"triplet: 2/3", 4, 2, 4, 4, 120, 48000, 64000},
            {"Sync 6: a quarter bar", 6, 0, 4, 4, 120, 48000, 24000},
            {"Sync 10: 1/64 bar", 10, 0, 4, 4, 120, 48000, 1500},
            {"Sync 3: two bars", 3, 0, 4, 4, 120, 48000, 192000},
            {"90 bpm at 44.1 kHz", 5, 0, 4, 4, 90, 44100, 58800},
            {"0/4 counts as one bar", 4, 0, 0, 4, 120, 48000, 96000},
            {"4/0 counts as one bar", 4, 0, 4, 0, 120, 48000, 96000},
    };
    for (const Case& c : cases) {
        Rig rig(kRamp, c.sr);
        const int total = static_cast<int>(4.2 * c.samples);
        const auto out = rig.run(synced(c.sync, c.trip), total, 512, 0.0, c.tempo, c.numerator,
                                 c.denominator);
        EXPECT_NEAR(period(out), c.samples, 1e-3 * c.samples) << c.what;
    }
}

TEST(LfoSynced, WithoutTempoNothingIsRendered) {
    Rig rig(kRamp);
    std::vector<double> out(64, 7.0);
    for (VstTimeInfo t : {songAt(2.0, 0.0), songAt(2.0, -120.0), songAt(2.0, NAN)}) {
        const LfoBlockReport r = rig.lfo.render(synced(), t, rig.sr, false, out.data(), 64);
        EXPECT_FALSE(r.rendered);
    }
    VstTimeInfo noTempoFlag = songAt(2.0);
    noTempoFlag.flags &= ~kVstTempoValid;
    EXPECT_FALSE(rig.lfo.render(synced(), noTempoFlag, rig.sr, false, out.data(), 64).rendered);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](double v) { return v == 7.0; }));
}

TEST(LfoSynced, AbsurdTempoStillGivesAWholeCycle) {
    // More beats than samples: a beat of one sample, a bar of four; finite output.
    Rig rig(kRamp);
    std::vector<double> out(256);
    const LfoBlockReport r =
            rig.lfo.render(synced(), songAt(3.0, 1.0e9), rig.sr, false, out.data(), 256);
    EXPECT_TRUE(r.rendered);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](double v) { return std::isfinite(v); }));
}

TEST(LfoSynced, StoppedTransportHoldsThePosition) {
    Rig rig(kRamp);
    std::vector<double> out(512);
    rig.lfo.render(synced(), songAt(1.0, 120, 4, 4, false), rig.sr, false, out.data(), 512);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [&](double v) { return v == out[0]; }));
    EXPECT_EQ(512, rig.lfo.lastTableIndex());
}

TEST(LfoSynced, RestartMakesTheBlockStartTheCycleStart) {
    Rig rig(kRamp);
    EXPECT_EQ(1024, rig.indexAt(synced(), songAt(2.0)));
    EXPECT_EQ(0, rig.indexAt(synced(), songAt(2.0), true));
    EXPECT_EQ(512, rig.indexAt(synced(), songAt(3.0)));
    // Before the restart point (a loop back) the index runs backwards through the table.
    EXPECT_EQ(1536, rig.indexAt(synced(), songAt(1.0)));
}

TEST(LfoFree, CycleIsTheSampleRateOverTheFrequency) {
    struct Case {
        double hz, sr, samples;
    };
    for (const Case c : {Case{1, 44100, 44100}, Case{3, 44100, 14700}, Case{50, 48000, 960},
                         Case{7, 48000, 6857}}) {
        Rig rig(kRamp, c.sr);
        const auto out = rig.run(freeAt(c.hz), static_cast<int>(3.5 * c.samples), 441);
        EXPECT_NEAR(period(out), c.samples, 1e-3 * c.samples) << c.hz << " Hz at " << c.sr;
    }
}

TEST(LfoFree, IgnoresTheTransportAndRestartsAtZero) {
    Rig rig(kRamp, 44100);
    std::vector<double> out(4410);
    VstTimeInfo stopped = songAt(0.0, 0.0, 4, 4, false);
    stopped.flags = 0;
    rig.lfo.render(freeAt(1.0), stopped, rig.sr, false, out.data(), 4410);
    EXPECT_NEAR(rig.lfo.freeRunPosition(), 4410.0, 0.0);
    EXPECT_EQ(204, rig.lfo.lastTableIndex());  // 4409 * 2048 / 44100
    rig.lfo.render(freeAt(1.0), stopped, rig.sr, true, out.data(), 1);
    EXPECT_EQ(0, rig.lfo.lastTableIndex());
}

TEST(LfoFree, LongRunsNeitherDriftNorStall) {
    // 2^25 samples (almost 12 minutes at 48 kHz) is past where a single-precision position stops
    // counting; the cycle must still be exactly 48000 samples and in phase with the sample count.
    Rig rig(kRamp, 48000);
    const LfoSettings s = freeAt(1.0);
    const VstTimeInfo t = songAt(0.0);
    std::vector<double> out(8192);
    const long long total = 1LL << 25;
    for (long long done = 0; done < total; done += 8192)
        rig.lfo.render(s, t, rig.sr, false, out.data(), 8192);
    EXPECT_LT(rig.lfo.freeRunPosition(), 2.0 * 48000);
    std::vector<double> tail(200000);
    for (std::size_t done = 0; done < tail.size(); done += 8000)
        rig.lfo.render(s, t, rig.sr, false, tail.data() + done, 8000);
    const std::vector<int> at = wraps(tail);
    ASSERT_GE(at.size(), 3u);
    for (int w : at)
        EXPECT_NEAR(static_cast<double>((total + w) % 48000), 0.0, 1.0) << "wrap at " << w;
    EXPECT_NEAR(period(tail), 48000.0, 1e-9);
}

TEST(LfoShape, PhaseOffsetShiftsTheTableRead) {
    struct Case {
        double phase, ppq;
        int index;
    };
    for (const Case c : {Case{90, 0, 512}, Case{-90, 0, 1536}, Case{90, 2, 1536}, Case{-90, 2, 512},
                         Case{180, 3, 512}, Case{45, 0, 256}, Case{-1, 0, 2043}}) {
        Rig rig(kRamp);
        LfoSettings s = synced();
        s.phase = c.phase;
        EXPECT_EQ(c.index, rig.indexAt(s, songAt(c.ppq))) << "phase " << c.phase << " at " << c.ppq;
    }
}

TEST(LfoShape, SwingSplitsEachPairOfBeats) {
    // 4/4 at 120 bpm: a beat is 24000 samples, 512 table entries.
    struct Case {
        double swing, ppq;
        int index;
    };
    const Case cases[] = {
            {100, 0.6, 204},   // the first 1.5 beats play the first beat: 0.4 beat
            {100, 1.8, 819},   // the last 0.5 beat plays the second: 1.6 beats
            {100, 2.6, 1228},  // the next pair repeats: 2.4 beats
            {-100, 0.3, 230},  // r = 2/3: 0.45 beat
            {-100, 1.2, 716},  // 1.4 beats
            {0, 1.3, 665},     // no swing: straight
    };
    for (const Case& c : cases) {
        Rig rig(kRamp);
        LfoSettings s = synced();
        s.swing = c.swing;
        EXPECT_EQ(c.index, rig.indexAt(s, songAt(c.ppq))) << "swing " << c.swing << " at " << c.ppq;
    }
}

TEST(LfoShape, PolarityMapsTheLevel) {
    struct Case {
        const char* curve;
        int polarity;
        double out;
    };
    for (const Case c : {Case{kFlatTop, 0, 1}, Case{kFlatBottom, 0, -1}, Case{kFlatTop, 1, 1},
                         Case{kFlatBottom, 1, 0}, Case{kFlatTop, 2, -1}, Case{kFlatBottom, 2, 0}}) {
        Rig rig(c.curve);
        LfoSettings s = synced();
        s.polarity = c.polarity;
        double v = 99.0;
        rig.lfo.render(s, songAt(1.0), rig.sr, false, &v, 1);
        EXPECT_NEAR(c.out, v, 1e-6) << c.curve << " polarity " << c.polarity;
    }
}

TEST(LfoShape, SmoothingIsAOnePoleTowardTheTable) {
    Rig rig(kFlatTop);
    rig.lfo.setSmoothing(10.0, rig.sr);
    const double c = 1.0 - std::exp(-2.0 / 480.0);
    EXPECT_NEAR(c, rig.lfo.smoothingCoefficient(), 1e-15);
    const auto out = rig.run(synced(), 48000);
    EXPECT_NEAR(out[0], c, 1e-12);
    EXPECT_NEAR(out[479], 1.0 - std::pow(1.0 - c, 480), 1e-9);
    EXPECT_NEAR(out.back(), 1.0, 1e-9);
}

TEST(LfoShape, TopAndBottomAreReportedOnTheirWayIn) {
    Rig rig(kRamp);
    std::vector<double> out(2048);
    // A cycle of 2048 samples reads every entry: the ramp starts at the bottom and reaches the top
    // at its last entry.
    const LfoSettings s = freeAt(48000.0 / 2048);
    LfoBlockReport r = rig.lfo.render(s, songAt(0), rig.sr, false, out.data(), 2000);
    EXPECT_TRUE(r.reachedBottom);
    EXPECT_FALSE(r.reachedTop);
    r = rig.lfo.render(s, songAt(0), rig.sr, false, out.data(), 48);
    EXPECT_TRUE(r.reachedTop);
    EXPECT_FALSE(r.reachedBottom);
    r = rig.lfo.render(s, songAt(0), rig.sr, false, out.data(), 1);
    EXPECT_TRUE(r.reachedBottom);  // the wrap back to the first entry
    EXPECT_FALSE(r.reachedTop);
}

TEST(LfoShape, DisplayPositionCountsCycles) {
    Rig rig(kRamp);
    std::vector<double> out(1);
    EXPECT_FLOAT_EQ(
            0.5f,
            rig.lfo.render(synced(), songAt(2.0), rig.sr, false, out.data(), 1).displayPosition);
    LfoSettings s = synced();
    s.phase = 90;  // before the phase offset
    EXPECT_FLOAT_EQ(0.25f,
                    rig.lfo.render(s, songAt(1.0), rig.sr, false, out.data(), 1).displayPosition);
    // A block without samples leaves it where it was.
    EXPECT_FLOAT_EQ(0.25f,
                    rig.lfo.render(s, songAt(3.0), rig.sr, false, out.data(), 0).displayPosition);
}

// An LFO that nobody hears only moves on: its position, restarts, table index and display
// position stay exactly where the rendered LFO's are, block after block, whatever the timing
// (free and synced, swing, phase, triplets, a stopped transport, restarts, odd block sizes);
// when it is heard again its values are the rendered one's (without smoothing, exactly).
TEST(LfoShape, AnLfoNobodyHearsKeepsItsPhase) {
    struct Case {
        const char* name;
        LfoSettings settings;
        bool playing;
    };
    LfoSettings swung = freeAt(3.7);
    swung.swing = 37.0;
    swung.phase = -75.0;
    LfoSettings tripletSwing = synced(6.0, 2);
    tripletSwing.swing = -61.0;
    tripletSwing.phase = 200.0;
    const Case cases[] = {{"free", freeAt(2.0), true},
                          {"free, swing and phase", swung, true},
                          {"fast free", freeAt(900.0), true},
                          {"synced", synced(), true},
                          {"synced triplets, swing, phase", tripletSwing, true},
                          {"synced dotted", synced(3.0, 1), true},
                          {"stopped transport", synced(5.0), false}};
    const int blocks[] = {512, 1, 37, 4096, 700};
    for (const Case& c : cases) {
        Rig heard(kRamp), unheard(kRamp);
        double ppq = 0.25;
        std::vector<double> out(4096), mine(4096);
        for (int k = 0; k < 60; ++k) {
            const int n = blocks[k % 5];
            const VstTimeInfo t = songAt(ppq, 133.0, 7, 8, c.playing);
            const bool restart = k % 17 == 5;
            const LfoBlockReport a =
                    heard.lfo.renderRaw(c.settings, t, heard.sr, restart, out.data(), n);
            heard.lfo.finishBlock(out.data(), n);
            // Heard again every eleventh block.
            LfoBlockReport b;
            if (k % 11 == 10) {
                b = unheard.lfo.renderRaw(c.settings, t, unheard.sr, restart, mine.data(), n);
                unheard.lfo.finishBlock(mine.data(), n);
                for (int i = 0; i < n; ++i) ASSERT_EQ(mine[i], out[i]) << c.name << " block " << k;
            } else {
                b = unheard.lfo.advance(c.settings, t, unheard.sr, restart, n);
                EXPECT_FALSE(unheard.lfo.smoothingIsPending());
            }
            ASSERT_EQ(a.rendered, b.rendered) << c.name;
            ASSERT_EQ(a.displayPosition, b.displayPosition) << c.name << " block " << k;
            ASSERT_EQ(heard.lfo.lastTableIndex(), unheard.lfo.lastTableIndex())
                    << c.name << " block " << k;
            ASSERT_EQ(heard.lfo.freeRunPosition(), unheard.lfo.freeRunPosition()) << c.name;
            ASSERT_EQ(heard.lfo.smoothedValue(), unheard.lfo.smoothedValue()) << c.name;
            if (c.playing) ppq += n * 133.0 / (60.0 * heard.sr);
        }
    }
}

TEST(LfoTableHandOver, NewCurveIsPlayedFromTheNextBlock) {
    Rig rig(kFlatTop);
    BezierCurve bottom;
    ASSERT_TRUE(bottom.fromText(kFlatBottom));
    double v = 0.0;
    rig.lfo.render(synced(), songAt(0), rig.sr, false, &v, 1);
    EXPECT_EQ(1.0, v);
    rig.lfo.publishCurve(bottom);
    rig.lfo.render(synced(), songAt(0), rig.sr, false, &v, 1);
    EXPECT_EQ(-1.0, v);
}

TEST(LfoTableHandOver, AudioSideNeverSeesAHalfWrittenTable) {
    // One thread keeps publishing a curve at +1 and one at -1 while blocks that read the whole
    // table play; every block must hold one level only.
    Rig rig(kFlatTop);
    BezierCurve levels[2];
    ASSERT_TRUE(levels[0].fromText(kFlatTop));
    ASSERT_TRUE(levels[1].fromText(kFlatBottom));
    std::atomic<bool> stop{false}, started{false};
    std::thread writer([&] {
        for (int k = 0; !stop.load(); ++k) {
            rig.lfo.publishCurve(levels[k & 1]);
            started.store(true);
        }
    });
    while (!started.load()) std::this_thread::yield();
    std::vector<double> out(1024);
    int mixed = 0;
    int changes = 0;
    double last = 1.0;
    // At least 3000 blocks, and on until the writer's tables were seen to change a few times (a
    // loaded machine may leave the writer unscheduled for a while); bounded all the same.
    for (int block = 0; block < 3000 || (changes < 4 && block < 1000000); ++block) {
        rig.lfo.render(freeAt(50), songAt(0), rig.sr, false, out.data(), 1024);  // > one cycle
        for (double v : out) mixed += v != out[0];
        changes += out[0] != last;
        last = out[0];
    }
    stop = true;
    writer.join();
    EXPECT_EQ(0, mixed);
    EXPECT_GT(changes, 0);
}

TEST(LfoTableHandOver, WritersOnSeveralThreadsTakeTurns) {
    // Several threads publish the same record; after they are done the audio side plays the
    // record's last state.
    Rig rig(kFlatTop);
    BezierCurve shared;
    ASSERT_TRUE(shared.fromText(kFlatTop));
    std::vector<std::thread> writers;
    for (int w = 0; w < 4; ++w)
        writers.emplace_back([&] {
            for (int k = 0; k < 300; ++k) rig.lfo.publishCurve(shared);
        });
    for (auto& t : writers) t.join();
    ASSERT_TRUE(shared.fromText(kFlatBottom));
    rig.lfo.publishCurve(shared);
    double v = 0.0;
    rig.lfo.render(synced(), songAt(0), rig.sr, false, &v, 1);
    EXPECT_EQ(-1.0, v);
}

TEST(RandomUniform, SequenceFromSeedOne) {
    resetRandomUniform();
    const double expected[] = {0.285380899, 0.253358189, 0.093468531, 0.608496891, 0.903420260};
    for (double e : expected) EXPECT_NEAR(e, randomUniform(), 1e-9);
    resetRandomUniform();
    EXPECT_NEAR(expected[0], randomUniform(), 1e-9);
}

TEST(RandomUniform, StaysInsideTheOpenInterval) {
    resetRandomUniform();
    double lowest = 1.0, highest = 0.0, sum = 0.0;
    const int n = 200000;
    for (int k = 0; k < n; ++k) {
        const double r = randomUniform();
        lowest = std::min(lowest, r);
        highest = std::max(highest, r);
        sum += r;
    }
    EXPECT_GT(lowest, 0.0);
    EXPECT_LE(highest, 1.0 - 1.2e-7);
    EXPECT_NEAR(0.5, sum / n, 0.005);
}

TEST(RandomUniform, ThreadsShareOneSequence) {
    // Concurrent draws split the single-threaded sequence between them: no value is lost or drawn
    // twice.
    constexpr int kThreads = 4, kEach = 20000;
    resetRandomUniform();
    std::vector<double> serial(kThreads * kEach);
    for (double& r : serial) r = randomUniform();
    resetRandomUniform();
    std::vector<std::vector<double>> drawn(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&drawn, t] {
            drawn[static_cast<std::size_t>(t)].reserve(kEach);
            for (int k = 0; k < kEach; ++k)
                drawn[static_cast<std::size_t>(t)].push_back(randomUniform());
        });
    for (auto& t : threads) t.join();
    // Each thread's draws are a subsequence of the one sequence, in its order (the sequence may
    // repeat a value: a draw takes the first free position of that value after its previous one).
    std::multimap<double, int> position;
    for (int k = 0; k < kThreads * kEach; ++k)
        position.insert({serial[static_cast<std::size_t>(k)], k});
    std::vector<int> taken(serial.size(), 0);
    for (const auto& d : drawn) {
        int previous = -1;
        for (double r : d) {
            int found = -1;
            for (auto [it, end] = position.equal_range(r); it != end; ++it)
                if (it->second > previous && !taken[static_cast<std::size_t>(it->second)]) {
                    found = it->second;
                    break;
                }
            ASSERT_GE(found, 0) << "a value out of the sequence's order";
            previous = found;
            taken[static_cast<std::size_t>(found)] = 1;
        }
    }
    EXPECT_TRUE(std::all_of(taken.begin(), taken.end(), [](int n) { return n == 1; }));
    resetRandomUniform();
}

namespace {

std::vector<float> numbersOf(std::string_view text) {
    std::vector<float> v;
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        const std::string_view token = text.substr(0, comma);
        float x = 0.0f;
        auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), x);
        EXPECT_TRUE(ec == std::errc() && end == token.data() + token.size()) << "token " << token;
        v.push_back(x);
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    return v;
}

}  // namespace

TEST(RandomCurveText, FlatIsOneLevelSegment) {
    resetRandomUniform();
    char text[kRandomCurveTextCapacity];
    const int n = makeRandomCurveText(true, text, kRandomCurveTextCapacity);
    EXPECT_EQ("0.000000,0.285381,1.000000,0.285381,0.000000,0.285381,1.000000,0.285381",
              std::string(text, n));
}

TEST(RandomCurveText, ChainedSegmentsInsideTheirSpans) {
    resetRandomUniform();
    int longest = 0, shortest = 100;
    for (int draw = 0; draw < 2000; ++draw) {
        char text[kRandomCurveTextCapacity];
        const int n = makeRandomCurveText(false, text, kRandomCurveTextCapacity);
        ASSERT_LT(n, kRandomCurveTextCapacity);
        const std::vector<float> v = numbersOf({text, static_cast<std::size_t>(n)});
        ASSERT_EQ(0u, v.size() % 8);
        const int segments = static_cast<int>(v.size() / 8);
        longest = std::max(longest, segments);
        shortest = std::min(shortest, segments);
        ASSERT_LE(segments, 17);
        EXPECT_EQ(0.0f, v[0]);
        EXPECT_EQ(1.0f, v[v.size() - 6]);
        for (int s = 0; s < segments; ++s) {
            const float* g = &v[static_cast<std::size_t>(8 * s)];
            if (s > 0) {
                EXPECT_EQ(g[0], g[-6]);  // starts where the previous one ended
                EXPECT_EQ(g[1], g[-5]);
            }
            EXPECT_LT(g[0], g[2]);
            for (int c : {4, 6}) {
                EXPECT_GE(g[c], g[0] - 1e-6f);
                EXPECT_LE(g[c], g[2] + 1e-6f);
            }
            for (int y : {1, 3, 5, 7}) EXPECT_TRUE(g[y] > 0.0f && g[y] < 1.0f);
        }
        BezierCurve c;
        EXPECT_TRUE(c.fromText({text, static_cast<std::size_t>(n)}));
    }
    // The first draw is below 1, so a curve has at least two segments.
    EXPECT_EQ(2, shortest);
    EXPECT_GE(longest, 4);
}
