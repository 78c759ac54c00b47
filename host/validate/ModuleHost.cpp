/*
 * Loads a plug-in module directly and runs its components without the host layer. Module::load
 * resolves the entry points, starts the module and obtains its description, parameters factory and
 * message loop. An Instance then creates a parameters object, gives it a Controller to call back
 * into, and fills a render context from the fields its component declares. Each render passes that
 * context to the process procedure, then advances transport and clock. An Instance uses its
 * Module's description throughout, so the Module must outlive it.
 */
#include "host/validate/ModuleHost.h"

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "aax/AAXWrap_Parameters.h"
#include "dsp/Plug.h"

namespace validate {

// ---------------------------------------------------------------------------- module

Module::~Module() {
  // These objects came from the module, so they are let go before its shutdown entry runs.
  mLoop.reset();
  mFactory.reset();
  mDefinition.reset();
  // mStarted is set only after a successful startup, so a load that failed earlier does not call
  // shutdown, while one that failed later still does.
  if (mStarted && mShutdown) mShutdown(nullptr);
  // The module stays mapped (RTLD_NODELETE): its process-wide services may still be reached by
  // threads of its own until the process ends.
  if (mHandle) ::dlclose(mHandle);
}

// Returns false with a reason at the first step that fails. Whatever was obtained by then stays in
// the members for the destructor to release.
bool Module::load(const std::string& path, std::string& error) {
  // RTLD_NOW makes an unresolved symbol fail here instead of at a later call; RTLD_LOCAL keeps the
  // module's symbols from being used to resolve libraries loaded afterwards.
  mHandle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (mHandle == nullptr) {
    // dlerror may return null, which a std::string cannot be assigned from.
    const char* why = ::dlerror();
    error = why ? why : "cannot load";
    return false;
  }
  // Each missing name overwrites the error, so with several missing the last one looked up is
  // reported.
  auto entry = [this, &error](const char* name) {
    void* symbol = ::dlsym(mHandle, name);
    if (symbol == nullptr) error = std::string("missing entry point ") + name;
    return symbol;
  };
  mStartup = reinterpret_cast<ACFStartupProc>(entry("ACFStartup"));
  mShutdown = reinterpret_cast<ACFShutdownProc>(entry("ACFShutdown"));
  mRegisterPlugin = reinterpret_cast<ACFRegisterPluginProc>(entry("ACFRegisterPlugin"));
  mClassFactory = reinterpret_cast<ACFGetClassFactoryProc>(entry("ACFGetClassFactory"));
  mCanUnload = reinterpret_cast<ACFCanUnloadNowProc>(entry("ACFCanUnloadNow"));
  // Only the presence of this entry matters; its address is not kept.
  if (!entry("ACFRegisterComponent")) return false;
  if (!mStartup || !mShutdown || !mRegisterPlugin || !mClassFactory || !mCanUnload) return false;
  if (mStartup(nullptr) != AAX_SUCCESS) {
    error = "ACFStartup failed";
    return false;
  }
  // From here on the destructor owes the module a shutdown call, even if a step below fails.
  mStarted = true;
  // Success alone is not enough: the reference must also have been filled in, as it is used right
  // below.
  if (mRegisterPlugin(nullptr, mDefinition.put()) != AAX_SUCCESS || !mDefinition) {
    error = "ACFRegisterPlugin failed";
    return false;
  }
  // Checked before effect() is used for the class identifier.
  if (description().effects.empty()) {
    error = "the description holds no effect";
    return false;
  }
  // The factory is asked for by the effect's identifier and kept, because createParameters makes a
  // new object from it for each instance.
  const AAX_SClassID parametersClass{effect().identifier.c_str(), AAX_eProcPtrID_Create_EffectParameters};
  if (mClassFactory(nullptr, &parametersClass, mFactory.put()) != AAX_SUCCESS || !mFactory) {
    error = "no class factory for the effect parameters";
    return false;
  }
  const AAX_SClassID loopClass{nullptr, AAX_eProcPtrID_MessageLoop};
  // Needed only to create the loop, so it stays local while mLoop is kept.
  AAX_Ref<AAX_IClassFactory> loopFactory;
  if (mClassFactory(nullptr, &loopClass, loopFactory.put()) != AAX_SUCCESS || !loopFactory ||
      loopFactory->CreateInstance(AAX_IMessageLoop::kIID, mLoop.putVoid()) != AAX_SUCCESS || !mLoop) {
    error = "no message loop";
    return false;
  }
  return true;
}

// Gives up the references held here before asking, so that they do not count as use of the module.
// Afterwards createParameters returns null, since the factory is gone.
AAX_Result Module::releaseAndCanUnload() {
  mLoop.reset();
  mFactory.reset();
  mDefinition.reset();
  return canUnloadNow();
}

// Matches on the input stem alone and returns the first hit, or null. The pointer leads into the
// description's own component list.
const AAX_ComponentRecord* Module::component(AAX_EStemFormat stem) const {
  for (const AAX_ComponentRecord& c : effect().components) {
    if (!c.properties) continue;
    const auto input = c.properties->find(AAX_eProperty_InputStemFormat);
    if (input && *input == stem) return &c;
  }
  return nullptr;
}

// Null means either no factory or a failed creation. The caller takes over the returned object;
// Instance puts it into mParameters.
AAX_IEffectParameters* Module::createParameters() {
  if (!mFactory) return nullptr;
  void* object = nullptr;
  if (mFactory->CreateInstance(AAX_IEffectParameters::kIID, &object) != AAX_SUCCESS) return nullptr;
  // The object was requested under the id of this very interface, so the untyped pointer can be
  // cast straight to it.
  return static_cast<AAX_IEffectParameters*>(object);
}

// ---------------------------------------------------------------------------- controller

AAX_Result Controller::GetSampleRate(AAX_CSampleRate* rate) const {
  if (!rate) return AAX_ERROR_NULL_ARGUMENT;
  *rate = sampleRate;
  return AAX_SUCCESS;
}
AAX_Result Controller::GetInputStemFormat(AAX_EStemFormat* s) const {
  if (!s) return AAX_ERROR_NULL_ARGUMENT;
  *s = stem;
  return AAX_SUCCESS;
}
// Input and output share one stem, so the same answer serves both.
AAX_Result Controller::GetOutputStemFormat(AAX_EStemFormat* s) const { return GetInputStemFormat(s); }
// Answers with the value last given to SetSignalLatency.
AAX_Result Controller::GetSignalLatency(int32_t* samples) const {
  if (!samples) return AAX_ERROR_NULL_ARGUMENT;
  *samples = latency.load();
  return AAX_SUCCESS;
}
// Every call counts as a report, even one that repeats the current latency.
AAX_Result Controller::SetSignalLatency(int32_t samples) {
  latency.store(samples);
  latencyReports.fetch_add(1);
  return AAX_SUCCESS;
}
// Only counted; which parameter was touched is not recorded.
AAX_Result Controller::TouchParameter(AAX_CParamID) {
  touches.fetch_add(1);
  return AAX_SUCCESS;
}
AAX_Result Controller::ReleaseParameter(AAX_CParamID) {
  releases.fetch_add(1);
  return AAX_SUCCESS;
}
// Plays the host's part: the requested value goes straight back into the parameters object before
// this call returns, so the plug-in is re-entered from its own request. Without echoTo the request
// is accepted and dropped.
AAX_Result Controller::PostSetValueRequest(AAX_CParamID identifier, double normalized) {
  if (echoTo) return echoTo->UpdateParameterNormalizedValue(identifier, normalized, AAX_eUpdateSource_Parameter);
  return AAX_SUCCESS;
}
// Packets are accepted and discarded.
AAX_Result Controller::PostPacket(AAX_CFieldIndex, const void*, uint32_t) { return AAX_SUCCESS; }

// ---------------------------------------------------------------------------- transport, MIDI

AAX_Result Transport::GetCurrentTempo(double* bpm) const {
  if (!bpm) return AAX_ERROR_NULL_ARGUMENT;
  *bpm = tempo;
  return AAX_SUCCESS;
}
// The meter is fixed at 4/4; both pointers are checked before either is written.
AAX_Result Transport::GetCurrentMeter(int32_t* numerator, int32_t* denominator) const {
  if (!numerator || !denominator) return AAX_ERROR_NULL_ARGUMENT;
  *numerator = 4;
  *denominator = 4;
  return AAX_SUCCESS;
}
AAX_Result Transport::IsTransportPlaying(bool* isPlaying) const {
  if (!isPlaying) return AAX_ERROR_NULL_ARGUMENT;
  *isPlaying = playing;
  return AAX_SUCCESS;
}
AAX_Result Transport::GetCurrentTickPosition(int64_t* t) const {
  // Converting a double outside the integer's range is undefined, so the position is clamped to
  // 9.0e18, just inside the 64-bit limit, and a non-finite one reads as 0.
  if (!t) return AAX_ERROR_NULL_ARGUMENT;
  *t = std::isfinite(ticks) ? static_cast<int64_t>(std::clamp(ticks, -9.0e18, 9.0e18)) : 0;
  return AAX_SUCCESS;
}
// Reports no loop, with both ends at 0.
AAX_Result Transport::GetCurrentLoopPosition(bool* looping, int64_t* start, int64_t* end) const {
  if (!looping || !start || !end) return AAX_ERROR_NULL_ARGUMENT;
  *looping = false;
  *start = 0;
  *end = 0;
  return AAX_SUCCESS;
}
AAX_Result Transport::GetCurrentNativeSampleLocation(int64_t* location) const {
  if (!location) return AAX_ERROR_NULL_ARGUMENT;
  *location = sample;
  return AAX_SUCCESS;
}
void Transport::advance(int frames, double sampleRate) {
  // A non-finite tempo must not reach ticks, where it would spoil every later position.
  if (!playing || !std::isfinite(tempo)) return;
  sample += frames;
  // At 120 beats per minute and 48000 Hz, 24000 frames add one quarter note's ticks. The sum is a
  // double, so fractions of a tick are not lost between blocks.
  ticks += frames * tempo / 60.0 / sampleRate * static_cast<double>(AAX_TICKS_PER_QUARTER);
}

// All packets exist from the start and the stream points at them; mBufferSize counts the packets
// in use, not bytes.
MidiNode::MidiNode() : mPackets(kCapacity) {
  mStream.mBuffer = mPackets.data();
  mStream.mBufferSize = 0;
}

void MidiNode::add(uint32_t offset, unsigned char status, unsigned char data1, unsigned char data2) {
  // Further packets are dropped once the buffer is full, so the stream's pointer never needs to
  // change.
  if (mStream.mBufferSize >= kCapacity) return;
  AAX_CMidiPacket& p = mPackets[mStream.mBufferSize++];
  // The slot may still hold an earlier packet, so it is reset before the fields are set.
  p = AAX_CMidiPacket{};
  p.mTimestamp = offset;
  p.mLength = 3;
  p.mData[0] = status;
  p.mData[1] = data1;
  p.mData[2] = data2;
}

// ---------------------------------------------------------------------------- instance

Instance::Instance(Module& module, AAX_EStemFormat stem, float sampleRate, int maxFrames) : mModule(module) {
  mComponent = module.component(stem);
  if (mComponent == nullptr || mComponent->processProc == nullptr) {
    mError = "no component with a process procedure for the stem";
    return;
  }
  mChannels = AAX_StemChannelCount(stem);
  mParameters.reset(module.createParameters());
  if (!mParameters) {
    mError = "the effect-parameters object was not created";
    return;
  }
  // The controller is complete before Initialize, which receives it and may already ask for the
  // rate or stem or post values.
  mController.sampleRate = sampleRate;
  mController.stem = stem;
  mController.echoTo = mParameters.get();
  if (mParameters->Initialize(&mController) != AAX_SUCCESS) {
    mError = "Initialize failed";
    return;
  }
  // Starting from 0 means that a failed query leaves no identifiers.
  int32_t count = 0;
  mParameters->GetNumberOfParameters(&count);
  for (int32_t i = 0; i < count; ++i) {
    AAX_CString id;
    mParameters->GetParameterIDFromIndex(i, &id);
    mIds.push_back(id.StdString());
  }
  AAX_CString bypass;
  mParameters->GetMasterBypassParameter(&bypass);
  mBypassID = bypass.StdString();
  int32_t chunks = 0;
  mParameters->GetNumberOfChunks(&chunks);
  for (int32_t i = 0; i < chunks; ++i) {
    AAX_CTypeID id = 0;
    // The controls chunk is passed over; if several others exist, the last one becomes the default
    // for getChunk and setChunk.
    if (mParameters->GetChunkIDFromIndex(i, &id) == AAX_SUCCESS && id != AAX_CONTROLS_CHUNK_ID) mEffectChunkID = id;
  }

  // The render context, with only the fields the component declared.
  mTransportNode.setTransport(&mTransport);
  // Must come before the loop below, which stores the addresses of the pointer arrays made here.
  setMaxFrames(maxFrames);
  for (const AAX_FieldRecord& field : mComponent->fields) {
    switch (field.kind) {
      case AAX_eFieldKind_AudioIn: mContext.mInputs = mInPointers.data(); break;
      case AAX_eFieldKind_AudioOut: mContext.mOutputs = mOutPointers.data(); break;
      case AAX_eFieldKind_BufferLength: mContext.mBufferLength = &mFrames; break;
      case AAX_eFieldKind_SampleRate: mContext.mSampleRate = &mController.sampleRate; break;
      case AAX_eFieldKind_Clock: mContext.mClock = &mClock; break;
      case AAX_eFieldKind_MIDINode:
        if (field.nodeType == AAX_eMIDINodeType_Transport) mContext.mTransport = &mTransportNode;
        else mContext.mMIDIIn = &mMidi;
        break;
      case AAX_eFieldKind_PrivateData: {
        // The declared size is cut to what mCell holds, and a negative one becomes 0, so the size
        // handed over stays within the cell.
        const uint32_t size = static_cast<uint32_t>(std::clamp<int32_t>(field.dataSize, 0, sizeof mCell));
        if (mParameters->ResetFieldData(field.index, mCell, size) != AAX_SUCCESS) mError = "ResetFieldData refused the private data";
        mContext.mPrivateData = reinterpret_cast<void* const*>(mCell);
        break;
      }
      case AAX_eFieldKind_Meters:
        // The context wants an array of pointers, one for each of the 16 meter values.
        for (int m = 0; m < 16; ++m) mMeterPointers[m] = &mMeters[m];
        mContext.mMeters = mMeterPointers;
        break;
      // The field points at the slot number, not at audio; renderPrepared updates the number for
      // each block.
      case AAX_eFieldKind_SideChainIn: mContext.mSideChainChannel = &mSideChainSlot; break;
    }
  }
  if (mContext.mPrivateData == nullptr) mError = "the component declares no private data";
}

Instance::~Instance() {
  if (mParameters) {
    // Uninitialize comes before the release. The controller is a member, so it still exists during
    // both.
    mParameters->Uninitialize();
    mParameters.reset();
  }
}

// Replaces all the buffers, so pointers taken earlier from inputBuffer, outputBuffer or
// sideChainBuffer are no longer valid.
void Instance::setMaxFrames(int frames) {
  mMaxFrames = frames;
  mIn.assign(static_cast<std::size_t>(mChannels), std::vector<float>(static_cast<std::size_t>(frames)));
  mOut.assign(static_cast<std::size_t>(mChannels), std::vector<float>(static_cast<std::size_t>(frames)));
  mSide.assign(static_cast<std::size_t>(frames), 0.0f);
  // One entry more than there are channels: for stereo, entries 0 and 1 are the inputs and entry 2
  // is the side chain.
  mInPointers.assign(static_cast<std::size_t>(mChannels) + 1, nullptr);
  mOutPointers.assign(static_cast<std::size_t>(mChannels), nullptr);
  for (int c = 0; c < mChannels; ++c) {
    mInPointers[static_cast<std::size_t>(c)] = mIn[static_cast<std::size_t>(c)].data();
    mOutPointers[static_cast<std::size_t>(c)] = mOut[static_cast<std::size_t>(c)].data();
  }
  mInPointers[static_cast<std::size_t>(mChannels)] = mSide.data();
  // The loop above pointed the inputs at mIn, so in-place processing has to be applied again.
  if (mInPlace) setInPlace(true);
  // Refreshes the list's address only where a declared field has already set it; in the
  // constructor that happens after this call.
  if (mContext.mInputs) mContext.mInputs = mInPointers.data();
  if (mContext.mOutputs) mContext.mOutputs = mOutPointers.data();
}

void Instance::setInPlace(bool inPlace) {
  mInPlace = inPlace;
  // Only the channel entries change; the side-chain entry behind them keeps its buffer.
  for (int c = 0; c < mChannels; ++c) mInPointers[static_cast<std::size_t>(c)] = inputBuffer(c);
}

AAX_Result Instance::setParameter(int index, double normalized) {
  // Also keeps mParameters from being used when it was never created, since the identifiers are
  // then empty.
  if (index < 0 || index >= numParameters()) return AAX_ERROR_BAD_INDEX;
  return mParameters->UpdateParameterNormalizedValue(mIds[static_cast<std::size_t>(index)].c_str(), normalized,
                                                     AAX_eUpdateSource_Parameter);
}

double Instance::getParameter(int index) const {
  double value = -1.0;
  if (index >= 0 && index < numParameters())
    mParameters->GetParameterNormalizedValue(mIds[static_cast<std::size_t>(index)].c_str(), &value);
  return value;
}

AudioEffectX* Instance::effect() const {
  void* cell = nullptr;
  // The cell is raw bytes in which the plug-in left a pointer; memcpy reads it without any demand
  // on alignment or type.
  std::memcpy(&cell, mCell, sizeof cell);
  if (cell == nullptr) return nullptr;
  Plug* plug = static_cast<AAXWrap_Parameters*>(cell)->getEffect();
  return plug;
}

// Asks for the size, then fetches into a buffer of that size. The chunk may turn out shorter, and
// the bytes are then cut to match; one that claims to be longer is refused. After a failed fetch
// the caller's vector has already been overwritten.
bool Instance::getChunk(std::vector<unsigned char>& bytes, AAX_CTypeID id) {
  if (id == 0) id = mEffectChunkID;
  uint32_t size = 0;
  if (mParameters->GetChunkSize(id, &size) != AAX_SUCCESS) return false;
  bytes.assign(size, 0);
  AAX_SPlugInChunk chunk;
  chunk.fChunkID = id;
  chunk.fSize = size;
  chunk.fData = bytes.data();
  if (mParameters->GetChunk(id, &chunk) != AAX_SUCCESS || chunk.fSize > size) return false;
  bytes.resize(chunk.fSize);
  return true;
}

AAX_Result Instance::setChunk(const std::vector<unsigned char>& bytes, AAX_CTypeID id) {
  if (id == 0) id = mEffectChunkID;
  // bytes is const while the chunk's data pointer is not, so the plug-in gets a copy.
  std::vector<unsigned char> copy(bytes);
  AAX_SPlugInChunk chunk;
  chunk.fChunkID = id;
  chunk.fSize = static_cast<uint32_t>(copy.size());
  chunk.fData = copy.data();
  return mParameters->SetChunk(id, &chunk);
}

// Copies through the instance's own buffers, so frames must not exceed the length given to
// setMaxFrames. In place, the input lands in the output buffers and is overwritten there.
void Instance::render(const float* const* in, const float* sideChain, float* const* out, int frames) {
  for (int c = 0; c < mChannels; ++c) std::memcpy(inputBuffer(c), in[c], sizeof(float) * static_cast<std::size_t>(frames));
  if (sideChain) std::memcpy(sideChainBuffer(), sideChain, sizeof(float) * static_cast<std::size_t>(frames));
  renderPrepared(frames, sideChain != nullptr);
  for (int c = 0; c < mChannels; ++c) std::memcpy(out[c], outputBuffer(c), sizeof(float) * static_cast<std::size_t>(frames));
}

void Instance::renderPrepared(int frames, bool sideChain) {
  mFrames = frames;
  // The number is the side chain's position in mInPointers, 2 for stereo; 0 stands for no side
  // chain.
  mSideChainSlot = sideChain ? mChannels : 0;
  RenderContext* contexts[1] = {&mContext};
  // The procedure takes a begin and end pair of context pointers, here a list of one.
  mComponent->processProc(contexts, contexts + 1);
  // Cleared only after processing, so each packet reaches exactly one block.
  mMidi.clear();
  mTransport.advance(frames, mController.sampleRate);
  // Counts 1e9 per second: 480 frames at 48000 Hz add 10000000. Unlike the transport, the clock
  // also runs while playback is stopped.
  mClock += static_cast<AAX_CTimestamp>(frames * 1e9 / mController.sampleRate);
}

}  // namespace validate
