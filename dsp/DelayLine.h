#pragma once
// One channel of a strip's feedback delay: a ring of doubles read in one of three modes.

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

// Builds the table on first use (once per process, safe from any thread) and returns it.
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

    // "Bit" read at the gliding delay.
    double readBit();
    // With fade set: the crossfading read (advances the crossfade, delay is ignored);
    // otherwise one plain interpolated read at the given delay (any value is safe).
    double readCrunchy(bool fade, double delay);
    double readModern(bool fade, double delay);
    // The strip's read in a DelayMode: "Bit", or the crossfading "Crunchy" or "Modern";
    // 0 for any other mode (nothing is read, no state changes).
    double read(int mode);

    // Stores the sample of this period (denormals flushed, a value that is not finite stored
    // as 0) and advances the write position.
    void write(double value);

    // Zeroes the ring and the all-pass memory; delays and crossfade are kept.
    void clear();

    int capacity() const { return capacity_; }
    int writeIndex() const { return writeIndex_; }
    double maxDelay() const { return maxDelay_; }
    double coefficient() const { return coefficient_; }
    double smoothedDelay() const { return smoothedDelay_; }
    double targetDelay() const { return targetDelay_; }
    double fadeFrom() const { return fadeFrom_; }
    double fadeTo() const { return fadeTo_; }
    double fadePosition() const { return fadePosition_; }

private:
    void allocate(int capacity);
    double limitDelay(double delay) const;
    // Plain reads; any delay value is safe.
    double plainCrunchy(double delay) const;
    double plainModern(double delay) const;
    template <class PlainRead>
    double crossfade(PlainRead plainRead);

    std::vector<double> samples_;  // capacity_ + kGuard slots
    const DelaySincTable* sinc_ = nullptr;
    double allpassState_ = 0.0;
    double smoothedDelay_ = 0.0;
    double targetDelay_ = 0.0;
    double coefficient_ = 0.001;
    double fadeFrom_ = 0.0;
    double fadeTo_ = 0.0;
    double fadePosition_ = 0.0;
    double maxDelay_ = 0.0;   // longest delay a caller may ask for: capacity_ - kHeadroom
    double maxRead_ = 0.0;    // longest delay a read may use: capacity_ - kGuard
    int capacity_ = 0;
    int writeIndex_ = 0;
};
