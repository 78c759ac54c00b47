// The effect's modulation sources: its three LFOs and the envelope follower, between the
// parameter table and the engines of dsp/Lfo.h and dsp/EnvelopeFollower.h.

#include <cmath>

#include "dsp/ModMatrix.h"
#include "dsp/Plug.h"

namespace {

constexpr int kLfoParameterStride = kSync2 - kSync1;  // the same parameter of the next LFO
// The readers below add this stride to kTrip1, kSwing1, kPolarity1, kSmooth1 and kRetriggerType1
// too, so those parameters must keep the same spacing; the assertion checks one further pair.
static_assert(kSynchFree2 - kSynchFree1 == kLfoParameterStride);

bool validLfo(int lfo) { return lfo >= 0 && lfo < kNumLfos; }

int plainInt(float plain) { return truncatedInt(plain); }

// The retrigger type codes of LFO `other` that follow LFO `lfo`'s top and bottom: 1 and 2 when
// `lfo` is the lower-numbered of the other two LFOs, else 3 and 4.
int topCode(int other, int lfo) {
    const int third = 3 - other - lfo;
    return lfo < third ? 1 : 3;
}

}  // namespace

LfoSettings Plug::readLfoSettings(int lfo) {
    const int a = kLfoParameterStride * lfo;
    LfoSettings s;
    s.sync = heardPlain(kSync1 + a);
    s.trip = plainInt(heardPlain(kTrip1 + a));
    s.swing = heardPlain(kSwing1 + a);
    s.phase = heardPlain(kPhase1 + a);
    s.freeRunning = heardPlain(kSynchFree1 + a) != 0.0f;
    s.freeFrequency = heardPlain(kSynchFreeFreq1 + a);
    s.polarity = plainInt(heardPlain(kPolarity1 + a));
    s.shape = plainInt(currentExtras().getSavedValue(kGUILFOShape1 - kGUISavedParams + lfo));
    return s;
}

void Plug::renderLfo(int lfo, const VstTimeInfo& timeInfo, double* buffer, int frames) {
    renderLfoRaw(lfo, timeInfo, buffer, frames);
    if (validLfo(lfo) && buffer != nullptr)
        lfos_[static_cast<std::size_t>(lfo)].finishBlock(buffer, frames);
}

void Plug::renderLfoRaw(int lfo, const VstTimeInfo& timeInfo, double* buffer, int frames) {
    if (buffer == nullptr) return;
    playLfo(lfo, timeInfo, buffer, frames);
}

void Plug::playLfo(int lfo, const VstTimeInfo& timeInfo, double* buffer, int frames) {
    if (!validLfo(lfo) || frames < 0) return;
    const auto L = static_cast<std::size_t>(lfo);
    // A restart asked for while a program change fades out waits for its silent point.
    const bool restart = changeFade_ != ChangeFade::out &&
                         retriggerRequests_[L].exchange(false, std::memory_order_acq_rel);
    const LfoSettings settings = readLfoSettings(lfo);
    const double rate = getSampleRate();
    const LfoBlockReport report =
            buffer ? lfos_[L].renderRaw(settings, timeInfo, rate, restart, buffer, frames)
                   : lfos_[L].advance(settings, timeInfo, rate, restart, frames);
    if (!report.rendered) return;
    lfoDisplayPositions_[L].store(report.displayPosition, std::memory_order_relaxed);
    if (report.curveRenewed) {
        // The engine already plays the new curve; it goes to the UI side so the editor shows it.
        audioCurves_[L].writeSlot() = lfos_[L].randomCurveRecord();
        audioCurves_[L].publish();
        curveChangedFlag_.store(true, std::memory_order_relaxed);
    }
    if (!report.reachedTop && !report.reachedBottom) return;
    for (int other = 0; other < kNumLfos; ++other) {
        if (other == lfo) continue;
        const int type = plainInt(heardPlain(kRetriggerType1 + kLfoParameterStride * other));
        const int top = topCode(other, lfo);
        if ((report.reachedTop && type == top) || (report.reachedBottom && type == top + 1))
            retriggerRequests_[static_cast<std::size_t>(other)].store(true,
                                                                      std::memory_order_release);
    }
}

bool Plug::lfoIsHeard(int lfo, bool secondSet) {
    if (!validLfo(lfo)) return false;
    // A random shape draws its curves (and the shared random numbers) whether or not it is heard.
    const int shape = readLfoSettings(lfo).shape;
    if (shape == kLfoShapeRandom || shape == kLfoShapeRandomFlat) return true;
    for (int set = 0; set < (secondSet ? 2 : 1); ++set)
        for (int d = 0; d < kNumModDestinations; ++d)
            // The matrix's own test of an amount that adds nothing.
            if (static_cast<double>(heardPlain(kMod11 + kNumModDestinations * lfo + d +
                                               set * (kPitchShift_b - kPitchShift))) *
                        0.01 !=
                0.0)
                return true;
    for (int other = 0; other < kNumLfos; ++other) {
        if (other == lfo) continue;
        const int type = plainInt(heardPlain(kRetriggerType1 + kLfoParameterStride * other));
        const int top = topCode(other, lfo);
        if (type == top || type == top + 1) return true;
    }
    return false;
}

void Plug::randomizeLfoCurve(int lfo, bool flat) {
    if (!validLfo(lfo)) return;
    char text[kRandomCurveTextCapacity];
    const int length = makeRandomCurveText(flat, text, kRandomCurveTextCapacity);
    const auto lock = lockCurves();
    curves_[static_cast<std::size_t>(lfo)].fromText({text, static_cast<std::size_t>(length)});
}

void Plug::followEnvelope(int frames, double* buffer) {
    if (buffer == nullptr || frames <= 0) return;
    envelopeFollower_.process(buffer, frames);
    const int index = envelopeWriteIndex_.load(std::memory_order_relaxed);
    envelopeWriteIndex_.store(pushEnvelopeHistory(index, buffer, envelopeHistory_.data(), frames),
                              std::memory_order_relaxed);
}

void Plug::followEnvelopeAndFinishLfos(int frames, double* envelope,
                                       double* const lfoBuffers[kNumLfos]) {
    if (envelope == nullptr || frames <= 0) return;
    bool allPending = true;
    for (int lfo = 0; lfo < kNumLfos; ++lfo)
        allPending = allPending && lfoBuffers[lfo] != nullptr &&
                     lfos_[static_cast<std::size_t>(lfo)].smoothingIsPending();
    if (!allPending) {
        for (int lfo = 0; lfo < kNumLfos; ++lfo)
            if (lfoBuffers[lfo] != nullptr)
                lfos_[static_cast<std::size_t>(lfo)].finishBlock(lfoBuffers[lfo], frames);
        followEnvelope(frames, envelope);
        return;
    }
    // Four serial filters, each waiting on its own previous sample: side by side they overlap.
    // The loop works on copies that nothing else sees, so they stay in registers.
    const EnvelopeRun started = envelopeFollower_.begin();
    EnvelopeRun run = started;
    LfoSmoother s0 = lfos_[0].pendingSmoother();
    LfoSmoother s1 = lfos_[1].pendingSmoother();
    LfoSmoother s2 = lfos_[2].pendingSmoother();
    double* const b0 = lfoBuffers[0];
    double* const b1 = lfoBuffers[1];
    double* const b2 = lfoBuffers[2];
    for (int k = 0; k < frames; ++k) {
        envelope[k] = run.next(envelope[k]);
        b0[k] = s0.next(b0[k]);
        b1[k] = s1.next(b1[k]);
        b2[k] = s2.next(b2[k]);
    }
    const EnvelopeRun finished = run;
    const LfoSmoother f0 = s0, f1 = s1, f2 = s2;
    envelopeFollower_.end(finished);
    lfos_[0].storeSmoothed(f0);
    lfos_[1].storeSmoothed(f1);
    lfos_[2].storeSmoothed(f2);
    const int index = envelopeWriteIndex_.load(std::memory_order_relaxed);
    envelopeWriteIndex_.store(pushEnvelopeHistory(index, envelope, envelopeHistory_.data(), frames),
                              std::memory_order_relaxed);
}

void Plug::updateModulationSources() {
    const double sr = getSampleRate();
    for (int lfo = 0; lfo < kNumLfos; ++lfo) {
        const auto L = static_cast<std::size_t>(lfo);
        lfos_[L].setSmoothing(getParameterPlain(kSmooth1 + kLfoParameterStride * lfo), sr);
    }
    EnvelopeSettings e;
    e.lowPassHz = getParameterPlain(kEnvLPF);
    e.attackMs = getParameterPlain(kEnvAttack);
    e.releaseMs = getParameterPlain(kEnvRelease);
    e.thresholdDb = getParameterPlain(kEnvThresh);
    e.scaleDb = getParameterPlain(kEnvScale);
    envelopeFollower_.setSettings(e, sr);
}

void Plug::publishEditedCurves() {
    const auto lock = lockCurves();
    for (int lfo = 0; lfo < kNumLfos; ++lfo) {
        const auto L = static_cast<std::size_t>(lfo);
        if (!curves_[L].needsRender) continue;
        (void)audioCurves_[L].take();  // older than the edit
        curves_[L].needsRender = false;
        lfos_[L].publishCurve(curves_[L]);
    }
}

bool Plug::collectAudioCurves() {
    const auto lock = lockCurves();
    bool taken = false;
    for (int lfo = 0; lfo < kNumLfos; ++lfo) {
        const auto L = static_cast<std::size_t>(lfo);
        if (curves_[L].needsRender)
            continue;  // the edit is newer; publishEditedCurves drops this one
        if (const BezierCurve* made = audioCurves_[L].take()) {
            curves_[L] = *made;
            curves_[L].needsRender = false;
            curves_[L].changed = true;
            taken = true;
        }
    }
    if (taken) curveChangedFlag_.store(true, std::memory_order_relaxed);
    return taken;
}

void Plug::resetModulationSources() {
    const auto lock = lockCurves();
    collectAudioCurves();
    for (int lfo = 0; lfo < kNumLfos; ++lfo) {
        const auto L = static_cast<std::size_t>(lfo);
        lfos_[L].reset(curves_[L]);
        retriggerRequests_[L].store(false, std::memory_order_relaxed);
        lfoDisplayPositions_[L].store(0.0f, std::memory_order_relaxed);
    }
    envelopeFollower_.reset();
    curveChangedFlag_.store(true, std::memory_order_relaxed);
}
