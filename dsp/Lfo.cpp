#include "dsp/Lfo.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "dsp/Denormal.h"
#include "dsp/Random.h"
#include "platform/vst/VstRecords.h"

namespace {

constexpr double kTopLevel = 0.999;
// Cycles longer than this many samples (about 8 years at 48 kHz) are held there.
constexpr double kLongestCycle = 1.0e13;

class TextWriter {
public:
    TextWriter(char* out, int capacity) : out_(out), capacity_(capacity) {}
    void number(float value) {
        char buffer[64];
        auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value),
                                       std::chars_format::fixed, 6);
        if (ec == std::errc()) text(buffer, static_cast<int>(end - buffer));
    }
    void comma() { text(",", 1); }
    int length() const { return used_; }

private:
    void text(const char* s, int n) {
        const int room = std::min(n, capacity_ - used_);
        if (room <= 0) return;
        std::memcpy(out_ + used_, s, static_cast<std::size_t>(room));
        used_ += room;
    }
    char* out_;
    int capacity_;
    int used_ = 0;
};

float draw() { return static_cast<float>(randomUniform()); }

// The table entry of a position in entries: truncated, moved by the phase offset and wrapped
// (a position too far out to count in whole entries reads entry 0 before the offset).
inline int tableIndex(double entry, std::int64_t phaseOffset) {
    if (!(std::fabs(entry) < 9.0e18)) entry = 0.0;
    return static_cast<int>((static_cast<std::int64_t>(entry) + phaseOffset) & (kLfoTableSize - 1));
}

}  // namespace

int makeRandomCurveText(bool flat, char* out, int capacity) {
    if (out == nullptr || capacity <= 0) return 0;
    TextWriter w(out, capacity);
    float y0 = draw();
    if (flat) {
        const float numbers[8] = {0.0f, y0, 1.0f, y0, 0.0f, y0, 1.0f, y0};
        for (int k = 0; k < 8; ++k) {
            if (k > 0) w.comma();
            w.number(numbers[k]);
        }
        return w.length();
    }
    float x0 = 0.0f;
    for (int i = 0;; ++i) {
        float x1 = x0 + draw();
        const float y1 = draw();
        if (x1 > 1.0f || i >= 16) x1 = 1.0f;
        const float width = x1 - x0;
        const float c1x = x0 + draw() * width;
        const float c1y = draw();
        const float c2x = x0 + draw() * width;
        const float c2y = draw();
        const float numbers[8] = {x0, y0, x1, y1, c1x, c1y, c2x, c2y};
        for (int k = 0; k < 8; ++k) {
            if (k > 0) w.comma();
            w.number(numbers[k]);
        }
        x0 = x1;
        y0 = y1;
        if (!(x1 < 1.0f)) break;
        w.comma();
    }
    return w.length();
}

double onePoleCoefficient(double ms, double sampleRate) {
    if (!(ms > 0.0) || !(sampleRate > 0.0) || !std::isfinite(ms * sampleRate)) return 1.0;
    return 1.0 - std::exp(-2.0 / (sampleRate * ms * 0.001));
}

LfoState::LfoState() {
    for (auto& table : tables_) std::fill(table, table + kLfoTableSize, 0.0f);
    std::fill(writerTable_, writerTable_ + kLfoTableSize, 0.0f);
}

void LfoState::reset(const BezierCurve& curve) {
    curve.render(kLfoTableSize, writerTable_, BezierCurve::kRenderStep);
    for (auto& table : tables_) std::copy(writerTable_, writerTable_ + kLfoTableSize, table);
    playing_ = 0;
    writing_ = 1;
    handOver_.store(2, std::memory_order_release);
    freeRun_ = 0.0;
    restartSongPosition_ = 0.0;
    smoothed_ = 0.0;
    previousRaw_ = 0.0;
    lastIndex_ = 0;
    displayPosition_ = 0.0f;
    smoothingPending_ = false;
}

void LfoState::setSmoothing(double ms, double sampleRate) {
    smoothing_.store(onePoleCoefficient(ms, sampleRate), std::memory_order_relaxed);
}

void LfoState::renderAside(const BezierCurve& curve) {
    curve.render(kLfoTableSize, writerTable_, BezierCurve::kRenderStep);
    std::copy(writerTable_, writerTable_ + kLfoTableSize, tables_[writing_]);
    writing_ = handOver_.exchange(writing_ | kFresh, std::memory_order_acq_rel) & 3;
}

void LfoState::publishCurve(const BezierCurve& curve) {
    renderPending_.store(true, std::memory_order_release);
    for (;;) {
        // Another writer is busy: it sees the note and renders the curve again before it leaves.
        if (writerBusy_.exchange(true, std::memory_order_acquire)) return;
        while (renderPending_.exchange(false, std::memory_order_acq_rel)) renderAside(curve);
        writerBusy_.store(false, std::memory_order_release);
        // A note left after the last check and before the release has no other writer to see it.
        if (!renderPending_.load(std::memory_order_acquire)) return;
    }
}

void LfoState::playCurve(const BezierCurve& curve) {
    curve.render(kLfoTableSize, tables_[playing_], BezierCurve::kRenderStep);
    handOver_.fetch_and(~kFresh, std::memory_order_acq_rel);
}

void LfoState::takeNewTable() {
    if (tableHeld_) return;
    if (handOver_.load(std::memory_order_relaxed) & kFresh)
        playing_ = handOver_.exchange(playing_, std::memory_order_acq_rel) & 3;
}

LfoBlockReport LfoState::renderRaw(const LfoSettings& settings, const VstTimeInfo& timeInfo,
                                   double sampleRate, bool restart, double* out, int frames) {
    return play<true>(settings, timeInfo, sampleRate, restart, out, frames);
}

LfoBlockReport LfoState::advance(const LfoSettings& settings, const VstTimeInfo& timeInfo,
                                 double sampleRate, bool restart, int frames) {
    return play<false>(settings, timeInfo, sampleRate, restart, nullptr, frames);
}

template <bool Values>
LfoBlockReport LfoState::play(const LfoSettings& settings, const VstTimeInfo& timeInfo,
                              double sampleRate, bool restart, double* out, int frames) {
    LfoBlockReport report;
    report.displayPosition = displayPosition_;
    smoothingPending_ = false;
    if (restart) {
        restartSongPosition_ = std::isfinite(timeInfo.ppqPos) ? timeInfo.ppqPos : 0.0;
        freeRun_ = 0.0;
    }
    if (!(sampleRate > 0.0) || !std::isfinite(sampleRate)) return report;

    // Speed (table entries per sample), start position and swing unit, all in samples.
    double cycle = 1.0;
    double step = 0.0;
    double position = 0.0;
    double swingUnit = 1.0;
    bool advances = true;
    if (settings.freeRunning) {
        const double f = settings.freeFrequency;
        cycle = f > 0.0 ? std::floor(sampleRate / f) : kLongestCycle;
        cycle = std::clamp(std::isfinite(cycle) ? cycle : kLongestCycle, 1.0, kLongestCycle);
        step = kLfoTableSize / cycle;
        position = freeRun_;
        swingUnit = cycle;
    } else {
        const double tempo = timeInfo.tempo;
        if (!(timeInfo.flags & kVstTempoValid) || !(tempo > 0.0) || !std::isfinite(tempo))
            return report;
        const double samplesPerBeat = sampleRate * 60.0 / tempo;
        const double beat = std::clamp(std::floor(samplesPerBeat), 1.0, kLongestCycle);
        double bar = 1.0;
        if ((timeInfo.flags & kVstTimeSigValid) && timeInfo.timeSigNumerator > 0 &&
            timeInfo.timeSigDenominator > 0)
            bar = static_cast<double>(timeInfo.timeSigNumerator) / timeInfo.timeSigDenominator;
        cycle = std::clamp(std::floor(4.0 * beat * bar), 1.0, kLongestCycle);
        const double sync =
                std::isfinite(settings.sync) ? std::clamp(settings.sync, -64.0, 64.0) : 4.0;
        step = std::exp2(sync - 4.0) * kLfoTableSize / cycle;
        if (settings.trip == 1) step *= 2.0 / 3.0;
        if (settings.trip == 2) step *= 1.5;
        const double songPosition = std::isfinite(timeInfo.ppqPos) ? timeInfo.ppqPos : 0.0;
        position = (songPosition - restartSongPosition_) * samplesPerBeat;
        if (!std::isfinite(position)) position = 0.0;
        swingUnit = beat;
        advances = (timeInfo.flags & kVstTransportPlaying) != 0;
    }

    const double phase =
            std::isfinite(settings.phase) ? std::clamp(settings.phase, -360.0, 360.0) : 0.0;
    const auto phaseOffset = static_cast<std::int64_t>(kLfoTableSize * phase / 360.0);
    const double s =
            std::isfinite(settings.swing) ? std::clamp(settings.swing, -100.0, 100.0) * 0.01 : 0.0;
    const double ratio = (5.0 + s) / (5.0 - s);
    const bool randomShape =
            settings.shape == kLfoShapeRandom || settings.shape == kLfoShapeRandomFlat;
    const double coefficient = smoothingCoefficient();
    const double scale[3][2] = {{1.0, 0.0}, {0.5, 0.5}, {-0.5, -0.5}};  // by polarity: a v + b
    const int polarity = settings.polarity >= 0 && settings.polarity <= 2 ? settings.polarity : 0;
    pending_ = {1.0 - coefficient, coefficient, scale[polarity][0], scale[polarity][1], smoothed_};

    // Swing: within each pair of swing units the first unit of the LFO's time is stretched over
    // `ratio` units and the second over 2 - ratio. With u = p / unit and m = u mod 2 (0 <= m < 2)
    // the warped time is (u - m + w) units, w = m / ratio below ratio, else
    // 1 + (m - ratio) / (2 - ratio). The pair's start (u - m) and m follow the samples without a
    // remainder per sample.
    const double perSample = advances ? 1.0 / swingUnit : 0.0;
    const double u0 = position / swingUnit;
    double m0 = std::fmod(u0, 2.0);
    if (m0 < 0.0) m0 += 2.0;
    if (!(m0 < 2.0)) m0 = 0.0;
    double pairStart = u0 - m0;
    const double entriesPerUnit = swingUnit * step;
    const double firstSlope = 1.0 / ratio;
    const double secondSlope = 1.0 / (2.0 - ratio);

    // First the table position of every sample (in entries, before the phase offset) into out.
    // The pair moves on only where m reaches 2, so the samples between two such points form runs
    // in which m is m0 + k perSample throughout: a loop without branches. (m0 + k perSample never
    // falls as k grows, so a run ends at the first sample whose m reaches 2.) Without values
    // only the last sample's position is worked out, by the same steps.
    double lastEntry = 0.0;
    for (int k = 0; k < frames;) {
        double m = m0 + k * perSample;
        while (m >= 2.0) {
            pairStart += 2.0;
            m0 -= 2.0;
            m -= 2.0;
        }
        int end = frames;
        if (perSample > 0.0) {
            const double guess = k + std::ceil((2.0 - m) / perSample);
            end = guess < frames ? static_cast<int>(std::max(guess, k + 1.0))
                                 : frames;  // NaN: frames
            while (end > k + 1 && m0 + (end - 1) * perSample >= 2.0) --end;
            while (end < frames && m0 + end * perSample < 2.0) ++end;
        }
        const double start = pairStart;
        const double offset = m0;
        auto position = [&](double mk) {
            const double w = mk < ratio ? mk * firstSlope : 1.0 + (mk - ratio) * secondSlope;
            return (start + w) * entriesPerUnit;
        };
        if constexpr (Values) {
            out[k] = position(m);  // m as the pair's move left it
            for (int j = k + 1; j < end; ++j) out[j] = position(offset + j * perSample);
        } else if (end == frames) {
            lastEntry = frames - 1 > k ? position(offset + (frames - 1) * perSample) : position(m);
        }
        k = end;
    }
    if constexpr (Values) lastEntry = frames > 0 ? out[frames - 1] : 0.0;
    double entry = lastEntry;
    if (!(std::fabs(entry) < 9.0e18)) entry = 0.0;

    // The position moves on by the block and the display follows, with or without values. Two
    // swing units hold a whole number of cycles, so the free-running position wraps there
    // without moving the LFO; it stays small and keeps counting whole samples for ever.
    auto finishBlock = [&] {
        if (advances) position += frames;
        if (settings.freeRunning) position = std::fmod(position, 2.0 * cycle);
        freeRun_ = position;
        if (frames > 0) displayPosition_ = static_cast<float>(entry / kLfoTableSize);
        report.displayPosition = displayPosition_;
        report.rendered = true;
    };

    if constexpr (!Values) {
        // The play state as the values would have left it: the last sample's index and value.
        // What the block's values would have said of the top and the bottom is not looked for
        // (no other LFO follows this one), and the smoothing takes the last value as settled.
        takeNewTable();
        if (frames > 0) {
            lastIndex_ = tableIndex(lastEntry, phaseOffset);
            previousRaw_ = tables_[playing_][lastIndex_];
            smoothed_ = flushDenormal(previousRaw_);
        }
        finishBlock();
        return report;
    }

    // Then the table values. The play state is in locals: out may not alias it.
    takeNewTable();
    const float* table = tables_[playing_];
    int last = lastIndex_;
    double previous = previousRaw_;
    bool top = false;
    bool bottom = false;
    if (randomShape) {
        // A fall of the index starts a new cycle, and a new curve from that sample on.
        for (int k = 0; k < frames; ++k) {
            const int i = tableIndex(out[k], phaseOffset);
            if (i < last) {
                randomTextLength_ = makeRandomCurveText(settings.shape == kLfoShapeRandomFlat,
                                                        randomText_, kRandomCurveTextCapacity);
                if (randomCurve_.fromText(randomCurveText())) {
                    randomCurve_.render(kLfoTableSize, tables_[playing_], BezierCurve::kRenderStep);
                    // A table handed over before this renewal shows the curve it replaced.
                    handOver_.fetch_and(~kFresh, std::memory_order_acq_rel);
                    report.curveRenewed = true;
                }
            }
            const double v = table[i];
            top |= v >= kTopLevel && previous < kTopLevel;
            bottom |= v <= -kTopLevel && previous > -kTopLevel;
            last = i;
            out[k] = v;
            previous = v;
        }
    } else if (frames > 0) {
        // The same without renewals, in loops without branches.
        last = tableIndex(out[frames - 1], phaseOffset);
        for (int k = 0; k < frames; ++k) out[k] = table[tableIndex(out[k], phaseOffset)];
        int rises = (out[0] >= kTopLevel) & (previous < kTopLevel);
        int falls = (out[0] <= -kTopLevel) & (previous > -kTopLevel);
        for (int k = 1; k < frames; ++k) {
            rises |= (out[k] >= kTopLevel) & (out[k - 1] < kTopLevel);
            falls |= (out[k] <= -kTopLevel) & (out[k - 1] > -kTopLevel);
        }
        top = rises != 0;
        bottom = falls != 0;
        previous = out[frames - 1];
    }
    lastIndex_ = last;
    previousRaw_ = previous;
    report.reachedTop = top;
    report.reachedBottom = bottom;
    finishBlock();
    smoothingPending_ = true;
    return report;
}

void LfoState::finishBlock(double* out, int frames) {
    if (!smoothingPending_) return;
    LfoSmoother s = pending_;
    for (int k = 0; k < frames; ++k) out[k] = s.next(out[k]);
    storeSmoothed(s);
}

void LfoState::storeSmoothed(const LfoSmoother& s) {
    smoothed_ = std::isfinite(s.value) ? flushDenormal(s.value) : 0.0;
    smoothingPending_ = false;
}

LfoBlockReport LfoState::render(const LfoSettings& settings, const VstTimeInfo& timeInfo,
                                double sampleRate, bool restart, double* out, int frames) {
    const LfoBlockReport report = renderRaw(settings, timeInfo, sampleRate, restart, out, frames);
    finishBlock(out, frames);
    return report;
}
