#include "host/SilentAudio.h"

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

namespace host {

SilentAudio::SilentAudio(Instance& instance)
    : instance_(instance), wasPlaying_(instance.transport().playing) {
    instance_.transport().playing = false;
    const auto channels = static_cast<std::size_t>(std::max(1, instance_.channels()));
    silence_.assign(channels * kBlockFrames, 0.0f);
    output_.assign(channels * kBlockFrames, 0.0f);
    for (std::size_t c = 0; c < channels; ++c) {
        inputs_.push_back(silence_.data() + c * kBlockFrames);
        outputs_.push_back(output_.data() + c * kBlockFrames);
    }
}

SilentAudio::~SilentAudio() {
    stop();
    instance_.transport().playing = wasPlaying_;
}

double SilentAudio::sampleRate() const {
    const double rate = instance_.sampleRate();
    return std::isfinite(rate) && rate >= 1000.0 && rate <= 768000.0 ? rate : 48000.0;
}

int32_t SilentAudio::settleBlocks() const {
    return static_cast<int32_t>(std::ceil(0.1 * sampleRate() / kBlockFrames));
}

void SilentAudio::block() {
    // The effect must not write its inputs; whatever it did, the next block is silence again.
    std::memset(silence_.data(), 0, silence_.size() * sizeof(float));
    instance_.process(inputs_.data(), outputs_.data(), kBlockFrames, nullptr, packets_);
    blocks_.fetch_add(1, std::memory_order_relaxed);
}

void SilentAudio::render(int32_t blocks) {
    if (running()) return;
    for (int32_t i = 0; i < blocks; ++i) block();
}

void SilentAudio::start(BlockWatch* watch) {
    if (running()) return;
    watch_ = watch;
    stopping_.store(false, std::memory_order_relaxed);
    thread_ = std::thread([this] { run(); });
}

void SilentAudio::stop() {
    if (!running()) return;
    stopping_.store(true, std::memory_order_relaxed);
    thread_.join();
    watch_ = nullptr;
}

void SilentAudio::run() {
    pthread_setname_np(pthread_self(), "quavorine audio");
    using Clock = std::chrono::steady_clock;
    const auto period = std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(kBlockFrames / sampleRate()));
    auto due = Clock::now();
    while (!stopping_.load(std::memory_order_relaxed)) {
        if (watch_ != nullptr) watch_->beforeBlock();
        block();
        if (watch_ != nullptr) watch_->afterBlock();
        // The next block is due one block's time after this one was; a thread that fell far
        // behind (a stalled machine) starts again from now instead of rushing to catch up.
        due += period;
        const auto now = Clock::now();
        if (due + 8 * period < now) due = now;
        std::this_thread::sleep_until(due);
    }
}

}  // namespace host
