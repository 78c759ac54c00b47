#include "dsp/Shifter.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "dsp/Denormal.h"

namespace {

constexpr int kInLoop = 1;     // the filter sits inside the feedback loop
constexpr int kOnDelay = 2;    // the filter takes the delay output (else the shifted signal)
constexpr int kFxFilter = 4;   // the output mix blends with the filter output
constexpr int kGainShift = 8;  // gain point in the bits above
constexpr int kNoGainPoint = 7;

// +36 dBFS: the feedback loop's signal (what enters the shifter and what the delay lines
// hold) and every output sample are held within this magnitude. Normal signals never come
// near it; a loop gain above 1 grows to it and stays there instead of running on towards
// the float limit (which the next plug-in in a host's chain would turn into Inf).
constexpr double kLoopLimit = Shifter::kOutputLimit;

inline double holdLoop(double x) {
    return x > kLoopLimit ? kLoopLimit : (x < -kLoopLimit ? -kLoopLimit : x);
}

// clamp that takes a NaN to the lower limit.
inline double limit(double v, double lo, double hi) { return v >= lo ? (v <= hi ? v : hi) : lo; }

// A host sample that is not finite, or is subnormal, enters as 0.
inline double cleanInput(double x) {
    return std::fabs(x) >= DBL_MIN && std::fabs(x) <= DBL_MAX ? x : 0.0;
}

// No output sample is subnormal, Inf or NaN, or beyond +36 dBFS.
inline double cleanOutput(double x) {
    return std::fabs(x) >= DBL_MIN && std::fabs(x) <= DBL_MAX ? holdLoop(x) : 0.0;
}

}  // namespace

Shifter::Shifter() {
    routing_.store(kInLoop | kOnDelay | (kGainMix << kGainShift), std::memory_order_relaxed);
    setSampleRate(44100);
}

Shifter::~Shifter() = default;

bool Shifter::setSampleRate(int rate) {
    if (rate < 1 || rate > DelayLine::kMaxSampleRate) return false;
    rate_ = rate;
    for (DelayLine& line : delayLines_) line.setSampleRate(rate);
    for (EQ& filter : filters_) {
        filter.setSampleRate(static_cast<float>(rate));
        filter.clearState();
    }
    core_.clearAll();
    std::fill(std::begin(dryLeft_), std::end(dryLeft_), 0.0);
    std::fill(std::begin(dryRight_), std::end(dryRight_), 0.0);
    std::fill(std::begin(gainRing_), std::end(gainRing_), 1.0);
    std::fill(std::begin(wetRing_), std::end(wetRing_), 1.0);
    std::fill(std::begin(outMixRing_), std::end(outMixRing_), 1.0);
    dryPos_ = 0;
    paramPos_ = 0;
    smoothedGain_ = 0.0;
    sounding_ = false;
    fadePhase_ = FadePhase::none;
    fadeSteps_ = std::max(1, static_cast<int>(std::round(rate * kFadeMilliseconds * 0.001)));
    fadeStep_ = 1.0 / fadeSteps_;
    fadeCount_ = fadeSteps_;
    holdRequest_.store(false, std::memory_order_relaxed);
    restartRequest_.store(false, std::memory_order_relaxed);
    changeFadeRequest_.store(false, std::memory_order_relaxed);
    inChange_ = false;
    resetRequest_.store(true, std::memory_order_relaxed);
    return true;
}

bool Shifter::setGlobalParams(double aliasing, double distortion, double delaySmoothing) {
    if (!std::isfinite(aliasing) || !std::isfinite(distortion) || !std::isfinite(delaySmoothing))
        return false;
    aliasing_.store(std::clamp(aliasing, 0.0, 1.0), std::memory_order_relaxed);
    distortion_.store(std::clamp(distortion, 0.0, 1.0), std::memory_order_relaxed);
    const double coefficient = 1.0 - std::exp(-delaySmoothing);
    if (coefficient > 0.0 && coefficient <= 1.0)
        delayCoefficient_.store(coefficient, std::memory_order_relaxed);
    return true;
}

bool Shifter::setFilterType(int eqType, int order) {
    const bool designed = eqType == kEqHighPass || eqType == kEqNotch || eqType == kEqLowPass ||
                          eqType == kEqBandPass;
    if (!designed || order < 1 || order > EQ::kMaxOrder) return false;
    filterSetting_.store(eqType * 16 + order, std::memory_order_relaxed);
    return true;
}

void Shifter::setModeFlags(bool old, bool rev, bool sync, bool geo, bool semiSynch) {
    ShiftModeFlags flags;
    flags.old = old;
    flags.rev = rev;
    flags.sync = sync;
    flags.geo = geo;
    flags.semiSynch = semiSynch;
    modeBits_.store(shiftModeBits(flags), std::memory_order_relaxed);
}

void Shifter::setDelayMode(int mode) { delayMode_.store(mode, std::memory_order_relaxed); }

void Shifter::setSyncExtraRange(bool on) { extraRange_.store(on, std::memory_order_relaxed); }

bool Shifter::setSpliceScalar(float scalar) {
    if (!(scalar > 0.0f && scalar <= 64.0f)) return false;
    spliceScalar_.store(scalar, std::memory_order_relaxed);
    return true;
}

void Shifter::setTopology(int topology, int fxMixPoint, int gainPoint) {
    int flags = routing_.load(std::memory_order_relaxed) & (kInLoop | kOnDelay);
    switch (topology) {
        case kTopologyDelayFbFilter: flags = kOnDelay; break;
        case kTopologyDelayFilterFb: flags = kInLoop | kOnDelay; break;
        case kTopologyFilterDelayFb: flags = kInLoop; break;
        case kTopologyDelayFbParallel: flags = 0; break;
        default: break;  // placement unchanged
    }
    if (fxMixPoint != 0) flags |= kFxFilter;
    const int point = gainPoint >= kGainInput && gainPoint <= kGainMix ? gainPoint : kNoGainPoint;
    routing_.store(flags | (point << kGainShift), std::memory_order_relaxed);
}

void Shifter::setInvertOutput(bool on) { invertOutput_.store(on, std::memory_order_relaxed); }

void Shifter::reset() { resetRequest_.store(true, std::memory_order_relaxed); }

void Shifter::resetFaded() { fadeRequest_.store(true, std::memory_order_relaxed); }

void Shifter::holdSettings() { holdRequest_.store(true, std::memory_order_relaxed); }

void Shifter::beginChangeFade() {
    holdRequest_.store(true, std::memory_order_relaxed);
    changeFadeRequest_.store(true, std::memory_order_relaxed);
}

void Shifter::restartWithNewSettings() { restartRequest_.store(true, std::memory_order_relaxed); }

double Shifter::advanceFade() {
    // The gain is counted in whole steps, so that the fade-out ends exactly at 0 after its
    // steps and the fade-in exactly at 1.
    if (fadePhase_ == FadePhase::out) {
        if (fadeCount_ > 0) --fadeCount_;
    } else if (fadePhase_ == FadePhase::in) {
        if (fadeHold_ > 0) {
            --fadeHold_;
        } else if (++fadeCount_ >= fadeSteps_) {
            fadeCount_ = fadeSteps_;
            fadePhase_ = FadePhase::none;
            return 1.0;
        }
    }
    return fadeCount_ * fadeStep_;
}

void Shifter::resetLoop() {
    for (DelayLine& line : delayLines_) line.clear();
    for (EQ& filter : filters_) filter.clearState();
    core_.reset();
}

double Shifter::ratioFor(double shift) {
    if (shift != lastShift_) {
        lastShift_ = shift;
        lastRatio_ = std::exp2(limit(2.0 * shift, -2.0, 2.0));
    }
    return lastRatio_;
}

float Shifter::frequencyFor(double freq) {
    if (freq != lastFreq_) {
        lastFreq_ = freq;
        lastFrequency_ =
                static_cast<float>(20.0 * std::exp(limit(freq, 0.0, 1.0) * std::log(1100.0)));
    }
    return lastFrequency_;
}

float Shifter::qFor(double q) {
    if (q != lastQ_) {
        lastQ_ = q;
        lastQValue_ = static_cast<float>(0.1 * std::exp(limit(q, 0.0, 1.0) * std::log(100.0)));
    }
    return lastQValue_;
}

void Shifter::process(ChannelPair channels, int count, const double* shift, const double* wetDry,
                      const double* delay, const double* feedback, const double* freq,
                      const double* q, const double* gain, const double* smoothing,
                      const double* outputMix) {
    // Block start: geometry of the pitch core for its flags, a pending reset, settings.
    // The restart at the effect's silent point ends a hold and serves any faded reset asked
    // for meanwhile.
    const bool restart = restartRequest_.exchange(false, std::memory_order_relaxed);
    if (restart) {
        holdRequest_.store(false, std::memory_order_relaxed);
        fadeRequest_.store(false, std::memory_order_relaxed);
        changeFadeRequest_.store(false, std::memory_order_relaxed);
        inChange_ = false;
        if (sounding_) {
            fadePhase_ = FadePhase::in;
            fadeHold_ = kLatency;  // the restarted shifter is silent for its latency
            fadeCount_ = 0;
            settleDelays_ = true;
        } else {
            fadePhase_ = FadePhase::none;
            fadeCount_ = fadeSteps_;
        }
    }
    if (changeFadeRequest_.exchange(false, std::memory_order_relaxed)) {
        inChange_ = true;
        if (sounding_) fadePhase_ = FadePhase::out;  // from the gain it has
    }
    const bool held = haveApplied_ && holdRequest_.load(std::memory_order_relaxed);
    if (!held && fadeRequest_.exchange(false, std::memory_order_relaxed)) {
        if (sounding_)
            fadePhase_ = FadePhase::out;
        else
            resetRequest_.store(true, std::memory_order_relaxed);
    }
    // While the shifted signal fades out, or the settings are held, the strip keeps the mode it
    // sounds in.
    int bits = modeBits_.load(std::memory_order_relaxed);
    if ((held || fadePhase_ == FadePhase::out) && appliedBits_ >= 0) bits = appliedBits_;
    ShiftModeFlags flags = shiftModeFlagsOf(bits);
    flags.extraRange =
            held ? core_.flags().extraRange : extraRange_.load(std::memory_order_relaxed);
    core_.configure(flags);
    appliedBits_ = bits;
    if (restart) {
        if (sounding_)
            core_.resetFaded(fadeSteps_);
        else
            core_.reset();
        resetRequest_.store(false, std::memory_order_relaxed);
        primeParameters_ = true;
    }
    if (resetRequest_.exchange(false, std::memory_order_relaxed)) {
        core_.reset();
        primeParameters_ = true;
    }

    Settings s = applied_;
    if (!held) {
        s.aliasing = aliasing_.load(std::memory_order_relaxed);
        s.distortion = distortion_.load(std::memory_order_relaxed);
        s.spliceScalar = spliceScalar_.load(std::memory_order_relaxed);
        s.delayMode = delayMode_.load(std::memory_order_relaxed);
        const int routing = routing_.load(std::memory_order_relaxed);
        s.filterInLoop = (routing & kInLoop) != 0;
        s.filterOnDelay = (routing & kOnDelay) != 0;
        s.fxMixFilter = (routing & kFxFilter) != 0;
        s.gainPoint = routing >> kGainShift;
        s.invert = invertOutput_.load(std::memory_order_relaxed);
        applied_ = s;
        haveApplied_ = true;
    }
    core_.setAliasing(s.aliasing);

    const double coefficient = delayCoefficient_.load(std::memory_order_relaxed);
    if (!held && coefficient != appliedCoefficient_ && coefficient > 0.0) {
        for (DelayLine& line : delayLines_) line.setCoefficient(coefficient);
        appliedCoefficient_ = coefficient;
    }
    const int filter = filterSetting_.load(std::memory_order_relaxed);
    if (!held && filter != appliedFilter_ && filter != 0) {
        for (EQ& f : filters_) {
            f.setType(filter / 16);
            f.setOrder(filter % 16);
            f.setBypass(0);
        }
        appliedFilter_ = filter;
    }

    if (count <= 0 || channels.left == nullptr || !shift || !wetDry || !delay || !feedback ||
        !freq || !q || !gain || !smoothing || !outputMix)
        return;

    sounding_ = true;
    const double* const controls[9] = {shift, wetDry, delay,     feedback, freq,
                                       q,     gain,   smoothing, outputMix};
    int done = 0;
    if (fadePhase_ == FadePhase::out && !inChange_) {
        // The samples until the wet output is silent, in the old mode; then the reset.
        done = std::min(count, fadeCount_);
        runPart(s, flags, channels, 0, done, controls);
        if (fadeCount_ == 0) {
            bits = modeBits_.load(std::memory_order_relaxed);
            flags = shiftModeFlagsOf(bits);
            flags.extraRange = extraRange_.load(std::memory_order_relaxed);
            core_.configure(flags);
            appliedBits_ = bits;
            core_.resetFaded(fadeSteps_);
            primeParameters_ = true;
            fadePhase_ = FadePhase::in;
            fadeHold_ = kLatency;  // the restarted shifter is silent for its latency
        }
    }
    if (done < count) runPart(s, flags, channels, done, count - done, controls);
}

void Shifter::runPart(const Settings& s, const ShiftModeFlags& flags, ChannelPair channels,
                      int offset, int count, const double* const c[9]) {
    if (count <= 0) return;
    const bool stereo = channels.right != nullptr;
    const ChannelPair part{channels.left + offset, stereo ? channels.right + offset : nullptr};
    dispatchShiftMode(flags, stereo, [&]<bool O, bool R, bool Sy, bool G, bool St>() {
        processBlock<O, R, Sy, G, St>(s, part, count, c[0] + offset, c[1] + offset, c[2] + offset,
                                      c[3] + offset, c[4] + offset, c[5] + offset, c[6] + offset,
                                      c[7] + offset, c[8] + offset);
    });
}

namespace {

// A fixed delay of kLatency samples through a ring: out[i] is the value that went in kLatency
// samples before in[i]. The same as stepping the ring once per sample, in loops without a
// carried dependency.
inline void delayThroughRing(double* ring, int position, const double* in, double* out, int n) {
    constexpr int kRing = Shifter::kLatency;
    constexpr int kMask = kRing - 1;
    const int head = std::min(n, kRing);
    for (int i = 0; i < head; ++i) out[i] = ring[(position + i) & kMask];
    for (int i = kRing; i < n; ++i) out[i] = in[i - kRing];
    for (int i = n - head; i < n; ++i) ring[(position + i) & kMask] = in[i];
}

}  // namespace

template <bool Old, bool Rev, bool Sync, bool Geo, bool Stereo>
void Shifter::processBlock(const Settings& s, ChannelPair channels, int count, const double* shift,
                           const double* wetDry, const double* delay, const double* feedback,
                           const double* freq, const double* q, const double* gain,
                           const double* smoothing, const double* outputMix) {
    constexpr int kMask = kLatency - 1;
    const double rate = rate_;
    const int delayMode = s.delayMode;
    const bool inLoop = s.filterInLoop;
    const bool onDelay = s.filterOnDelay;
    const int gainPoint = s.gainPoint;
    // The asynchronous splice length 100 s x 44.1 x 0.5 x 4 x scalar, 44.1 whatever the rate.
    const double asyncSplice = 100.0 * 44.1 * 0.5 * 4.0 * s.spliceScalar;
    EQ& filterL = filters_[0];
    EQ& filterR = filters_[1];
    DelayLine& lineL = delayLines_[0];
    DelayLine& lineR = delayLines_[1];
    float filterQ = -1.0f, filterFrequency = -1.0f;  // values given to the filters
    Scratch& w = scratch_;
    if (settleDelays_ && count > 0) {
        // A restart at the effect's silent point reads the new delay at once: a glide or a
        // crossfade from the old one would run on after the fade-in.
        const double D = limit(rate * delay[0], 1.0, rate);
        lineL.settleAt(D);
        lineR.settleAt(D);
        settleDelays_ = false;
    }
    // Both delay lines get the same delays, writes and clears: in step at the block start,
    // they stay in step through it.
    const bool linesInStep = DelayLine::inStep(lineL, lineR);

    for (int offset = 0; offset < count; offset += kChunk) {
        const int n = std::min(count - offset, kChunk);
        const bool fading = fadePhase_ != FadePhase::none;
        double* const outL = channels.left + offset;
        double* const outR = Stereo ? channels.right + offset : nullptr;

        // The controls, limited and mapped ahead of the signal loop (each depends on its own
        // sample only), the input cleaned, and the 32-sample delays of the dry signal, the
        // wet amount and the output mix, which the signal loop does not feed.
        for (int i = 0; i < n; ++i) w.ratio[i] = ratioFor(shift[offset + i]);
        const auto map = [n](const double* __restrict in, double* __restrict out, auto f) {
            for (int i = 0; i < n; ++i) out[i] = f(in[i]);
        };
        map(delay + offset, w.delay, [rate](double v) { return limit(rate * v, 1.0, rate); });
        map(wetDry + offset, w.wet, [](double v) { return limit(v, 0.0, 1.0); });
        map(feedback + offset, w.feedback, [](double v) { return 2.0 * limit(v, 0.0, 1.0) - 1.0; });
        map(gain + offset, w.gain, [](double v) { return limit(2.0 * v, 0.0, 2.0); });
        map(outputMix + offset, w.outMix, [](double v) { return limit(v, 0.0, 1.0); });
        map(outL, w.dryL, cleanInput);
        if constexpr (Stereo) map(outR, w.dryR, cleanInput);
        {
            const double* __restrict in = smoothing + offset;
            int* __restrict splices = w.splice;
            double* __restrict steps = w.step;
            for (int i = 0; i < n; ++i) {
                const double v = in[i];
                const double low = v >= 0.0 ? v : 0.0;  // a NaN as 0
                const double smooth = low <= 1.0 ? low : 1.0;
                if constexpr (Sync) {
                    splices[i] = static_cast<int>(200.0 * smooth);
                } else {
                    // At least 32 (truncating after the lower limit is the same: 32 is whole).
                    const double scaled = asyncSplice * smooth;
                    const double length = scaled < 1048576.0 ? scaled : 1048576.0;
                    splices[i] = static_cast<int>(length > 32.0 ? length : 32.0);
                }
            }
            // Infinite for 0: each crossfade completes at once.
            for (int i = 0; i < n; ++i) steps[i] = 1.0 / splices[i];
        }
        const bool prime = primeParameters_;
        if (prime) {
            std::fill(std::begin(wetRing_), std::end(wetRing_), w.wet[0]);
            std::fill(std::begin(outMixRing_), std::end(outMixRing_), w.outMix[0]);
        }
        delayThroughRing(wetRing_, paramPos_, w.wet, w.wetDelayed, n);
        delayThroughRing(outMixRing_, paramPos_, w.outMix, w.outMixDelayed, n);
        delayThroughRing(dryLeft_, dryPos_, w.dryL, w.dryDelayedL, n);
        if constexpr (Stereo) delayThroughRing(dryRight_, dryPos_, w.dryR, w.dryDelayedR, n);
        dryPos_ = (dryPos_ + n) & kMask;

        if (prime) {
            // The gain delay starts from the first sample's smoothed gain (the same value
            // the loop works out for it).
            const double first = flushDenormal(smoothedGain_ + (w.gain[0] - smoothedGain_) * 0.1);
            std::fill(std::begin(gainRing_), std::end(gainRing_), first);
            primeParameters_ = false;
        }

        for (int i = 0; i < n; ++i) {
            const double ratio = w.ratio[i];
            const double D = w.delay[i];
            lineL.glideTo(D);  // D is finite and within 1 .. rate, inside every ring
            lineR.glideTo(D);
            const double fb = w.feedback[i];
            const int splice = w.splice[i];
            const double step = w.step[i];

            // The filters take a new frequency and Q only when they design (every 128
            // samples); in between their settings are never read, so the mapping (two
            // exponentials) is left out there.
            const bool design = (core_.writePos() & 127) == 0;
            if (design) {
                const float frequency = frequencyFor(freq[offset + i]);
                const float quality = qFor(q[offset + i]);
                if (quality != filterQ || frequency != filterFrequency) {
                    filterQ = quality;
                    filterFrequency = frequency;
                    filterL.setQ(quality);
                    filterL.setFreq(frequency);
                    filterR.setQ(quality);
                    filterR.setFreq(frequency);
                }
            }
            filterL.update(design);
            filterR.update(design);

            smoothedGain_ = flushDenormal(smoothedGain_ + (w.gain[i] - smoothedGain_) * 0.1);
            const double G = smoothedGain_;

            const double dryL = w.dryL[i];
            const double dryR = Stereo ? w.dryR[i] : 0.0;
            double xL = dryL, xR = dryR;
            if (gainPoint == kGainInput) {
                xL *= G;
                xR *= G;
            }

            double dL, dR = 0.0;
            if constexpr (Stereo)
                DelayLine::readPair(lineL, lineR, delayMode, dL, dR, linesInStep);
            else
                dL = lineL.read(delayMode);
            if (gainPoint == kGainDelay) {
                dL *= G;
                dR *= G;
            }
            double fL = 0.0, fR = 0.0;
            double srcL = dL, srcR = dR;
            if (inLoop && onDelay) {
                fL = dL;
                filterL.processSample(fL);
                if constexpr (Stereo) {
                    fR = dR;
                    filterR.processSample(fR);
                }
                if (gainPoint == kGainFilter) {
                    fL *= G;
                    fR *= G;
                }
                srcL = fL;
                srcR = fR;
            }

            if (s.distortion != 0.0) {
                xL += fb * srcL / (1.0 + s.distortion * std::fabs(srcL));
                xR += fb * srcR / (1.0 + s.distortion * std::fabs(srcR));
            } else {
                xL += fb * srcL;  // the same value: the divisor is exactly 1
                xR += fb * srcR;
            }
            if (!(std::fabs(xL) <= DBL_MAX && std::fabs(xR) <= DBL_MAX)) {
                // Cannot happen with the loop held (a guard): start it again from silence,
                // keep this sample's input.
                resetLoop();
                dL = dR = fL = fR = 0.0;
                xL = gainPoint == kGainInput ? dryL * G : dryL;
                xR = gainPoint == kGainInput ? dryR * G : dryR;
            }
            double yL = flushDenormal(holdLoop(xL)), yR = flushDenormal(holdLoop(xR));
            core_.shiftSampleT<Old, Rev, Sync, Geo, Stereo>(yL, yR, splice, step, ratio);
            if (fading) {
                // Around a faded reset the shifted signal fades, before anything takes it up:
                // the delay lines never hold a step where the shifter restarted.
                const double fade = advanceFade();
                yL *= fade;
                yR *= fade;
            }

            const int p = (paramPos_ + i) & kMask;
            const double G1 = gainRing_[p];
            gainRing_[p] = G;
            const double outMix1 = w.outMixDelayed[i];

            if (gainPoint == kGainShifter) {
                yL *= G1;
                yR *= G1;
            }
            if (inLoop && !onDelay) {
                fL = yL;
                filterL.processSample(fL);
                if constexpr (Stereo) {
                    fR = yR;
                    filterR.processSample(fR);
                }
                DelayLine::writePair(lineL, lineR, holdLoop(fL), holdLoop(fR), linesInStep);
            } else {
                DelayLine::writePair(lineL, lineR, holdLoop(yL), holdLoop(yR), linesInStep);
            }
            if (!inLoop) {
                fL = onDelay ? dL : yL;
                filterL.processSample(fL);
                if constexpr (Stereo) {
                    fR = onDelay ? dR : yR;
                    filterR.processSample(fR);
                }
            }
            if (gainPoint == kGainFilter && !(inLoop && onDelay)) {
                fL *= G1;
                fR *= G1;
            }
            const double fxL = s.fxMixFilter ? fL : dL;
            const double fxR = s.fxMixFilter ? fR : dR;
            double oL = yL + outMix1 * (fxL - yL);
            double oR = yR + outMix1 * (fxR - yR);
            if (gainPoint == kGainMix) {
                oL *= G1;
                oR *= G1;
            }
            outL[i] = oL;
            if constexpr (Stereo) outR[i] = oR;
        }
        paramPos_ = (paramPos_ + n) & kMask;

        // Dry/wet against the delayed input, after the signal loop.
        const double sign = s.invert ? -1.0 : 1.0;
        for (int i = 0; i < n; ++i) {
            const double wet1 = w.wetDelayed[i];
            outL[i] = cleanOutput((1.0 - wet1) * w.dryDelayedL[i] + wet1 * (sign * outL[i]));
        }
        if constexpr (Stereo) {
            for (int i = 0; i < n; ++i) {
                const double wet1 = w.wetDelayed[i];
                outR[i] = cleanOutput((1.0 - wet1) * w.dryDelayedR[i] + wet1 * (sign * outR[i]));
            }
        }
    }
}
