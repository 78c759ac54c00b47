#pragma once
// One LFO of the modulation matrix: its wave table (the LFO's curve rendered at 2048 points), the
// play position (synced to the host's song position or free-running in hertz), swing, phase
// offset, smoothing, polarity, restarts, and the random shapes that draw a new curve at every
// cycle.
//
// Threads. render() runs on the audio thread and owns the play state. publishCurve (a new curve)
// and setSmoothing are [any-thread], also while a block runs: a new wave
// table is rendered aside and handed over whole through a three-table exchange (writer table,
// hand-over table, playing table), which the audio side picks up at the start of its next block;
// it never sees a half-written table and never waits. Writers from several threads take turns
// without blocking: a writer that finds another one busy leaves it a note to render again.
// Nothing here allocates.

#include <atomic>
#include <cstdint>
#include <string_view>

#include "dsp/BezierCurve.h"

struct VstTimeInfo;

inline constexpr int kLfoTableSize = 2048;

// The saved editor shape values (kGUILFOShape1..3) the engine acts on; the others are curves that
// the editor sets.
inline constexpr int kLfoShapeRandom = 6;      // "C Random": a new random curve every cycle
inline constexpr int kLfoShapeRandomFlat = 7;  // "C Rnd S": a new flat level every cycle

// kPolarity1..3: "+/-" the smoothed value, "+" 0.5 v + 0.5, "- " -0.5 v - 0.5.
enum LfoPolarity : int {
    kLfoPolarityBipolar = 0,
    kLfoPolarityPositive = 1,
    kLfoPolarityNegative = 2
};

// The plain values of one LFO's parameters, read once per block.
struct LfoSettings {
    double sync = 4.0;           // kSync: 2^(sync - 4) cycles per bar
    int trip = 0;                // kTrip: 0 none, 1 "Dotted" (period x 1.5), 2 "Triplet" (x 2/3)
    double swing = 0.0;          // kSwing, percent -100..100
    double phase = 0.0;          // kPhase, degrees
    bool freeRunning = false;    // kSynchFree
    double freeFrequency = 1.0;  // kSynchFreeFreq, hertz
    int polarity = kLfoPolarityBipolar;
    int shape = 0;  // the program's saved shape value
};

// What a block did, for the effect to act on.
struct LfoBlockReport {
    bool rendered = false;       // false: a synced LFO without a valid tempo left the buffer alone
    bool reachedTop = false;     // the raw value rose to 0.999 or more
    bool reachedBottom = false;  // the raw value fell to -0.999 or less
    bool curveRenewed = false;   // a random shape drew a new curve (text: randomCurveText())
    float displayPosition = 0.0f;  // cycles of the block's last sample, before the phase offset
};

// The longest random curve text: 17 segments of 8 numbers "0.dddddd" and their commas.
inline constexpr int kRandomCurveTextCapacity = 17 * 8 * 9 + 16;

// Writes a random curve text from randomUniform draws: flat, one level segment at a random
// height; otherwise 1 to 17 chained segments with random heights and random control points
// inside each segment's span. Answers the text's length (it is not terminated).
int makeRandomCurveText(bool flat, char* out, int capacity);

// The smoothing coefficient of a one-pole filter with a time constant of ms milliseconds:
// 1 - exp(-2 / (sr x ms x 0.001)); 1 (no smoothing) for a time of 0 or less.
double onePoleCoefficient(double ms, double sampleRate);

// The smoothing and polarity of one block of raw LFO values: the one-pole filter's state runs
// through next(), which answers the value the matrix gets. The state is serial from sample to
// sample; callers that run several of these side by side in one loop let them overlap.
struct LfoSmoother {
    double keep = 0.0;         // 1 - coefficient
    double coefficient = 1.0;  // of the one-pole filter
    double gain = 1.0;         // by polarity: gain x smoothed + offset
    double offset = 0.0;
    double value = 0.0;  // the filter's state
    double next(double raw) {
        value = value * keep + raw * coefficient;  // s + (v - s) c, with a shorter chain
        return gain * value + offset;
    }
};

class LfoState {
public:
    LfoState();
    LfoState(const LfoState&) = delete;
    LfoState& operator=(const LfoState&) = delete;

    // [not-while-processing] The start state (positions, smoothing, restart point 0) with the
    // curve rendered into every table; no other writer may run meanwhile (resume).
    void reset(const BezierCurve& curve);

    // [any-thread] The smoothing coefficient from the kSmooth time, from the next block.
    void setSmoothing(double ms, double sampleRate);
    double smoothingCoefficient() const { return smoothing_.load(std::memory_order_relaxed); }

    // [any-thread] Renders the LFO's curve into a new table and hands it to the audio side, which
    // plays it from its next block. Always pass the same curve record: a writer that finds
    // another one busy leaves the rendering to it, and the busy one renders the record again.
    void publishCurve(const BezierCurve& curve);

    // [audio-thread] One block of frames values into out. restart moves the LFO to the start of
    // this block (synced: the restart point becomes the block's song position; free: position 0).
    LfoBlockReport render(const LfoSettings& settings, const VstTimeInfo& timeInfo,
                          double sampleRate, bool restart, double* out, int frames);

    // [audio-thread] render() in two halves, so that the smoothing of several LFOs can share one
    // loop. renderRaw leaves the block's raw table values in out (and does all the rest: position,
    // restarts, random renewals, the report); then either finishBlock(out, frames) smooths them,
    // or the caller runs pendingSmoother() over them itself and hands it back to storeSmoothed.
    // A block renderRaw did not render (report.rendered false) has nothing to finish.
    LfoBlockReport renderRaw(const LfoSettings& settings, const VstTimeInfo& timeInfo,
                             double sampleRate, bool restart, double* out, int frames);
    void finishBlock(double* out, int frames);
    // [audio-thread] renderRaw for an LFO whose values nobody takes (no modulation amount, no
    // other LFO following it, not a random shape): the play position, the restart and the
    // display position move exactly as there, the table's value at the last sample is kept, and
    // the block's values are neither made nor smoothed (the smoothing takes that last value as
    // settled). The report says nothing of the top or the bottom; there is nothing to finish.
    LfoBlockReport advance(const LfoSettings& settings, const VstTimeInfo& timeInfo,
                           double sampleRate, bool restart, int frames);
    bool smoothingIsPending() const { return smoothingPending_; }
    const LfoSmoother& pendingSmoother() const { return pending_; }
    void storeSmoothed(const LfoSmoother& smoother);

    // [audio-thread] (or tests) The table being played, kLfoTableSize values -1 .. +1.
    const float* playingTable() const { return tables_[playing_]; }
    // [audio-thread] The curve rendered into the playing table at once (over its old values, as a
    // random renewal does); a table handed over before is dropped.
    void playCurve(const BezierCurve& curve);
    // The last random curve drawn by render(), and its text.
    const BezierCurve& randomCurveRecord() const { return randomCurve_; }
    std::string_view randomCurveText() const {
        return {randomText_, static_cast<std::size_t>(randomTextLength_)};
    }

    // Play state, for tests and display.
    double freeRunPosition() const { return freeRun_; }
    double smoothedValue() const { return smoothed_; }
    int lastTableIndex() const { return lastIndex_; }

    // [audio-thread] While held, a table handed over waits: the LFO plays the one it plays.
    void holdTable(bool on) { tableHeld_ = on; }

private:
    template <bool Values>
    LfoBlockReport play(const LfoSettings& settings, const VstTimeInfo& timeInfo, double sampleRate,
                        bool restart, double* out, int frames);
    void takeNewTable();
    void renderAside(const BezierCurve& curve);

    // Three tables: the one the audio side plays, the hand-over slot and the writer's.
    static constexpr int kFresh = 4;  // hand-over holds a table the audio side has not taken
    float tables_[3][kLfoTableSize];
    float writerTable_[kLfoTableSize];  // renders accumulate here as on one table
    int playing_ = 0;                   // audio side
    int writing_ = 1;                   // the busy writer
    std::atomic<int> handOver_{2};
    std::atomic<bool> writerBusy_{false};
    std::atomic<bool> renderPending_{false};
    std::atomic<double> smoothing_{1.0};

    // Play state (audio side).
    double freeRun_ = 0.0;  // position in samples of a free-running LFO, wrapped
    double restartSongPosition_ = 0.0;
    double smoothed_ = 0.0;
    double previousRaw_ = 0.0;
    int lastIndex_ = 0;
    float displayPosition_ = 0.0f;
    LfoSmoother pending_;  // the smoothing of the block renderRaw rendered last
    bool smoothingPending_ = false;
    bool tableHeld_ = false;

    BezierCurve randomCurve_;  // the last random curve, rendered on the audio side
    char randomText_[kRandomCurveTextCapacity] = {};
    int randomTextLength_ = 0;
};
