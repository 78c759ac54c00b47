// Curves and curve texts between the audio thread and the UI side: the program texts copied
// whole, the curves the audio thread makes handed back at the next tick, edits that win over
// older hand-backs, and a stress run (meant for a ThreadSanitizer build as well) in which every
// wave table the audio thread plays comes from a whole curve.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "support/BlockHost.h"

namespace {

constexpr int kStride = kSync2 - kSync1;  // the same parameter of the next LFO

// A curve of 34 flat segments side by side, all at the height fraction y: its wave table holds
// one value everywhere. Two such curves mixed in any way (segments of each, or one segment's
// points of each) give a table with two values or a slope.
std::string flatChain(double y, int segments = BezierCurve::kMaxSegments) {
    auto number = [](std::string& out, double v) {
        char buffer[32];
        auto [end, ec] =
                std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, 6);
        if (!out.empty()) out += ',';
        out.append(buffer, end);
    };
    std::string text;
    for (int i = 0; i < segments; ++i) {
        const double x0 = double(i) / segments, x1 = double(i + 1) / segments, w = x1 - x0;
        for (double v : {x0, y, x1, y, x0 + w / 3, y, x0 + 2 * w / 3, y}) number(text, v);
    }
    return text;
}

// The table value of a flat curve at height fraction y (pixel rows 1..276 map to +1..-1).
float levelOf(double y) {
    const float pixel = static_cast<float>(y) * BezierCurve::kHeight;
    return static_cast<float>(1.0 - 2.0 * ((pixel - 1.0) / (BezierCurve::kHeight - 2)));
}

bool isConstant(const float* table) {
    return std::all_of(table, table + kLfoTableSize, [&](float v) { return v == table[0]; });
}

// Every segment of the curve at one height: a whole flat curve.
bool isWholeFlat(const BezierCurve& c) {
    if (c.count < 1 || c.count > BezierCurve::kMaxSegments) return false;
    const float y = c.segments[0].start.y;
    for (int i = 0; i < c.count; ++i) {
        const BezierSegment& s = c.segments[i];
        if (s.start.y != y || s.end.y != y || s.control1.y != y || s.control2.y != y) return false;
    }
    return true;
}

// Four named programs whose curves are flat chains at their own heights; the sequencer steps
// through them on the beats.
void namePrograms(Plug& plug) {
    for (int p = 0; p < 4; ++p) {
        const char name[2] = {char('A' + p), 0};
        plug.setProgramNameIndexed(name, p);
        for (int lfo = 0; lfo < kNumLfos; ++lfo)
            ASSERT_TRUE(plug.getProgramExtras(p)->setCurveText(
                    lfo, flatChain(0.1 + 0.2 * p + 0.05 * lfo)));
    }
    setPlain(plug, kSequenceRate, 6.0f);  // "1/4": every beat
    setPlain(plug, kPresetSequence, 1.0f);
}

void runBlock(BlockHost& host, Plug& plug, std::vector<double>& l, std::vector<double>& r) {
    const int n = static_cast<int>(l.size());
    double* in[4] = {l.data(), r.data(), nullptr, nullptr};
    double* out[2] = {l.data(), r.data()};
    plug.processBlockDouble(in, out, n);
    host.advance(n);
}

}  // namespace

TEST(CurveTexts, KeptWholeUpToTheirCapacityAndLongerOnesAsTheirCurve) {
    ProgramExtras x;
    char out[kCurveTextCapacity];
    const std::string longest = flatChain(0.25);
    ASSERT_TRUE(x.setCurveText(1, longest));
    EXPECT_EQ(longest, x.getCurveText(1));
    EXPECT_EQ(static_cast<int>(longest.size()), x.copyCurveText(1, out, kCurveTextCapacity));
    EXPECT_EQ(longest, std::string(out, longest.size()));
    EXPECT_EQ(kDefaultCurveText, x.getCurveText(0));

    // 40 segments of padded numbers: more than the buffer holds; kept as the curve's own text.
    std::string padded;
    for (int i = 0; i < 40 * 8; ++i) {
        if (i > 0) padded += ',';
        padded += "0.50000000000";
    }
    ASSERT_GT(padded.size(), std::size_t(kCurveTextCapacity));
    BezierCurve expected;
    ASSERT_TRUE(expected.fromText(padded));
    ASSERT_TRUE(x.setCurveText(2, padded));
    EXPECT_EQ(expected.toText(), x.getCurveText(2));
    // Too long and no curve: refused, the old text stays.
    EXPECT_FALSE(x.setCurveText(2, std::string(kCurveTextCapacity + 1, 'x')));
    EXPECT_EQ(expected.toText(), x.getCurveText(2));
    ASSERT_TRUE(x.setCurveText(2, ""));
    EXPECT_EQ(0, x.copyCurveText(2, out, kCurveTextCapacity));

    EXPECT_FALSE(x.setCurveText(3, "0,0,1,0,0,0,1,0"));
    EXPECT_EQ("", x.getCurveText(-1));
    EXPECT_EQ(-1, x.copyCurveText(3, out, kCurveTextCapacity));
}

TEST(CurveThreads, SequencedProgramPlaysItsCurvesAtOnceAndTheEditorGetsThemAtItsTick) {
    BlockHost host;
    auto plug = makeBlockPlug(host);
    namePrograms(*plug);
    (void)plug->takeCurveChanged();
    std::vector<double> l(256, 0.0), r(256, 0.0);
    while (plug->getProgram() == 0) runBlock(host, *plug, l, r);
    const int p = plug->getProgram();
    for (int lfo = 0; lfo < kNumLfos; ++lfo) {
        const float* table = plug->getLfoState(lfo).playingTable();
        EXPECT_TRUE(isConstant(table));
        EXPECT_FLOAT_EQ(levelOf(0.1 + 0.2 * p + 0.05 * lfo), table[0]) << "LFO " << lfo;
    }
    // The editor's records still show program 0 until the UI side's tick.
    EXPECT_EQ(2, plug->getLfoCurve(0)->count);
    EXPECT_TRUE(plug->takeCurveChanged());
    for (int lfo = 0; lfo < kNumLfos; ++lfo) {
        const BezierCurve& c = *plug->getLfoCurve(lfo);
        EXPECT_EQ(BezierCurve::kMaxSegments, c.count);
        EXPECT_TRUE(isWholeFlat(c));
        EXPECT_TRUE(c.changed);
        EXPECT_FALSE(c.needsRender) << "it plays already";
    }
    EXPECT_FALSE(plug->takeCurveChanged());
}

TEST(CurveThreads, AnEditNotYetRenderedWinsOverAnOlderHandBack) {
    BlockHost host;
    auto plug = makeBlockPlug(host);
    namePrograms(*plug);
    std::vector<double> l(256, 0.0), r(256, 0.0);
    while (plug->getProgram() == 0) runBlock(host, *plug, l, r);
    // The editor edits LFO 2's curve in place before its tick took the sequencer's curve.
    BezierCurve& edited = *plug->getLfoCurve(1);
    ASSERT_TRUE(edited.fromText(flatChain(0.9, 3)));
    (void)plug->takeCurveChanged();
    EXPECT_EQ(3, plug->getLfoCurve(1)->count) << "the edit stays";
    EXPECT_EQ(BezierCurve::kMaxSegments, plug->getLfoCurve(0)->count)
            << "the other LFOs follow the program";
    plug->parametersChanged(0);
    runBlock(host, *plug, l, r);
    EXPECT_FLOAT_EQ(levelOf(0.9), plug->getLfoState(1).playingTable()[100]);
    (void)plug->takeCurveChanged();
    EXPECT_EQ(3, plug->getLfoCurve(1)->count) << "the dropped hand-back does not come back";
}

// The audio thread runs the sequencer through the four programs while LFO 2 and 3 draw flat
// random shapes ("C Rnd S"); the UI side loads bank chunks, sets the LFO shape values (which
// store the curves' texts in the current program), edits curves in place and takes the curves
// the audio side handed back. Every table played and every curve handed back is whole.
TEST(CurveThreads, EveryWaveTableComesFromAWholeCurve) {
    BlockHost host;
    auto plug = makeBlockPlug(host);
    host.setTransport(960.0, 44100.0);  // a beat every 2756 samples
    namePrograms(*plug);
    for (int lfo = 0; lfo < kNumLfos; ++lfo) {
        setPlain(*plug, kSynchFree1 + kStride * lfo, 1.0f);
        setPlain(*plug, kSynchFreeFreq1 + kStride * lfo, 40.0f);  // a cycle every 1102 samples
    }
    for (int p = 0; p < kNumPrograms; ++p)
        for (int lfo : {1, 2})
            plug->getProgramExtras(p)->setSavedValue(kGUILFOShape1 - kGUISavedParams + lfo, 7.0f);
    void* data = nullptr;
    const VstInt32 size = plug->getChunk(&data, false);
    ASSERT_GT(size, 0);
    const std::vector<std::uint8_t> bank(static_cast<std::uint8_t*>(data),
                                         static_cast<std::uint8_t*>(data) + size);
    plug->setProgram(0);

    std::atomic<bool> uiDone{false};
    std::atomic<long> tornTables{0}, blocks{0}, programChanges{0};
    std::thread audio([&] {
        std::vector<double> l(256, 0.1), r(256, -0.1);
        int program = plug->getProgram();
        while (!uiDone.load() || blocks.load() < 2000) {
            runBlock(host, *plug, l, r);
            for (int lfo = 0; lfo < kNumLfos; ++lfo)
                if (!isConstant(plug->getLfoState(lfo).playingTable())) tornTables.fetch_add(1);
            if (plug->getProgram() != program) {
                program = plug->getProgram();
                programChanges.fetch_add(1);
            }
            blocks.fetch_add(1);
        }
    });

    long brokenCurves = 0, takes = 0;
    std::vector<std::uint8_t> chunk = bank;
    // At least 400 rounds, and on until both sides were seen at work (a loaded machine may starve
    // one of them for a while); bounded all the same.
    for (int round = 0;
         round < 400 || ((programChanges.load() <= 20 || takes <= 20) && round < 40000); ++round) {
        if (round % 40 == 0) {
            EXPECT_EQ(size, plug->setChunk(chunk.data(), size, false));
        }
        const int lfo = round % kNumLfos;
        plug->setParameter(kGUILFOShape1 + lfo, round % 2 ? 7.0f : 1.0f);
        // An edit in place, as the curve graph makes it, then rendered by parametersChanged.
        BezierCurve& c = *plug->getLfoCurve(lfo);
        const float y = 20.0f + static_cast<float>(round % 200);
        for (int i = 0; i < c.count; ++i)
            for (BezierPoint* point : {&c.segments[i].start, &c.segments[i].end,
                                       &c.segments[i].control1, &c.segments[i].control2})
                point->y = y;
        c.needsRender = c.changed = true;
        plug->parametersChanged(0);
        takes += plug->takeCurveChanged();
        plug->onTimer();
        for (int l = 0; l < kNumLfos; ++l) brokenCurves += !isWholeFlat(*plug->getLfoCurve(l));
        if (round % 50 == 0) plug->setProgram(round % 4);
        while (blocks.load() < round * 4) std::this_thread::yield();  // keep both sides going
    }
    uiDone.store(true);
    audio.join();
    EXPECT_EQ(0, tornTables.load());
    EXPECT_EQ(0, brokenCurves);
    EXPECT_GT(programChanges.load(), 20) << "the sequencer stepped";
    EXPECT_GT(takes, 20) << "the UI side took curves from the audio thread";
}

// A host thread changes programs while the editor's graph reads the curves, holding the curve
// lock as the editor does: every read finds each curve whole, one program's or the other's,
// never half replaced by a program change.
TEST(CurveThreads, TheEditorNeverSeesACurveHalfReplacedByAProgramChange) {
    BlockHost host;
    auto plug = makeBlockPlug(host);
    constexpr int kLowCount =
            20;  // program 0: low chains of 20 segments; program 1: high ones of 34
    for (int lfo = 0; lfo < kNumLfos; ++lfo) {
        ASSERT_TRUE(plug->getProgramExtras(0)->setCurveText(lfo, flatChain(0.8, kLowCount)));
        ASSERT_TRUE(plug->getProgramExtras(1)->setCurveText(lfo, flatChain(0.2)));
    }
    plug->setProgram(1);
    plug->getAeffect()->user = nullptr;  // the host's counters are not for two threads
    std::atomic<bool> done{false};
    std::thread hostThread([&] {
        for (int i = 0; i < 200; ++i) plug->setProgram(i % 2);
        done.store(true);
    });
    long reads = 0, torn = 0;
    while (!done.load()) {
        const auto lock = plug->lockCurves();
        for (int lfo = 0; lfo < kNumLfos; ++lfo) {
            const BezierCurve& c = *plug->getLfoCurve(lfo);
            const bool low = c.segments[0].start.y > 0.5f * BezierCurve::kHeight;
            torn += !isWholeFlat(c) || c.count != (low ? kLowCount : BezierCurve::kMaxSegments);
        }
        ++reads;
    }
    hostThread.join();
    EXPECT_EQ(0, torn) << "of " << reads << " reads";
}
