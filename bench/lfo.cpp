// Cost of the modulation sources per block of 512 samples at 48 kHz: one LFO (synced with swing,
// free-running with a random shape that draws a new curve every cycle), the envelope follower,
// all of them as the effect's block process runs them, and one draw of the shared random
// generator.
#include "dsp/EnvelopeFollower.h"
#include "dsp/Lfo.h"
#include "dsp/Plug.h"
#include "tests/support/TemporaryConfigHome.h"
#include "dsp/Random.h"
#include "platform/vst/VstRecords.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include <unistd.h>

namespace {

constexpr int kBlock = 512;
constexpr double kRate = 48000.0;

VstTimeInfo playingAt(double ppq) {
    VstTimeInfo t;
    t.ppqPos = ppq;
    t.tempo = 120.0;
    t.timeSigNumerator = 4;
    t.timeSigDenominator = 4;
    t.flags = kVstPpqPosValid | kVstTempoValid | kVstTimeSigValid | kVstTransportPlaying;
    return t;
}

// range(0): 0 synced with swing and phase, 1 free at 50 Hz with "C Random" (a new curve every
// 960 samples).
void BM_LfoBlock(benchmark::State& state) {
    BezierCurve curve;
    LfoState lfo;
    lfo.reset(curve);
    lfo.setSmoothing(1.0, kRate);
    LfoSettings s;
    s.swing = 40.0;
    s.phase = 30.0;
    if (state.range(0) == 1) {
        s.freeRunning = true;
        s.freeFrequency = 50.0;
        s.shape = kLfoShapeRandom;
    }
    std::vector<double> out(kBlock);
    double ppq = 0.0;
    for (auto _ : state) {
        lfo.render(s, playingAt(ppq), kRate, false, out.data(), kBlock);
        ppq += kBlock / 24000.0;
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_LfoBlock)->Arg(0)->Arg(1);

void BM_EnvelopeBlock(benchmark::State& state) {
    EnvelopeFollower follower;
    follower.setSettings({}, kRate);
    std::mt19937 rng(1);
    std::uniform_real_distribution<double> dist(-1.0, 1.0);
    std::vector<double> input(kBlock), buffer(kBlock);
    for (double& v : input) v = dist(rng);
    for (auto _ : state) {
        buffer = input;
        follower.process(buffer.data(), kBlock);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_EnvelopeBlock);

VstIntPtr noHost(AEffect*, VstInt32, VstInt32, VstIntPtr, void*, float) { return 0; }

// The three LFOs and the follower of one block as the effect renders them: the LFOs' table
// reads, then their smoothing in one loop with the follower. range(0): 0 the default program,
// 1 with LFO 2 free-running and swing on LFO 1.
void BM_ModulationSourcesBlock(benchmark::State& state) {
    useTemporaryConfigHomeForProcess("bench");
    auto plug = std::make_unique<Plug>(&noHost);
    plug->setSampleRate(static_cast<float>(kRate));
    plug->resume();
    if (state.range(0) == 1) {
        plug->setParameter(kSynchFree2, 1.0f);
        plug->setParameter(kSwing1, plug->plainToNormalized(kSwing1, 30.0f));
    }
    std::vector<double> lfo[kNumLfos], input(kBlock), envelope(kBlock);
    for (auto& buffer : lfo) buffer.resize(kBlock);
    for (int k = 0; k < kBlock; ++k) input[k] = 0.6 * std::sin(0.02 * k);
    double* const buffers[kNumLfos] = {lfo[0].data(), lfo[1].data(), lfo[2].data()};
    double ppq = 0.0;
    for (auto _ : state) {
        envelope = input;
        const VstTimeInfo t = playingAt(ppq);
        for (int l = 0; l < kNumLfos; ++l) plug->renderLfoRaw(l, t, buffers[l], kBlock);
        plug->followEnvelopeAndFinishLfos(kBlock, envelope.data(), buffers);
        ppq += kBlock / 24000.0;
        benchmark::DoNotOptimize(envelope.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_ModulationSourcesBlock)->Arg(0)->Arg(1);

void BM_RandomUniform(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(randomUniform());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RandomUniform);

}  // namespace
