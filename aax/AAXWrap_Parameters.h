#pragma once
// The effect-parameters object of one instance. It creates and owns the effect, mirrors the
// effect's 154 parameters and a master bypass as host parameters, passes host parameter changes
// and the state chunk to the effect, and is the target of the effect's host callback
// (AAXWrap_AudioMaster), which turns the effect's automation, edit gestures, latency and time
// requests into host calls.
//
// Host parameter identifier of effect parameter i: the bytes 0x20 + i, 'd', then 'd' (stepped)
// or 'l' (continuous), ' ', and a zero.
//
// The host calls the effect-parameters operations off the audio thread ([ui-thread]); the render
// callback reads only the accessors marked [audio-thread] or [any-thread].

#include <atomic>
#include <memory>
#include <vector>

#include "platform/aax/AAXEffectParameters.h"
#include "platform/aax/AAXParameters.h"
#include "platform/vst/VstRecords.h"

class Plug;

// The host's display of an effect parameter: the effect's own text of the value.
class AAXWrap_DisplayDelegate final : public AAX_IDisplayDelegate<float> {
public:
    AAXWrap_DisplayDelegate(Plug* effect, int index) : effect_(effect), index_(index) {}
    // [ui-thread]
    AAXWrap_DisplayDelegate* Clone() const override;
    // [ui-thread] The text cut to maxChars bytes.
    bool ValueToString(float value, int32_t maxChars, AAX_CString* text) const override;
    bool ValueToString(float value, AAX_CString* text) const override;
    // [ui-thread] Typing values in the host is not supported: false.
    bool StringToValue(const AAX_CString& text, float* value) const override;

private:
    Plug* effect_;
    int index_;
};

// [any-thread] The effect's host callback: audioMasterGetTime on the audio thread, the automation,
// edit gestures and latency reports off it.
VstIntPtr AAXWrap_AudioMaster(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                              void* ptr, float opt);

class AAXWrap_Parameters : public AAX_CEffectParameters {
public:
    // [ui-thread] Create procedure 0: a new object, or null when it or its effect cannot be made.
    static AAX_IUnknown* Create();

    // Creates the effect and becomes the target of its host callback.
    AAXWrap_Parameters();
    // Closes the effect, then deletes it.
    ~AAXWrap_Parameters() override;

    // [ui-thread] *value := 0, -20009, for every parameter and selector.
    AAX_Result GetParameterValueInfo(AAX_CParamID identifier, int32_t selector,
                                     int32_t* value) const override;
    // [ui-thread] The host sets a parameter: unknown identifier -20001; a value that is not finite
    // is refused. The master bypass reaches the effect as setBypass, the others as setParameter;
    // the audio thread hears of it at its next block.
    AAX_Result UpdateParameterNormalizedValue(AAX_CParamID identifier, double normalized,
                                              AAX_EUpdateSource source) override;
    // [not-while-processing] Field 7, the private data: the cell receives this object's address (a
    // cell smaller than a pointer is refused). Other fields: the base.
    AAX_Result ResetFieldData(AAX_CFieldIndex field, void* data, uint32_t size) override;
    // [ui-thread] The base's chunks, then the effect's ("Plugin Chunk" under the effect's unique ID).
    AAX_Result GetNumberOfChunks(int32_t* count) const override;
    AAX_Result GetChunkIDFromIndex(int32_t index, AAX_CTypeID* chunkID) const override;
    // [ui-thread] Builds the effect's chunk (the whole bank) and keeps it for the next GetChunk.
    AAX_Result GetChunkSize(AAX_CTypeID chunkID, uint32_t* size) override;
    // [ui-thread] Hands out the chunk kept by GetChunkSize (built anew when there is none); never writes more
    // than the host's buffer holds (-20008 when it is too small).
    AAX_Result GetChunk(AAX_CTypeID chunkID, AAX_SPlugInChunk* chunk) override;
    // [ui-thread] Loads a private copy of the bytes; -20008 when the effect refuses them (state
    // unchanged).
    AAX_Result SetChunk(AAX_CTypeID chunkID, const AAX_SPlugInChunk* chunk) override;

    // --- for the render callback and the GUI object
    // [any-thread] Fixed for the object's life.
    Plug* getEffect() const { return effect_.get(); }
    // [audio-thread] Filled by the render callback before each block, read by the effect there.
    VstTimeInfo& getTimeInfo() { return timeInfo_; }
    // [any-thread] Fixed for the object's life.
    bool effectWantsEvents() const { return effectWantsEvents_; }
    bool effectCanBypass() const { return effectCanBypass_; }
    // [any-thread]
    bool getBypass() const { return bypass_.load(std::memory_order_relaxed); }
    // [any-thread] Main channels of the host's stem (from the controller at initialisation; 2
    // before).
    int32_t getStemChannels() const { return stemChannels_.load(std::memory_order_relaxed); }
    // [ui-thread] The master bypass parameter once initialised.
    const AAX_IParameter* getBypassParameter() const { return bypassParameter_; }
    // [any-thread] The effect's chunk ID (its unique ID).
    AAX_CTypeID getEffectChunkID() const;

protected:
    // [not-while-processing] Sample rate and stem from the controller, setSampleRate and resume,
    // then the 154 parameters and the master bypass. -20004 when a parameter cannot be made.
    AAX_Result EffectInit() override;

private:
    std::unique_ptr<Plug> effect_;  // closed before it is deleted
    VstTimeInfo timeInfo_{};
    bool effectCanBypass_ = false;
    std::atomic<bool> bypass_{false};
    bool effectWantsEvents_ = false;
    AAX_IParameter* bypassParameter_ = nullptr;  // owned by the parameter manager
    std::atomic<int32_t> stemChannels_{2};
    std::vector<unsigned char> keptChunk_;  // built by GetChunkSize, handed out by GetChunk
    bool hasKeptChunk_ = false;
};

// The host identifier of effect parameter index (0..153) with its step kind, zero-terminated.
void AAXWrap_ParameterIdentifier(int index, bool stepped, char (&identifier)[5]);
