// How program changes sound, over the whole table the block tests take a cross-section of:
// every shift mode at shifts of -12, -5, 0, +7 and +12 semitones, on sines at four phases and
// on a harmonic tone, at 44.1 and 48 kHz, in blocks of 32 to 4096. Each benchmark is one mode
// and shift; its counters are the worst step after a change in the half second that follows,
// as a multiple of the output's own steady step ("worst"), and how many changes stepped above
// twice it ("clicks", out of "changes"). The time is that of the whole sweep of the cell.
#include "tests/support/ProgramChangeSteps.h"

#include <benchmark/benchmark.h>

namespace {

void sweep(benchmark::State& state) {
    const int mode = static_cast<int>(state.range(0));
    const float semitones = static_cast<float>(state.range(1));
    double worst = 0.0;
    int clicks = 0, changes = 0;
    for (auto _ : state) {
        worst = 0.0;
        clicks = changes = 0;
        for (double rate : {44100.0, 48000.0})
            for (int block : {32, 480, 512, 4096})
                for (int tone = 0; tone < 5; ++tone) {
                    ChangeRun run;
                    run.rate = rate;
                    run.block = block;
                    run.harmonic = tone == 4;
                    run.phase = tone * 0.5 * std::numbers::pi;
                    run.changes = 4;
                    run.programs = twoEqualPrograms(mode, semitones);
                    const ChangeSteps steps = measureChangeSteps(run);
                    worst = std::max(worst, steps.worst());
                    clicks += steps.above(2.0);
                    changes += static_cast<int>(steps.ratios.size());
                }
    }
    state.counters["worst"] = worst;
    state.counters["clicks"] = clicks;
    state.counters["changes"] = changes;
}

void shifts(benchmark::internal::Benchmark* b) {
    for (int mode = 0; mode < kShiftModeCount; ++mode)
        for (int semitones : {-12, -5, 0, 7, 12}) b->Args({mode, semitones});
}

}  // namespace

BENCHMARK(sweep)->Apply(shifts)->Iterations(1)->Unit(benchmark::kSecond);
