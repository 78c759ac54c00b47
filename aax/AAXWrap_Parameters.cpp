#include "aax/AAXWrap_Parameters.h"

#include <cstring>
#include <new>

#include "core/ParameterIds.h"
#include "core/ParameterTable.h"
#include "dsp/Plug.h"
#include "platform/aax/AAXRender.h"

namespace {

constexpr int32_t kContinuousSteps = 1000;
constexpr char kEffectChunkName[] = "Plugin Chunk";
constexpr int32_t kEffectChunkVersion = 1;

AAXWrap_Parameters* wrapperOf(AEffect* effect) {
    return effect ? static_cast<AAXWrap_Parameters*>(effect->user) : nullptr;
}

}  // namespace

void AAXWrap_ParameterIdentifier(int index, bool stepped, char (&identifier)[5]) {
    identifier[0] = static_cast<char>(0x20 + index);
    identifier[1] = 'd';
    identifier[2] = stepped ? 'd' : 'l';
    identifier[3] = ' ';
    identifier[4] = '\0';
}

// ---------------------------------------------------------------------------- display delegate

AAXWrap_DisplayDelegate* AAXWrap_DisplayDelegate::Clone() const {
    return new AAXWrap_DisplayDelegate(effect_, index_);
}

bool AAXWrap_DisplayDelegate::ValueToString(float value, int32_t maxChars,
                                            AAX_CString* text) const {
    if (!ValueToString(value, text)) return false;
    text->Truncate(maxChars < 0 ? 0u : static_cast<uint32_t>(maxChars));
    return true;
}

bool AAXWrap_DisplayDelegate::ValueToString(float value, AAX_CString* text) const {
    if (text == nullptr || effect_ == nullptr) return false;
    char buffer[kDisplayTextSize] = {};
    effect_->getParameterDisplayAt(index_, value, buffer, false);
    buffer[kDisplayTextSize - 1] = '\0';
    text->Set(buffer);
    return true;
}

bool AAXWrap_DisplayDelegate::StringToValue(const AAX_CString&, float*) const { return false; }

// ---------------------------------------------------------------------------- host callback

VstIntPtr AAXWrap_AudioMaster(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr, void*,
                              float opt) {
    AAXWrap_Parameters* wrapper = wrapperOf(effect);
    if (wrapper == nullptr) return 0;  // during the effect's construction
    switch (opcode) {
        case audioMasterIOChanged:
            if (AAX_IController* controller = wrapper->Controller())
                controller->SetSignalLatency(effect->initialDelay);
            return 0;
        case audioMasterGetTime: return reinterpret_cast<VstIntPtr>(&wrapper->getTimeInfo());
        case audioMasterAutomate:
        case audioMasterBeginEdit:
        case audioMasterEndEdit: {
            // Effect parameters only: the editor's tags and the master bypass's index reach nothing.
            if (index < 0 || index >= kNumParams) return 0;
            const AAX_IParameter* parameter = wrapper->ParameterManager().GetParameter(index);
            if (parameter == nullptr) return 0;  // before initialisation
            const AAX_CParamID identifier = parameter->Identifier();
            if (opcode == audioMasterAutomate)
                wrapper->SetParameterNormalizedValue(identifier, static_cast<double>(opt));
            else if (opcode == audioMasterBeginEdit)
                wrapper->TouchParameter(identifier);
            else
                wrapper->ReleaseParameter(identifier);
            return 0;
        }
        default: return 0;
    }
}

// ---------------------------------------------------------------------------- effect parameters

// The host's calls below catch what the effect may throw (it allocates while it builds and loads
// state): no exception crosses into the host, and each answers a failure instead.

AAX_IUnknown* AAXWrap_Parameters::Create() try {
    auto* object = new (std::nothrow) AAXWrap_Parameters;
    if (object == nullptr) return nullptr;
    if (object->effect_ == nullptr) {
        object->Release();
        return nullptr;
    }
    return object;
} catch (...) {
    return nullptr;  // the half-made object was destroyed on the way out
}

AAXWrap_Parameters::AAXWrap_Parameters() {
    effect_.reset(createEffectInstance(AAXWrap_AudioMaster));
    if (effect_ == nullptr) return;
    // From now on the effect's host requests are served.
    effect_->getAeffect()->user = this;
    effectCanBypass_ = effect_->canDo("bypass") == 1;
    effectWantsEvents_ = effect_->canDo("receiveVstEvents") == 1;
}

AAXWrap_Parameters::~AAXWrap_Parameters() {
    if (effect_) effect_->close();
}

AAX_CTypeID AAXWrap_Parameters::getEffectChunkID() const {
    return effect_ ? static_cast<AAX_CTypeID>(effect_->getAeffect()->uniqueID) : 0;
}

AAX_Result AAXWrap_Parameters::EffectInit() try {
    if (effect_ == nullptr) return AAX_ERROR_NULL_OBJECT;
    AAX_IController* controller = Controller();
    AAX_CSampleRate rate = 0;
    if (controller->GetSampleRate(&rate) == AAX_SUCCESS) effect_->setSampleRate(rate);
    AAX_EStemFormat stem = AAX_eStemFormat_None;
    if (controller->GetOutputStemFormat(&stem) == AAX_SUCCESS && AAX_StemChannelCount(stem) > 0)
        stemChannels_.store(AAX_StemChannelCount(stem), std::memory_order_relaxed);
    effect_->resume();

    for (int i = 0; i < kNumParams; ++i) {
        char name[kDisplayTextSize] = {};
        effect_->getParameterName(i, name);
        name[kDisplayTextSize - 1] = '\0';
        const int steps = effect_->getParameterStepCount(i);
        const bool stepped = steps != 0;
        char identifier[5];
        AAXWrap_ParameterIdentifier(i, stepped, identifier);
        auto* parameter = new (std::nothrow)
                AAX_CParameter<float>(identifier, AAX_CString(name), effect_->getParameter(i),
                                      AAX_CLinearTaperDelegate<float>(0.0f, 1.0f),
                                      AAXWrap_DisplayDelegate(effect_.get(), i), true);
        if (parameter == nullptr) return AAX_ERROR_NULL_OBJECT;
        parameter->SetNumberOfSteps(
                static_cast<uint32_t>(stepped ? (steps == 1 ? 2 : steps) : kContinuousSteps));
        if (stepped) parameter->SetType(AAX_eParameterType_Discrete);
        mParameterManager.AddParameter(parameter);
    }

    AAX_CString bypassID;
    GetMasterBypassParameter(&bypassID);
    auto* bypass = new (std::nothrow) AAX_CParameter<bool>(
            bypassID.Get(), AAX_CString("Master Bypass"), false, AAX_CBinaryTaperDelegate<bool>(),
            AAX_CBinaryDisplayDelegate<bool>("bypass", "on"), true);
    if (bypass == nullptr) return AAX_ERROR_NULL_OBJECT;
    bypass->SetNumberOfSteps(2);
    bypass->SetType(AAX_eParameterType_Discrete);
    bypassParameter_ = bypass;
    mParameterManager.AddParameter(bypass);
    return AAX_SUCCESS;
} catch (...) {
    return AAX_ERROR_NULL_OBJECT;
}

AAX_Result AAXWrap_Parameters::GetParameterValueInfo(AAX_CParamID, int32_t, int32_t* value) const {
    if (value) *value = 0;
    return AAX_ERROR_UNIMPLEMENTED;
}

AAX_Result AAXWrap_Parameters::UpdateParameterNormalizedValue(AAX_CParamID identifier,
                                                              double normalized,
                                                              AAX_EUpdateSource) try {
    AAX_IParameter* parameter = mParameterManager.GetParameterByID(identifier);
    if (parameter == nullptr) return AAX_ERROR_UNKNOWN_PARAMETER;
    if (!parameter->UpdateNormalizedValue(normalized)) return AAX_ERROR_BAD_VALUE;
    const AAX_Result result = mPacketDispatcher.SetDirty(identifier);
    const int32_t index = mParameterManager.GetParameterIndex(identifier);
    if (parameter == bypassParameter_) {
        bool on = false;
        parameter->GetValueAsBool(&on);
        bypass_.store(on, std::memory_order_relaxed);
        if (effectCanBypass_) effect_->setBypass(on);
    } else if (index >= 0 && index < kNumParams) {
        effect_->setParameter(index, static_cast<float>(parameter->GetNormalizedValue()));
    }
    mNumPlugInChanges.fetch_add(1, std::memory_order_relaxed);
    return result;
} catch (...) {
    return AAX_ERROR_NULL_OBJECT;
}

AAX_Result AAXWrap_Parameters::ResetFieldData(AAX_CFieldIndex field, void* data, uint32_t size) {
    if (field != kRenderField_PrivateData)
        return AAX_CEffectParameters::ResetFieldData(field, data, size);
    if (data == nullptr) return AAX_ERROR_NULL_ARGUMENT;
    if (size < sizeof(void*)) return AAX_ERROR_BAD_VALUE;
    std::memset(data, 0, size);
    void* self = this;
    std::memcpy(data, &self, sizeof self);
    return AAX_SUCCESS;
}

AAX_Result AAXWrap_Parameters::GetNumberOfChunks(int32_t* count) const {
    const AAX_Result result = AAX_CEffectParameters::GetNumberOfChunks(count);
    if (result == AAX_SUCCESS) ++*count;
    return result;
}

AAX_Result AAXWrap_Parameters::GetChunkIDFromIndex(int32_t index, AAX_CTypeID* chunkID) const {
    int32_t baseCount = 0;
    AAX_CEffectParameters::GetNumberOfChunks(&baseCount);
    if (index != baseCount) return AAX_CEffectParameters::GetChunkIDFromIndex(index, chunkID);
    if (chunkID == nullptr) return AAX_ERROR_NULL_ARGUMENT;
    *chunkID = getEffectChunkID();
    return AAX_SUCCESS;
}

AAX_Result AAXWrap_Parameters::GetChunkSize(AAX_CTypeID chunkID, uint32_t* size) try {
    if (effect_ == nullptr || chunkID != getEffectChunkID())
        return AAX_CEffectParameters::GetChunkSize(chunkID, size);
    if (size == nullptr) return AAX_ERROR_NULL_ARGUMENT;
    void* data = nullptr;
    const VstInt32 length = effect_->getChunk(&data, false);
    if (data == nullptr || length <= 0) {
        hasKeptChunk_ = false;
        return AAX_ERROR_NULL_OBJECT;
    }
    const auto* bytes = static_cast<const unsigned char*>(data);
    keptChunk_.assign(bytes, bytes + length);
    hasKeptChunk_ = true;
    *size = static_cast<uint32_t>(keptChunk_.size());
    return AAX_SUCCESS;
} catch (...) {
    hasKeptChunk_ = false;
    return AAX_ERROR_NULL_OBJECT;
}

AAX_Result AAXWrap_Parameters::GetChunk(AAX_CTypeID chunkID, AAX_SPlugInChunk* chunk) try {
    if (effect_ == nullptr || chunkID != getEffectChunkID())
        return AAX_CEffectParameters::GetChunk(chunkID, chunk);
    if (chunk == nullptr) return AAX_ERROR_NULL_ARGUMENT;
    if (!hasKeptChunk_) {
        uint32_t size = 0;
        const AAX_Result built = GetChunkSize(chunkID, &size);
        if (built != AAX_SUCCESS) return built;
    }
    hasKeptChunk_ = false;
    if (chunk->fData == nullptr || keptChunk_.size() > chunk->fSize) return AAX_ERROR_BAD_CHUNK;
    std::memcpy(chunk->fData, keptChunk_.data(), keptChunk_.size());
    chunk->fSize = static_cast<uint32_t>(keptChunk_.size());
    chunk->fChunkID = chunkID;
    chunk->fVersion = kEffectChunkVersion;
    chunk->SetName(kEffectChunkName);
    return AAX_SUCCESS;
} catch (...) {
    hasKeptChunk_ = false;
    return AAX_ERROR_NULL_OBJECT;
}

AAX_Result AAXWrap_Parameters::SetChunk(AAX_CTypeID chunkID, const AAX_SPlugInChunk* chunk) try {
    if (effect_ == nullptr || chunkID != getEffectChunkID())
        return AAX_CEffectParameters::SetChunk(chunkID, chunk);
    if (chunk == nullptr) return AAX_ERROR_NULL_ARGUMENT;
    if (chunk->fData == nullptr || chunk->fSize == 0 || chunk->fSize > 0x7FFFFFFFu)
        return AAX_ERROR_BAD_CHUNK;
    std::vector<unsigned char> copy(chunk->fData, chunk->fData + chunk->fSize);
    const VstInt32 loaded =
            effect_->setChunk(copy.data(), static_cast<VstInt32>(copy.size()), false);
    return loaded > 0 ? AAX_SUCCESS : AAX_ERROR_BAD_CHUNK;
} catch (...) {
    return AAX_ERROR_BAD_CHUNK;
}
