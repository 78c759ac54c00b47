#include "host/validate/Instance.h"

#include "aax/AAXWrap_Parameters.h"
#include "dsp/Plug.h"

namespace validate {

void MidiPackets::add(uint32_t offset, unsigned char status, unsigned char data1,
                      unsigned char data2) {
    if (packets_.size() >= kCapacity) return;
    AAX_CMidiPacket p{};
    p.mTimestamp = offset;
    p.mLength = 3;
    p.mData[0] = status;
    p.mData[1] = data1;
    p.mData[2] = data2;
    packets_.push_back(p);
}

Instance::Instance(host::Module& module, AAX_EStemFormat stem, float sampleRate, int maxFrames)
    : channels_(AAX_StemChannelCount(stem)), sampleRate_(sampleRate) {
    const auto channels = static_cast<std::size_t>(channels_);
    const auto frames = static_cast<std::size_t>(maxFrames);
    in_.assign(channels, std::vector<float>(frames));
    out_.assign(channels, std::vector<float>(frames));
    side_.assign(frames, 0.0f);
    for (std::vector<float>& out : out_) outPointers_.push_back(out.data());
    setInPlace(false);
    try {
        instance_ = std::make_unique<host::Instance>(module, stem, sampleRate);
    } catch (const host::HostError& e) {
        error_ = e.what();
        return;
    }
    instance_->transport().playing = false;
    if (instance_->privateData() == nullptr) {
        error_ = "the instance has no private data";
        return;
    }
    AAX_IEffectParameters& p = instance_->parameters();
    const int32_t count = instance_->parameterCount();
    for (int32_t i = 0; i < count; ++i) ids_.push_back(instance_->parameterID(i));
    AAX_CString bypass;
    p.GetMasterBypassParameter(&bypass);
    bypassID_ = bypass.StdString();
    effectChunkID_ = host::effectChunkID(p);
}

Instance::~Instance() = default;

AAX_IEffectParameters* Instance::parameters() const {
    return instance_ ? &instance_->parameters() : nullptr;
}

void Instance::setInPlace(bool inPlace) {
    inPlace_ = inPlace;
    inPointers_.assign(static_cast<std::size_t>(channels_), nullptr);
    for (int c = 0; c < channels_; ++c) inPointers_[static_cast<std::size_t>(c)] = inputBuffer(c);
}

AAX_Result Instance::setParameter(int index, double normalized) {
    if (index < 0 || index >= numParameters()) return AAX_ERROR_BAD_INDEX;
    return parameters()->UpdateParameterNormalizedValue(
            ids_[static_cast<std::size_t>(index)].c_str(), normalized, AAX_eUpdateSource_Parameter);
}

double Instance::getParameter(int index) const {
    double value = -1.0;
    if (index >= 0 && index < numParameters())
        parameters()->GetParameterNormalizedValue(ids_[static_cast<std::size_t>(index)].c_str(),
                                                  &value);
    return value;
}

AudioEffectX* Instance::effect() const {
    if (!ok()) return nullptr;
    Plug* plug = static_cast<AAXWrap_Parameters*>(instance_->privateData())->getEffect();
    return plug;
}

bool Instance::getChunk(std::vector<unsigned char>& bytes, AAX_CTypeID id) {
    return instance_ && instance_->readChunk(id == 0 ? effectChunkID_ : id, bytes);
}

AAX_Result Instance::setChunk(const std::vector<unsigned char>& bytes, AAX_CTypeID id) {
    if (!instance_) return AAX_ERROR_NOT_INITIALIZED;
    return instance_->writeChunk(id == 0 ? effectChunkID_ : id, bytes);
}

void Instance::renderPrepared(int frames, bool sideChain) {
    if (!ok()) return;
    instance_->process(inPointers_.data(), outPointers_.data(), frames,
                       sideChain ? side_.data() : nullptr, midi_.packets());
    midi_.clear();
    instance_->transport().advance(frames, sampleRate_);
}

}  // namespace validate
