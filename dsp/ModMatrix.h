#pragma once
// The modulation matrix of one parameter set and the small conversions the block process
// needs: tempo-synced note lengths, the knob position of a modulated value, and the mapping of
// menu values to strip settings.
//
// Everything here is plain arithmetic over caller-owned buffers: no allocation, no state.

enum ModDestination : int {
    kModWetDry = 0,
    kModShift = 1,
    kModDelay = 2,
    kModFeedback = 3,
    kModFreq = 4,
    kModQ = 5,
    kModGain = 6,
    kModSmoothing = 7,
    kModOutputMix = 8,
    kNumModDestinations = 9
};

enum ModSource : int {
    kModLfo1 = 0,
    kModLfo2 = 1,
    kModLfo3 = 2,
    kModEnvelope = 3,
    kNumModSources = 4
};

// The 14 tempo-synced delay times, "1/2" .. "1/32t".
inline constexpr int kNumNoteLengths = 14;

// Seconds of note length `index` at `tempo` beats per minute: 240 / (divisor x tempo), x 1.5
// dotted, x 2/3 triplet. An index past the table (the menu's value 14) gives the last entry,
// below it the first; a tempo that is not a positive finite number counts as 120.
float noteLengthSeconds(int index, float tempo);

// Knob position 0..1 of a destination value: the inverse of that knob's taper (cube root
// around the middle for Shift, cube root for Delay in seconds, clamped otherwise). A NaN
// counts as the lowest value.
float modDisplayCurve(int destination, float value);

// One set's matrix over a block. base: the nine destination base values; amounts: the plain
// amounts (-100..100) by source and destination; sources: the four source buffers (LFO 1..3,
// envelope); destinations: nine buffers of `frames` values, in ModDestination order, which
// receive base + sum of amount x 0.01 x source. display (when not null) receives
// modDisplayCurve of each destination's last value; a block of 0 frames leaves it as it is.
void renderModulation(const double base[kNumModDestinations],
                      const double amounts[kNumModSources][kNumModDestinations],
                      const double* const sources[kNumModSources],
                      double* const destinations[kNumModDestinations], int frames, float* display);

// Rounds every shift value (octaves / 2) to the nearest semitone: floor(24x + 0.5) / 24.
void quantizeShiftToSemitones(double* shift, int frames);

// The strip's filter for the menu value ("12dB LPF" .. "12dB Notch", taken modulo 9).
struct FilterSetting {
    int eqType;
    int order;
    bool operator==(const FilterSetting&) const = default;
};
FilterSetting filterSettingFor(int value);

// The mode flags of a shift mode as bits (Old, Rev, Sync, Geo, SemiSynch = bits 0..4), taken
// modulo 10.
int shiftModeCode(int mode);

// 2^(value - 3) for the splice scalar menu (0..5; other values are limited to it).
float spliceScalarFor(int value);
