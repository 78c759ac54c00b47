#pragma once
// One channel strip of the effect: gain stage, feedback delay, filter, saturation, pitch
// shift, output mix and dry/wet, wired in one of four topologies, all behind a fixed
// latency of kLatency samples.
//
// The strip is large (its rings are fixed arrays inside the object): create it on the heap.
// process() runs on the audio thread and never allocates, locks or waits. The setters are
// [any-thread], also while a block is processed: each stores its values whole and the next block
// start takes them up. setSampleRate() reallocates: [not-while-processing].

#include <atomic>
#include <cstdint>

#include "dsp/DelayLine.h"
#include "dsp/EQ.h"
#include "dsp/ShiftCore.h"

// The channels a strip processes in place; a null right channel makes the strip mono.
struct ChannelPair {
    double* left = nullptr;
    double* right = nullptr;
};

// `Topology` values: where the filter sits relative to the feedback delay.
enum Topology : int {
    kTopologyDelayFbFilter = 0,   // "Delay (FB), Filter"
    kTopologyDelayFilterFb = 1,   // "Delay, Filter (FB)"
    kTopologyFilterDelayFb = 2,   // "Filter, Delay (FB)"
    kTopologyDelayFbParallel = 3  // "Delay (FB) | Filter"
};

// `GainPoint` values: where the gain is applied.
enum GainPoint : int {
    kGainInput = 0,
    kGainShifter = 1,
    kGainDelay = 2,
    kGainFilter = 3,
    kGainMix = 4
};

// `FxMixPoint` values: what the output mix blends with the shifted signal.
enum FxMixPoint : int { kFxMixDelay = 0, kFxMixFilter = 1 };

class Shifter {
public:
    static constexpr int kLatency = ShiftCore::kLatency;
    // +36 dBFS: the feedback loop's signal and every output sample are held within this
    // magnitude.
    static constexpr double kOutputLimit = 64.0;

    // Topology 1, gain point "Mix", delay mode 3 (no delay read), filters bypassed,
    // all mode flags clear, 44100 Hz.
    Shifter();
    virtual ~Shifter();

    Shifter(const Shifter&) = delete;
    Shifter& operator=(const Shifter&) = delete;

    // [not-while-processing] Gives both delay lines fresh rings for the rate, clears every ring,
    // filter memory and the detector, and requests a reset. Allocates: never while process() runs.
    // Refuses a rate outside 1 .. DelayLine::kMaxSampleRate (returns false, nothing changes).
    virtual bool setSampleRate(int rate);

    // [audio-thread] Processes `count` samples of the channels in place. The nine buffers hold one
    // value per sample: shift in octaves / 2 (1 = two octaves up), wet/dry 0..1, delay in seconds,
    // and feedback, frequency, Q, gain, smoothing and output mix as normalised 0..1 values. Values
    // outside their ranges are limited (a NaN counts as the lower limit). The block start (mode
    // geometry, a pending reset, new settings) also happens for count 0.
    virtual void process(ChannelPair channels, int count, const double* shift, const double* wetDry,
                         const double* delay, const double* feedback, const double* freq,
                         const double* q, const double* gain, const double* smoothing,
                         const double* outputMix);

    // [any-thread] Takes effect at the next block start. Aliasing 0..1 (blend towards the plain
    // frame), distortion 0..1 (feedback saturation) and the delay smoothing x = smoothing frequency
    // / sample rate, which gives both delay lines the coefficient 1 - exp(-x). Refuses values that
    // are not finite (returns false, nothing changes); aliasing and distortion are limited to 0..1,
    // an x that gives no usable coefficient leaves the delay lines' coefficient as it is.
    virtual bool setGlobalParams(double aliasing, double distortion, double delaySmoothing);

    // [any-thread] Takes effect at the next block start. Filter type (EqType: high-pass, notch,
    // low-pass or band-pass) and order 1..8, for both filters, with their bypass removed. Refuses
    // anything else (returns false).
    virtual bool setFilterType(int eqType, int order);

    // [any-thread] The setters below take effect at the next block start.
    // The five mode flags (see shiftModeFlags()).
    virtual void setModeFlags(bool old, bool rev, bool sync, bool geo, bool semiSynch);
    // Delay read mode (DelayMode); any other value reads nothing.
    virtual void setDelayMode(int mode);
    // "Sync New Extra Range": analysis window 2048 in the synchronous "New" modes.
    virtual void setSyncExtraRange(bool on);
    // Factor on the asynchronous splice length; refuses values outside (0, 64].
    virtual bool setSpliceScalar(float scalar);
    // Topology 0..3 (other values leave the filter placement as it is), FX mix point
    // (0 delay, anything else filter) and gain point (0..4; other values apply no gain).
    virtual void setTopology(int topology, int fxMixPoint, int gainPoint);
    // Negate the wet signal before the dry/wet mix.
    virtual void setInvertOutput(bool on);
    // [any-thread] A request served at the next block start: restarts the pitch core there; nothing
    // from before the reset is heard from the shifter, and the parameter delays start from the
    // current values.
    virtual void reset();

    // [any-thread] A reset without a click, for mode switches while audio plays: the shifted
    // signal fades out over kFadeMilliseconds with the strip still in its old mode (before the
    // delay, the filter and the mix take it up, so no echo repeats a step), and after exactly
    // that many samples, whatever the block size, the reset and the new mode flags take effect
    // (as reset() does: nothing from before is heard from the shifter). The restarted shifter
    // takes its new input in through a fade of the same length, so that its heads never step
    // where they read across into the cleared history, and the shifted signal fades in again
    // once the restarted shifter delivers (after its latency). Takes effect at the next block
    // start; a strip that has not processed since its rings were cleared resets at once.
    void resetFaded();
    static constexpr double kFadeMilliseconds = 5.0;

    // [any-thread] For a change of the effect's whole sound (a program change), whose fade the
    // effect makes around the strip: from the next block start the strip keeps the settings it
    // sounds with (mode, filter, delay, routing and the rest), and what the setters give waits.
    void holdSettings();
    // [any-thread] holdSettings, and from the next block start the shifted signal fades out over
    // kFadeMilliseconds (the effect fades its output alongside) and stays silent until
    // restartWithNewSettings.
    void beginChangeFade();
    // [any-thread] At the next block start (the effect's silent point) the waiting settings take
    // effect and the shifter restarts, taking its new input in through a fade of
    // kFadeMilliseconds as a faded reset does, and the shifted signal fades in again after the
    // latency. A strip that has not processed since its rings were cleared restarts as reset()
    // does.
    void restartWithNewSettings();
    // The samples of a fade at the strip's rate.
    int fadeSteps() const { return fadeSteps_; }

    int sampleRate() const { return rate_; }

private:
    // The settings of one block, read once at its start.
    struct Settings {
        double aliasing = 0.0;
        double distortion = 0.0;
        float spliceScalar = 1.0f;
        int delayMode = 0;
        bool filterInLoop = false;
        bool filterOnDelay = false;
        bool fxMixFilter = false;
        int gainPoint = 0;
        bool invert = false;
    };
    // Everything the loop calls is inlined into it (calls would spill the many values the
    // loop keeps in registers).
    template <bool Old, bool Rev, bool Sync, bool Geo, bool Stereo>
    __attribute__((flatten)) void
    processBlock(const Settings& s, ChannelPair channels, int count, const double* shift,
                 const double* wetDry, const double* delay, const double* feedback,
                 const double* freq, const double* q, const double* gain, const double* smoothing,
                 const double* outputMix);
    void resetLoop();
    void runPart(const Settings& s, const ShiftModeFlags& flags, ChannelPair channels, int offset,
                 int count, const double* const controls[9]);
    double advanceFade();
    double ratioFor(double shift);
    float frequencyFor(double freq);
    float qFor(double q);

    ShiftCore core_;
    EQ filters_[2];
    DelayLine delayLines_[2];
    int rate_ = 44100;

    // Settings written by the setters (any thread), taken up at each block start.
    std::atomic<double> aliasing_{0.0};
    std::atomic<double> distortion_{0.0};
    std::atomic<double> delayCoefficient_{0.0};  // 0: none given yet
    std::atomic<float> spliceScalar_{1.0f};
    std::atomic<int> delayMode_{kDelayNone};
    std::atomic<int> modeBits_{0};  // ShiftModeBit values
    std::atomic<bool> extraRange_{false};
    std::atomic<int> routing_{0};  // topology flags, FX mix point, gain point
    std::atomic<bool> invertOutput_{false};
    std::atomic<int> filterSetting_{0};  // type x 16 + order, 0: none given yet
    std::atomic<bool> resetRequest_{true};
    std::atomic<bool> fadeRequest_{false};
    std::atomic<bool> holdRequest_{false};
    std::atomic<bool> restartRequest_{false};
    std::atomic<bool> changeFadeRequest_{false};

    // Audio-thread state.
    int appliedFilter_ = 0;
    Settings applied_;  // the settings of the last block start
    bool haveApplied_ = false;
    double appliedCoefficient_ = 0.0;
    double smoothedGain_ = 0.0;
    bool primeParameters_ = true;  // fill the parameter delays with the current values
    int paramPos_ = 0;
    // The faded reset: the mode bits in effect, whether anything was processed since the rings
    // were cleared, and the wet output's fade (out to 0, held at 0 while the restarted shifter
    // fills, then in to 1).
    enum class FadePhase { none, out, in };
    int appliedBits_ = -1;
    bool sounding_ = false;
    FadePhase fadePhase_ = FadePhase::none;
    int fadeSteps_ = 1;  // steps of a fade
    int fadeCount_ = 1;  // the fade's gain in steps: 0 silent, fadeSteps_ full
    double fadeStep_ = 1.0;
    int fadeHold_ = 0;
    bool inChange_ = false;      // the fade-out waits for restartWithNewSettings
    bool settleDelays_ = false;  // the delay lines jump to the first delay of the next block
    int dryPos_ = 0;
    alignas(64) double gainRing_[kLatency];
    alignas(64) double wetRing_[kLatency];
    alignas(64) double outMixRing_[kLatency];
    alignas(64) double dryLeft_[kLatency];
    alignas(64) double dryRight_[kLatency];

    // The controls and delayed values of up to kChunk samples, prepared ahead of the
    // signal loop.
    static constexpr int kChunk = 256;
    struct Scratch {
        alignas(64) double ratio[kChunk];
        alignas(64) double delay[kChunk];
        alignas(64) double wet[kChunk];
        alignas(64) double feedback[kChunk];
        alignas(64) double gain[kChunk];
        alignas(64) double outMix[kChunk];
        alignas(64) double step[kChunk];
        alignas(64) int splice[kChunk];
        alignas(64) double dryL[kChunk];
        alignas(64) double dryR[kChunk];
        alignas(64) double wetDelayed[kChunk];
        alignas(64) double outMixDelayed[kChunk];
        alignas(64) double dryDelayedL[kChunk];
        alignas(64) double dryDelayedR[kChunk];
    };
    Scratch scratch_;

    // Last conversions of the per-sample controls (the buffers change slowly, if at all).
    double lastShift_ = 0.0, lastRatio_ = 1.0;
    double lastFreq_ = -1.0;
    float lastFrequency_ = 0.0f;
    double lastQ_ = -1.0;
    float lastQValue_ = 0.0f;
};
