#include "dsp/DelayLine.h"

#include "dsp/Denormal.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Modified Bessel function of the first kind, order 0 (Abramowitz and Stegun 9.8.1, 9.8.2).
double besselI0(double x) {
    const double ax = std::fabs(x);
    if (ax < 3.75) {
        const double t = (x / 3.75) * (x / 3.75);
        return 1.0 +
               t * (3.5156229 +
                    t * (3.0899424 +
                         t * (1.2067492 + t * (0.2659732 + t * (0.0360768 + t * 0.0045813)))));
    }
    const double u = 3.75 / ax;
    return std::exp(ax) / std::sqrt(ax) *
           (0.39894228 +
            u * (0.01328592 +
                 u * (0.00225319 +
                      u * (-0.00157565 +
                           u * (0.00916281 +
                                u * (-0.02057706 +
                                     u * (0.02635537 + u * (-0.01647633 + u * 0.00392377))))))));
}

// Kaiser window value of point i of n.
double kaiserWindow(double beta, int i, int n) {
    const double h = (n - 1) / 2.0;
    const double c = (i - h) / h;
    return besselI0(beta * std::sqrt(1.0 - c * c)) / besselI0(beta);
}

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
    if (!(coefficient > 0.0 && coefficient <= 1.0)) return false;
    coefficient_ = coefficient;
    return true;
}

void DelayLine::clear() {
    std::fill(samples_.begin(), samples_.end(), 0.0);
    allpassState_ = 0.0;
}
