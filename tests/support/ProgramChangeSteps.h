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
    int changes = 6;  // sequencer steps measured (one per beat at 120 bpm)
    // Fills the programs and selects the first (the effect's programs start named "-").
    std::function<void(Plug&)> programs;
};

// Renders the tone through the effect in mono, blocks of run.block, with the sequencer stepping
// every beat (0.5 s at 120 bpm) after the first second when `sequence` is set; returns the
// output and the first sample of each block in which the program changed. (In the first second
// the strips settle from their start: their heads read across where the input began.)
inline std::vector<double> renderChanges(const ChangeRun& run, bool sequence,
                                         std::vector<long>* changeStarts) {
    BlockHost host;
    auto plug = makeBlockPlug(host, static_cast<float>(run.rate));
    host.setTransport(120.0, run.rate);
    run.programs(*plug);
    setPlain(*plug, kSequenceRate, 6.0f);  // "1/4": every beat
    const long beat = static_cast<long>(run.rate / 2.0);
    const long total = beat * (run.changes + 2) + beat / 2;
    std::vector<float> buffer(static_cast<std::size_t>(run.block));
    std::vector<double> out;
    out.reserve(static_cast<std::size_t>(total + run.block));
    int program = plug->getProgram();
    for (long at = 0; at < total; at += run.block) {
        if (sequence && at >= kChangeSettle * beat && at - run.block < kChangeSettle * beat)
            setPlain(*plug, kPresetSequence, 1.0f);
        for (int k = 0; k < run.block; ++k)
            buffer[k] =
                    static_cast<float>(changeTestTone(at + k, run.rate, run.phase, run.harmonic));
        float* in[4] = {buffer.data(), nullptr, nullptr, nullptr};
        float* o[2] = {buffer.data(), nullptr};
        plug->processBlock(in, o, run.block);
        host.advance(run.block);
        out.insert(out.end(), buffer.begin(), buffer.end());
        if (plug->getProgram() != program) {
            program = plug->getProgram();
            if (changeStarts) changeStarts->push_back(at);
        }
    }
    return out;
}

inline double largestStep(const std::vector<double>& x, long from, long to) {
    double largest = 0.0;
    to = std::min<long>(to, static_cast<long>(x.size()));
    for (long k = std::max(from, 1L); k < to; ++k)
        largest = std::max(largest, std::fabs(x[k] - x[k - 1]));
    return largest;
}

// The steady step comes from the same programs without the sequencer, after the first second;
// each change is measured from the start of its block over half a second.
inline ChangeSteps measureChangeSteps(const ChangeRun& run) {
    ChangeSteps result;
    const long beat = static_cast<long>(run.rate / 2.0);
    const std::vector<double> steady = renderChanges(run, false, nullptr);
    result.steady = largestStep(steady, kChangeSettle * beat, static_cast<long>(steady.size()));
    std::vector<long> starts;
    const std::vector<double> changed = renderChanges(run, true, &starts);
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
