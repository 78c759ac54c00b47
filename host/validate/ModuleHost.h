#pragma once
// A small host over the module's entry points: loads the module file, reads its description,
// creates effect-parameters objects through the class factory, initialises them with a
// controller of its own, builds render contexts (audio, side-chain, MIDI packets, transport,
// the private-data cell) and calls the component's process procedure, and pumps the module's
// message loop so its timers fire.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/aax/AAXEffectParameters.h"
#include "platform/aax/AAXModule.h"
#include "platform/aax/AAXRender.h"

class AudioEffectX;

namespace validate {

class Module {
 public:
  Module() = default;
  ~Module();
  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;

  // dlopen, the six entry points, ACFStartup, the description and the message loop. False with
  // a reason in error.
  bool load(const std::string& path, std::string& error);

  const AAX_CollectionRecord& description() const { return mDefinition->Description(); }
  const AAX_EffectRecord& effect() const { return description().effects.at(0); }
  // The component with that stem, or null.
  const AAX_ComponentRecord* component(AAX_EStemFormat stem) const;
  // A new effect-parameters object through the class factory (null when refused).
  AAX_IEffectParameters* createParameters();
  AAX_IMessageLoop* loop() const { return mLoop.get(); }
  // Runs the calling thread's due timers of the module.
  int32_t pump() { return mLoop ? mLoop->PumpMessages() : 0; }
  AAX_Result canUnloadNow() const { return mCanUnload ? mCanUnload(nullptr) : AAX_ERROR_NOT_INITIALIZED; }
  // Lets go of the description, the class factory and the message loop, then asks whether the
  // module can unload (nothing of it is alive). The module cannot make instances afterwards.
  AAX_Result releaseAndCanUnload();
  void* handle() const { return mHandle; }

 private:
  void* mHandle = nullptr;
  bool mStarted = false;
  ACFStartupProc mStartup = nullptr;
  ACFShutdownProc mShutdown = nullptr;
  ACFRegisterPluginProc mRegisterPlugin = nullptr;
  ACFGetClassFactoryProc mClassFactory = nullptr;
  ACFCanUnloadNowProc mCanUnload = nullptr;
  AAX_Ref<AAX_IPluginDefinition> mDefinition;
  AAX_Ref<AAX_IClassFactory> mFactory;
  AAX_Ref<AAX_IMessageLoop> mLoop;
};

// The host side of one instance. Set requests of the effect are echoed back to it, as a host
// does; latency reports are kept.
class Controller final : public AAX_IController {
 public:
  AAX_Result GetSampleRate(AAX_CSampleRate* rate) const override;
  AAX_Result GetInputStemFormat(AAX_EStemFormat* stem) const override;
  AAX_Result GetOutputStemFormat(AAX_EStemFormat* stem) const override;
  AAX_Result GetSignalLatency(int32_t* samples) const override;
  AAX_Result SetSignalLatency(int32_t samples) override;
  AAX_Result TouchParameter(AAX_CParamID identifier) override;
  AAX_Result ReleaseParameter(AAX_CParamID identifier) override;
  AAX_Result PostSetValueRequest(AAX_CParamID identifier, double normalized) override;
  AAX_Result PostPacket(AAX_CFieldIndex field, const void* data, uint32_t size) override;

  AAX_CSampleRate sampleRate = 48000.0f;
  AAX_EStemFormat stem = AAX_eStemFormat_Stereo;
  AAX_IEffectParameters* echoTo = nullptr;
  std::atomic<int32_t> latency{0};
  std::atomic<int32_t> latencyReports{0};
  std::atomic<int32_t> touches{0};
  std::atomic<int32_t> releases{0};
};

class Transport final : public AAX_ITransport {
 public:
  AAX_Result GetCurrentTempo(double* beatsPerMinute) const override;
  AAX_Result GetCurrentMeter(int32_t* numerator, int32_t* denominator) const override;
  AAX_Result IsTransportPlaying(bool* isPlaying) const override;
  AAX_Result GetCurrentTickPosition(int64_t* ticks) const override;
  AAX_Result GetCurrentLoopPosition(bool* looping, int64_t* loopStartTick, int64_t* loopEndTick) const override;
  AAX_Result GetCurrentNativeSampleLocation(int64_t* sampleLocation) const override;

  // Moves the song position on by frames at the tempo while playing.
  void advance(int frames, double sampleRate);

  double tempo = 120.0;
  bool playing = false;
  double ticks = 0.0;
  int64_t sample = 0;
};

class MidiNode final : public AAX_IMIDINode {
 public:
  MidiNode();
  AAX_CMidiStream* GetNodeBuffer() override { return &mStream; }
  AAX_ITransport* GetTransport() override { return mTransport; }

  // Up to kCapacity packets per block.
  static constexpr uint32_t kCapacity = 64;
  void clear() { mStream.mBufferSize = 0; }
  void add(uint32_t offset, unsigned char status, unsigned char data1, unsigned char data2);
  void setTransport(AAX_ITransport* transport) { mTransport = transport; }

 private:
  std::vector<AAX_CMidiPacket> mPackets;
  AAX_CMidiStream mStream;
  AAX_ITransport* mTransport = nullptr;
};

// One instance of a component: created, initialised at a sample rate, rendered, destroyed.
class Instance {
 public:
  // The component of that stem; maxFrames is the longest block render takes.
  Instance(Module& module, AAX_EStemFormat stem, float sampleRate, int maxFrames);
  ~Instance();
  Instance(const Instance&) = delete;
  Instance& operator=(const Instance&) = delete;

  bool ok() const { return mError.empty(); }
  const std::string& error() const { return mError; }

  AAX_IEffectParameters* parameters() const { return mParameters.get(); }
  Controller& controller() { return mController; }
  Transport& transport() { return mTransport; }
  MidiNode& midi() { return mMidi; }
  int channels() const { return mChannels; }
  float sampleRate() const { return mController.sampleRate; }

  // The host identifiers, index order (155 with the master bypass).
  const std::vector<std::string>& ids() const { return mIds; }
  int numParameters() const { return static_cast<int>(mIds.size()); }
  AAX_Result setParameter(int index, double normalized);
  double getParameter(int index) const;
  const std::string& bypassID() const { return mBypassID; }

  // The effect's own program operations (the host interface has none), reached through the
  // instance's private data.
  AudioEffectX* effect() const;

  // The chunk of the effect (the base's controls chunk when id is given).
  bool getChunk(std::vector<unsigned char>& bytes, AAX_CTypeID id = 0);
  AAX_Result setChunk(const std::vector<unsigned char>& bytes, AAX_CTypeID id = 0);
  AAX_CTypeID effectChunkID() const { return mEffectChunkID; }

  // Input channels (channels() of them) and, when sideChain, the side-chain channel are read
  // from in; outputs written to out. The MIDI node's packets are sent with this block and then
  // cleared; the transport advances. frames <= maxFrames.
  void render(const float* const* in, const float* sideChain, float* const* out, int frames);
  // Only the process procedure, on buffers that the caller filled (inputBuffer(c),
  // sideChainBuffer()) into outputBuffer(c); for timing-sensitive callers.
  void renderPrepared(int frames, bool sideChain);
  float* inputBuffer(int c) { return (mInPlace ? mOut : mIn)[static_cast<std::size_t>(c)].data(); }
  // The host hands the same buffers as input and output (processing in place).
  void setInPlace(bool inPlace);
  float* outputBuffer(int c) { return mOut[static_cast<std::size_t>(c)].data(); }
  float* sideChainBuffer() { return mSide.data(); }
  int maxFrames() const { return mMaxFrames; }
  void setMaxFrames(int frames);

 private:
  Module& mModule;
  const AAX_ComponentRecord* mComponent = nullptr;
  AAX_Ref<AAX_IEffectParameters> mParameters;
  Controller mController;
  Transport mTransport;
  MidiNode mMidi;
  MidiNode mTransportNode;
  std::string mError;
  int mChannels = 0;
  int mMaxFrames = 0;
  std::vector<std::string> mIds;
  std::string mBypassID;
  AAX_CTypeID mEffectChunkID = 0;

  std::vector<std::vector<float>> mIn, mOut;
  std::vector<float> mSide;
  std::vector<float*> mInPointers, mOutPointers;
  bool mInPlace = false;
  int32_t mFrames = 0;
  int32_t mSideChainSlot = 0;
  AAX_CTimestamp mClock = 0;
  float mMeters[16] = {};
  float* mMeterPointers[16] = {};
  alignas(16) unsigned char mCell[64] = {};
  void* mCellPointer = mCell;
  RenderContext mContext;
};

}  // namespace validate
