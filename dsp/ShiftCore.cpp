#include "dsp/ShiftCore.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>

#include "dsp/KaiserWindow.h"

ShiftModeFlags shiftModeFlags(int mode) {
    // By menu order.
    static constexpr int kFlagBits[kShiftModeCount] = {
            kShiftModeSync,                                        // Sync Fwd New
            kShiftModeSync | kShiftModeRev,                        // Sync Rev New
            kShiftModeSync | kShiftModeOld,                        // Sync Fwd Old
            kShiftModeSync | kShiftModeRev | kShiftModeOld,        // Sync Rev Old
            0,                                                     // Async Fwd
            kShiftModeRev,                                         // Async Rev
            kShiftModeGeo,                                         // Async Fwd Geo
            kShiftModeGeo | kShiftModeRev,                         // Async Rev Geo
            kShiftModeSemiSynch | kShiftModeSync,                  // SemiSynch Fwd
            kShiftModeSemiSynch | kShiftModeSync | kShiftModeRev,  // SemiSynch Rev
    };
    int index = mode % kShiftModeCount;
    if (index < 0) index += kShiftModeCount;
    return shiftModeFlagsOf(kFlagBits[index]);
}

namespace {

struct PitchSincTable {
    alignas(64) double values[ShiftCore::kSincSize];
    PitchSincTable() {
        for (int i = 0; i < ShiftCore::kSincSize; ++i) {
            const double b = (i / 256.0 - 32.0) * std::numbers::pi;
            values[i] =
                    b == 0.0 ? 1.0 : std::sin(b) / b * kaiserWindow(12.0, i, ShiftCore::kSincSize);
        }
    }
};

}  // namespace

const double* ShiftCore::sincTable() {
    static const PitchSincTable table;  // built once, thread-safe
    return table.values;
}

ShiftCore::ShiftCore() {
    sincTable();
    clearAll();
}

void ShiftCore::clearAll() {
    // reset() clears only the ring in use, which may be 2048 of the 65536 frames.
    std::fill(std::begin(history_), std::end(history_), Frame{0.0, 0.0});
    reset();
}

void ShiftCore::clearAnalysis() {
    pendingCount_ = 0;
    std::fill(std::begin(analysis_), std::end(analysis_), 0.0);
    for (auto& block : blockSums_) std::fill(std::begin(block), std::end(block), 0.0);
    std::fill(std::begin(correlation_), std::end(correlation_), 0.0);
    std::fill(std::begin(crossTerm_), std::end(crossTerm_), 0.0);
    // Time restarts at 0, and early windows reach back before it, so they rely on the zeros just
    // written.
    analysisTime_ = 0;
    periodValid_ = false;
}

void ShiftCore::configure(const ShiftModeFlags& flags) {
    const int ring = flags.sync && !flags.semiSynch ? kShortRing : kLongRing;
    const int window = flags.sync && (flags.old || !flags.extraRange) ? kMaxWindow / 2 : kMaxWindow;
    const bool ringChanged = ring != ringSize_;
    const bool windowChanged = flags.sync && window != windowSize_;
    const bool detectorChanged = flags.sync && (!flags_.sync || flags.old != flags_.old);
    flags_ = flags;
    periodValid_ = false;
    ringSize_ = ring;
    ringMask_ = ring - 1;
    jumpThreshold_ = 3 * ring / 4;
    windowSize_ = window;
    lagCount_ = window / 4;
    fitsEveryRatio_ = (ring - 8) / 10;
    fitsEveryRatioBehind_ = (ring - 8 - window / 2) / 10;
    limits_ = RestartLimits{};
    if (ringChanged)
        reset();
    else if (windowChanged || detectorChanged)
        clearAnalysis();
}

void ShiftCore::reset() {
    crossfade_ = 0.0;
    crossfadeStep_ = 0.0;
    readPhase_ = 0.0;
    counterA_ = counterB_ = 0;
    headA_ = headB_ = 0;
    grainStartA_ = grainStartB_ = 0;
    distA_ = distB_ = 0;
    writePos_ = 0;
    outputPos_ = 0;
    inputFadePos_ = inputFadeFrames_ = 0;
    if (flags_.sync) counterA_ = lagCount_;
    // A reversed grain reads grainStart + counter next: the first one starts at the write
    // position (the distance 0 it is counted from), so that the grain that relieves it is
    // placed in phase with where it really reads.
    if (flags_.sync && flags_.rev) grainStartA_ = (writePos_ - counterA_) & ringMask_;
    std::fill(history_, history_ + ringSize_, Frame{0.0, 0.0});
    std::fill(std::begin(outLeft_), std::end(outLeft_), 0.0);
    std::fill(std::begin(outRight_), std::end(outRight_), 0.0);
    clearAnalysis();
}

void ShiftCore::resetFaded(int frames) {
    reset();
    inputFadeFrames_ = frames > 0 ? frames : 0;
    inputFadePos_ = 0;
}

int ShiftCore::findPeriod() { return flags_.old ? findPeriodT<true>() : findPeriodT<false>(); }

void ShiftCore::detectorSums(double* correlation, double* cross) {
    // Samples of an unfinished block are still pending; computeSums() would miss them in the block
    // sums.
    applyAnalysis();
    if (flags_.old)
        computeSums<true>();
    else
        computeSums<false>();
    std::copy_n(correlation_, lagCount_, correlation);
    if (!flags_.old) std::copy_n(crossTerm_, lagCount_, cross);
}

void ShiftCore::shiftSample(double& left, double& right, int spliceLength, double step,
                            double ratio, bool stereo) {
    dispatchShiftMode(flags_, stereo, [&]<bool O, bool R, bool S, bool G, bool St>() {
        shiftSampleT<O, R, S, G, St>(left, right, spliceLength, step, ratio);
    });
}
