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
        return 1.0 + t * (3.5156229 + t * (3.0899424 + t * (1.2067492
                   + t * (0.2659732 + t * (0.0360768 + t * 0.0045813)))));
    }
    const double u = 3.75 / ax;
    return std::exp(ax) / std::sqrt(ax) * (0.39894228 + u * (0.01328592 + u * (0.00225319
           + u * (-0.00157565 + u * (0.00916281 + u * (-0.02057706 + u * (0.02635537
           + u * (-0.01647633 + u * 0.00392377))))))));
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

DelayLine::DelayLine() {
    init(0.0);
}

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
        std::vector<double>(static_cast<std::size_t>(capacity) + kGuard, 0.0).swap(samples_);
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

void DelayLine::setDelay(double samples) {
    if (!std::isfinite(samples)) return;
    targetDelay_ = std::clamp(samples, 0.0, maxDelay_);
    smoothedDelay_ += (targetDelay_ - smoothedDelay_) * coefficient_;
}

double DelayLine::limitDelay(double delay) const {
    if (!(delay >= 0.0)) return 0.0;  // negative or NaN
    return delay > maxRead_ ? maxRead_ : delay;
}

double DelayLine::readBit() {
    const double d = limitDelay(smoothedDelay_);
    const int n = static_cast<int>(d);
    const double t = d - n;
    int i1 = writeIndex_ - n - 1;  // the sample n + 1 back
    if (i1 < 0) i1 += capacity_;
    const double* s = samples_.data();
    const double older = s[i1];
    const double newer = s[i1 + 1];  // the sample n back (the guard copy when i1 is the last slot)
    allpassState_ = flushDenormal(allpassState_);
    // Taylor polynomial of (1 - t) / (1 + t) about t = 0.5.
    const double u = t - 0.5;
    const double a = 0.333333 + u * (-0.888889 + u * (0.592593 + u * (-0.395062 + u * 64.0 / 243.0)));
    const double y = older + a * (newer - allpassState_);
    allpassState_ = y;
    return y;
}

double DelayLine::plainCrunchy(double delay) const {
    const double d = limitDelay(delay);
    const int n = static_cast<int>(d);
    const double t = d - n;
    int i1 = writeIndex_ - n - 1;
    if (i1 < 0) i1 += capacity_;
    const double* s = samples_.data();
    const double x1 = s[i1];
    const double x0 = s[i1 + 1];
    return x0 + (x1 - x0) * t;
}

double DelayLine::plainModern(double delay) const {
    double d = limitDelay(delay);
    if (d < kModernMinDelay) d = kModernMinDelay;
    const int n = static_cast<int>(d);
    const double t = d - n;
    int p = static_cast<int>(256.0 * t);
    if (p > DelaySincTable::kPhases - 1) p = DelaySincTable::kPhases - 1;
    // Taps n + 4 .. n - 3 back lie side by side from the oldest one on.
    int base = writeIndex_ - n - 4;
    if (base < 0) base += capacity_;
    const double* x = samples_.data() + base;
    const double* h = sinc_->weights[p];
    double q[4];
    for (int m = 0; m < 4; ++m) q[m] = x[m] * h[m] + x[m + 4] * h[m + 4];
    return (q[0] + q[2]) + (q[1] + q[3]);
}

template <class PlainRead>
double DelayLine::crossfade(PlainRead plainRead) {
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

double DelayLine::readCrunchy(bool fade, double delay) {
    if (!fade) return plainCrunchy(delay);
    return crossfade([this](double d) { return plainCrunchy(d); });
}

double DelayLine::readModern(bool fade, double delay) {
    if (!fade) return plainModern(delay);
    return crossfade([this](double d) { return plainModern(d); });
}

double DelayLine::read(int mode) {
    switch (mode) {
    case kDelayBit: return readBit();
    case kDelayCrunchy: return readCrunchy(true, 0.0);
    case kDelayModern: return readModern(true, 0.0);
    default: return 0.0;
    }
}

void DelayLine::write(double value) {
    if (!std::isfinite(value)) value = 0.0;
    value = flushDenormal(value);
    double* s = samples_.data();
    s[writeIndex_] = value;
    if (writeIndex_ < kGuard) s[capacity_ + writeIndex_] = value;
    if (++writeIndex_ == capacity_) writeIndex_ = 0;
}

void DelayLine::clear() {
    std::fill(samples_.begin(), samples_.end(), 0.0);
    allpassState_ = 0.0;
}
