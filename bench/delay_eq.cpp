// Per-sample cost of the strip's delay reads and filters, on one channel at 48 kHz.
#include "dsp/DelayLine.h"
#include "dsp/EQ.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

std::vector<double> noise(std::size_t n) {
    std::mt19937 rng(1);
    std::uniform_real_distribution<double> dist(-1.0, 1.0);
    std::vector<double> x(n);
    for (double& v : x) v = dist(rng);
    return x;
}

// A delay swept slowly over 0.1 .. 0.5 s, so the crossfading modes keep fading.
void BM_DelayLine(benchmark::State& state) {
    const int mode = static_cast<int>(state.range(0));
    DelayLine line;
    line.setSampleRate(48000);
    line.setCoefficient(1.0 - std::exp(-100.0 / 48000.0));
    const auto x = noise(4096);
    std::vector<double> delays(65536);
    for (std::size_t i = 0; i < delays.size(); ++i)
        delays[i] = 48000.0 * (0.3 + 0.2 * std::sin(i * 1e-4));
    std::size_t k = 0;
    for (auto _ : state) {
        for (int i = 0; i < 512; ++i, ++k) {
            line.setDelay(delays[k & 65535]);
            const double y = line.read(mode);
            line.write(x[k & 4095] + 0.5 * y);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 512);
}
BENCHMARK(BM_DelayLine)->Arg(kDelayBit)->Arg(kDelayCrunchy)->Arg(kDelayModern);

// A filter of the given order whose frequency is swept and updated every 128 samples, as
// the strip drives it (so it is ramping nearly all the time).
void BM_EQ(benchmark::State& state) {
    const int order = static_cast<int>(state.range(0));
    EQ eq;
    eq.setSampleRate(48000.0f);
    eq.setType(kEqLowPass);
    eq.setOrder(order);
    eq.setBypass(0);
    const auto x = noise(4096);
    std::vector<float> freqs(65536);
    for (std::size_t i = 0; i < freqs.size(); ++i) {
        freqs[i] = static_cast<float>(
                20.0 * std::exp((0.5 + 0.5 * std::sin(i * 1e-4)) * std::log(1100.0)));
    }
    std::size_t k = 0;
    double sink = 0.0;
    for (auto _ : state) {
        for (int i = 0; i < 512; ++i, ++k) {
            eq.setQ(2.0f);
            eq.setFreq(freqs[k & 65535]);
            eq.update((k & 127) == 0);
            double v = x[k & 4095];
            eq.processSample(v);
            sink += v;
        }
        benchmark::DoNotOptimize(sink);
    }
    state.SetItemsProcessed(state.iterations() * 512);
}
BENCHMARK(BM_EQ)->Arg(2)->Arg(4)->Arg(8);

}  // namespace
