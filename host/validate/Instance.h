#pragma once
// One instance as the validator drives it: the host's instance (controller, transport, render
// context) with the buffers of the longest block made beforehand, so that a render reaches the
// component's process procedure and nothing else, and the validator's ways in: parameters by
// index, any chunk by ID, the effect's own program operations, processing in place.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/Host.h"

class AudioEffectX;

namespace validate {

// The MIDI packets of the next block, at most kCapacity (more are dropped). Their room is
// reserved, so adding and clearing never allocate.
class MidiPackets {
public:
    static constexpr std::size_t kCapacity = 64;
    MidiPackets() { packets_.reserve(kCapacity); }
    void add(uint32_t offset, unsigned char status, unsigned char data1, unsigned char data2);
    void clear() { packets_.clear(); }
    std::vector<AAX_CMidiPacket>& packets() { return packets_; }

private:
    std::vector<AAX_CMidiPacket> packets_;
};

class Instance {
public:
    // The component of that stem at that sample rate; maxFrames is the longest block render
    // takes. The transport starts stopped at 120 beats per minute. When the host cannot make the
    // instance, ok() is false with the reason in error(); such an instance renders nothing.
    Instance(host::Module& module, AAX_EStemFormat stem, float sampleRate, int maxFrames);
    ~Instance();
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }

    // The host's instance (for its editor view); only of an instance that is ok().
    host::Instance& hostInstance() { return *instance_; }
    // Null when not ok(); controller() and transport() only of an instance that is ok().
    AAX_IEffectParameters* parameters() const;
    host::HostController& controller() { return instance_->controller(); }
    host::HostTransport& transport() { return instance_->transport(); }
    MidiPackets& midi() { return midi_; }
    int channels() const { return channels_; }
    float sampleRate() const { return sampleRate_; }

    // The host identifiers, index order (155 with the master bypass).
    const std::vector<std::string>& ids() const { return ids_; }
    int numParameters() const { return static_cast<int>(ids_.size()); }
    // The host's own change of parameter index (no messages pumped); the instance's answer.
    AAX_Result setParameter(int index, double normalized);
    // The normalised value; -1 for an index that is not a parameter.
    double getParameter(int index) const;
    const std::string& bypassID() const { return bypassID_; }

    // The effect's own program operations (the host interface has none), reached through the
    // instance's private data.
    AudioEffectX* effect() const;

    // A chunk by ID (0: the effect's own), without pumping messages.
    bool getChunk(std::vector<unsigned char>& bytes, AAX_CTypeID id = 0);
    AAX_Result setChunk(const std::vector<unsigned char>& bytes, AAX_CTypeID id = 0);
    AAX_CTypeID effectChunkID() const { return effectChunkID_; }

    // Only the process procedure, on buffers that the caller filled (inputBuffer(c),
    // sideChainBuffer()) into outputBuffer(c); allocates nothing and takes no lock. The packets of
    // midi() go with the block and are cleared; the transport advances.
    void renderPrepared(int frames, bool sideChain);
    float* inputBuffer(int c) {
        return (inPlace_ ? out_ : in_)[static_cast<std::size_t>(c)].data();
    }
    // The host hands the same buffers as input and output (processing in place).
    void setInPlace(bool inPlace);
    float* outputBuffer(int c) { return out_[static_cast<std::size_t>(c)].data(); }
    float* sideChainBuffer() { return side_.data(); }

private:
    std::unique_ptr<host::Instance> instance_;
    std::string error_;
    int channels_ = 0;
    float sampleRate_ = 0.0f;
    std::vector<std::string> ids_;
    std::string bypassID_;
    AAX_CTypeID effectChunkID_ = 0;
    MidiPackets midi_;

    std::vector<std::vector<float>> in_, out_;
    std::vector<float> side_;
    std::vector<float*> inPointers_, outPointers_;
    bool inPlace_ = false;
};

}  // namespace validate
