// The block process: host channels in, LFOs, preset sequencer, envelope, modulation matrix, the
// stereo routing through one or both strips, host channels out.
//
// Audio thread only. Nothing here allocates, locks, formats text or calls the editor: the
// scratch buffers were sized by resume and a longer block is processed in pieces; a program
// change of the sequencer applies its values here and leaves the host's and the editor's part
// to the instance timer (deliverSequencedProgram).

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "dsp/ModMatrix.h"
#include "dsp/Plug.h"
#include "platform/vst/AEffEditor.h"
#include "dsp/Random.h"

namespace {

// Positions of the scratch buffers.
enum Scratch : int {
    kScratchLeft = 0,
    kScratchRight = 1,
    kScratchLfo1 = 2,
    kScratchEnvelope = 5,
    kScratchDestinations = 6,  // nine, in ModDestination order
    kScratchDualLeft = 15,
    kScratchDualRight = 16
};

constexpr VstInt32 kTimeInfoWanted = kVstPpqPosValid | kVstTempoValid | kVstTimeSigValid;  // 0x2600

// The parameters of a set that give the nine destination bases, in ModDestination order.
constexpr int kBaseParameters[kNumModDestinations] = {
        kWetDry, kPitchShift, kDelay, kFeedback, kFreq, kQ, kGain, kFadeTime, kOutMix};
constexpr int kSetOffset = kPitchShift_b - kPitchShift;

// A host channel as doubles; a missing channel is silence, and so is a sample that is not a
// finite number (it would otherwise stay in the follower's and the strips' memories).
template <typename Sample>
void fromHost(const Sample* from, double* to, int n) {
    if (!from) {
        std::fill(to, to + n, 0.0);
        return;
    }
    for (int k = 0; k < n; ++k) {
        const double x = static_cast<double>(from[k]);
        to[k] = std::isfinite(x) ? x : 0.0;
    }
}

// A finite, normal (or zero) sample for the host.
inline float toHost(double x, float) {
    const float f = static_cast<float>(x);
    return std::fabs(f) >= FLT_MIN && std::fabs(f) <= FLT_MAX ? f : 0.0f;
}
inline double toHost(double x, double) {
    return std::fabs(x) >= DBL_MIN && std::fabs(x) <= DBL_MAX ? x : 0.0;
}

}  // namespace

void Plug::processBlock(float** inputs, float** outputs, int frames) {
    processAnyBlock(inputs, outputs, frames);
}

void Plug::processBlockDouble(double** inputs, double** outputs, int frames) {
    processAnyBlock(inputs, outputs, frames);
}

template <typename Sample>
void Plug::processAnyBlock(Sample** inputs, Sample** outputs, int frames) {
    if (frames <= 0 || !outputs) return;
    Sample* out[2] = {outputs[0], outputs[1]};
    const Sample* in[4] = {};
    if (inputs)
        for (int c = 0; c < 4; ++c) in[c] = inputs[c];
    const bool mono = out[1] == nullptr;
    for (int c = 0; c < 2; ++c)
        if (in[c] && out[c] && in[c] != out[c])
            std::memmove(out[c], in[c], sizeof(Sample) * static_cast<std::size_t>(frames));

    // A program change asked for since the last block starts its fade-out here, in the sound of
    // the last block: its mode, bypass and parameter values.
    bool changing = changeRequest_.load(std::memory_order_acquire);
    if (!changing && changeFade_ != ChangeFade::out) changing = !refreshSoundingValues();
    if (changing && changeFade_ != ChangeFade::out) startChangeFade();
    // The block's view of the mode and the bypass, so that its encode and decode match.
    bool bypass = lastBypass_;
    StereoMode mode = lastMode_;
    if (changeFade_ != ChangeFade::out) {
        bypass = bypassFlag_.load(std::memory_order_relaxed);
        mode = getStereoMode();
    }
    lastBypass_ = bypass;
    lastMode_ = mode;
    if (scratchCapacity_ <= 0 || (bypass && changeFade_ == ChangeFade::none)) return;

    const VstTimeInfo* hostTime = getTimeInfo(kTimeInfoWanted);
    VstTimeInfo pieceTime;
    for (int offset = 0; offset < frames;) {
        int n = std::min(frames - offset, scratchCapacity_);
        if (changeFade_ == ChangeFade::out) n = std::min(n, changeCount_);  // to the silent point
        if (bypass) {
            // The input passes, but for the fade of a program change into or out of the bypass.
            for (int k = 0; k < n; ++k) {
                const double gain = nextChangeGain();
                for (Sample* channel : out)
                    if (channel)
                        channel[offset + k] = static_cast<Sample>(channel[offset + k] * gain);
            }
        } else {
            const VstTimeInfo* time = hostTime;
            if (hostTime && offset > 0) {
                // Later pieces of a long block start later in the song while the transport plays.
                pieceTime = *hostTime;
                if (hostTime->flags & kVstTransportPlaying) {
                    const double tempo = hostTime->tempo;
                    const double rate = getSampleRate();
                    if ((hostTime->flags & kVstTempoValid) && tempo > 0.0 && std::isfinite(tempo))
                        pieceTime.ppqPos += offset * tempo / (60.0 * rate);
                    pieceTime.samplePos += offset;
                }
                time = &pieceTime;
            }
            // The piece's channels: scratch left and right carry the main pair.
            double* left = scratchBuffers_[kScratchLeft].get();
            double* right = scratchBuffers_[kScratchRight].get();
            fromHost(out[0] ? out[0] + offset : nullptr, left, n);
            fromHost(out[1] ? out[1] + offset : nullptr, right, n);
            // Mono: input [1] is the side-chain; stereo: inputs [2] and [3].
            const Sample* side[3] = {};
            if (mono) {
                side[0] = in[1] ? in[1] + offset : nullptr;
            } else {
                side[1] = in[2] ? in[2] + offset : nullptr;
                side[2] = in[3] ? in[3] + offset : nullptr;
            }
            n = processPiece(side, n, time, mode, mono);
            applyChangeFade(left, right, n);
            for (int c = 0; c < 2; ++c)
                if (out[c]) {
                    const double* from =
                            scratchBuffers_[c == 0 ? kScratchLeft : kScratchRight].get();
                    Sample* to = out[c] + offset;
                    for (int k = 0; k < n; ++k) to[k] = toHost(from[k], Sample{});
                }
            soundedSinceResume_ = true;
        }
        offset += n;
        if (changeFade_ == ChangeFade::out && changeCount_ == 0) {
            // The rest of the block in the new program.
            finishChangeFadeOut();
            bypass = bypassFlag_.load(std::memory_order_relaxed);
            mode = getStereoMode();
            lastBypass_ = bypass;
            lastMode_ = mode;
        }
        if (bypass && changeFade_ == ChangeFade::none) return;  // the rest holds the input
    }
}

template void Plug::processAnyBlock<float>(float**, float**, int);
template void Plug::processAnyBlock<double>(double**, double**, int);

template <typename Sample>
int Plug::processPiece(const Sample* const side[3], int n, const VstTimeInfo* time, StereoMode mode,
                       bool mono) {
    auto plain = [this](int index) { return static_cast<double>(heardPlain(index)); };
    auto normalized = [this](int index) { return static_cast<double>(heardNormalized(index)); };
    double* left = scratchBuffers_[kScratchLeft].get();
    double* right = scratchBuffers_[kScratchRight].get();
    const double sampleRate = getSampleRate();

    // The sequencer and the LFOs, with a time info only. A step of the sequencer starts the fade
    // of its program change, which this piece then runs up to its silent point.
    // An LFO nobody hears only moves on (its buffer is left out of the smoothing below and the
    // matrix does not read it).
    double tempo = 120.0;
    const bool secondSet = mode != kStereoModeStereo && (!mono || mode == kStereoModeDual);
    bool heard[kNumLfos] = {};
    if (time) {
        runSequencer(*time, n);
        for (int lfo = 0; lfo < kNumLfos; ++lfo) {
            heard[lfo] = lfoIsHeard(lfo, secondSet);
            playLfo(lfo, *time, heard[lfo] ? scratchBuffers_[kScratchLfo1 + lfo].get() : nullptr,
                    n);
        }
        if ((time->flags & kVstTempoValid) && time->tempo > 0.0 && std::isfinite(time->tempo))
            tempo = time->tempo;
    }

    // Envelope input by kEnvSource.
    double* envelope = scratchBuffers_[kScratchEnvelope].get();
    const auto source = static_cast<EnvelopeSource>(static_cast<int>(plain(kEnvSource)));
    if (source == kEnvelopeSourceExternal)
        std::fill(envelope, envelope + n, 0.0);
    else if (mono)
        std::copy(left, left + n, envelope);
    else
        for (int k = 0; k < n; ++k) envelope[k] = left[k] + right[k];
    if (source != kEnvelopeSourceInternal)
        for (int c = 0; c < 3; ++c)
            if (const Sample* s = side[c])
                for (int k = 0; k < n; ++k) {
                    const double x = static_cast<double>(s[k]);
                    envelope[k] += std::isfinite(x) ? x : 0.0;
                }
    double* lfoBuffers[kNumLfos] = {};
    for (int lfo = 0; lfo < kNumLfos; ++lfo)
        if (heard[lfo]) lfoBuffers[lfo] = scratchBuffers_[kScratchLfo1 + lfo].get();
    followEnvelopeAndFinishLfos(n, envelope, lfoBuffers);

    // The modulation sources and the nine destination buffers.
    const double* sources[kNumModSources] = {scratchBuffers_[kScratchLfo1].get(),
                                             scratchBuffers_[kScratchLfo1 + 1].get(),
                                             scratchBuffers_[kScratchLfo1 + 2].get(), envelope};
    double* destinations[kNumModDestinations];
    for (int d = 0; d < kNumModDestinations; ++d)
        destinations[d] = scratchBuffers_[kScratchDestinations + d].get();

    const bool midi = plain(kMIDIEnable) != 0.0;
    const double midiShift = (pitchBend_.load(std::memory_order_relaxed) / 8192.0 - 1.0) +
                             noteShift_.load(std::memory_order_relaxed) / 24.0;
    const double latencySeconds = Shifter::kLatency / sampleRate;
    auto runMatrix = [&](int set) {
        const int offset = set * kSetOffset;
        double base[kNumModDestinations];
        for (int d = 0; d < kNumModDestinations; ++d)
            base[d] = normalized(kBaseParameters[d] + offset);
        base[kModWetDry] = plain(kWetDry + offset) * 0.01;
        base[kModShift] = plain(kPitchShift + offset) * 0.005;
        base[kModDelay] = plain(kDelay + offset) * 0.001;
        if (midi) base[kModShift] += midiShift;
        const int synch = set == 0 ? kDelaySynch : kDelaySynch_b;
        const int synchTime = set == 0 ? kDelaySynchTime : kDelaySynchTime_b;
        if (plain(synch) != 0.0) {
            const float seconds = noteLengthSeconds(static_cast<int>(plain(synchTime)),
                                                    static_cast<float>(tempo));
            base[kModDelay] = seconds;
            syncedDelayTimes_[static_cast<std::size_t>(set)].store(seconds,
                                                                   std::memory_order_relaxed);
        }
        base[kModDelay] -= latencySeconds;
        double amounts[kNumModSources][kNumModDestinations];
        for (int s = 0; s < kNumModSources; ++s)
            for (int d = 0; d < kNumModDestinations; ++d)
                amounts[s][d] = plain(kMod11 + 9 * s + d + offset);
        float display[kNumModDestinations];
        renderModulation(base, amounts, sources, destinations, n, display);
        for (int d = 0; d < kNumModDestinations; ++d)
            modDisplayValues_[static_cast<std::size_t>(set * kNumModDestinations + d)].store(
                    display[d], std::memory_order_relaxed);
        if (plain(kPitchLock + offset) != 0.0) quantizeShiftToSemitones(destinations[kModShift], n);
    };
    auto runStrip = [&](int set, ChannelPair pair) {
        strips_[set]->process(pair, n, destinations[kModShift], destinations[kModWetDry],
                              destinations[kModDelay], destinations[kModFeedback],
                              destinations[kModFreq], destinations[kModQ], destinations[kModGain],
                              destinations[kModSmoothing], destinations[kModOutputMix]);
    };

    // Set 1 and strip 1.
    runMatrix(0);
    if (mode == kStereoModeMS)
        for (int k = 0; k < n; ++k) {
            const double l = left[k], r = right[k];
            left[k] = l + r;
            right[k] = l - r;
        }
    double* dualLeft = scratchBuffers_[kScratchDualLeft].get();
    double* dualRight = scratchBuffers_[kScratchDualRight].get();
    if (mode == kStereoModeDual) {
        std::copy(left, left + n, dualLeft);
        std::copy(right, right + n, dualRight);
        runStrip(0, {dualLeft, mono ? nullptr : dualRight});
    } else {
        runStrip(0,
                 {left, mode == kStereoModeLR || mode == kStereoModeMS || mono ? nullptr : right});
    }

    // Set 2 and strip 2.
    if (secondSet) {
        runMatrix(1);
        if (mode == kStereoModeDual)
            runStrip(1, {left, right});
        else
            runStrip(1, {right, nullptr});
    }

    // Decoding. The strips hold their outputs within the limit, so the averages stay within it;
    // mono "M+S" also passes half of the raw input, which is held here.
    if (mode == kStereoModeMS) {
        constexpr double kLimit = Shifter::kOutputLimit;
        for (int k = 0; k < n; ++k) {
            const double m = left[k], s = right[k];
            left[k] = std::clamp(0.5 * m + 0.5 * s, -kLimit, kLimit);
            right[k] = std::clamp(0.5 * m - 0.5 * s, -kLimit, kLimit);
        }
    } else if (mode == kStereoModeDual) {
        for (int k = 0; k < n; ++k) {
            left[k] = 0.5 * (dualLeft[k] + left[k]);
            right[k] = 0.5 * (dualRight[k] + right[k]);
        }
    }
    return n;
}

template int Plug::processPiece<float>(const float* const[3], int, const VstTimeInfo*, StereoMode,
                                       bool);
template int Plug::processPiece<double>(const double* const[3], int, const VstTimeInfo*, StereoMode,
                                        bool);

void Plug::runSequencer(const VstTimeInfo& time, int& n) {
    const ParameterTable& table = *workingTable_;
    auto plain = [&table](int index) { return table[static_cast<std::size_t>(index)].getPlain(); };
    if (plain(kPresetSequence) == 0.0f ||
        (time.flags & (kVstTempoValid | kVstPpqPosValid)) != (kVstTempoValid | kVstPpqPosValid)) {
        sequencer_.reset();
        return;
    }
    const double tempo = time.tempo > 0.0 && std::isfinite(time.tempo) ? time.tempo : 120.0;
    const double samplesPerBeat = getSampleRate() * 60.0 / tempo;
    const double period = PresetSequencer::periodBeats(static_cast<int>(plain(kSequenceRate)),
                                                       static_cast<int>(plain(kSequenceRateDot)));
    if (!sequencer_.stepDue(time.ppqPos, samplesPerBeat, n, period)) return;
    int count = 0;
    while (count < kNumPrograms && !programs_[static_cast<std::size_t>(count)].isEmpty()) ++count;
    const bool random = plain(kSequenceRandom) != 0.0f;
    const double r = random ? randomUniform() : 0.0;
    const int next = PresetSequencer::nextProgram(getProgram(), count, random, r);
    if (next < 0 || next >= kNumPrograms) return;
    pendingProgram_ = next;
    startChangeFade();
    if (changeFade_ == ChangeFade::out && changeCount_ < n) {
        n = changeCount_;
        sequencer_.endBlockAfter(n, samplesPerBeat);
    }
}

void Plug::applySequencedProgram(int n) {
    if (n < 0 || n >= kNumPrograms) return;
    setCurrentProgram(n);
    const ProgramRecord& program = programs_[static_cast<std::size_t>(n)];
    ABSlot* slot = getABSlot(currentABSlot_);
    for (int i = 0; i < kNumProgramParams; ++i) {
        const float value = std::clamp(program.getValue(i), 0.0f, 1.0f);
        ParameterRecord& record = (*workingTable_)[static_cast<std::size_t>(i)];
        if (record.getNormalized() != value)
            sequencedChanges_[static_cast<std::size_t>(i / 64)].fetch_or(
                    std::uint64_t{1} << (i % 64), std::memory_order_relaxed);
        record.setNormalized(value);
        if (slot) slot->setValue(i, value);
        record.setPlain(normalizedToPlain(i, value));
    }
    // What setting kRetrigger1..3 does, as every program change sets them (the strips restart at
    // the silent point this runs at).
    for (auto& r : retriggerRequests_) r.store(true, std::memory_order_relaxed);
    // Program n's curves play from the next block and go to the UI side whole. A text that is
    // empty, or that a load kept replacing all the while, leaves that LFO's curve as it is.
    const ProgramExtras& x = extras_[static_cast<std::size_t>(n)];
    for (int lfo = 0; lfo < kNumLfos; ++lfo) {
        const auto L = static_cast<std::size_t>(lfo);
        const int length = x.copyCurveText(lfo, sequencedCurveText_, kCurveTextCapacity);
        if (length < 0) continue;
        BezierCurve& curve = audioCurves_[L].writeSlot();
        if (!curve.fromText({sequencedCurveText_, static_cast<std::size_t>(length)})) continue;
        lfos_[L].playCurve(curve);
        audioCurves_[L].publish();
    }
    applySignalSettings();
    sequencedProgram_.store(n, std::memory_order_release);
}

void Plug::beginProgramChange() {
    for (auto& strip : strips_)
        if (strip) strip->holdSettings();
    // Stored before the table is written; refreshSoundingValues checks for it after reading
    // the table, so that a change caught in the middle keeps the values from before. (Without a
    // lock a change that starts within the same moment may still let a value through a block
    // early; nothing else depends on it.)
    changeRequest_.store(true, std::memory_order_seq_cst);
}

void Plug::startChangeFade() {
    changeSteps_ = strips_[0]->fadeSteps();
    if (!soundedSinceResume_) {
        // Nothing sounds that could click.
        finishChangeFadeOut();
        changeFade_ = ChangeFade::none;
        changeCount_ = changeSteps_;
        return;
    }
    if (changeFade_ == ChangeFade::none)
        changeCount_ = changeSteps_;
    else if (changeFade_ == ChangeFade::hold)
        changeCount_ = 0;
    changeCount_ = std::min(changeCount_, changeSteps_);  // a fade-in goes back from its gain
    changeFade_ = ChangeFade::out;
    for (auto& strip : strips_) strip->beginChangeFade();
    for (auto& lfo : lfos_) lfo.holdTable(true);
    if (changeCount_ == 0) finishChangeFadeOut();
}

void Plug::finishChangeFadeOut() {
    changeRequest_.store(false, std::memory_order_relaxed);
    if (pendingProgram_ >= 0) {
        const int n = pendingProgram_;
        pendingProgram_ = -1;
        applySequencedProgram(n);
    }
    for (auto& strip : strips_) strip->restartWithNewSettings();
    for (auto& lfo : lfos_) lfo.holdTable(false);
    refreshSoundingValues();
    changeFade_ = ChangeFade::hold;
    changeHold_ = Shifter::kLatency;  // the restarted strips are silent for their latency
    changeCount_ = 0;
}

bool Plug::refreshSoundingValues() {
    const ParameterTable& table = *workingTable_;
    for (int i = 0; i < kNumParams; ++i) {
        const ParameterRecord& record = table[static_cast<std::size_t>(i)];
        freshPlain_[static_cast<std::size_t>(i)] = record.getPlain();
        freshNormalized_[static_cast<std::size_t>(i)] = record.getNormalized();
    }
    if (changeRequest_.load(std::memory_order_seq_cst)) return false;
    heardPlain_ = freshPlain_;
    heardNormalized_ = freshNormalized_;
    return true;
}

float Plug::heardPlain(int index) {
    if (index < 0 || index >= kNumParams) return 0.0f;
    return changeFade_ == ChangeFade::out
                   ? heardPlain_[static_cast<std::size_t>(index)]
                   : (*workingTable_)[static_cast<std::size_t>(index)].getPlain();
}

float Plug::heardNormalized(int index) {
    if (index < 0 || index >= kNumParams) return 0.0f;
    return changeFade_ == ChangeFade::out
                   ? heardNormalized_[static_cast<std::size_t>(index)]
                   : (*workingTable_)[static_cast<std::size_t>(index)].getNormalized();
}

double Plug::nextChangeGain() {
    switch (changeFade_) {
        case ChangeFade::none: return 1.0;
        case ChangeFade::out:
            if (changeCount_ > 0) --changeCount_;
            return changeCount_ / static_cast<double>(changeSteps_);
        case ChangeFade::hold:
            if (changeHold_ > 0) {
                --changeHold_;
                return 0.0;
            }
            changeFade_ = ChangeFade::in;
            [[fallthrough]];
        case ChangeFade::in:
            if (++changeCount_ >= changeSteps_) {
                changeCount_ = changeSteps_;
                changeFade_ = ChangeFade::none;
                return 1.0;
            }
            return changeCount_ / static_cast<double>(changeSteps_);
    }
    return 1.0;
}

void Plug::applyChangeFade(double* left, double* right, int n) {
    if (changeFade_ == ChangeFade::none) return;
    for (int k = 0; k < n; ++k) {
        const double gain = nextChangeGain();
        left[k] *= gain;
        right[k] *= gain;
    }
}

void Plug::deliverSequencedProgram() {
    const int n = sequencedProgram_.exchange(-1, std::memory_order_acquire);
    if (n < 0 || n >= kNumPrograms) return;
    // The host hears of the values that changed: an unchanged kMode or kRetrigger echoed back by
    // the host would reset that strip or LFO once more.
    std::uint64_t changed[kSequencedChangeWords];
    for (int w = 0; w < kSequencedChangeWords; ++w)
        changed[w] = sequencedChanges_[static_cast<std::size_t>(w)].exchange(
                0, std::memory_order_relaxed);
    for (int i = 0; i < kNumProgramParams; ++i)
        if (changed[i / 64] & (std::uint64_t{1} << (i % 64)))
            callHost(audioMasterAutomate, i, 0, nullptr, PlugBase::getParameter(i));
    if (AEffEditor* e = getEditor())
        for (int i = 0; i < kNumProgramParams; ++i) e->setParameter(i, PlugBase::getParameter(i));
    if (EffectEditorInterface* e = getEditorInterface()) e->refreshFromEffect(n);
}
