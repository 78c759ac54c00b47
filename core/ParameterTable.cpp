#include "core/ParameterTable.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <cstring>

#include "core/TextFormat.h"

ParameterRecord& ParameterRecord::operator=(const ParameterRecord& other) {
    if (this == &other) return *this;
    std::memcpy(name, other.name, sizeof name);
    std::memcpy(label, other.label, sizeof label);
    setPlain(other.getPlain());
    min = other.min;
    max = other.max;
    taper = other.taper;
    setNormalized(other.getNormalized());
    return *this;
}

namespace {

// Clamp that sends NaN to the lower end.
double clampTo(double v, double lo, double hi) {
    if (!(v >= lo)) return lo;
    return v > hi ? hi : v;
}

}  // namespace

float normalizedToPlain(const ParameterRecord& r, float xIn) {
    const double x = clampTo(xIn, 0.0, 1.0);
    const double lo = r.min;
    const double hi = r.max;
    const double range = hi - lo;
    double v = lo;
    switch (r.taper) {
        case kTaperLinear: v = lo + range * x; break;
        case kTaperExponential: v = lo * std::exp(x * std::log(hi / lo)); break;
        case kTaperSquare: v = lo + range * x * x; break;
        case kTaperCube: v = lo + range * x * x * x; break;
        case kTaperStepped: v = std::floor(lo + (range + 1.0) * x + 0.00001); break;
        case kTaperSteppedSixes: {
            const long k = static_cast<long>(std::floor(lo + (range + 1.0) * x + 0.5));
            v = static_cast<double>(k - k % 6);
            break;
        }
        case kTaperSwitch: v = std::floor(lo + range * x); break;
        case kTaperSteppedTwelves: {
            const long k = static_cast<long>(std::floor(lo + (range + 1.0) * x));
            v = static_cast<double>(k - k % 12);
            break;
        }
        case kTaperBipolarCube: {
            const double t = 2.0 * x - 1.0;
            v = lo + range * (t * t * t / 2.0 + 0.5);
            break;
        }
        case kTaperPowersOfTwo:
            v = std::floor(lo * std::exp2(std::floor(x * std::log(hi / lo) / std::log(2.0))));
            break;
        default: v = lo + range * x; break;
    }
    return static_cast<float>(clampTo(v, lo, hi));
}

float plainToNormalized(const ParameterRecord& r, float vIn) {
    const double lo = r.min;
    const double hi = r.max;
    const double v = clampTo(vIn, lo, hi);
    const double range = hi - lo;
    const double unit = range > 0.0 ? (v - lo) / range : 0.0;
    double x = 0.0;
    switch (r.taper) {
        case kTaperLinear:
        case kTaperSwitch: x = unit; break;
        case kTaperExponential: x = std::log(v / lo) / std::log(hi / lo); break;
        case kTaperSquare: x = std::sqrt(unit); break;
        case kTaperCube: x = std::cbrt(unit); break;
        case kTaperStepped:
        case kTaperSteppedSixes:
        case kTaperSteppedTwelves: x = (v - lo) / (range + 1.0); break;
        case kTaperBipolarCube: x = std::cbrt(2.0 * unit - 1.0) / 2.0 + 0.5; break;
        case kTaperPowersOfTwo: {
            const double octaves = std::log2(hi / lo);
            x = octaves > 0.0 ? (std::floor(std::log2(v / lo)) + 0.5) / octaves : 0.0;
            break;
        }
        default: x = unit; break;
    }
    return static_cast<float>(clampTo(x, 0.0, 1.0));
}

int parameterStepCount(const ParameterRecord& r) {
    switch (r.taper) {
        case kTaperLinear:
        case kTaperExponential:
        case kTaperSquare:
        case kTaperCube: return 0;
        case kTaperSwitch: return 1;
        default: break;
    }
    int d = static_cast<int>(r.max - r.min);
    if (r.taper == kTaperSteppedTwelves) d /= 12;
    if (r.taper == kTaperSteppedSixes) d /= 6;
    return d + 1;
}

void formatParameterDisplay(const ParameterRecord& r, float x, char* text) {
    if (!text) return;
    const float p = normalizedToPlain(r, x);
    TextBuilder out;
    if (r.taper == kTaperSwitch) {
        out.text(p < 0.5f ? "Off" : "On");
    } else if (r.taper == kTaperStepped || r.taper == kTaperSteppedSixes ||
               r.taper == kTaperSteppedTwelves) {
        out.integer(static_cast<int>(p)).text(" ").text(r.label);
    } else if (std::strcmp(r.label, "Hz") == 0) {
        if (std::fabs(p) <= 1000.0f)
            out.fixed(p, 0).text(" Hz");
        else
            out.fixed(p * 0.001, 1).text(" kHz");
    } else if (std::strcmp(r.label, "dB") == 0) {
        out.fixed(p, 2).text(" dB");
    } else if (std::strcmp(r.label, "%") == 0) {
        out.fixed(p, 0).text(" %");
    } else {
        out.fixed(p, std::fabs(p) < 1000.0f ? 2 : 0).text(" ").text(r.label);
    }
    out.copyTo(text, kDisplayTextSize);
}

void formatProductParameterDisplay(int index, const ParameterRecord& r, float x, char* text,
                                   bool alternate) {
    if (!text) return;
    const float p = normalizedToPlain(r, x);
    const float a = std::fabs(p);
    TextBuilder out;
    if (alternate && (index == kPitchShift || index == kPitchShift_b)) {
        // 100 % is an octave: the shift in cents, rounded to the nearest cent (truncating would
        // show the float error of the taper: a quarter tone up would read +49).
        out.integer(std::lround(p * 12.0), true);
    } else if (std::strcmp(r.label, "%") == 0) {
        if (a < 0.005f)
            out.text("0 %");
        else
            out.fixed(p, a < 1.0f ? 2 : (a < 5.0f ? 1 : 0)).text(" %");
    } else if (index == kSynchFreeFreq1 || index == kSynchFreeFreq2 || index == kSynchFreeFreq3) {
        if (a <= 1000.0f)
            out.fixed(p, a <= 1.0f ? 3 : (a <= 10.0f ? 2 : (a <= 100.0f ? 1 : 0))).text(" Hz");
        else
            out.fixed(p * 0.001, 1).text(" kHz");
    } else {
        formatParameterDisplay(r, x, text);
        return;
    }
    out.copyTo(text, kDisplayTextSize);
}

// ---------------------------------------------------------------------------------------------
// The constant table.

namespace {

void define(ParameterTable& table, int index, const TextBuilder& name, const char* label, float def,
            float lo, float hi, int32_t taper) {
    ParameterRecord& r = table[static_cast<std::size_t>(index)];
    name.copyTo(r.name, sizeof r.name);
    copyTextField(r.label, sizeof r.label, label);
    r.setPlain(def);
    r.min = lo;
    r.max = hi;
    r.taper = taper;
}

// Row `to` repeats row `from` under the name with " 2" appended (the second parameter set).
void repeatForSecondSet(ParameterTable& table, int from, int to) {
    ParameterRecord& r = table[static_cast<std::size_t>(to)];
    r = table[static_cast<std::size_t>(from)];
    TextBuilder()
            .text(table[static_cast<std::size_t>(from)].name)
            .text(" 2")
            .copyTo(r.name, sizeof r.name);
}

ParameterTable buildConstantTable() {
    ParameterTable t;
    const char* const onOff = "Off/On";
    define(t, kBypass, TextBuilder().text("Bypass"), "On/Off", 0, 0, 1, kTaperSwitch);

    // The first parameter set.
    define(t, kPitchShift, TextBuilder().text("Shift"), "%", 0, -200, 200, kTaperBipolarCube);
    define(t, kWetDry, TextBuilder().text("Wet/Dry"), "%", 100, 0, 100, kTaperLinear);
    define(t, kDelay, TextBuilder().text("Delay"), "ms", 0, 0, 1000, kTaperCube);
    define(t, kFeedback, TextBuilder().text("Feedback"), "%", 0, -100, 100, kTaperLinear);
    define(t, kGain, TextBuilder().text("Gain"), "%", 100, 0, 200, kTaperLinear);
    define(t, kFreq, TextBuilder().text("Freq"), "Hz", 22000, 20, 22000, kTaperExponential);
    define(t, kQ, TextBuilder().text("Q"), "", 1, 0.1f, 10, kTaperExponential);
    define(t, kMode, TextBuilder().text("Mode"), "", 0, 0, 9, kTaperStepped);
    define(t, kDelayMode, TextBuilder().text("DelayMode"), "", 0, 0, 2, kTaperStepped);
    define(t, kFiltType, TextBuilder().text("FiltType"), "", 0, 0, 8, kTaperStepped);
    define(t, kFadeTime, TextBuilder().text("Smoothing"), "%", 100, 0, 100, kTaperLinear);
    define(t, kOutMix, TextBuilder().text("OutputMix"), "%", 100, 0, 100, kTaperLinear);
    for (int s = 1; s <= 4; ++s)
        for (int d = 1; d <= 9; ++d)
            define(t, kMod11 + 9 * (s - 1) + (d - 1),
                   TextBuilder().text("Mod ").integer(s).text("->").integer(d), "%", 0, -100, 100,
                   kTaperLinear);
    define(t, kPitchLock, TextBuilder().text("PitchLock"), onOff, 0, 0, 1, kTaperSwitch);

    // The second set repeats the first.
    for (int i = kPitchShift; i <= kPitchLock; ++i)
        repeatForSecondSet(t, i, i + (kPitchShift_b - kPitchShift));

    // The three LFOs.
    for (int n = 1; n <= 3; ++n) {
        const int base = kSync1 + 5 * (n - 1);
        const auto named = [n](const char* stem) {
            return TextBuilder().text(stem).text(" ").integer(n);
        };
        define(t, base + 0, named("Synch"), "", 4, 0, 10, kTaperLinear);
        define(t, base + 1, named("Trip"), "None/Dot/Triplet", 0, 0, 2, kTaperStepped);
        define(t, base + 2, named("Swing"), "%", 0, -100, 100, kTaperLinear);
        define(t, base + 3, named("Smooth"), "ms", 0.1f, 0.1f, 100, kTaperExponential);
        define(t, base + 4, named("Phase"), "deg", 0, -180, 180, kTaperLinear);
    }

    // The envelope follower and the shared settings.
    define(t, kEnvLPF, TextBuilder().text("Env LPF"), "Hz", 20000, 20, 20000, kTaperExponential);
    define(t, kEnvAttack, TextBuilder().text("Env Attack"), "ms", 10, 2, 200, kTaperExponential);
    define(t, kEnvRelease, TextBuilder().text("Env Release"), "ms", 50, 20, 1000,
           kTaperExponential);
    define(t, kEnvThresh, TextBuilder().text("Env Thresh"), "dB", -48, -72, 0, kTaperLinear);
    define(t, kEnvScale, TextBuilder().text("Env Scale"), "dB", 0, -24, 24, kTaperLinear);
    define(t, kEnvSource, TextBuilder().text("Env Source"), "Int+Ext/Ext/Int", 0, 0, 2,
           kTaperStepped);
    define(t, kAliasing, TextBuilder().text("Aliasing"), "%", 0, 0, 100, kTaperLinear);
    define(t, kDistortion, TextBuilder().text("Distortion"), "%", 100, 0, 100, kTaperLinear);
    define(t, kDelaySmooth, TextBuilder().text("DelaySmooth"), "Hz", 100, 1, 1000,
           kTaperExponential);
    define(t, kStereoMode, TextBuilder().text("Stereo Mode"), "Stereo/LR/MS/Dual", 0, 0, 3,
           kTaperStepped);
    define(t, kDelaySynch, TextBuilder().text("Delay Synch"), onOff, 0, 0, 1, kTaperSwitch);
    define(t, kDelaySynchTime, TextBuilder().text("Delay Time"), "", 6, 0, 14, kTaperStepped);
    define(t, kSpliceScalar, TextBuilder().text("SpliceScalar"), "1/2/3/4/5/6", 3, 0, 5,
           kTaperStepped);
    for (int i = kDelaySynch; i <= kSpliceScalar; ++i)
        repeatForSecondSet(t, i, i + (kDelaySynch_b - kDelaySynch));

    // LFO modes.
    const char* const retriggerLabels[3] = {
            "0/L2+/L2-/L3+/L3-/G0+/G0-", "0/L1+/L1-/L3+/L3-/A0+/A0-", "0/L1+/L1-/L2+/L2-/B0+/B0-"};
    for (int n = 1; n <= 3; ++n) {
        const int base = kSynchFree1 + 5 * (n - 1);
        const auto named = [n](const char* stem) {
            return TextBuilder().text(stem).text(" ").integer(n);
        };
        define(t, base + 0, named("SynchFree"), onOff, 0, 0, 1, kTaperSwitch);
        define(t, base + 1, named("Free Freq"), "Hz", 1, 0.01f, 50, kTaperExponential);
        define(t, base + 2, named("Polarity"), "+-/+/-", 0, 0, 2, kTaperStepped);
        define(t, base + 3, named("Retrigger Type"), retriggerLabels[n - 1], 0, 0, 6,
               kTaperStepped);
        define(t, base + 4, named("Retrigger"), "Touch", 0, 0, 1, kTaperLinear);
    }

    define(t, kTopology, TextBuilder().text("Topology"), "1/2/3/4", 1, 0, 3, kTaperStepped);
    define(t, kFXMixPoint, TextBuilder().text("FX Mix"), "Delay/Filter", 0, 0, 1, kTaperStepped);
    define(t, kGainPoint, TextBuilder().text("Gain Stage"), "1/2/3/4/5", 4, 0, 4, kTaperStepped);
    define(t, kDualPhase, TextBuilder().text("Dual Phase"), onOff, 0, 0, 1, kTaperSwitch);

    // Global parameters.
    define(t, kPresetSequence, TextBuilder().text("Preset Sequence"), onOff, 0, 0, 1, kTaperSwitch);
    define(t, kSequenceRate, TextBuilder().text("Sequence Rate"), "", 0, 0, 6, kTaperStepped);
    define(t, kSequenceRateDot, TextBuilder().text("Sequence Rate Tr"), "None/Dot/Triplet", 0, 0, 2,
           kTaperSwitch);
    define(t, kSequenceRandom, TextBuilder().text("Sequence Random"), onOff, 0, 0, 1, kTaperSwitch);
    define(t, kMIDIEnable, TextBuilder().text("MIDI Enable"), onOff, 1, 0, 1, kTaperSwitch);

    for (ParameterRecord& r : t) r.setNormalized(plainToNormalized(r, r.getPlain()));
    return t;
}

}  // namespace

const ParameterTable& getConstantParameterTable() {
    static const ParameterTable table = buildConstantTable();
    return table;
}

int truncatedInt(double value) {
    if (std::isnan(value)) return 0;
    constexpr double lowest = static_cast<double>(std::numeric_limits<int>::min());
    constexpr double highest = static_cast<double>(std::numeric_limits<int>::max());
    return static_cast<int>(std::clamp(value, lowest, highest));
}
