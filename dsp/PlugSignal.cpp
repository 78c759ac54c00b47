// The signal side of the effect between blocks: resume, parametersChanged, the latency report
// and the MIDI input. The block itself is in PlugProcess.cpp, the LFOs and the follower in
// PlugLfo.cpp.

#include "dsp/Plug.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "dsp/ModMatrix.h"
#include "dsp/Shifter.h"

namespace {

constexpr int kSetOffset = kPitchShift_b - kPitchShift;

// MIDI notes that restart LFO 1, 2 and 3 when their retrigger type asks for it.
constexpr int kRetriggerNotes[kNumLfos] = {31, 33, 35};
constexpr int kRetriggerTypeOf[kNumLfos] = {kRetriggerType1, kRetriggerType2, kRetriggerType3};
constexpr int kRetriggerOnNoteOn = 5;
constexpr int kRetriggerOnNoteOff = 6;
// The transposition notes; note 60 is no shift.
constexpr int kLowestShiftNote = 36;
constexpr int kHighestShiftNote = 84;
constexpr int kUnshiftedNote = 60;

// The longest block the scratch buffers are sized for, whatever block size a host announces;
// longer blocks are processed in pieces.
constexpr int kScratchMaximumFrames = 1 << 16;

int truncated(float plain) { return truncatedInt(plain); }

int positiveModulo(int v, int m) {
    const int r = v % m;
    return r < 0 ? r + m : r;
}

}  // namespace

// Puts the signal side into its start state: scratch buffers at least as long as the host's
// blocks, LFOs, follower and displays at rest, MIDI neutral, both strips at the sample rate,
// then every derived value from the working table.
void Plug::resume() {
    wantEvents();
    preferencesChanged();
    for (auto& v : envelopeHistory_) v.store(0.0f, std::memory_order_relaxed);
    envelopeWriteIndex_.store(0, std::memory_order_relaxed);
    ensureScratchBuffers(
            std::clamp<int>(getBlockSize(), kScratchMinimumFrames, kScratchMaximumFrames));
    for (auto& buffer : scratchBuffers_)
        if (buffer) std::fill(buffer.get(), buffer.get() + scratchCapacity_, 0.0);
    for (auto& r : retriggerRequests_) r.store(false, std::memory_order_relaxed);
    for (auto& p : lfoDisplayPositions_) p.store(0.0f, std::memory_order_relaxed);
    noteShift_.store(0.0, std::memory_order_relaxed);
    pitchBend_.store(8192.0, std::memory_order_relaxed);
    curveChangedFlag_.store(true, std::memory_order_relaxed);
    resetModulationSources();
    for (auto& t : syncedDelayTimes_) t.store(0.0f, std::memory_order_relaxed);
    for (int set = 0; set < 2; ++set) {
        const int offset = set * kSetOffset;
        const float base[kNumModDestinations] = {getParameterPlain(kWetDry + offset) * 0.01f,
                                                 getParameterPlain(kPitchShift + offset) * 0.005f,
                                                 getParameterPlain(kDelay + offset) * 0.001f,
                                                 getParameter(kFeedback + offset),
                                                 getParameter(kFreq + offset),
                                                 getParameter(kQ + offset),
                                                 getParameter(kGain + offset),
                                                 getParameter(kFadeTime + offset),
                                                 getParameter(kOutMix + offset)};
        for (int d = 0; d < kNumModDestinations; ++d)
            modDisplayValues_[static_cast<std::size_t>(set * kNumModDestinations + d)].store(
                    modDisplayCurve(d, base[d]), std::memory_order_relaxed);
    }
    sequencer_.reset();
    changeRequest_.store(false, std::memory_order_relaxed);
    changeFade_ = ChangeFade::none;
    pendingProgram_ = -1;
    soundedSinceResume_ = false;
    lastBypass_ = false;
    for (auto& lfo : lfos_) lfo.holdTable(false);
    const int rate = static_cast<int>(getSampleRate());
    for (auto& strip : strips_)
        if (strip) strip->setSampleRate(rate);
    releaseLastChunk();
    wantEvents();
    parametersChanged(1);
    parametersChanged(0);
}

// Every derived value of the signal side and both strips' settings, from the working table, then
// the edited curves into their wave tables. Runs off the audio thread (the sequencer's program
// change on the audio thread calls applySignalSettings alone): each value is handed over as a
// single atomic store, each table whole.
void Plug::parametersChanged(int) {
    applySignalSettings();
    publishEditedCurves();
}

void Plug::applySignalSettings() {
    bypassFlag_.store(getParameterPlain(kBypass) != 0.0f, std::memory_order_relaxed);
    updateModulationSources();
    const int mode = std::clamp(truncated(getParameterPlain(kStereoMode)), +kStereoModeStereo,
                                +kStereoModeDual);
    stereoMode_.store(mode, std::memory_order_relaxed);
    if (!strips_[0] || !strips_[1]) return;
    const double rate = getSampleRate();
    for (auto& strip : strips_)
        strip->setGlobalParams(getParameter(kAliasing), getParameter(kDistortion),
                               getParameterPlain(kDelaySmooth) / rate);
    for (int set = 0; set < 2; ++set) {
        Shifter& strip = *strips_[set];
        const int offset = set * kSetOffset;
        const FilterSetting filter =
                filterSettingFor(truncated(getParameterPlain(kFiltType + offset)));
        strip.setFilterType(filter.eqType, filter.order);
        strip.setDelayMode(positiveModulo(truncated(getParameterPlain(kDelayMode + offset)), 3));
        const ShiftModeFlags flags = shiftModeFlags(truncated(getParameterPlain(kMode + offset)));
        strip.setModeFlags(flags.old, flags.rev, flags.sync, flags.geo, flags.semiSynch);
        strip.setSpliceScalar(spliceScalarFor(
                truncated(getParameterPlain(set == 0 ? kSpliceScalar : kSpliceScalar_b))));
        strip.setTopology(truncated(getParameterPlain(kTopology)),
                          truncated(getParameterPlain(kFXMixPoint)),
                          truncated(getParameterPlain(kGainPoint)));
    }
    strips_[1]->setInvertOutput(getParameterPlain(kDualPhase) != 0.0f && mode == kStereoModeDual);
}

// 0 while bypassed, else the strip's latency; the host hears of a change only.
void Plug::updateLatency() {
    const VstInt32 latency = bypassFlag_.load(std::memory_order_relaxed) ? 0 : Shifter::kLatency;
    if (latency == getAeffect()->initialDelay) return;
    setInitialDelay(latency);
    ioChanged();
}

// MIDI input, on the audio thread before the block: LFO retrigger notes, transposition notes
// (36..84, in semitones from note 60) and pitch bend.
VstInt32 Plug::processEvents(VstEvents* events) {
    if (!events) return 1;
    for (VstInt32 e = 0; e < events->numEvents; ++e) {
        const VstEvent* event = events->events[e];
        if (!event || event->type != kVstMidiType) continue;
        const auto* midi = reinterpret_cast<const VstMidiEvent*>(event);
        const int status = midi->midiData[0] & 0xF0;
        const int data1 = midi->midiData[1] & 0x7F;
        const int data2 = midi->midiData[2] & 0x7F;
        if (status == 0x80 || status == 0x90) {
            const bool on = status == 0x90 && data2 != 0;
            for (int lfo = 0; lfo < kNumLfos; ++lfo)
                if (data1 == kRetriggerNotes[lfo] &&
                    truncated(getParameterPlain(kRetriggerTypeOf[lfo])) ==
                            (on ? kRetriggerOnNoteOn : kRetriggerOnNoteOff))
                    retriggerRequests_[static_cast<std::size_t>(lfo)].store(
                            true, std::memory_order_relaxed);
            if (data1 >= kLowestShiftNote && data1 <= kHighestShiftNote) {
                const double x = data1 - kUnshiftedNote;
                if (on)
                    noteShift_.store(x, std::memory_order_relaxed);
                else if (noteShift_.load(std::memory_order_relaxed) == x)
                    noteShift_.store(0.0, std::memory_order_relaxed);
            }
        } else if (status == 0xE0) {
            pitchBend_.store(data2 * 128.0 + data1, std::memory_order_relaxed);
        }
    }
    return 1;
}
