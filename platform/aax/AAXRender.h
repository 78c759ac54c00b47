#pragma once
// What the host hands a process procedure: the render context of each instance with its audio
// buffers, block length, sample rate, clock, MIDI and transport nodes, the private-data cell, the
// meters and the side-chain channel.

#include <cstddef>
#include <cstdint>

#include "platform/aax/AAXConstants.h"

// The host's transport, as a MIDI transport node offers it. Each call answers AAX_SUCCESS or an
// error, and writes its out values only on success.
class AAX_ITransport {
public:
    virtual ~AAX_ITransport() = default;
    virtual AAX_Result GetCurrentTempo(double* beatsPerMinute) const = 0;
    virtual AAX_Result GetCurrentMeter(int32_t* numerator, int32_t* denominator) const = 0;
    virtual AAX_Result IsTransportPlaying(bool* playing) const = 0;
    // Position in ticks (AAX_TICKS_PER_QUARTER per quarter note).
    virtual AAX_Result GetCurrentTickPosition(int64_t* ticks) const = 0;
    virtual AAX_Result GetCurrentLoopPosition(bool* looping, int64_t* loopStartTick,
                                              int64_t* loopEndTick) const = 0;
    // Position of the block start in samples.
    virtual AAX_Result GetCurrentNativeSampleLocation(int64_t* sampleLocation) const = 0;
};

// One MIDI message of a block, 14 bytes as the host's node buffer holds them.
#pragma pack(push, 1)
struct AAX_CMidiPacket {
    uint32_t mTimestamp = 0;  // sample offset in the block
    uint32_t mLength = 0;     // number of data bytes
    unsigned char mData[4] = {};
    unsigned char mIsImmediate = 0;
    unsigned char mReserved = 0;
};
#pragma pack(pop)
static_assert(sizeof(AAX_CMidiPacket) == 14, "MIDI packets are 14 packed bytes");

// A node's buffer: mBufferSize packets at mBuffer, in time order.
struct AAX_CMidiStream {
    uint32_t mBufferSize = 0;
    AAX_CMidiPacket* mBuffer = nullptr;
};

// A MIDI node of a render context: a local input carries the block's packets, the transport node
// offers the transport.
class AAX_IMIDINode {
public:
    virtual ~AAX_IMIDINode() = default;
    // Null when the node has no buffer.
    virtual AAX_CMidiStream* GetNodeBuffer() = 0;
    // Null when the node offers no transport.
    virtual AAX_ITransport* GetTransport() = 0;
};

// The fields of a render context; field i is the i-th pointer of RenderContext.
enum RenderContextField : AAX_CFieldIndex {
    kRenderField_AudioIn = 0,
    kRenderField_AudioOut = 1,
    kRenderField_BufferLength = 2,
    kRenderField_SampleRate = 3,
    kRenderField_Clock = 4,
    kRenderField_MIDIIn = 5,
    kRenderField_Transport = 6,
    kRenderField_PrivateData = 7,
    kRenderField_Meters = 8,
    kRenderField_SideChain = 9,
    kRenderField_Count = 10,
};

// Audio inputs hold the component's stem channels and then, for a component with a side-chain
// input, one side-chain slot; the side-chain field names the slot that holds the side-chain
// channel, 0 when none is connected. Audio outputs hold the stem channels. A field the component
// did not declare is null.
struct RenderContext {
    float* const* mInputs = nullptr;               // 0: audio input channels
    float* const* mOutputs = nullptr;              // 1: audio output channels
    const int32_t* mBufferLength = nullptr;        // 2: samples in this block
    const AAX_CSampleRate* mSampleRate = nullptr;  // 3
    const AAX_CTimestamp* mClock = nullptr;        // 4: the host clock
    AAX_IMIDINode* mMIDIIn = nullptr;              // 5: MIDI input node
    AAX_IMIDINode* mTransport = nullptr;           // 6: transport node
    void* const* mPrivateData = nullptr;           // 7: the instance's private-data cell
    float* const* mMeters = nullptr;               // 8: one value per declared meter
    const int32_t* mSideChainChannel = nullptr;    // 9: input slot of the side-chain channel
};

static_assert(sizeof(RenderContext) == kRenderField_Count * sizeof(void*) &&
                      offsetof(RenderContext, mPrivateData) ==
                              kRenderField_PrivateData * sizeof(void*) &&
                      offsetof(RenderContext, mSideChainChannel) ==
                              kRenderField_SideChain * sizeof(void*),
              "field i of a render context is its i-th pointer");
