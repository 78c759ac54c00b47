#pragma once
// One channel of a strip's feedback delay: a ring of doubles read in one of three modes.

#include "dsp/Denormal.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

// Read mode of a delay line, the value of the strip's delay mode menu.
enum DelayMode : int {
    kDelayBit = 0,      // "Bit": gliding read position, first-order all-pass interpolation
    kDelayCrunchy = 1,  // "Crunchy": crossfade between delays, linear interpolation
    kDelayModern = 2,   // "Modern": crossfade between delays, 8-tap windowed sinc
    kDelayNone = 3      // the strip's start value: nothing is read
};

// Process-wide interpolation table of the "Modern" read: a Kaiser-windowed sinc (beta 12)
// over 8 zero crossings, 256 steps per crossing, stored by phase so that the 8 weights of
// one fractional position lie side by side: weights[p][m] is the weight of the tap
// (n + 4 - m) samples back for the delay n + p / 256.
struct DelaySincTable {
    static constexpr int kPhases = 256;
    static constexpr int kTaps = 8;
    alignas(64) double weights[kPhases][kTaps];
};

// [any-thread] Builds the table on first use (once per process) and returns it.
const DelaySincTable& buildDelaySincTable();

class DelayLine {
public:
    static constexpr int kInitialCapacity = 48000;
    // Slots beyond the longest delay the strip asks for (one second).
    static constexpr int kHeadroom = 1024;
    // The ring keeps a copy of its first kGuard slots after its end, so a read of
    // 8 neighbouring slots never has to wrap.
    static constexpr int kGuard = 8;
    // Lowest delay of a "Modern" read, so its newest tap lies at least one sample back.
    static constexpr double kModernMinDelay = 5.0;
    static constexpr int kMaxSampleRate = 1 << 22;
    // How many slots ahead of its position a read prefetches.
    static constexpr int kPrefetchAhead = 32;

    DelayLine();  // init(0)

    // The initial state: a zeroed ring of kInitialCapacity samples, every delay at
    // startDelay (limited to the ring), no crossfade running, coefficient 0.001.
    // Allocates; never call it while audio is processed.
    void init(double startDelay);

    // A fresh zeroed ring of rate + kHeadroom samples; write position and all-pass memory 0.
    // The delays and the crossfade are kept, limited to at most `rate` samples so that they
    // stay inside the new ring. Allocates (unless the size is unchanged); never call it while
    // audio is processed. Refuses a rate outside 1..kMaxSampleRate (returns false, no change).
    bool setSampleRate(int rate);

    // Glide coefficient of "Bit" and crossfade increment per sample of "Crunchy" and
    // "Modern". Refuses values that are not finite or outside (0, 1] (returns false).
    bool setCoefficient(double coefficient);

    // The delay asked for in this sample, in samples: sets the target delay and moves the
    // gliding delay one step towards it. Limited to 0..maxDelay(); a value that is not
    // finite is refused and changes nothing.
    void setDelay(double samples);
    // setDelay for a value known to be finite and within 0..maxDelay() (nothing is checked).
    void glideTo(double samples) {
        targetDelay_ = samples;
        smoothedDelay_ += (samples - smoothedDelay_) * coefficient_;
    }

    // "Bit" read at the gliding delay.
    double readBit();
    // With fade set: the crossfading read (advances the crossfade, delay is ignored);
    // otherwise one plain interpolated read at the given delay (any value is safe).
    double readCrunchy(bool fade, double delay);
    double readModern(bool fade, double delay);
    // The strip's read in a DelayMode: "Bit", or the crossfading "Crunchy" or "Modern";
    // 0 for any other mode (nothing is read, no state changes).
    double read(int mode);
    // True when two lines stand at the same place: same ring size, write position, delays
    // and coefficient. Lines in step stay so under the same glideTo, write and clear calls.
    static bool inStep(const DelayLine& left, const DelayLine& right) {
        return left.capacity_ == right.capacity_ && left.writeIndex_ == right.writeIndex_ &&
               left.smoothedDelay_ == right.smoothedDelay_ &&
               left.targetDelay_ == right.targetDelay_ && left.coefficient_ == right.coefficient_;
    }
    // The reads of a stereo pair, l = left.read(mode) and r = right.read(mode), with the
    // work they share done once when the lines are in step (inStep as found by the caller).
    static void readPair(DelayLine& left, DelayLine& right, int mode, double& l, double& r,
                         bool inStep);

    // Stores the sample of this period (denormals flushed, a value that is not finite stored
    // as 0) and advances the write position.
    void write(double value);
    // left.write(l) and right.write(r), with the position kept once when the lines are in
    // step (inStep as found by the caller).
    static void writePair(DelayLine& left, DelayLine& right, double l, double r, bool inStep);

    // Zeroes the ring and the all-pass memory; delays and crossfade are kept.
    void clear();

    int capacity() const { return capacity_; }
    int writeIndex() const { return writeIndex_; }
    double maxDelay() const { return maxDelay_; }
    double coefficient() const { return coefficient_; }
    // Reads at `samples` (already limited as for glideTo) from now on, as if it had read there
    // all along: without a glide or a crossfade from the delay before, and with the "Bit"
    // read's all-pass memory where a steady read at that delay would have left it.
    void settleAt(double samples);

    double smoothedDelay() const { return smoothedDelay_; }
    double targetDelay() const { return targetDelay_; }
    double fadeFrom() const { return fadeFrom_; }
    double fadeTo() const { return fadeTo_; }
    double fadePosition() const { return fadePosition_; }

private:
    void allocate(int capacity);
    double limitDelay(double delay) const;
    // Reads glide forward about one slot per sample through a ring too long to stay in the
    // near caches: the slots kPrefetchAhead beyond a read's slot are fetched now, so that
    // their loads do not hold up the signal a few samples later. (The ring has kPrefetchAhead
    // spare slots at its end, so the address is always inside it; near the end of the ring
    // the spare slots are fetched instead of its start.)
    void prefetchAhead(int slot) const {
        __builtin_prefetch(samples_.data() + slot + kPrefetchAhead);
    }
    // The "Bit" read of one line from the slot i1 (the sample n + 1 back) with the all-pass
    // coefficient a; `whole` is n. A delay below one sample (n = 0, while the glide creeps up
    // to one sample from below, which it never quite reaches) reads the sample one back:
    // the sample n back would be the oldest slot, a copy of the input one ring length late.
    double bitFrom(int i1, double a, int whole);
    static double bitCoefficient(double t);
    // Plain reads; any delay value is safe.
    double plainCrunchy(double delay) const;
    double plainModern(double delay) const;
    template <class PlainRead>
    double crossfade(PlainRead plainRead);

    std::vector<double> samples_;  // capacity_ + kGuard slots, then kPrefetchAhead spare ones
    const DelaySincTable* sinc_ = nullptr;
    double allpassState_ = 0.0;
    double smoothedDelay_ = 0.0;
    double targetDelay_ = 0.0;
    double coefficient_ = 0.001;
    double fadeFrom_ = 0.0;
    double fadeTo_ = 0.0;
    double fadePosition_ = 0.0;
    double maxDelay_ = 0.0;  // longest delay a caller may ask for: capacity_ - kHeadroom
    double maxRead_ = 0.0;   // longest delay a read may use: capacity_ - kGuard
    int capacity_ = 0;
    int writeIndex_ = 0;
};

// The per-sample operations are defined here so that callers can inline them.

inline void DelayLine::setDelay(double samples) {
    if (!std::isfinite(samples)) return;
    targetDelay_ = std::clamp(samples, 0.0, maxDelay_);
    smoothedDelay_ += (targetDelay_ - smoothedDelay_) * coefficient_;
}

inline double DelayLine::limitDelay(double delay) const {
    if (!(delay >= 0.0)) return 0.0;  // negative or NaN
    return delay > maxRead_ ? maxRead_ : delay;
}

inline double DelayLine::bitCoefficient(double t) {
    // Taylor polynomial of (1 - t) / (1 + t) about t = 0.5 (its last coefficient is 64 / 243,
    // taken as a constant so that no division is left in the per-sample read).
    constexpr double kFourth = 64.0 / 243.0;
    const double u = t - 0.5;
    return 0.333333 + u * (-0.888889 + u * (0.592593 + u * (-0.395062 + u * kFourth)));
}

inline double DelayLine::bitFrom(int i1, double a, int whole) {
    prefetchAhead(i1);
    const double* s = samples_.data();
    const double older = s[i1];
    if (whole == 0) {
        allpassState_ = older;
        return older;
    }
    const double newer = s[i1 + 1];  // the sample n back (the guard copy when i1 is the last slot)
    allpassState_ = flushDenormal(allpassState_);
    const double y = older + a * (newer - allpassState_);
    allpassState_ = y;
    return y;
}

inline double DelayLine::readBit() {
    const double d = limitDelay(smoothedDelay_);
    const int n = static_cast<int>(d);
    const double t = d - n;
    int i1 = writeIndex_ - n - 1;  // the sample n + 1 back
    if (i1 < 0) i1 += capacity_;
    return bitFrom(i1, bitCoefficient(t), n);
}

inline void DelayLine::settleAt(double samples) {
    targetDelay_ = smoothedDelay_ = fadeFrom_ = fadeTo_ = samples;
    fadePosition_ = 1.0;
    // The last "Bit" output at this delay: between the samples n + 1 and n + 2 back.
    const double d = limitDelay(samples);
    const int n = static_cast<int>(d);
    const double t = d - n;
    int older = writeIndex_ - n - 2;
    if (older < 0) older += capacity_;
    const int newer = older + 1 < capacity_ ? older + 1 : 0;
    const double* s = samples_.data();
    allpassState_ = n == 0 ? s[newer] : s[newer] + t * (s[older] - s[newer]);
}

inline void DelayLine::readPair(DelayLine& left, DelayLine& right, int mode, double& l, double& r,
                                bool inStep) {
    if (inStep && mode == kDelayBit) {
        // The same read position in both rings: found once.
        const double d = left.limitDelay(left.smoothedDelay_);
        const int n = static_cast<int>(d);
        const double t = d - n;
        int i1 = left.writeIndex_ - n - 1;
        if (i1 < 0) i1 += left.capacity_;
        const double a = bitCoefficient(t);
        l = left.bitFrom(i1, a, n);
        r = right.bitFrom(i1, a, n);
        return;
    }
    l = left.read(mode);
    r = right.read(mode);
}

inline double DelayLine::plainCrunchy(double delay) const {
    const double d = limitDelay(delay);
    const int n = static_cast<int>(d);
    const double t = d - n;
    int i1 = writeIndex_ - n - 1;
    if (i1 < 0) i1 += capacity_;
    prefetchAhead(i1);
    const double* s = samples_.data();
    const double x1 = s[i1];
    const double x0 = s[i1 + 1];
    return x0 + (x1 - x0) * t;
}

inline double DelayLine::plainModern(double delay) const {
    double d = limitDelay(delay);
    if (d < kModernMinDelay) d = kModernMinDelay;
    const int n = static_cast<int>(d);
    const double t = d - n;
    int p = static_cast<int>(256.0 * t);
    if (p > DelaySincTable::kPhases - 1) p = DelaySincTable::kPhases - 1;
    // Taps n + 4 .. n - 3 back lie side by side from the oldest one on.
    int base = writeIndex_ - n - 4;
    if (base < 0) base += capacity_;
    prefetchAhead(base + DelaySincTable::kTaps);
    const double* x = samples_.data() + base;
    const double* h = sinc_->weights[p];
    double q[4];
    for (int m = 0; m < 4; ++m) q[m] = x[m] * h[m] + x[m + 4] * h[m + 4];
    return (q[0] + q[2]) + (q[1] + q[3]);
}

template <class PlainRead>
inline double DelayLine::crossfade(PlainRead plainRead) {
    if (fadeTo_ != targetDelay_ && fadePosition_ == 1.0) {
        fadePosition_ = 0.0;
        fadeTo_ = targetDelay_;
    }
    if (fadePosition_ < 1.0) {
        const double a = plainRead(fadeFrom_);
        const double b = plainRead(fadeTo_);
        fadePosition_ += coefficient_;
        return a + (b - a) * fadePosition_;
    }
    fadeFrom_ = fadeTo_;
    fadePosition_ = 1.0;
    return plainRead(fadeTo_);
}

inline double DelayLine::readCrunchy(bool fade, double delay) {
    if (!fade) return plainCrunchy(delay);
    return crossfade([this](double d) { return plainCrunchy(d); });
}

inline double DelayLine::readModern(bool fade, double delay) {
    if (!fade) return plainModern(delay);
    return crossfade([this](double d) { return plainModern(d); });
}

inline double DelayLine::read(int mode) {
    switch (mode) {
        case kDelayBit: return readBit();
        case kDelayCrunchy: return readCrunchy(true, 0.0);
        case kDelayModern: return readModern(true, 0.0);
        default: return 0.0;
    }
}

inline void DelayLine::write(double value) {
    value = std::fabs(value) <= DBL_MAX ? flushDenormal(value) : 0.0;  // not finite: 0
    double* s = samples_.data();
    s[writeIndex_] = value;
    if (writeIndex_ < kGuard) s[capacity_ + writeIndex_] = value;
    if (++writeIndex_ == capacity_) writeIndex_ = 0;
}

inline void DelayLine::writePair(DelayLine& left, DelayLine& right, double l, double r,
                                 bool inStep) {
    if (!inStep) {
        left.write(l);
        right.write(r);
        return;
    }
    l = std::fabs(l) <= DBL_MAX ? flushDenormal(l) : 0.0;
    r = std::fabs(r) <= DBL_MAX ? flushDenormal(r) : 0.0;
    const int index = left.writeIndex_;
    const int capacity = left.capacity_;
    double* sl = left.samples_.data();
    double* sr = right.samples_.data();
    sl[index] = l;
    sr[index] = r;
    if (index < kGuard) {
        sl[capacity + index] = l;
        sr[capacity + index] = r;
    }
    const int next = index + 1 == capacity ? 0 : index + 1;
    left.writeIndex_ = next;
    right.writeIndex_ = next;
}
