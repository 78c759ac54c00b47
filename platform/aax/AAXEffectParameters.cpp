#include "platform/aax/AAXEffectParameters.h"

#include <cmath>
#include <cstring>
#include <optional>

// ---------------------------------------------------------------------------- packet dispatcher

AAX_Result AAX_CPacketDispatcher::RegisterPacket(AAX_CParamID identifier, AAX_CFieldIndex field,
                                                 Handler handler) {
    if (identifier == nullptr || !handler) return AAX_ERROR_NULL_ARGUMENT;
    mPackets.push_back({identifier, field, std::move(handler)});
    return AAX_SUCCESS;
}

AAX_Result AAX_CPacketDispatcher::SetDirty(AAX_CParamID identifier, bool dirty) {
    if (identifier == nullptr) return AAX_ERROR_NULL_ARGUMENT;
    for (Packet& p : mPackets)
        if (p.identifier == identifier) p.dirty = dirty;
    return AAX_SUCCESS;
}

bool AAX_CPacketDispatcher::IsDirty(AAX_CParamID identifier) const {
    if (identifier == nullptr) return false;
    for (const Packet& p : mPackets)
        if (p.dirty && p.identifier == identifier) return true;
    return false;
}

AAX_Result AAX_CPacketDispatcher::Dispatch(AAX_IController* controller) {
    AAX_Result result = AAX_SUCCESS;
    std::vector<unsigned char> bytes;
    for (Packet& p : mPackets) {
        if (!p.dirty) continue;
        p.dirty = false;
        bytes.clear();
        AAX_Result r = p.handler(p.identifier.c_str(), bytes);
        if (r == AAX_SUCCESS && controller)
            r = controller->PostPacket(p.field, bytes.data(), static_cast<uint32_t>(bytes.size()));
        if (r != AAX_SUCCESS && result == AAX_SUCCESS) result = r;
    }
    return result;
}

// ---------------------------------------------------------------------------- controls chunk format
// version (u32), count (u32), then per parameter: identifier length (u8, 1..255), identifier
// bytes, normalised value (IEEE double); last the CRC-32 (u32) of every byte before it, so that a
// copy damaged anywhere (a flipped bit in a value included) is refused. All numbers
// little-endian.

namespace {

// The parser accepts this number alone, so a change to the byte layout needs a new number, and
// chunks saved with the old one are then refused.
constexpr uint32_t kControlsChunkVersion = 2;

// CRC-32 (the polynomial 0xEDB88320, reflected, as zlib and PNG use it).
uint32_t crc32Of(const unsigned char* data, size_t size) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void putU32(std::vector<unsigned char>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

void putF64(std::vector<unsigned char>& out, double v) {
    uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<unsigned char>(bits >> (8 * i)));
}

struct Reader {
    const unsigned char* data;
    size_t size;
    size_t at = 0;

    bool u8(uint8_t& v) {
        if (size - at < 1) return false;
        v = data[at++];
        return true;
    }
    bool u32(uint32_t& v) {
        if (size - at < 4) return false;
        v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(data[at++]) << (8 * i);
        return true;
    }
    bool f64(double& v) {
        if (size - at < 8) return false;
        uint64_t bits = 0;
        for (int i = 0; i < 8; ++i) bits |= static_cast<uint64_t>(data[at++]) << (8 * i);
        std::memcpy(&v, &bits, sizeof v);
        return true;
    }
    bool text(size_t n, std::string& v) {
        if (size - at < n) return false;
        v.assign(reinterpret_cast<const char*>(data + at), n);
        at += n;
        return true;
    }
};

struct ControlValue {
    std::string identifier;
    double value;
};

std::optional<std::vector<ControlValue>> parseControlsChunk(const unsigned char* data,
                                                            size_t size) {
    if (data == nullptr || size < 4) return std::nullopt;
    uint32_t stored = 0;
    for (int i = 0; i < 4; ++i)
        stored |= static_cast<uint32_t>(data[size - 4 + static_cast<size_t>(i)]) << (8 * i);
    size -= 4;
    if (crc32Of(data, size) != stored) return std::nullopt;
    Reader r{data, size};
    uint32_t version = 0, count = 0;
    if (!r.u32(version) || version != kControlsChunkVersion || !r.u32(count)) return std::nullopt;
    if (count > (size - r.at) / 10) return std::nullopt;  // every entry takes at least 10 bytes
    std::vector<ControlValue> values;
    values.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t length = 0;
        ControlValue v;
        if (!r.u8(length) || length == 0 || !r.text(length, v.identifier) || !r.f64(v.value))
            return std::nullopt;
        if (v.identifier.find('\0') != std::string::npos || !std::isfinite(v.value) ||
            v.value < 0.0 || v.value > 1.0)
            return std::nullopt;
        values.push_back(std::move(v));
    }
    if (r.at != size) return std::nullopt;
    return values;
}

}  // namespace

// ---------------------------------------------------------------------------- effect parameters

AAX_CEffectParameters::AAX_CEffectParameters() = default;
AAX_CEffectParameters::~AAX_CEffectParameters() = default;

AAX_Result AAX_CEffectParameters::Initialize(AAX_IController* controller) {
    if (controller == nullptr) return AAX_ERROR_NULL_ARGUMENT;
    if (mController != nullptr) return AAX_ERROR_DUPLICATE;
    mController = controller;
    return EffectInit();
}

AAX_Result AAX_CEffectParameters::Uninitialize() {
    mParameterManager.RemoveAllParameters();
    mController = nullptr;
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::EffectInit() { return AAX_SUCCESS; }

AAX_Result AAX_CEffectParameters::GetNumberOfParameters(int32_t* count) const {
    if (count == nullptr) return AAX_ERROR_NULL_ARGUMENT;
    *count = mParameterManager.NumParameters();
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetMasterBypassParameter(AAX_CString* identifier) const {
    if (identifier == nullptr) return AAX_ERROR_NULL_ARGUMENT;
    identifier->Set(AAX_MASTER_BYPASS_ID);
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetParameterIndex(AAX_CParamID identifier, int32_t* index) const {
    if (index == nullptr) return AAX_ERROR_NULL_ARGUMENT;
    *index = mParameterManager.GetParameterIndex(identifier);
    return *index < 0 ? AAX_ERROR_UNKNOWN_PARAMETER : AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetParameterIDFromIndex(int32_t index,
                                                          AAX_CString* identifier) const {
    if (identifier == nullptr) return AAX_ERROR_NULL_ARGUMENT;
    const AAX_IParameter* p = mParameterManager.GetParameter(index);
    if (p == nullptr) return AAX_ERROR_BAD_INDEX;
    identifier->Set(p->Identifier());
    return AAX_SUCCESS;
}

#define AAX_FIND_PARAMETER(out)                                                                    \
    if ((out) == nullptr) return AAX_ERROR_NULL_ARGUMENT;                                          \
    const AAX_IParameter* p = mParameterManager.GetParameterByID(identifier);                      \
    if (p == nullptr) return AAX_ERROR_UNKNOWN_PARAMETER

AAX_Result AAX_CEffectParameters::GetParameterName(AAX_CParamID identifier,
                                                   AAX_CString* name) const {
    AAX_FIND_PARAMETER(name);
    *name = p->Name();
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetParameterIsAutomatable(AAX_CParamID identifier,
                                                            bool* automatable) const {
    AAX_FIND_PARAMETER(automatable);
    *automatable = p->Automatable();
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetParameterNumberOfSteps(AAX_CParamID identifier,
                                                            int32_t* steps) const {
    AAX_FIND_PARAMETER(steps);
    *steps = static_cast<int32_t>(p->GetNumberOfSteps());
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetParameterType(AAX_CParamID identifier,
                                                   AAX_EParameterType* type) const {
    AAX_FIND_PARAMETER(type);
    *type = p->GetType();
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetParameterDefaultNormalizedValue(AAX_CParamID identifier,
                                                                     double* value) const {
    AAX_FIND_PARAMETER(value);
    *value = p->GetNormalizedDefaultValue();
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetParameterNormalizedValue(AAX_CParamID identifier,
                                                              double* value) const {
    AAX_FIND_PARAMETER(value);
    *value = p->GetNormalizedValue();
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetParameterValueString(AAX_CParamID identifier, int32_t maxChars,
                                                          AAX_CString* text) const {
    AAX_FIND_PARAMETER(text);
    return p->GetValueString(maxChars, text) ? AAX_SUCCESS : AAX_ERROR_BAD_VALUE;
}

AAX_Result AAX_CEffectParameters::GetParameterStringFromValue(AAX_CParamID identifier,
                                                              double normalized, int32_t maxChars,
                                                              AAX_CString* text) const {
    AAX_FIND_PARAMETER(text);
    return p->GetStringFromNormalizedValue(normalized, maxChars, text) ? AAX_SUCCESS
                                                                       : AAX_ERROR_BAD_VALUE;
}

AAX_Result AAX_CEffectParameters::GetParameterValueFromString(AAX_CParamID identifier,
                                                              double* normalized,
                                                              const AAX_CString& text) const {
    AAX_FIND_PARAMETER(normalized);
    return p->GetNormalizedValueFromString(text, normalized) ? AAX_SUCCESS : AAX_ERROR_BAD_VALUE;
}

#undef AAX_FIND_PARAMETER

AAX_Result AAX_CEffectParameters::GetParameterValueInfo(AAX_CParamID, int32_t,
                                                        int32_t* value) const {
    if (value) *value = 0;
    return AAX_ERROR_UNIMPLEMENTED;
}

AAX_Result AAX_CEffectParameters::SetParameterNormalizedValue(AAX_CParamID identifier,
                                                              double normalized) {
    if (mParameterManager.GetParameterByID(identifier) == nullptr)
        return AAX_ERROR_UNKNOWN_PARAMETER;
    if (!std::isfinite(normalized)) return AAX_ERROR_BAD_VALUE;
    if (mController) return mController->PostSetValueRequest(identifier, normalized);
    return UpdateParameterNormalizedValue(identifier, normalized, AAX_eUpdateSource_Unspecified);
}

AAX_Result AAX_CEffectParameters::UpdateParameterNormalizedValue(AAX_CParamID identifier,
                                                                 double normalized,
                                                                 AAX_EUpdateSource) {
    AAX_IParameter* p = mParameterManager.GetParameterByID(identifier);
    if (p == nullptr) return AAX_ERROR_UNKNOWN_PARAMETER;
    if (!p->UpdateNormalizedValue(normalized)) return AAX_ERROR_BAD_VALUE;
    const AAX_Result result = mPacketDispatcher.SetDirty(identifier);
    mNumPlugInChanges.fetch_add(1, std::memory_order_relaxed);
    return result;
}

AAX_Result AAX_CEffectParameters::GetNumberOfChanges(int32_t* changes) const {
    if (changes == nullptr) return AAX_ERROR_NULL_ARGUMENT;
    *changes = mNumPlugInChanges.load(std::memory_order_relaxed);
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::ResetFieldData(AAX_CFieldIndex, void* data, uint32_t size) {
    if (data == nullptr) return size == 0 ? AAX_SUCCESS : AAX_ERROR_NULL_ARGUMENT;
    std::memset(data, 0, size);
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::TouchParameter(AAX_CParamID identifier) {
    if (mParameterManager.GetParameterByID(identifier) == nullptr)
        return AAX_ERROR_UNKNOWN_PARAMETER;
    return mController ? mController->TouchParameter(identifier) : AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::ReleaseParameter(AAX_CParamID identifier) {
    if (mParameterManager.GetParameterByID(identifier) == nullptr)
        return AAX_ERROR_UNKNOWN_PARAMETER;
    return mController ? mController->ReleaseParameter(identifier) : AAX_SUCCESS;
}

// ---------------------------------------------------------------------------- chunks

std::vector<unsigned char> AAX_CEffectParameters::ControlsChunk() const {
    std::vector<unsigned char> out;
    const int32_t n = mParameterManager.NumParameters();
    std::vector<const AAX_IParameter*> kept;
    for (int32_t i = 0; i < n; ++i) {
        const AAX_IParameter* p = mParameterManager.GetParameter(i);
        const size_t length = std::strlen(p->Identifier());
        if (length >= 1 && length <= 255) kept.push_back(p);  // longer identifiers cannot be stored
    }
    putU32(out, kControlsChunkVersion);
    putU32(out, static_cast<uint32_t>(kept.size()));
    for (const AAX_IParameter* p : kept) {
        const size_t length = std::strlen(p->Identifier());
        out.push_back(static_cast<unsigned char>(length));
        out.insert(out.end(), p->Identifier(), p->Identifier() + length);
        putF64(out, p->GetNormalizedValue());
    }
    putU32(out, crc32Of(out.data(), out.size()));
    return out;
}

AAX_Result AAX_CEffectParameters::GetNumberOfChunks(int32_t* count) const {
    if (count == nullptr) return AAX_ERROR_NULL_ARGUMENT;
    *count = 1;
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetChunkIDFromIndex(int32_t index, AAX_CTypeID* chunkID) const {
    if (chunkID == nullptr) return AAX_ERROR_NULL_ARGUMENT;
    if (index != 0) return AAX_ERROR_UNKNOWN_CHUNK_INDEX;
    *chunkID = AAX_CONTROLS_CHUNK_ID;
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetChunkSize(AAX_CTypeID chunkID, uint32_t* size) {
    if (size == nullptr) return AAX_ERROR_NULL_ARGUMENT;
    if (chunkID != AAX_CONTROLS_CHUNK_ID) return AAX_ERROR_UNKNOWN_CHUNK_ID;
    *size = static_cast<uint32_t>(ControlsChunk().size());
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetChunk(AAX_CTypeID chunkID, AAX_SPlugInChunk* chunk) {
    if (chunk == nullptr) return AAX_ERROR_NULL_ARGUMENT;
    if (chunkID != AAX_CONTROLS_CHUNK_ID) return AAX_ERROR_UNKNOWN_CHUNK_ID;
    const std::vector<unsigned char> bytes = ControlsChunk();
    if (bytes.size() > chunk->fSize || chunk->fData == nullptr) return AAX_ERROR_BAD_CHUNK;
    std::memcpy(chunk->fData, bytes.data(), bytes.size());
    chunk->fSize = static_cast<uint32_t>(bytes.size());
    chunk->fChunkID = chunkID;
    chunk->fVersion = static_cast<int32_t>(kControlsChunkVersion);
    chunk->SetName(AAX_CONTROLS_CHUNK_NAME);
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::SetChunk(AAX_CTypeID chunkID, const AAX_SPlugInChunk* chunk) {
    if (chunk == nullptr) return AAX_ERROR_NULL_ARGUMENT;
    if (chunkID != AAX_CONTROLS_CHUNK_ID) return AAX_ERROR_UNKNOWN_CHUNK_ID;
    const auto values = parseControlsChunk(chunk->fData, chunk->fSize);
    if (!values) return AAX_ERROR_BAD_CHUNK;
    for (const ControlValue& v : *values)
        if (mParameterManager.GetParameterByID(v.identifier.c_str()) != nullptr)
            SetParameterNormalizedValue(v.identifier.c_str(), v.value);
    return AAX_SUCCESS;
}
