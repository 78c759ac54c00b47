#include "dsp/EnvelopeFollower.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "dsp/Denormal.h"
#include "dsp/Lfo.h"

namespace {

// Needed ahead of std::clamp, which would let NaN through. An infinity also becomes the fallback,
// not the nearest limit.
double finiteOr(double value, double fallback) { return std::isfinite(value) ? value : fallback; }

}  // namespace

EnvelopeCoefficients envelopeCoefficients(const EnvelopeSettings& settings, double sampleRate) {
    const EnvelopeSettings defaults;
    const double sr = sampleRate > 0.0 && std::isfinite(sampleRate) ? sampleRate : 44100.0;
    EnvelopeCoefficients c;

    const double f = std::clamp(finiteOr(settings.lowPassHz, defaults.lowPassHz), 1.0,
                                kEnvelopeLowPassLimit * sr);
    const double w = 2.0 * std::numbers::pi * f / sr;
    const double cosw = std::cos(w);
    const double alpha = std::sin(w) / std::sqrt(8.0);
    const double a0 = 1.0 + alpha;
    c.b0 = (1.0 - cosw) / 2.0 / a0;
    c.b1 = (1.0 - cosw) / a0;
    c.b2 = c.b0;
    c.a1 = -2.0 * cosw / a0;
    c.a2 = (1.0 - alpha) / a0;

    c.attack = onePoleCoefficient(finiteOr(settings.attackMs, defaults.attackMs), sr);
    c.release = onePoleCoefficient(finiteOr(settings.releaseMs, defaults.releaseMs), sr);
    c.threshold =
            std::pow(10.0, 0.05 * std::clamp(finiteOr(settings.thresholdDb, defaults.thresholdDb),
                                             -600.0, 600.0));
    c.scale = std::pow(
            10.0, 0.05 * std::clamp(finiteOr(settings.scaleDb, defaults.scaleDb), -600.0, 600.0));
    return c;
}

void EnvelopeFollower::setSettings(const EnvelopeSettings& settings, double sampleRate) {
    const double values[kInputs] = {settings.lowPassHz,   settings.attackMs, settings.releaseMs,
                                    settings.thresholdDb, settings.scaleDb,  sampleRate};
    for (int k = 0; k < kInputs; ++k) inputs_[k].store(values[k], std::memory_order_relaxed);
}

void EnvelopeFollower::reset() {
    x1_ = x2_ = y1_ = y2_ = 0.0;
    level_ = 0.0;
}

void EnvelopeFollower::refreshCoefficients() {
    double now[kInputs];
    bool changed = false;
    for (int k = 0; k < kInputs; ++k) {
        now[k] = inputs_[k].load(std::memory_order_relaxed);
        // Unequal also when either is NaN, so a setting that is not a number never sticks.
        if (!(now[k] == activeInputs_[k])) changed = true;
    }
    if (!changed) return;
    std::copy(now, now + kInputs, activeInputs_);
    active_ = envelopeCoefficients(
            {now[kLowPass], now[kAttack], now[kRelease], now[kThreshold], now[kScale]}, now[kRate]);
}

EnvelopeRun EnvelopeFollower::begin() {
    refreshCoefficients();
    EnvelopeRun run;
    run.c = active_;
    run.in1 = x1_;
    run.in2 = x2_;
    run.out1 = y1_;
    run.out2 = y2_;
    run.env = level_;
    return run;
}

void EnvelopeFollower::end(const EnvelopeRun& run) {
    x1_ = cleanFilterMemory(run.in1);
    x2_ = cleanFilterMemory(run.in2);
    y1_ = cleanFilterMemory(run.out1);
    y2_ = cleanFilterMemory(run.out2);
    // Adding and removing 1e-30 would hold a decaying level at one step of 1e-30's precision
    // (about 1.8e-46) for ever; a level that small is silence.
    level_ = std::isfinite(run.env) && std::fabs(run.env) >= 1e-30 ? run.env : 0.0;
}

void EnvelopeFollower::process(double* buffer, int frames) {
    if (buffer == nullptr || frames <= 0) return;
    EnvelopeRun run = begin();
    for (int k = 0; k < frames; ++k) buffer[k] = run.next(buffer[k]);
    end(run);
}

int pushEnvelopeHistory(int index, const double* values, std::atomic<float>* history, int frames) {
    index &= kEnvelopeHistoryLength - 1;
    if (values == nullptr || history == nullptr) return index;
    int remaining = frames;
    while (remaining >= 8) {
        const int m = std::min(remaining / 8, kEnvelopeHistoryLength - index);
        for (int j = 0; j < m; ++j)
            history[index + j].store(static_cast<float>(values[8 * j]), std::memory_order_relaxed);
        values += 8 * m;
        remaining -= 8 * m;
        index = (index + m) & (kEnvelopeHistoryLength - 1);
    }
    return index;
}
