#pragma once
// The effect's 154 parameters: one record each with name, label, range and taper; the conversions
// between normalised values (0..1, what hosts, the editor and the documents see) and plain values
// (what the signal side and the texts use); step counts and display texts.

#include <array>
#include <atomic>
#include <cstdint>

#include "core/ParameterIds.h"

enum ParameterTaper : int32_t {
    kTaperLinear = 0,
    kTaperExponential = 1,
    kTaperSquare = 2,
    kTaperCube = 3,
    kTaperStepped = 4,         // max - min + 1 equal steps
    kTaperSteppedSixes = 5,    // rounded, then down to a multiple of 6
    kTaperSwitch = 6,          // max only at x = 1
    kTaperSteppedTwelves = 7,  // down to a multiple of 12
    kTaperBipolarCube = 8,     // cube around the middle
    kTaperPowersOfTwo = 9,     // min times a power of two
};

// `StereoMode` values: kStereoMode's plain values ("Stereo/LR/MS/Dual").
enum StereoMode : int {
    kStereoModeStereo = 0,  // strip 1 on both channels
    kStereoModeLR = 1,      // strip 1 on the left channel, strip 2 on the right
    kStereoModeMS = 2,      // strip 1 on mid, strip 2 on side
    kStereoModeDual = 3     // both strips on both channels, averaged
};

// `EnvelopeSource` values: kEnvSource's plain values ("Int+Ext/Ext/Int"), what the envelope
// follower listens to.
enum EnvelopeSource : int {
    kEnvelopeSourceBoth = 0,      // the main input and the side-chain
    kEnvelopeSourceExternal = 1,  // the side-chain only
    kEnvelopeSourceInternal = 2   // the main input only
};

constexpr int kParameterTextSize = 32;  // name and label fields, zero included
constexpr int kDisplayTextSize = 64;    // display text buffers the callers pass

// One parameter. plain and normalized are the current values (in the constant table the
// defaults); they are written by one thread while others read them, hence relaxed atomics.
struct ParameterRecord {
    char name[kParameterTextSize] = {};
    char label[kParameterTextSize] = {};
    std::atomic<float> plain{0.0f};
    float min = 0.0f;
    float max = 1.0f;
    int32_t taper = kTaperLinear;
    std::atomic<float> normalized{0.0f};

    ParameterRecord() = default;
    ParameterRecord(const ParameterRecord& other) { *this = other; }
    ParameterRecord& operator=(const ParameterRecord& other);

    float getPlain() const { return plain.load(std::memory_order_relaxed); }
    float getNormalized() const { return normalized.load(std::memory_order_relaxed); }
    void setPlain(float v) { plain.store(v, std::memory_order_relaxed); }
    void setNormalized(float x) { normalized.store(x, std::memory_order_relaxed); }
};

static_assert(std::atomic<float>::is_always_lock_free &&
              sizeof(std::atomic<float>) == sizeof(float));

using ParameterTable = std::array<ParameterRecord, kNumParams>;

// The constant table, process-wide: the definitions with each row's default as plain and the
// inverse taper of the default as normalized. Built once, at first use, from any thread.
const ParameterTable& getConstantParameterTable();

// A stored value as a whole number, truncated toward zero. Values beyond the range of int are
// limited to it and a value that is not a number gives 0: the saved editor values (1000..1007)
// carry whatever a document held, and converting such a float to int directly is undefined.
int truncatedInt(double value);

// Forward taper: clamps x to 0..1, maps, clamps the result to min..max. A NaN x counts as 0.
float normalizedToPlain(const ParameterRecord& record, float x);
// Inverse taper: clamps v to min..max, maps, clamps the result to 0..1. A NaN v counts as min.
// Powers of two map to the middle of their step, so forward(inverse(v)) is the power of two at or
// below v.
float plainToNormalized(const ParameterRecord& record, float v);

// 0 for continuous tapers (0..3), 1 for a switch, otherwise (max - min) + 1 steps (in twelves and
// sixes for tapers 7 and 5).
int parameterStepCount(const ParameterRecord& record);

// The display text of normalised value x, written with its zero into a buffer of
// kDisplayTextSize bytes.
// Base: switches "Off"/"On"; stepped values as a whole number and the label; "Hz", "dB", "%"
// with their units; others with two decimals below 1000 and the label.
void formatParameterDisplay(const ParameterRecord& record, float x, char* text);
// The product's display for parameter `index` with its record: cents of the shift when alternate
// is set, finer percentages, three significant decimals for the free LFO frequencies; the base text
// otherwise. The effect's getParameterDisplayAt calls it for indexes in range.
void formatProductParameterDisplay(int index, const ParameterRecord& record, float x, char* text,
                                   bool alternate);
