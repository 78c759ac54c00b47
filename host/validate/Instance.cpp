#include "host/validate/Instance.h"

#include "aax/AAXWrap_Parameters.h"
#include "dsp/Plug.h"

namespace validate {

void MidiPackets::add(uint32_t offset, unsigned char status, unsigned char data1,
                      unsigned char data2) {
    if (mPackets.size() >= kCapacity) return;
    AAX_CMidiPacket p{};
    p.mTimestamp = offset;
    p.mLength = 3;
    p.mData[0] = status;
    p.mData[1] = data1;
    p.mData[2] = data2;
    mPackets.push_back(p);
}

Instance::Instance(host::Module& module, AAX_EStemFormat stem, float sampleRate, int maxFrames)
    : mChannels(AAX_StemChannelCount(stem)), mSampleRate(sampleRate) {
    const auto channels = static_cast<std::size_t>(mChannels);
    const auto frames = static_cast<std::size_t>(maxFrames);
    mIn.assign(channels, std::vector<float>(frames));
    mOut.assign(channels, std::vector<float>(frames));
    mSide.assign(frames, 0.0f);
    for (std::vector<float>& out : mOut) mOutPointers.push_back(out.data());
    setInPlace(false);
    try {
        mInstance = std::make_unique<host::Instance>(module, stem, sampleRate);
    } catch (const host::HostError& e) {
        mError = e.what();
        return;
    }
    mInstance->transport().playing = false;
    if (mInstance->privateData() == nullptr) {
        mError = "the instance has no private data";
        return;
    }
    AAX_IEffectParameters& p = mInstance->parameters();
    const int32_t count = mInstance->parameterCount();
    for (int32_t i = 0; i < count; ++i) mIds.push_back(mInstance->parameterID(i));
    AAX_CString bypass;
    p.GetMasterBypassParameter(&bypass);
    mBypassID = bypass.StdString();
    mEffectChunkID = host::effectChunkID(p);
}

Instance::~Instance() = default;

AAX_IEffectParameters* Instance::parameters() const {
    return mInstance ? &mInstance->parameters() : nullptr;
}

void Instance::setInPlace(bool inPlace) {
    mInPlace = inPlace;
    mInPointers.assign(static_cast<std::size_t>(mChannels), nullptr);
    for (int c = 0; c < mChannels; ++c) mInPointers[static_cast<std::size_t>(c)] = inputBuffer(c);
}

AAX_Result Instance::setParameter(int index, double normalized) {
    if (index < 0 || index >= numParameters()) return AAX_ERROR_BAD_INDEX;
    return parameters()->UpdateParameterNormalizedValue(
            mIds[static_cast<std::size_t>(index)].c_str(), normalized, AAX_eUpdateSource_Parameter);
}

double Instance::getParameter(int index) const {
    double value = -1.0;
    if (index >= 0 && index < numParameters())
        parameters()->GetParameterNormalizedValue(mIds[static_cast<std::size_t>(index)].c_str(),
                                                  &value);
    return value;
}

AudioEffectX* Instance::effect() const {
    if (!ok()) return nullptr;
    Plug* plug = static_cast<AAXWrap_Parameters*>(mInstance->privateData())->getEffect();
    return plug;
}

bool Instance::getChunk(std::vector<unsigned char>& bytes, AAX_CTypeID id) {
    return mInstance && mInstance->readChunk(id == 0 ? mEffectChunkID : id, bytes);
}

AAX_Result Instance::setChunk(const std::vector<unsigned char>& bytes, AAX_CTypeID id) {
    if (!mInstance) return AAX_ERROR_NOT_INITIALIZED;
    return mInstance->writeChunk(id == 0 ? mEffectChunkID : id, bytes);
}

void Instance::renderPrepared(int frames, bool sideChain) {
    if (!ok()) return;
    mInstance->process(mInPointers.data(), mOutPointers.data(), frames,
                       sideChain ? mSide.data() : nullptr, mMidi.packets());
    mMidi.clear();
    mInstance->transport().advance(frames, mSampleRate);
}

}  // namespace validate
