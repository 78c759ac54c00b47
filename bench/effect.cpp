// The whole effect at 48 kHz, stereo, blocks of 512: the default program, and the "Dual" worst
// case (both strips "Sync Fwd New" with the extra range, every modulation amount non-zero).
// Reports the real-time factor: seconds of audio processed per second of processing.
#include "dsp/Plug.h"
#include "tests/support/TemporaryConfigHome.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include <unistd.h>

namespace {

constexpr int kRate = 48000;
constexpr int kBlock = 512;

// Shared state of the benchmarks: makeEffect resets it, run moves it on after each block, and host
// hands out its address, so a time query sees the current position.
VstTimeInfo transport;

VstIntPtr host(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    return opcode == audioMasterGetTime ? reinterpret_cast<VstIntPtr>(&transport) : 0;
}

std::unique_ptr<Plug> makeEffect() {
    useTemporaryConfigHomeForProcess("bench");
    auto plug = std::make_unique<Plug>(&host);
    for (int p = 0; p < kNumPrograms; ++p) *plug->getProgramRecord(p) = ProgramRecord();
    plug->setProgram(0);
    plug->setSampleRate(kRate);
    plug->setBlockSize(kBlock);
    plug->resume();
    transport = VstTimeInfo{};
    transport.sampleRate = kRate;
    transport.tempo = 120.0;
    transport.timeSigNumerator = 4;
    transport.timeSigDenominator = 4;
    transport.flags = kVstTransportPlaying | kVstPpqPosValid | kVstTempoValid | kVstTimeSigValid;
    return plug;
}

void setPlain(Plug& plug, int index, float plain) {
    plug.setParameter(index, plug.plainToNormalized(index, plain));
}

void run(benchmark::State& state, Plug& plug) {
    // One second of a two-tone test signal, played in a loop.
    std::vector<float> sourceL(kRate), sourceR(kRate);
    for (int k = 0; k < kRate; ++k) {
        sourceL[k] = static_cast<float>(0.5 * std::sin(0.0191 * k));
        sourceR[k] = static_cast<float>(0.4 * std::sin(0.0193 * k));
    }
    std::vector<float> left(kBlock), right(kBlock);
    int at = 0;
    for (auto _ : state) {
        if (at + kBlock > kRate) at = 0;
        std::copy(sourceL.begin() + at, sourceL.begin() + at + kBlock, left.begin());
        std::copy(sourceR.begin() + at, sourceR.begin() + at + kBlock, right.begin());
        at += kBlock;
        float* in[4] = {left.data(), right.data(), nullptr, nullptr};
        float* out[2] = {left.data(), right.data()};
        plug.processBlock(in, out, kBlock);
        transport.samplePos += kBlock;
        transport.ppqPos = transport.samplePos * transport.tempo / (60.0 * kRate);
        benchmark::DoNotOptimize(left.data());
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
    state.counters["realtime_x"] = benchmark::Counter(
            static_cast<double>(kBlock) / kRate * static_cast<double>(state.iterations()),
            benchmark::Counter::kIsRate);
}

void BM_EffectDefaultProgram(benchmark::State& state) {
    auto plug = makeEffect();
    run(state, *plug);
}

void BM_EffectDualWorstCase(benchmark::State& state) {
    auto plug = makeEffect();
    for (Shifter* strip : {plug->getStrip(0), plug->getStrip(1)}) strip->setSyncExtraRange(true);
    setPlain(*plug, kStereoMode, 3.0f);
    for (int set = 0; set < 2; ++set) {
        const int o = set * (kPitchShift_b - kPitchShift);
        setPlain(*plug, kMode + o, 0.0f);  // "Sync Fwd New"
        setPlain(*plug, kPitchShift + o, 33.0f);
        setPlain(*plug, kDelay + o, 120.0f);
        setPlain(*plug, kDelayMode + o, 2.0f);  // "Modern"
        for (int i = kMod11; i <= kMod49; ++i) plug->setParameter(i + o, (i % 2) ? 0.3f : 0.7f);
    }
    setPlain(*plug, kSynchFree2, 1.0f);
    run(state, *plug);
}

}  // namespace

BENCHMARK(BM_EffectDefaultProgram)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EffectDualWorstCase)->Unit(benchmark::kMicrosecond);
