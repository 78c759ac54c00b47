#include "aax/AAXWrap_RenderAudio.h"

#include <algorithm>

#include "aax/AAXWrap_Parameters.h"
#include "dsp/Plug.h"

namespace {

// These bound the channel arrays on the stack; the effect's declared counts are clamped to them.
constexpr int kMaxInputs = 16;
constexpr int kMaxOutputs = 8;

void fillTimeInfo(const RenderContext& context, VstTimeInfo& info) {
    if (context.mSampleRate) info.sampleRate = *context.mSampleRate;
    if (context.mClock) info.nanoSeconds = static_cast<double>(*context.mClock);
    AAX_ITransport* transport = context.mTransport ? context.mTransport->GetTransport() : nullptr;
    if (transport == nullptr) return;  // the transport fields keep what they held
    double tempo = info.tempo;
    if (transport->GetCurrentTempo(&tempo) == AAX_SUCCESS) info.tempo = tempo;
    int32_t numerator = info.timeSigNumerator, denominator = info.timeSigDenominator;
    if (transport->GetCurrentMeter(&numerator, &denominator) == AAX_SUCCESS) {
        info.timeSigNumerator = numerator;
        info.timeSigDenominator = denominator;
    }
    bool playing = false, looping = false;
    int64_t loopStart = 0, loopEnd = 0, ticks = 0, sample = 0;
    transport->IsTransportPlaying(&playing);
    const bool loopKnown =
            transport->GetCurrentLoopPosition(&looping, &loopStart, &loopEnd) == AAX_SUCCESS;
    if (!loopKnown) looping = false;
    const bool ticksKnown = transport->GetCurrentTickPosition(&ticks) == AAX_SUCCESS;
    const bool sampleKnown = transport->GetCurrentNativeSampleLocation(&sample) == AAX_SUCCESS;

    info.flags = kVstNanosValid | kVstPpqPosValid | kVstTempoValid | kVstCyclePosValid |
                 kVstTimeSigValid;
    if (playing) info.flags |= kVstTransportPlaying;
    if (looping) info.flags |= kVstTransportCycleActive;
    const double perQuarter = static_cast<double>(AAX_TICKS_PER_QUARTER);
    if (ticksKnown) info.ppqPos = static_cast<double>(ticks) / perQuarter;
    if (loopKnown) {
        info.cycleStartPos = static_cast<double>(loopStart) / perQuarter;
        info.cycleEndPos = static_cast<double>(loopEnd) / perQuarter;
    }
    if (sampleKnown) info.samplePos = static_cast<double>(sample);
}

void sendMidi(AAX_IMIDINode* node, AudioEffect& effect) {
    const AAX_CMidiStream* stream = node->GetNodeBuffer();
    if (stream == nullptr || stream->mBuffer == nullptr) return;
    for (uint32_t i = 0; i < stream->mBufferSize; ++i) {
        const AAX_CMidiPacket& packet = stream->mBuffer[i];
        VstMidiEvent event;
        event.deltaFrames = static_cast<VstInt32>(packet.mTimestamp);
        event.flags = packet.mIsImmediate ? kVstMidiEventIsRealtime : 0;
        const uint32_t declared = packet.mLength;  // a packed field: read by value
        const uint32_t length = declared < 4 ? declared : 4;
        for (uint32_t b = 0; b < length; ++b) event.midiData[b] = packet.mData[b];
        VstEvents list;
        list.numEvents = 1;
        list.events[0] = reinterpret_cast<VstEvent*>(&event);
        effect.dispatcher(effProcessEvents, 0, 0, &list, 0.0f);
    }
}

// Zeroes the host's main output channels of one block.
void silenceOutputs(const RenderContext& context, int32_t stemChannels) {
    if (context.mOutputs == nullptr || context.mBufferLength == nullptr) return;
    const int32_t frames = *context.mBufferLength;
    if (frames <= 0) return;
    for (int32_t c = 0; c < std::clamp<int32_t>(stemChannels, 0, kMaxOutputs); ++c)
        if (float* out = context.mOutputs[c]) std::fill(out, out + frames, 0.0f);
}

}  // namespace

void AAXWrap_RenderInstance(const RenderContext& context, VstTimeInfo& timeInfo,
                            AudioEffect& effect, bool sendEvents, int32_t stemChannels) {
    fillTimeInfo(context, timeInfo);
    if (context.mMIDIIn && sendEvents) sendMidi(context.mMIDIIn, effect);

    if (context.mInputs == nullptr || context.mOutputs == nullptr ||
        context.mBufferLength == nullptr)
        return;
    const int32_t frames = *context.mBufferLength;
    if (frames <= 0) return;
    AEffect* record = effect.getAeffect();
    const int inputs = std::clamp<int>(record->numInputs, 0, kMaxInputs);
    const int outputs = std::clamp<int>(record->numOutputs, 0, kMaxOutputs);
    // The host's inputs: the stem's channels, then the side-chain slot.
    stemChannels = std::clamp<int32_t>(stemChannels, 0, kMaxOutputs);
    const int32_t hostInputs = stemChannels + 1;
    const int32_t sideChain = context.mSideChainChannel ? *context.mSideChainChannel : 0;
    float* const sideChannel =
            sideChain > 0 && sideChain < hostInputs ? context.mInputs[sideChain] : nullptr;

    // Channel slots the host did not provide stay null (a mono stem leaves the second pair empty).
    float* in[kMaxInputs] = {};
    float* out[kMaxOutputs] = {};
    for (int i = 0; i < std::min<int>(inputs, stemChannels); ++i) in[i] = context.mInputs[i];
    for (int i = 0; i < std::min<int>(outputs, stemChannels); ++i) out[i] = context.mOutputs[i];
    // The side-chain: a mono effect reads it in its second input (where a stereo effect has its
    // right channel); a stereo one in every input past the outputs (both of the side-chain pair).
    if (stemChannels == 1 && inputs > 1)
        in[1] = sideChannel;
    else if (inputs > outputs)
        for (int i = outputs; i < inputs; ++i) in[i] = sideChannel;
    if (record->processReplacing) record->processReplacing(record, in, out, frames);
}

void AAXWrap_RenderAudio(RenderContext* const instancesBegin[], const void* instancesEnd) {
    if (instancesBegin == nullptr) return;
    for (RenderContext* const* walk = instancesBegin;
         walk < static_cast<RenderContext* const*>(instancesEnd); ++walk) {
        const RenderContext* context = *walk;
        if (context == nullptr || context->mPrivateData == nullptr ||
            *context->mPrivateData == nullptr)
            continue;
        AAXWrap_Parameters& instance = *static_cast<AAXWrap_Parameters*>(*context->mPrivateData);
        // Nothing on this path is meant to throw; should anything, it stays here (the host is not
        // C++), the instance's block is silence and the others are still processed.
        try {
            if (Plug* effect = instance.getEffect())
                AAXWrap_RenderInstance(*context, instance.getTimeInfo(), *effect,
                                       instance.effectWantsEvents(), instance.getStemChannels());
        } catch (...) {
            silenceOutputs(*context, instance.getStemChannels());
        }
    }
}
