// One stereo Shifter strip at 48 kHz in blocks of 512, for each shift mode. Reports samples
// (stereo frames) per second and the real-time factor on one core.
#include "dsp/Shifter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kRate = 48000;
constexpr int kBlock = 512;

const char* const kModeNames[kShiftModeCount] = {
        "Sync Fwd New", "Sync Rev New",  "Sync Fwd Old",  "Sync Rev Old",  "Async Fwd",
        "Async Rev",    "Async Fwd Geo", "Async Rev Geo", "SemiSynch Fwd", "SemiSynch Rev"};

// mode: the shift mode; modulated: the shift and filter frequency change every sample (an LFO
// on both), otherwise they hold still as with no modulation.
void runStrip(benchmark::State& state, int mode, bool modulated) {
    auto strip = std::make_unique<Shifter>();
    strip->setSampleRate(kRate);
    const ShiftModeFlags f = shiftModeFlags(mode);
    strip->setModeFlags(f.old, f.rev, f.sync, f.geo, f.semiSynch);
    strip->setDelayMode(kDelayBit);
    strip->setFilterType(kEqLowPass, 2);
    strip->setTopology(kTopologyDelayFilterFb, kFxMixDelay, kGainMix);
    strip->setGlobalParams(0.0, 0.3, 100.0 / kRate);

    // A musical setting: a fourth up, a quarter-second echo, half smoothing.
    std::vector<double> controls[9];
    const double base[9] = {5.0 / 24.0, 0.7, 0.25, 0.6, 0.7, 0.4, 0.5, 0.5, 0.3};
    for (int d = 0; d < 9; ++d) controls[d].assign(kBlock, base[d]);

    std::mt19937 random(1);
    std::uniform_real_distribution<double> u(-0.5, 0.5);
    // A short looped source (it stays in the first-level cache, as a host's buffers would).
    constexpr std::size_t kSource = 4096;
    std::vector<double> sourceL(kSource), sourceR(kSource);
    for (std::size_t i = 0; i < sourceL.size(); ++i) {
        sourceL[i] = 0.3 * std::sin(0.02 * i) + 0.2 * u(random);
        sourceR[i] = 0.3 * std::sin(0.03 * i) + 0.2 * u(random);
    }
    std::vector<double> left(kBlock), right(kBlock);
    std::size_t position = 0;
    long block = 0;
    for (auto _ : state) {
        if (modulated) {
            for (int i = 0; i < kBlock; ++i) {
                const double lfo = std::sin(2e-5 * (block * kBlock + i));
                controls[0][i] = base[0] + 0.1 * lfo;
                controls[4][i] = base[4] + 0.2 * lfo;
            }
        }
        std::copy_n(sourceL.data() + position, kBlock, left.data());
        std::copy_n(sourceR.data() + position, kBlock, right.data());
        position = (position + kBlock) % kSource;
        ++block;
        strip->process({left.data(), right.data()}, kBlock, controls[0].data(), controls[1].data(),
                       controls[2].data(), controls[3].data(), controls[4].data(),
                       controls[5].data(), controls[6].data(), controls[7].data(),
                       controls[8].data());
        benchmark::DoNotOptimize(left.data());
        benchmark::DoNotOptimize(right.data());
        benchmark::ClobberMemory();
    }
    const double samples = static_cast<double>(state.iterations()) * kBlock;
    state.SetItemsProcessed(static_cast<long>(samples));
    state.counters["samples/s"] = benchmark::Counter(samples, benchmark::Counter::kIsRate);
    state.counters["x realtime"] = benchmark::Counter(samples / kRate, benchmark::Counter::kIsRate);
}

void BM_Strip(benchmark::State& state) {
    runStrip(state, static_cast<int>(state.range(0)), false);
    state.SetLabel(kModeNames[state.range(0)]);
}
BENCHMARK(BM_Strip)->DenseRange(0, kShiftModeCount - 1);

void BM_StripModulated(benchmark::State& state) {
    runStrip(state, static_cast<int>(state.range(0)), true);
    state.SetLabel(kModeNames[state.range(0)]);
}
BENCHMARK(BM_StripModulated)->DenseRange(0, kShiftModeCount - 1);

}  // namespace
