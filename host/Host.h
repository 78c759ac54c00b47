#pragma once
// The host: loads an effect module, reads its description, makes instances through the module's
// create procedure and drives them as a host does. Each instance gets a controller of its own
// (sample rate, stem format, latency), has its automation echoed back, keeps the private-data
// cell that ResetFieldData fills, and renders blocks through the component's process procedure
// with render contexts that carry audio, MIDI packets, transport and the side-chain channel.
// Between blocks the host pumps the module's message loop so the module's timers run.
//
// Errors of loading and creating are HostError exceptions with a one-line message.

#include <atomic>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/aax/AAXEffectParameters.h"
#include "platform/aax/AAXGUI.h"
#include "platform/aax/AAXModule.h"
#include "platform/aax/AAXRender.h"

namespace host {

class HostError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A loaded module. Started on load, shut down and unloaded when destroyed; every Instance made
// from it must be gone by then.
class Module {
public:
    // Loads and starts the module at path; throws HostError when it cannot be loaded, lacks an
    // entry point, does not start or describes no effect.
    explicit Module(const std::string& path);
    ~Module();
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    const std::string& path() const { return path_; }
    const AAX_CollectionRecord& description() const { return definition_->Description(); }
    // The module's first effect (the one the host drives).
    const AAX_EffectRecord& effect() const { return description().effects.front(); }
    // The component whose input and output stem is stem; null when the effect has none.
    const AAX_ComponentRecord* component(int32_t stem) const;

    // Runs the calling thread's due timers of the module; answers how many ticks were delivered.
    int32_t pumpMessages();
    // Milliseconds until the module's next timer is due; -1 when none runs (or it has no loop).
    int64_t millisecondsUntilNextTimer();
    // The descriptors the module's loop waits on for the calling thread (its editor window's
    // connection to the window system); empty without a loop.
    std::vector<int32_t> eventDescriptors();
    // Hands the module a flag that, once raised, ends its modal parts (menus, typing fields,
    // file dialogs) as their cancel does; null withdraws it. See AAX_IMessageLoop.
    void setQuitRequest(const std::atomic<int32_t>* request);
    // Whether the module gave a message loop (a module without timers need not).
    bool hasMessageLoop() const { return static_cast<bool>(loop_); }

    // Lets go of the description and the message loop, then answers the module's ACFCanUnloadNow
    // (AAX_SUCCESS: nothing of it is alive any more). Every Instance must be gone; the module
    // makes none afterwards and its description must not be read.
    AAX_Result releaseAndCanUnload();

    // A new effect-parameters object through the effect's create procedure (class factory of
    // proc 0); throws HostError when the module cannot make one.
    AAX_Ref<AAX_IEffectParameters> createParameters();
    // A new GUI object through the effect's create procedure 1; throws HostError when the module
    // makes none.
    AAX_Ref<AAX_IEffectGUI> createGUI();

private:
    template <typename T>
    T entry(const char* name);

    std::string path_;
    void* handle_ = nullptr;
    ACFStartupProc startup_ = nullptr;
    ACFShutdownProc shutdown_ = nullptr;
    ACFRegisterPluginProc registerPlugin_ = nullptr;
    ACFGetClassFactoryProc classFactory_ = nullptr;
    ACFCanUnloadNowProc canUnload_ = nullptr;
    bool started_ = false;
    AAX_Ref<AAX_IPluginDefinition> definition_;
    AAX_Ref<AAX_IMessageLoop> loop_;
};

// The controller the host gives one instance. Its counters may be read on any thread while the
// instance reports on another (its timer, its audio thread).
class HostController final : public AAX_IController {
public:
    HostController(AAX_CSampleRate sampleRate, AAX_EStemFormat stem)
        : sampleRate_(sampleRate), stem_(stem) {}

    AAX_Result GetSampleRate(AAX_CSampleRate* rate) const override;
    AAX_Result GetInputStemFormat(AAX_EStemFormat* stem) const override;
    AAX_Result GetOutputStemFormat(AAX_EStemFormat* stem) const override;
    AAX_Result GetSignalLatency(int32_t* samples) const override;
    AAX_Result SetSignalLatency(int32_t samples) override;
    AAX_Result TouchParameter(AAX_CParamID identifier) override;
    AAX_Result ReleaseParameter(AAX_CParamID identifier) override;
    // The host takes the value: it echoes it to the instance as its own parameter change.
    AAX_Result PostSetValueRequest(AAX_CParamID identifier, double normalized) override;
    AAX_Result PostPacket(AAX_CFieldIndex field, const void* data, uint32_t size) override;

    void attach(AAX_IEffectParameters* instance) { instance_ = instance; }
    int32_t latency() const { return latency_.load(); }
    int32_t latencyReports() const { return latencyReports_.load(); }
    // Automation requests the instance made (echoed), and its open edit gestures (the editor's,
    // on the thread that runs it).
    int64_t automationCount() const { return automation_.load(); }
    int32_t touchedCount() const { return static_cast<int32_t>(touched_.size()); }

private:
    AAX_CSampleRate sampleRate_;
    AAX_EStemFormat stem_;
    std::atomic<int32_t> latency_{0};
    std::atomic<int32_t> latencyReports_{0};
    std::atomic<int64_t> automation_{0};
    std::vector<std::string> touched_;
    AAX_IEffectParameters* instance_ = nullptr;
};

// The host's transport for one render: tempo, meter, playing, and the position of the block.
// The tick position is kept in fractions of a tick and reported whole; one that is not finite
// reads as tick 0, one beyond the range of the report as its end.
class HostTransport final : public AAX_ITransport {
public:
    AAX_Result GetCurrentTempo(double* beatsPerMinute) const override;
    AAX_Result GetCurrentMeter(int32_t* numerator, int32_t* denominator) const override;
    AAX_Result IsTransportPlaying(bool* playing) const override;
    AAX_Result GetCurrentTickPosition(int64_t* ticks) const override;
    AAX_Result GetCurrentLoopPosition(bool* looping, int64_t* loopStartTick,
                                      int64_t* loopEndTick) const override;
    AAX_Result GetCurrentNativeSampleLocation(int64_t* sampleLocation) const override;

    // Moves the song position on by frames at the tempo while playing, as a host's own clock
    // does between blocks (nothing moves while stopped or at a tempo that is not finite).
    void advance(int32_t frames, double sampleRate);

    double tempo = 120.0;
    int32_t numerator = 4;
    int32_t denominator = 4;
    bool playing = true;
    double ticks = 0.0;
    int64_t sampleLocation = 0;
};

// The local MIDI input node (packets of the block) or the transport node of a render context.
class HostMIDINode final : public AAX_IMIDINode {
public:
    explicit HostMIDINode(AAX_ITransport* transport = nullptr) : transport_(transport) {}
    AAX_CMidiStream* GetNodeBuffer() override { return transport_ ? nullptr : &stream_; }
    AAX_ITransport* GetTransport() override { return transport_; }
    void setPackets(std::vector<AAX_CMidiPacket>& packets) {
        stream_.mBufferSize = static_cast<uint32_t>(packets.size());
        stream_.mBuffer = packets.empty() ? nullptr : packets.data();
    }

private:
    AAX_ITransport* transport_;
    AAX_CMidiStream stream_;
};

// One instance of the effect in one component (mono or stereo), initialised and ready to render.
class Instance {
public:
    // Creates the effect-parameters object, initialises it with its controller and asks for its
    // private data. Throws HostError when the effect has no component of that stem, or the object
    // cannot be made or initialised.
    Instance(Module& module, AAX_EStemFormat stem, AAX_CSampleRate sampleRate);
    ~Instance();
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    AAX_IEffectParameters& parameters() { return *parameters_.get(); }
    HostController& controller() { return controller_; }
    int32_t channels() const { return AAX_StemChannelCount(stem_); }
    AAX_CSampleRate sampleRate() const { return sampleRate_; }
    HostTransport& transport() { return transport_; }

    int32_t parameterCount() const;
    // The identifier of parameter index; empty when none.
    std::string parameterID(int32_t index) const;
    // The host's own parameter change (as from its automation lane); the instance's answer.
    AAX_Result setParameter(int32_t index, double normalized);
    double parameter(int32_t index) const;

    // The effect's own state chunk (the unique ID, not 'elck'): saved and restored. The load
    // pumps the module's messages afterwards; an empty save means the chunk did not read.
    std::vector<unsigned char> saveState();
    AAX_Result loadState(const std::vector<unsigned char>& bytes);
    // Any chunk the instance lists, by its ID (0: the effect's own), without pumping. readChunk
    // answers false when the chunk does not read; writeChunk answers the instance's answer.
    bool readChunk(AAX_CTypeID id, std::vector<unsigned char>& bytes);
    AAX_Result writeChunk(AAX_CTypeID id, const std::vector<unsigned char>& bytes);

    // Renders one block. inputs and outputs hold channels() channels of frames samples each (they
    // may be the same buffers); sideChain is one channel or null; packets carry the block's MIDI
    // with timestamps inside the block. The transport's position is this instance's; it advances
    // by frames after the block. Pumps the module's message loop afterwards.
    void render(float* const* inputs, float* const* outputs, int32_t frames, float* sideChain,
                std::vector<AAX_CMidiPacket>& packets);
    // Only the component's process procedure on one block, as a real-time thread calls it: it
    // allocates nothing, takes no lock, leaves the transport as the caller set it and pumps no
    // messages. A block of no frames is handed on too. The block's clock is this instance's sample
    // position, which moves on by frames.
    void process(float* const* inputs, float* const* outputs, int32_t frames, float* sideChain,
                 std::vector<AAX_CMidiPacket>& packets);

    // Lets the module's timers run once (waiting for the next one, at most maxMilliseconds), as a
    // host's idle does before playback starts: the effect reports its latency from its timer.
    void settle(int64_t maxMilliseconds = 100);

    // The private-data cell as the instance filled it.
    void* privateData() const { return privateData_; }

private:
    Module& module_;
    AAX_EStemFormat stem_;
    AAX_CSampleRate sampleRate_;
    const AAX_ComponentRecord* component_ = nullptr;
    HostController controller_;
    AAX_Ref<AAX_IEffectParameters> parameters_;
    bool initialized_ = false;
    void* privateData_ = nullptr;
    HostTransport transport_;
    HostMIDINode midiIn_;
    HostMIDINode transportNode_{&transport_};
    std::vector<float> meterValues_;
    std::vector<float*> meterPointers_;
    int64_t samplePosition_ = 0;
};

// The effect's state chunk ID: the unique ID of the effect, the chunk that is not the controls
// chunk. 0 when the instance offers only the controls chunk.
AAX_CTypeID effectChunkID(const AAX_IEffectParameters& parameters);

// "BRLX" from 0x42524C58; bytes that are not printable as \xNN.
std::string fourCCText(AAX_CTypeID code);
// An identifier's bytes with those that are not printable written as \xNN.
std::string printableIdentifier(const std::string& identifier);

// A new GUI object of the module bound to the instance, as a host binds one before it opens the
// editor anywhere; size takes the editor's size. Throws HostError when the object cannot be bound
// or the effect has no editor (the object is unbound again first).
AAX_Ref<AAX_IEffectGUI> bindEditorGUI(Module& module, Instance& instance, AAX_Point& size);
// The size the GUI object reports for its editor; 0 x 0 when it reports none.
AAX_Point editorSize(AAX_IEffectGUI& gui);

}  // namespace host
