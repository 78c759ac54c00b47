#include "dsp/PresetSequencer.h"

#include <algorithm>
#include <cmath>

double PresetSequencer::periodBeats(int rate, int dot) {
    double period = std::ldexp(1.0, 6 - std::clamp(rate, 0, 6));
    if (dot == 1) period *= 1.5;
    if (dot == 2) period *= 2.0 / 3.0;
    return period;
}

int PresetSequencer::nextProgram(int current, int count, bool random, double r) {
    if (count <= 0) return -1;
    if (!random) return (std::max(current, 0) + 1) % count;
    const double v = std::floor((2.0 * r - 1.0) * (count - 1) + 0.5);
    return v >= 0.0 && v < count ? static_cast<int>(v) : -1;
}

void PresetSequencer::endBlockAfter(int frames, double samplesPerBeat) {
    if (chained_ && samplesPerBeat > 0.0) expectedStart_ = lastStart_ + frames / samplesPerBeat;
}

bool PresetSequencer::stepDue(double ppqPos, double samplesPerBeat, int frames, double period) {
    if (!std::isfinite(ppqPos) || !(samplesPerBeat > 0.0) || !std::isfinite(samplesPerBeat) ||
        frames < 0 || !(period > 0.0) || !std::isfinite(period)) {
        chained_ = false;
        return false;
    }
    // A transport standing still reports the same position block after block: the boundary
    // ahead of it was counted (if at all) by the first of these blocks.
    if (chained_ && ppqPos == lastStart_ && period == lastPeriod_) return false;
    lastStart_ = ppqPos;
    const double sample = 1.0 / samplesPerBeat;  // one sample in beats
    const double end = ppqPos + frames * sample;
    // Positions within half a sample before a boundary count as on it.
    const double tolerance = 0.5 * sample;
    const double endIndex = std::floor((end + tolerance) / period);
    const bool contiguous =
            chained_ && period == lastPeriod_ && std::fabs(ppqPos - expectedStart_) <= sample;
    const double startIndex = contiguous ? lastIndex_ : std::floor((ppqPos + tolerance) / period);
    chained_ = true;
    expectedStart_ = end;
    lastIndex_ = endIndex;
    lastPeriod_ = period;
    return endIndex > startIndex;
}
