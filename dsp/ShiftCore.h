#pragma once
// The time-domain pitch shifter inside a channel strip.
//
// Once per sample it takes one input frame, writes it into a history ring, moves two read
// heads through that ring at the pitch ratio, splices between the heads with crossfades
// whose jump points come from the splice length or from a period detector, collects the
// spliced frames in a 64-frame output ring and reads that ring back through a 64-tap
// windowed-sinc interpolator whose cutoff follows the ratio. The result lags the newest
// spliced frame by kLatency frames.
//
// Everything lives in fixed arrays inside the object (about 1.3 MB): allocate it on the heap.
// Nothing allocates after construction. The core belongs to its strip, which calls it from its
// block process on the audio thread and, while no block runs, from setSampleRate; nothing in it is
// safe to call from another thread.

#include <cstdint>

// The five mode flags a shift mode selects, and the "Sync New Extra Range" preference.
struct ShiftModeFlags {
    bool old = false;         // period detector: plain sliding autocorrelation
    bool rev = false;         // grains are read backwards
    bool sync = false;        // jump length from the period detector, short splices
    bool geo = false;         // cosine-shaped crossfade weights
    bool semiSynch = false;   // long history ring in a synchronous mode
    bool extraRange = false;  // analysis window 2048 in the synchronous "New" modes

    bool operator==(const ShiftModeFlags&) const = default;
};

// `ShiftModeBit` values: the five mode flags packed into one word, as the shift modes' table and
// the strip's hand-over of its flags keep them. shiftModeBits and shiftModeFlagsOf are the one
// encoder and decoder of the packing.
enum ShiftModeBit : int {
    kShiftModeOld = 1 << 0,
    kShiftModeRev = 1 << 1,
    kShiftModeSync = 1 << 2,
    kShiftModeGeo = 1 << 3,
    kShiftModeSemiSynch = 1 << 4
};

// The packed word of the five mode flags (extraRange is not packed).
constexpr int shiftModeBits(const ShiftModeFlags& flags) {
    return (flags.old ? kShiftModeOld : 0) | (flags.rev ? kShiftModeRev : 0) |
           (flags.sync ? kShiftModeSync : 0) | (flags.geo ? kShiftModeGeo : 0) |
           (flags.semiSynch ? kShiftModeSemiSynch : 0);
}

// The five mode flags of a packed word; extraRange is left false.
constexpr ShiftModeFlags shiftModeFlagsOf(int bits) {
    ShiftModeFlags flags;
    flags.old = (bits & kShiftModeOld) != 0;
    flags.rev = (bits & kShiftModeRev) != 0;
    flags.sync = (bits & kShiftModeSync) != 0;
    flags.geo = (bits & kShiftModeGeo) != 0;
    flags.semiSynch = (bits & kShiftModeSemiSynch) != 0;
    return flags;
}

// Number of shift modes ("Sync Fwd New" .. "SemiSynch Rev").
inline constexpr int kShiftModeCount = 10;

// The flags of a shift mode (0 "Sync Fwd New" ... 9 "SemiSynch Rev", taken modulo 10);
// extraRange is left false.
ShiftModeFlags shiftModeFlags(int mode);

// Calls fn.template operator()<Old, Rev, Sync, Geo, Stereo>() with the mode flags as compile-time
// values, so each mode's per-sample loop is compiled on its own. The splice routine follows Rev,
// then Geo; the detector form (Old) matters only with Sync, so it is passed only there.
template <class Fn>
void dispatchShiftMode(const ShiftModeFlags& f, bool stereo, Fn&& fn) {
    const int code = (f.sync ? 1 : 0) | (f.sync && f.old ? 2 : 0) | (f.rev ? 4 : 0) |
                     (f.geo ? 8 : 0) | (stereo ? 16 : 0);
    switch (code) {
        case 0: return fn.template operator()<false, false, false, false, false>();
        case 1: return fn.template operator()<false, false, true, false, false>();
        case 3: return fn.template operator()<true, false, true, false, false>();
        case 4: return fn.template operator()<false, true, false, false, false>();
        case 5: return fn.template operator()<false, true, true, false, false>();
        case 7: return fn.template operator()<true, true, true, false, false>();
        case 8: return fn.template operator()<false, false, false, true, false>();
        case 9: return fn.template operator()<false, false, true, true, false>();
        case 11: return fn.template operator()<true, false, true, true, false>();
        case 12: return fn.template operator()<false, true, false, true, false>();
        case 13: return fn.template operator()<false, true, true, true, false>();
        case 15: return fn.template operator()<true, true, true, true, false>();
        case 16: return fn.template operator()<false, false, false, false, true>();
        case 17: return fn.template operator()<false, false, true, false, true>();
        case 19: return fn.template operator()<true, false, true, false, true>();
        case 20: return fn.template operator()<false, true, false, false, true>();
        case 21: return fn.template operator()<false, true, true, false, true>();
        case 23: return fn.template operator()<true, true, true, false, true>();
        case 24: return fn.template operator()<false, false, false, true, true>();
        case 25: return fn.template operator()<false, false, true, true, true>();
        case 27: return fn.template operator()<true, false, true, true, true>();
        case 28: return fn.template operator()<false, true, false, true, true>();
        case 29: return fn.template operator()<false, true, true, true, true>();
        case 31: return fn.template operator()<true, true, true, true, true>();
        default: return;
    }
}

class ShiftCore {
public:
    static constexpr int kLongRing = 65536;
    static constexpr int kShortRing = 2048;
    static constexpr int kOutputFrames = 64;
    static constexpr int kLatency = 32;
    static constexpr int kSincSize = 16384;
    static constexpr int kMaxWindow = 2048;
    static constexpr int kMaxLags = kMaxWindow / 4;

    ShiftCore();

    // [not-while-processing] Clears every ring and both detector sums and restarts the heads (as
    // after a reset).
    void clearAll();

    // [audio-thread] Block start: ring size, jump threshold and analysis window for these flags,
    // then the flags take effect for the samples that follow. A change of ring size or of analysis
    // window restarts the core (reset()), since neither the heads nor the detector sums mean
    // anything in the new geometry. A change between the "Old" and the "New" detector, or into a
    // synchronous mode, clears the detector.
    void configure(const ShiftModeFlags& flags);

    // [audio-thread] Acts at once: restarts the core: heads, counters, phase and positions to their
    // start values, and history, output ring and detector cleared, so nothing from before the reset
    // is heard.
    void reset();

    // [audio-thread] Acts at once: reset(), and the history then takes the new input in
    // through a linear fade of `frames` frames (from 0). The cleared history and the new input
    // meet at silence, so that a head that reads across where the input begins (a reversed
    // grain reading back into the cleared frames, a head placed behind the first new frame)
    // fades instead of stepping.
    void resetFaded(int frames);

    // [audio-thread] Clears the analysis ring together with both detector sums.
    void clearAnalysis();

    // [audio-thread] One sample through the core in the flags set by configure(). left and right
    // carry the input frame in and the shifted frame out; spliceLength is L in samples, step 1 / L
    // (infinite for L = 0), ratio the pitch ratio (0.25 .. 4).
    void shiftSample(double& left, double& right, int spliceLength, double step, double ratio,
                     bool stereo);

    // The same with the mode fixed at compile time (the strip's inner loops).
    template <bool Old, bool Rev, bool Sync, bool Geo, bool Stereo>
    void shiftSampleT(double& left, double& right, int spliceLength, double step, double ratio);

    // Jump length for the synchronous modes: the lag of the detector's best match,
    // lagCount .. W/2 - 1.
    int findPeriod();

    // The detector's per-lag sums as findPeriod() weighs them, lag lagCount + j at index j
    // (lagCount values each): "Old" the autocorrelation over the last W/4 samples (cross
    // left untouched); "New" the energy of the last 2 x lag samples and the sum of
    // x(t) x(t - lag) over the last lag samples.
    void detectorSums(double* correlation, double* cross);

    void setAliasing(double aliasing) { aliasing_ = aliasing; }

    const ShiftModeFlags& flags() const { return flags_; }
    int ringSize() const { return ringSize_; }
    int windowSize() const { return windowSize_; }
    int lagCount() const { return lagCount_; }
    int writePos() const { return writePos_; }

    // The process-wide interpolation table: Kaiser-windowed sinc (beta 12), 256 steps per
    // zero crossing over 64 crossings, centre at kSincSize / 2.
    static const double* sincTable();

private:
    struct Frame {
        double left;
        double right;
    };

    void analyse(double sum);
    void applyAnalysis();
    template <bool Old>
    void computeSums();
    template <bool Old>
    int findPeriodT();
    template <bool Sync, bool Old>
    int jumpLength(int spliceLength);
    template <bool Sync, bool Old>
    double spliceForward(double step, double ratio, double inverse, int spliceLength);
    template <bool Sync, bool Old>
    void restartForward(double step, double ratio, double inverse, int spliceLength);
    template <bool Sync, bool Old, bool Rev, bool Geo>
    double spliceGrain(double step, double ratio, double inverse, int spliceLength);
    template <bool Sync, bool Old, bool Rev>
    void restartGrain(double step, double ratio, double inverse, int spliceLength);
    template <bool Rev, bool Geo>
    double spliceFrames(double ratio);
    template <bool Stereo>
    void interpolate(double& left, double& right, double fraction, double ratio, double inverse);
    enum class SpliceKind { forward, grain, reverse, reverseSync };
    void limitSplice(int& spliceLength, double& step, double inverse, SpliceKind kind) const;
    double advancePhase(double ratio, int& frames);
    int distanceOf(int position) const { return (writePos_ - position) & ringMask_; }

    // Mode and geometry.
    ShiftModeFlags flags_;
    int ringSize_ = kLongRing;
    int ringMask_ = kLongRing - 1;
    int jumpThreshold_ = 3 * kLongRing / 4;
    int windowSize_ = kMaxWindow;
    int lagCount_ = kMaxWindow / 4;
    double aliasing_ = 0.0;
    int fitsEveryRatio_ = (kLongRing - 8) / 10;  // longest splice that never needs limiting
    int fitsEveryRatioBehind_ = (kLongRing - 8 - kMaxWindow / 2) / 10;  // the same, reverseSync

    // The restart limits of the last splice length and ratio (spliceLength -1: none yet;
    // cleared by configure(), since they also depend on the ring and the splice routine).
    struct RestartLimits {
        int spliceLength = -1;
        double ratio = 0.0;
        int far = 0;       // restart a head at rest at or beyond this distance
        int near = -1;     // restart a head at rest at or below this distance (forward reads)
        int fallBack = 0;  // how far the heads fall behind during one crossfade
    };
    RestartLimits limits_;

    // Heads and splice state.
    int writePos_ = 0;
    int headA_ = 0, headB_ = 0;
    int counterA_ = 0, counterB_ = 0;
    int grainStartA_ = 0, grainStartB_ = 0;
    // How many frames behind the write position each head reads next, counted without
    // wrapping: a read is taken from the written history only while this lies inside the
    // ring (1 .. ringSize for forward reads, 0 .. ringSize for reversed grains, whose first
    // frame is the oldest one).
    int distA_ = 0, distB_ = 0;
    double crossfade_ = 0.0;
    double crossfadeStep_ = 0.0;
    // Fraction of the accumulated pitch ratio (whole frames are taken off at once, so it
    // stays in 0 .. 1 however long the core runs).
    double readPhase_ = 0.0;
    int outputPos_ = 0;
    // The fade of the input into the history after a faded reset: frames taken in so far and
    // the fade's length (equal when none runs).
    int inputFadePos_ = 0;
    int inputFadeFrames_ = 0;

    // Detector. Every sum it weighs is a sum over a window of the newest samples, and each is
    // recomputed when a period is asked for, so nothing drifts however long the core runs:
    // - the energy term straight from the analysis ring;
    // - the lagged products x(t) x(t - lag) from their sums over blocks of kBlock samples
    //   (kept per lag while the samples arrive, one multiply-add per lag and sample): the
    //   blocks that the window touches, less the products of its first block that lie
    //   before the window (or the blocks after that one plus its products in the window).
    // The analysis ring holds the flushed analysis values by time, written backwards and
    // mirrored (each slot is also stored one ring length further on) so that a run of lags
    // never wraps.
    static constexpr int kBlockBits = 6;
    static constexpr int kBlock = 1 << kBlockBits;
    static constexpr int kBlockSlots = 32;      // blocks kept (the longest window spans 18)
    static constexpr int kAnalysisRing = 4096;  // >= 2 x the longest lag + 2 x kBlock
    std::uint32_t analysisTime_ = 0;            // samples since the detector was cleared
    int pendingCount_ = 0;                      // newest samples not yet in the block sums
    bool periodValid_ = false;                  // period_ answers for the newest sample
    int period_ = 0;
    alignas(64) double analysis_[2 * kAnalysisRing];
    alignas(64) double blockSums_[kBlockSlots][kMaxLags];
    alignas(64) double correlation_[kMaxLags];
    alignas(64) double crossTerm_[kMaxLags];

    // Spliced frames by channel, mirrored like the analysis ring.
    alignas(64) double outLeft_[2 * kOutputFrames];
    alignas(64) double outRight_[2 * kOutputFrames];

    // Interpolation kernels already gathered from the table, by start position.
    static constexpr int kKernelSlots = 256;
    struct KernelSlot {
        alignas(64) double weights[kOutputFrames];
        int start = -1;
        int stride = -1;
    };
    KernelSlot kernels_[kKernelSlots];
    const double* table_ = sincTable();

    alignas(64) Frame history_[kLongRing];
};

#include "dsp/ShiftCoreImpl.h"
