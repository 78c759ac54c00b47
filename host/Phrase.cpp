#include "host/Phrase.h"

#include <cmath>
#include <numbers>

namespace host {

AudioData makePhrase(int sampleRate) {
    constexpr double kBeat = 0.5;  // seconds at 120 beats per minute
    constexpr int kBeats = 8;
    const auto frames = static_cast<std::size_t>(kBeats * kBeat * sampleRate);
    const double rate = sampleRate;
    AudioData audio;
    audio.sampleRate = sampleRate;
    audio.channels.assign(2, std::vector<float>(frames, 0.0f));
    std::vector<double> left(frames), right(frames);

    // Melody: eighth notes of an A minor pentatonic line, a sawtooth through a one-pole low-pass.
    const int notes[16] = {57, 60, 64, 67, 69, 67, 64, 60, 62, 64, 67, 69, 72, 69, 67, 64};
    for (int n = 0; n < 16; ++n) {
        const double frequency = 440.0 * std::pow(2.0, (notes[n] - 69) / 12.0);
        const auto start = static_cast<std::size_t>(n * kBeat * 0.5 * rate);
        const auto length = static_cast<std::size_t>(kBeat * 0.5 * rate * 0.9);
        double phase = 0.0, low = 0.0;
        const double pan = 0.35 + 0.3 * (n % 4) / 3.0;
        for (std::size_t i = 0; i < length && start + i < frames; ++i) {
            const double t = static_cast<double>(i) / rate;
            const double saw = 2.0 * phase - 1.0;
            phase += frequency / rate;
            phase -= std::floor(phase);
            low += 0.25 * (saw - low);
            const double envelope = std::min(1.0, t / 0.005) * std::exp(-3.0 * t);
            const double v = 0.25 * low * envelope;
            left[start + i] += v * (1.0 - pan);
            right[start + i] += v * pan;
        }
    }
    // Kick on every beat: a falling sine; click on every off-beat: a short noise burst.
    uint32_t seed = 12345;
    for (int b = 0; b < kBeats; ++b) {
        const auto kick = static_cast<std::size_t>(b * kBeat * rate);
        double phase = 0.0;
        for (std::size_t i = 0; i < static_cast<std::size_t>(0.25 * rate) && kick + i < frames;
             ++i) {
            const double t = static_cast<double>(i) / rate;
            phase += 2.0 * std::numbers::pi * (50.0 + 120.0 * std::exp(-t * 30.0)) / rate;
            const double v = 0.45 * std::sin(phase) * std::exp(-t * 12.0);
            left[kick + i] += v;
            right[kick + i] += v;
        }
        const auto click = static_cast<std::size_t>((b + 0.5) * kBeat * rate);
        for (std::size_t i = 0; i < static_cast<std::size_t>(0.03 * rate) && click + i < frames;
             ++i) {
            seed = seed * 1664525u + 1013904223u;
            const double noise = static_cast<double>(seed >> 8) / 8388608.0 - 1.0;
            const double v = 0.15 * noise * std::exp(-static_cast<double>(i) / rate * 150.0);
            left[click + i] += v * 0.6;
            right[click + i] += v;
        }
    }
    for (std::size_t i = 0; i < frames; ++i) {
        audio.channels[0][i] = static_cast<float>(std::tanh(left[i]));
        audio.channels[1][i] = static_cast<float>(std::tanh(right[i]));
    }
    return audio;
}

std::vector<uint8_t> makePhraseMidi() {
    auto chunk = [](std::vector<uint8_t>& out, const char* id, const std::vector<uint8_t>& body) {
        out.insert(out.end(), id, id + 4);
        for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(body.size() >> s));
        out.insert(out.end(), body.begin(), body.end());
    };
    std::vector<uint8_t> file;
    chunk(file, "MThd", {0, 1, 0, 2, 0x01, 0xE0});
    // 500000 microseconds per quarter; 4/4.
    chunk(file, "MTrk",
          {0, 0xFF, 0x51, 3, 0x07, 0xA1, 0x20, 0, 0xFF, 0x58, 4, 4, 2, 24, 8, 0, 0xFF, 0x2F, 0});
    std::vector<uint8_t> notes;
    const uint8_t keys[4] = {72, 67, 60, 55};
    for (int n = 0; n < 4; ++n) {
        notes.insert(notes.end(), {0x00, 0x90, keys[n], 100});
        notes.insert(notes.end(), {0x87, 0x40, 0x80, keys[n], 0});  // 960 ticks: two beats
    }
    notes.insert(notes.end(), {0, 0xFF, 0x2F, 0});
    chunk(file, "MTrk", notes);
    return file;
}

}  // namespace host
