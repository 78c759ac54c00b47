#pragma once
// Measures how a program change sounds: a steady tone through the effect while the preset
// sequencer steps through programs, and the largest sample-to-sample step in the half second
// after each change against the largest step of the same settings' output without changes
// (the output's own steady step). Shared by the block tests and the program-change bench.

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

#include "tests/support/BlockHost.h"

struct ChangeSteps {
    double steady = 0.0;         // largest step of the output without changes
    std::vector<double> ratios;  // largest step after each change / steady
    double worst() const {
        double w = 0.0;
        for (double r : ratios) w = std::max(w, r);
        return w;
    }
    int above(double limit) const {
        return static_cast<int>(std::count_if(ratios.begin(), ratios.end(),
                                              [limit](double r) { return r > limit; }));
    }
};

// The tone: a sine of 220 Hz at a starting phase (radians), or with `harmonic` a tone of
// 220 Hz with its second to fifth partials falling off, both at a peak level near 0.5.
inline double changeTestTone(long k, double rate, double phase, bool harmonic) {
    const double w = 2.0 * std::numbers::pi * 220.0 / rate;
    if (!harmonic) return 0.5 * std::sin(w * k + phase);
    double x = 0.0;
    for (int h = 1; h <= 5; ++h) x += std::sin(h * (w * k + phase)) / (h * h);
    return 0.33 * x;
}

// Beats before the first change.
inline constexpr long kChangeSettle = 2;

struct ChangeRun {
    double rate = 48000.0;
    int block = 480;
    double phase = 0.5 * std::numbers::pi;
    bool harmonic = false;
    bool stereo = false;  // the right channel a quarter period behind the left
    // The changes made by Plug::setProgram between blocks (as the editor or a host makes them),
    // at the first block of each beat, in place of the sequencer.
    bool bySetProgram = false;
    int changes = 6;  // sequencer steps measured (one per beat at 120 bpm)
    // Fills the programs and selects the first (the effect's programs start named "-").
    std::function<void(Plug&)> programs;
};

// One output channel, or two.
using ChangeOutput = std::vector<std::vector<double>>;

// Renders the tone through the effect in mono (or stereo), blocks of run.block, with the
// sequencer stepping every beat (0.5 s at 120 bpm) after the first second when `sequence` is set;
// returns the output and the first sample of each block in which the program changed. (In the
// first second the strips settle from their start: their heads read across where the input
// began.)
inline ChangeOutput renderChanges(const ChangeRun& run, bool sequence,
                                  std::vector<long>* changeStarts) {
    BlockHost host;
    auto plug = makeBlockPlug(host, static_cast<float>(run.rate));
    host.setTransport(120.0, run.rate);
    run.programs(*plug);
    setPlain(*plug, kSequenceRate, 6.0f);  // "1/4": every beat
    const long beat = static_cast<long>(run.rate / 2.0);
    const long total = beat * (run.changes + 2) + beat / 2;
    const double quarter = 0.5 * std::numbers::pi;
    std::vector<float> left(static_cast<std::size_t>(run.block)), right(left.size());
    ChangeOutput out(run.stereo ? 2 : 1);
    for (auto& channel : out) channel.reserve(static_cast<std::size_t>(total + run.block));
    int program = plug->getProgram();
    for (long at = 0; at < total; at += run.block) {
        if (sequence && !run.bySetProgram && at >= kChangeSettle * beat &&
            at - run.block < kChangeSettle * beat)
            setPlain(*plug, kPresetSequence, 1.0f);
        if (sequence && run.bySetProgram && at >= kChangeSettle * beat &&
            at / beat != (at - run.block) / beat) {
            int count = 0;
            while (count < kNumPrograms && !plug->getProgramRecord(count)->isEmpty()) ++count;
            plug->setProgram((plug->getProgram() + 1) % std::max(count, 1));
        }
        for (int k = 0; k < run.block; ++k) {
            left[k] = static_cast<float>(changeTestTone(at + k, run.rate, run.phase, run.harmonic));
            right[k] = static_cast<float>(
                    changeTestTone(at + k, run.rate, run.phase - quarter, run.harmonic));
        }
        float* in[4] = {left.data(), run.stereo ? right.data() : nullptr, nullptr, nullptr};
        float* o[2] = {left.data(), run.stereo ? right.data() : nullptr};
        plug->processBlock(in, o, run.block);
        host.advance(run.block);
        out[0].insert(out[0].end(), left.begin(), left.end());
        if (run.stereo) out[1].insert(out[1].end(), right.begin(), right.end());
        if (plug->getProgram() != program) {
            program = plug->getProgram();
            if (changeStarts) changeStarts->push_back(at);
        }
    }
    return out;
}

// The largest step of any channel between samples from and to.
inline double largestStep(const ChangeOutput& x, long from, long to) {
    double largest = 0.0;
    for (const auto& channel : x) {
        const long end = std::min<long>(to, static_cast<long>(channel.size()));
        for (long k = std::max(from, 1L); k < end; ++k)
            largest = std::max(largest, std::fabs(channel[k] - channel[k - 1]));
    }
    return largest;
}

// The steady step comes from the same programs without the sequencer, after the first second;
// each change is measured from the start of its block over half a second.
inline ChangeSteps measureChangeSteps(const ChangeRun& run) {
    ChangeSteps result;
    const long beat = static_cast<long>(run.rate / 2.0);
    const ChangeOutput steady = renderChanges(run, false, nullptr);
    result.steady = largestStep(steady, kChangeSettle * beat, static_cast<long>(steady[0].size()));
    std::vector<long> starts;
    const ChangeOutput changed = renderChanges(run, true, &starts);
    for (long s : starts)
        result.ratios.push_back(largestStep(changed, s, s + beat) / result.steady);
    return result;
}

// Two equal programs in a mode at a shift in semitones: the shifter alone, fully wet.
inline std::function<void(Plug&)> twoEqualPrograms(int mode, float semitones) {
    return [mode, semitones](Plug& plug) {
        for (int p = 0; p < 2; ++p) {
            const char name[2] = {char('A' + p), 0};
            plug.setProgramNameIndexed(name, p);
            ProgramRecord* r = plug.getProgramRecord(p);
            r->setValue(kMode, plug.plainToNormalized(kMode, static_cast<float>(mode)));
            r->setValue(kWetDry, plug.plainToNormalized(kWetDry, 100.0f));
            r->setValue(kPitchShift, plug.plainToNormalized(kPitchShift, semitones / 0.12f));
            r->setValue(kFeedback, 0.5f);  // no feedback
            r->setValue(kOutMix, 0.0f);
        }
        plug.setProgram(0);
    };
}
