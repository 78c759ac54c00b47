#pragma once
// The effect-parameters object of one instance: the host calls it to initialise the instance,
// to read and set parameters, and to save and restore state in chunks; it reaches the host
// through the controller the host gives it at initialisation. AAX_CEffectParameters is the base
// an effect derives from: parameter manager, packet dispatcher, controller, change counter,
// master bypass identifier and its own chunk of all parameter values ('elck').

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/aax/AAXConstants.h"
#include "platform/aax/AAXParameters.h"
#include "platform/aax/AAXTypes.h"
#include "platform/aax/AAXUnknown.h"

// The host side of one instance, owned by the host and valid from Initialize to Uninitialize.
class AAX_IController {
public:
    virtual ~AAX_IController() = default;
    virtual AAX_Result GetSampleRate(AAX_CSampleRate* rate) const = 0;
    virtual AAX_Result GetInputStemFormat(AAX_EStemFormat* stem) const = 0;
    virtual AAX_Result GetOutputStemFormat(AAX_EStemFormat* stem) const = 0;
    // The instance's processing latency in samples.
    virtual AAX_Result GetSignalLatency(int32_t* samples) const = 0;
    virtual AAX_Result SetSignalLatency(int32_t samples) = 0;
    // Requests of the effect: an edit gesture begins or ends, and a new value that the host is
    // asked to set (it answers with UpdateParameterNormalizedValue).
    virtual AAX_Result TouchParameter(AAX_CParamID identifier) = 0;
    virtual AAX_Result ReleaseParameter(AAX_CParamID identifier) = 0;
    virtual AAX_Result PostSetValueRequest(AAX_CParamID identifier, double normalized) = 0;
    // Data for a field of the render context, for the host to pass to the next render.
    virtual AAX_Result PostPacket(AAX_CFieldIndex field, const void* data, uint32_t size) = 0;
};

// What the host calls on an effect-parameters object.
class AAX_IEffectParameters : public AAX_IUnknown {
public:
    static constexpr AAX_IID kIID = AAX_IID_EffectParameters;

    // Binds the object to its controller (not null) and runs the effect's initialisation.
    virtual AAX_Result Initialize(AAX_IController* controller) = 0;
    virtual AAX_Result Uninitialize() = 0;

    virtual AAX_Result GetNumberOfParameters(int32_t* count) const = 0;
    virtual AAX_Result GetMasterBypassParameter(AAX_CString* identifier) const = 0;
    virtual AAX_Result GetParameterIndex(AAX_CParamID identifier, int32_t* index) const = 0;
    virtual AAX_Result GetParameterIDFromIndex(int32_t index, AAX_CString* identifier) const = 0;
    virtual AAX_Result GetParameterName(AAX_CParamID identifier, AAX_CString* name) const = 0;
    virtual AAX_Result GetParameterIsAutomatable(AAX_CParamID identifier,
                                                 bool* automatable) const = 0;
    virtual AAX_Result GetParameterNumberOfSteps(AAX_CParamID identifier, int32_t* steps) const = 0;
    virtual AAX_Result GetParameterType(AAX_CParamID identifier,
                                        AAX_EParameterType* type) const = 0;
    virtual AAX_Result GetParameterDefaultNormalizedValue(AAX_CParamID identifier,
                                                          double* value) const = 0;
    virtual AAX_Result GetParameterNormalizedValue(AAX_CParamID identifier,
                                                   double* value) const = 0;
    virtual AAX_Result GetParameterValueString(AAX_CParamID identifier, int32_t maxChars,
                                               AAX_CString* text) const = 0;
    virtual AAX_Result GetParameterStringFromValue(AAX_CParamID identifier, double normalized,
                                                   int32_t maxChars, AAX_CString* text) const = 0;
    virtual AAX_Result GetParameterValueFromString(AAX_CParamID identifier, double* normalized,
                                                   const AAX_CString& text) const = 0;
    virtual AAX_Result GetParameterValueInfo(AAX_CParamID identifier, int32_t selector,
                                             int32_t* value) const = 0;
    // A request to change a parameter: passed to the host, which answers with
    // UpdateParameterNormalizedValue (without a controller the update happens at once).
    virtual AAX_Result SetParameterNormalizedValue(AAX_CParamID identifier, double normalized) = 0;
    // The host sets a parameter.
    virtual AAX_Result UpdateParameterNormalizedValue(AAX_CParamID identifier, double normalized,
                                                      AAX_EUpdateSource source) = 0;
    // Changes counted since creation (the host's "state changed" signal).
    virtual AAX_Result GetNumberOfChanges(int32_t* changes) const = 0;

    // The host asks for the initial contents of a field's data (private data cells).
    virtual AAX_Result ResetFieldData(AAX_CFieldIndex field, void* data, uint32_t size) = 0;

    virtual AAX_Result GetNumberOfChunks(int32_t* count) const = 0;
    virtual AAX_Result GetChunkIDFromIndex(int32_t index, AAX_CTypeID* chunkID) const = 0;
    virtual AAX_Result GetChunkSize(AAX_CTypeID chunkID, uint32_t* size) = 0;
    virtual AAX_Result GetChunk(AAX_CTypeID chunkID, AAX_SPlugInChunk* chunk) = 0;
    virtual AAX_Result SetChunk(AAX_CTypeID chunkID, const AAX_SPlugInChunk* chunk) = 0;
};

// Packets that carry parameter values to render-context fields: a parameter marked dirty has its
// packets built and posted to the controller at the next Dispatch.
class AAX_CPacketDispatcher {
public:
    // Fills the packet's bytes for the field from the current parameter values.
    using Handler =
            std::function<AAX_Result(AAX_CParamID identifier, std::vector<unsigned char>& packet)>;

    AAX_Result RegisterPacket(AAX_CParamID identifier, AAX_CFieldIndex field, Handler handler);
    // Marks the packets of a parameter; a parameter without packets is fine (nothing to send).
    AAX_Result SetDirty(AAX_CParamID identifier, bool dirty = true);
    // Builds and posts every dirty packet, then clears the marks.
    AAX_Result Dispatch(AAX_IController* controller);
    bool IsDirty(AAX_CParamID identifier) const;

private:
    struct Packet {
        std::string identifier;
        AAX_CFieldIndex field;
        Handler handler;
        bool dirty = false;
    };
    std::vector<Packet> mPackets;
};

class AAX_CEffectParameters : public AAX_CRefCounted<AAX_IEffectParameters> {
public:
    AAX_CEffectParameters();
    ~AAX_CEffectParameters() override;

    // Stores the controller, then EffectInit. A second Initialize is refused
    // (AAX_ERROR_DUPLICATE); a null controller gives AAX_ERROR_NULL_ARGUMENT.
    AAX_Result Initialize(AAX_IController* controller) override;
    // Forgets the controller and every parameter.
    AAX_Result Uninitialize() override;

    AAX_Result GetNumberOfParameters(int32_t* count) const override;
    // "MasterBypassID".
    AAX_Result GetMasterBypassParameter(AAX_CString* identifier) const override;
    AAX_Result GetParameterIndex(AAX_CParamID identifier, int32_t* index) const override;
    AAX_Result GetParameterIDFromIndex(int32_t index, AAX_CString* identifier) const override;
    AAX_Result GetParameterName(AAX_CParamID identifier, AAX_CString* name) const override;
    AAX_Result GetParameterIsAutomatable(AAX_CParamID identifier, bool* automatable) const override;
    AAX_Result GetParameterNumberOfSteps(AAX_CParamID identifier, int32_t* steps) const override;
    AAX_Result GetParameterType(AAX_CParamID identifier, AAX_EParameterType* type) const override;
    AAX_Result GetParameterDefaultNormalizedValue(AAX_CParamID identifier,
                                                  double* value) const override;
    AAX_Result GetParameterNormalizedValue(AAX_CParamID identifier, double* value) const override;
    AAX_Result GetParameterValueString(AAX_CParamID identifier, int32_t maxChars,
                                       AAX_CString* text) const override;
    AAX_Result GetParameterStringFromValue(AAX_CParamID identifier, double normalized,
                                           int32_t maxChars, AAX_CString* text) const override;
    AAX_Result GetParameterValueFromString(AAX_CParamID identifier, double* normalized,
                                           const AAX_CString& text) const override;
    // Base: *value := 0, AAX_ERROR_UNIMPLEMENTED.
    AAX_Result GetParameterValueInfo(AAX_CParamID identifier, int32_t selector,
                                     int32_t* value) const override;
    AAX_Result SetParameterNormalizedValue(AAX_CParamID identifier, double normalized) override;
    // Base: the parameter takes the value, its packets are marked, the change is counted; the
    // answer is the dispatcher's. Unknown identifier: AAX_ERROR_UNKNOWN_PARAMETER; a value that is
    // not finite: AAX_ERROR_BAD_VALUE.
    AAX_Result UpdateParameterNormalizedValue(AAX_CParamID identifier, double normalized,
                                              AAX_EUpdateSource source) override;
    AAX_Result GetNumberOfChanges(int32_t* changes) const override;

    // Base: the data is zero filled.
    AAX_Result ResetFieldData(AAX_CFieldIndex field, void* data, uint32_t size) override;

    // Base: one chunk, AAX_CONTROLS_CHUNK_ID, holding every parameter's normalised value.
    AAX_Result GetNumberOfChunks(int32_t* count) const override;
    AAX_Result GetChunkIDFromIndex(int32_t index, AAX_CTypeID* chunkID) const override;
    AAX_Result GetChunkSize(AAX_CTypeID chunkID, uint32_t* size) override;
    AAX_Result GetChunk(AAX_CTypeID chunkID, AAX_SPlugInChunk* chunk) override;
    // The controls chunk is read whole before anything changes: a malformed one
    // (AAX_ERROR_BAD_CHUNK) changes nothing. Values of identifiers the manager does not hold are
    // skipped; the others are set through SetParameterNormalizedValue.
    AAX_Result SetChunk(AAX_CTypeID chunkID, const AAX_SPlugInChunk* chunk) override;

    // Edit gestures, passed to the controller (AAX_SUCCESS without one).
    AAX_Result TouchParameter(AAX_CParamID identifier);
    AAX_Result ReleaseParameter(AAX_CParamID identifier);

    AAX_IController* Controller() const { return mController; }
    const AAX_CParameterManager& ParameterManager() const { return mParameterManager; }
    const AAX_CPacketDispatcher& PacketDispatcher() const { return mPacketDispatcher; }

protected:
    // The effect's initialisation, once the controller exists; base: AAX_SUCCESS.
    virtual AAX_Result EffectInit();

    // The bytes of the controls chunk.
    std::vector<unsigned char> ControlsChunk() const;

    AAX_CParameterManager mParameterManager;
    AAX_CPacketDispatcher mPacketDispatcher;
    std::atomic<int32_t> mNumPlugInChanges{0};

private:
    AAX_IController* mController = nullptr;
};
