#include "dsp/DelayLine.h"

#include "dsp/Denormal.h"
#include "dsp/KaiserWindow.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

DelaySincTable makeDelaySincTable() {
    constexpr int kSize = DelaySincTable::kPhases * DelaySincTable::kTaps;  // 2048
    DelaySincTable table{};
    for (int i = 0; i < kSize; ++i) {
        double value;
        if (i == kSize / 2) {
            value = 1.0;
        } else if (i % DelaySincTable::kPhases == 0) {
            value = 0.0;  // the zero crossings, exactly: whole delays read one sample
        } else {
            const double b = (i / 256.0 - 4.0) * std::numbers::pi;
            value = std::sin(b) / b * kaiserWindow(12.0, i, kSize);
        }
        // Splits the running index into phase and tap: the centre, i = 1024, lands in phase 0, tap
        // 4, the sample exactly n back in the "Modern" read. The other taps of phase 0 are zero.
        table.weights[i % DelaySincTable::kPhases][i / DelaySincTable::kPhases] = value;
    }
    return table;
}

}  // namespace

const DelaySincTable& buildDelaySincTable() {
    static const DelaySincTable table = makeDelaySincTable();
    return table;
}

DelayLine::DelayLine() { init(0.0); }

void DelayLine::init(double startDelay) {
    sinc_ = &buildDelaySincTable();
    // Must come before the clamp below, which uses the maxDelay_ set here.
    allocate(kInitialCapacity);
    writeIndex_ = 0;
    allpassState_ = 0.0;
    const double d = std::isfinite(startDelay) ? std::clamp(startDelay, 0.0, maxDelay_) : 0.0;
    smoothedDelay_ = targetDelay_ = fadeFrom_ = fadeTo_ = d;
    fadePosition_ = 0.0;
    coefficient_ = 0.001;
}

bool DelayLine::setSampleRate(int rate) {
    if (rate < 1 || rate > kMaxSampleRate) return false;
    allocate(rate + kHeadroom);
    writeIndex_ = 0;
    allpassState_ = 0.0;
    // A ring for a lower rate is shorter: no delay may keep pointing past its end.
    smoothedDelay_ = std::min(smoothedDelay_, maxDelay_);
    targetDelay_ = std::min(targetDelay_, maxDelay_);
    fadeFrom_ = std::min(fadeFrom_, maxDelay_);
    fadeTo_ = std::min(fadeTo_, maxDelay_);
    return true;
}

void DelayLine::allocate(int capacity) {
    if (capacity_ == capacity) {
        std::fill(samples_.begin(), samples_.end(), 0.0);
    } else {
        std::vector<double>(static_cast<std::size_t>(capacity) + kGuard + kPrefetchAhead, 0.0)
                .swap(samples_);
        capacity_ = capacity;
    }
    maxDelay_ = capacity_ - kHeadroom;
    maxRead_ = capacity_ - kGuard;
}

bool DelayLine::setCoefficient(double coefficient) {
    // Written as a negated range so that NaN, which fails both comparisons, is refused too.
    if (!(coefficient > 0.0 && coefficient <= 1.0)) return false;
    coefficient_ = coefficient;
    return true;
}

void DelayLine::clear() {
    std::fill(samples_.begin(), samples_.end(), 0.0);
    allpassState_ = 0.0;
}
