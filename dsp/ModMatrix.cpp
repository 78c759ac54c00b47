#include "dsp/ModMatrix.h"

#include <algorithm>
#include <cmath>

#include "dsp/EQ.h"
#include "dsp/ShiftCore.h"

namespace {

struct NoteLength {
    int divisor;
    bool dotted;
    bool triplet;
};

constexpr NoteLength kNoteLengths[kNumNoteLengths] = {
        {2, false, false},  {2, false, true},   {4, true, false},  {4, false, false},
        {4, false, true},   {8, true, false},   {8, false, false}, {8, false, true},
        {16, true, false},  {16, false, false}, {16, false, true}, {32, true, false},
        {32, false, false}, {32, false, true}};

// Clamp that sends NaN to the lower end.
float clampTo(float v, float lo, float hi) {
    if (!(v >= lo)) return lo;
    return v > hi ? hi : v;
}

}  // namespace

float noteLengthSeconds(int index, float tempo) {
    const NoteLength& n = kNoteLengths[std::clamp(index, 0, kNumNoteLengths - 1)];
    if (!(tempo > 0.0f) || !std::isfinite(tempo)) tempo = 120.0f;
    float seconds = 240.0f / (static_cast<float>(n.divisor) * tempo);
    if (n.dotted) seconds *= 1.5f;
    if (n.triplet) seconds *= 2.0f / 3.0f;
    return seconds;
}

float modDisplayCurve(int destination, float value) {
    switch (destination) {
        case kModShift: {
            const float r = clampTo(0.5f * value + 0.5f, 0.0f, 1.0f) - 0.5f;
            return 0.5f + 0.5f * std::cbrt(2.0f * r);
        }
        case kModDelay: return std::cbrt(clampTo(value, 0.0f, 1.0f));
        default: return clampTo(value, 0.0f, 1.0f);
    }
}

void renderModulation(const double base[kNumModDestinations],
                      const double amounts[kNumModSources][kNumModDestinations],
                      const double* const sources[kNumModSources],
                      double* const destinations[kNumModDestinations], int frames, float* display) {
    if (frames <= 0) return;
    for (int d = 0; d < kNumModDestinations; ++d) {
        double* out = destinations[d];
        // The sources with a non-zero amount (the others add nothing), summed in source order in
        // one pass over the block.
        double a[kNumModSources];
        const double* in[kNumModSources];
        int used = 0;
        for (int s = 0; s < kNumModSources; ++s) {
            const double amount = amounts[s][d] * 0.01;
            if (amount == 0.0) continue;
            a[used] = amount;
            in[used] = sources[s];
            ++used;
        }
        const double b = base[d];
        switch (used) {
            case 0: std::fill(out, out + frames, b); break;
            case 1:
                for (int k = 0; k < frames; ++k) out[k] = b + a[0] * in[0][k];
                break;
            case 2:
                for (int k = 0; k < frames; ++k) out[k] = (b + a[0] * in[0][k]) + a[1] * in[1][k];
                break;
            case 3:
                for (int k = 0; k < frames; ++k)
                    out[k] = ((b + a[0] * in[0][k]) + a[1] * in[1][k]) + a[2] * in[2][k];
                break;
            default:
                for (int k = 0; k < frames; ++k)
                    out[k] = (((b + a[0] * in[0][k]) + a[1] * in[1][k]) + a[2] * in[2][k]) +
                             a[3] * in[3][k];
                break;
        }
        if (display) display[d] = modDisplayCurve(d, static_cast<float>(out[frames - 1]));
    }
}

void quantizeShiftToSemitones(double* shift, int frames) {
    for (int k = 0; k < frames; ++k) shift[k] = std::floor(24.0 * shift[k] + 0.5) / 24.0;
}

FilterSetting filterSettingFor(int value) {
    static constexpr FilterSetting kFilters[9] = {
            {kEqLowPass, 2},  {kEqLowPass, 4},  {kEqLowPass, 8},
            {kEqHighPass, 2}, {kEqHighPass, 4}, {kEqHighPass, 8},
            {kEqBandPass, 2}, {kEqBandPass, 4}, {kEqNotch, 2}};
    int index = value % 9;
    if (index < 0) index += 9;
    return kFilters[index];
}

int shiftModeCode(int mode) {
    const ShiftModeFlags f = shiftModeFlags(mode);
    return (f.old ? 1 : 0) | (f.rev ? 2 : 0) | (f.sync ? 4 : 0) | (f.geo ? 8 : 0) |
           (f.semiSynch ? 16 : 0);
}

float spliceScalarFor(int value) { return std::ldexp(1.0f, std::clamp(value, 0, 5) - 3); }
