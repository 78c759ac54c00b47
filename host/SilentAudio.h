#pragma once
// What a host does while an editor of an instance is open: it processes, silence included.
// Blocks of silence at the instance's sample rate and a common block size, with the transport
// stopped, go through the component's process procedure as a host's audio thread hands them
// over, so that what the editor shows of the signal side (the knobs' modulation rings, the LFO
// play heads, the envelope display) is what a host would show. The window runs them on an audio
// thread of its own in real time; the picture and the offscreen view render a fixed number of
// them on the calling thread, so that the same steps draw the same pixels.

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "host/Host.h"

namespace host {

// Sees each block of the audio thread on that thread, from just before to just after its
// process call (the validator's real-time counters watch a block so).
class BlockWatch {
public:
    virtual ~BlockWatch() = default;
    // [audio-thread]
    virtual void beforeBlock() = 0;
    // [audio-thread]
    virtual void afterBlock() = 0;
};

class SilentAudio {
public:
    // Frames of a block, a size hosts commonly use.
    static constexpr int32_t kBlockFrames = 512;
    // [ui-thread] Stops the instance's transport for the object's life (it plays again after, if
    // it did). Nothing renders before render or start.
    explicit SilentAudio(Instance& instance);
    // [ui-thread] Stops the audio thread first.
    ~SilentAudio();
    SilentAudio(const SilentAudio&) = delete;
    SilentAudio& operator=(const SilentAudio&) = delete;

    // Blocks after which the editor's view of the signal side has settled after a change: the
    // display values follow a block's last sample, the LFOs' smoothing and a synced delay a few
    // blocks more; a tenth of a second of them (10 at 48 kHz).
    int32_t settleBlocks() const;

    // [ui-thread] Renders blocks on the calling thread, one after the other; nothing while the
    // audio thread runs.
    void render(int32_t blocks);
    // [ui-thread] Starts the audio thread: a block every block's time, until stop. watch (may be
    // null) sees every block; it must outlive the thread. Nothing when it runs already.
    void start(BlockWatch* watch = nullptr);
    // [ui-thread] Ends the audio thread after its current block and waits for it.
    void stop();
    bool running() const { return thread_.joinable(); }
    // [any-thread] The blocks rendered so far.
    int64_t blocks() const { return blocks_.load(std::memory_order_relaxed); }

private:
    // The instance's rate, or 48 kHz for one no host would run.
    double sampleRate() const;
    // [audio-thread] One block of silence: it allocates nothing, takes no lock and waits for
    // nothing.
    void block();
    void run();

    Instance& instance_;
    const bool wasPlaying_;
    std::vector<float> silence_, output_;
    std::vector<float*> inputs_, outputs_;
    std::vector<AAX_CMidiPacket> packets_;  // always empty
    BlockWatch* watch_ = nullptr;
    std::atomic<bool> stopping_{false};
    std::atomic<int64_t> blocks_{0};
    std::thread thread_;
};

}  // namespace host
