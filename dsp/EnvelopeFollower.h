#pragma once
// The envelope follower, the fourth source of the modulation matrix: full-wave rectification, a
// resonant low-pass (Q = sqrt 2), attack and release smoothing, a threshold and a scale. Every
// eighth output value is filed into the envelope history that the editor's display shows.
//
// Threads. setSettings is [any-thread], also while a block runs: it stores the settings as single
// values, and the audio side recomputes its coefficients from them at the start of a block when
// they changed, so a block never runs with a half-written filter. Nothing here allocates.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

inline constexpr int kEnvelopeHistoryLength = 8192;
// The low-pass is held below this fraction of the sample rate, where the filter stays stable.
inline constexpr double kEnvelopeLowPassLimit = 0.49;

// The plain values of kEnvLPF, kEnvAttack, kEnvRelease, kEnvThresh and kEnvScale.
struct EnvelopeSettings {
    double lowPassHz = 20000.0;
    double attackMs = 10.0;
    double releaseMs = 50.0;
    double thresholdDb = -48.0;
    double scaleDb = 0.0;
};

struct EnvelopeCoefficients {
    double b0 = 1.0, b1 = 0.0, b2 = 0.0;  // feed-forward, divided by a0
    double a1 = 0.0, a2 = 0.0;            // feedback, divided by a0
    double attack = 1.0;                  // while the filtered level is above the envelope
    double release = 1.0;                 // otherwise
    double threshold = 0.0;               // linear level subtracted from the envelope
    double scale = 1.0;                   // linear factor of the result
};

// Low-pass from the audio-EQ cookbook at min(lowPassHz, 0.49 sr); attack and release
// 1 - exp(-2 / (sr ms 0.001)); threshold and scale 10^(dB / 20). Values that are not finite fall
// back to the defaults above.
EnvelopeCoefficients envelopeCoefficients(const EnvelopeSettings& settings, double sampleRate);

// One block of the follower: the coefficients and the memories as values, so that a loop keeps
// them in registers (and may run other filters beside it). next() takes one summed input sample
// and answers the follower's output.
struct EnvelopeRun {
    EnvelopeCoefficients c;
    double in1 = 0.0, in2 = 0.0, out1 = 0.0, out2 = 0.0;  // the low-pass memories
    double env = 0.0;                                     // the smoothed level
    double next(double v) {
        const double r = std::isfinite(v) ? std::fabs(v) : 0.0;
        // The feedback of the previous output is subtracted last, which keeps the dependency
        // chain from sample to sample short.
        const double y = (c.b0 * r + c.b1 * in1 + c.b2 * in2 - c.a2 * out2) - c.a1 * out1;
        out2 = out1;
        out1 = y;
        in2 = in1;
        in1 = r;
        const double rate = y > env ? c.attack : c.release;
        env += (y - env) * rate;
        return c.scale * std::max(env - c.threshold, 0.0);
    }
};

class EnvelopeFollower {
public:
    // [any-thread] Takes effect at the next block start.
    void setSettings(const EnvelopeSettings& settings, double sampleRate);

    // [not-while-processing] Filter memory and envelope to 0 (resume).
    void reset();

    // [audio-thread] Replaces buffer[0 .. frames) (the summed envelope input) by the follower's
    // output. A value that is not finite enters as silence; the memories flush denormals.
    void process(double* buffer, int frames);
    // [audio-thread] process() in parts, for a caller that runs the follower in a loop of its own:
    // begin takes the block's coefficients and the memories, end keeps the memories of the run.
    EnvelopeRun begin();
    void end(const EnvelopeRun& run);

    double envelope() const { return level_; }
    // The coefficients of the last block.
    const EnvelopeCoefficients& coefficients() const { return active_; }

private:
    void refreshCoefficients();

    enum { kLowPass, kAttack, kRelease, kThreshold, kScale, kRate, kInputs };
    std::atomic<double> inputs_[kInputs] = {20000.0, 10.0, 50.0, -48.0, 0.0, 44100.0};
    static constexpr double kUnset = std::numeric_limits<double>::quiet_NaN();
    double activeInputs_[kInputs] = {kUnset, kUnset, kUnset,
                                     kUnset, kUnset, kUnset};  // never equal: first block computes
    EnvelopeCoefficients active_;
    double x1_ = 0.0, x2_ = 0.0, y1_ = 0.0, y2_ = 0.0;
    double level_ = 0.0;
};

// Files every eighth value of a block into the ring: history[index + j] := values[8 j] as a float,
// wrapping at the ring's end; the last frames mod 8 values are not filed. Answers the new write
// index (the next value's position, which is also the oldest value's).
int pushEnvelopeHistory(int index, const double* values, std::atomic<float>* history, int frames);
