#pragma once
// A strip's filter: up to four identical second-order sections in direct form I, whose
// coefficients move to each new design in a linear ramp of 1000 samples.

#include "dsp/Denormal.h"

#include <cmath>

// Filter types of an EQ. The strip uses high-pass, notch, low-pass and band-pass; the
// other codes keep their values but are not designed (setType refuses them).
enum EqType : int {
    kEqFlat = 0,
    kEqHighPass = 1,
    kEqLowShelf = 2,
    kEqPeak = 3,
    kEqNotch = 4,
    kEqHighShelf = 5,
    kEqLowPass = 6,
    kEqBandPass = 7,
    kEqAllPass = 8
};

// A strip's filter menu choice (0 "12dB LPF" .. 8 "12dB Notch") as EQ type and order.
struct FilterChoice {
    int type;   // EqType
    int order;  // 2, 4 or 8
};
// The choice for a menu value, taken modulo 9.
FilterChoice filterChoice(int filterType);

class EQ {
public:
    // One second-order section; a0 = 1 is implied.
    struct Section {
        double b0, b1, b2, a1, a2;
    };
    static constexpr int kMaxSections = 4;
    static constexpr int kMaxOrder = 8;
    static constexpr int kRampLength = 1000;

    EQ();  // type flat, order 2, bypassed, 1000 Hz, Q 0.707, 44100 Hz; flat coefficients

    // Setters store a value and take effect at the next update(true). Each refuses a value
    // it cannot design (returns false and changes nothing).
    void setBypass(int bypass);  // non-zero: pass the input unchanged (after any ramp)
    bool setType(int type);      // kEqFlat, kEqHighPass, kEqNotch, kEqLowPass, kEqBandPass
    bool setFreq(float hz);      // finite, > 0
    bool setQ(float q);          // finite, > 0
    bool setOrder(int order);    // 1..8; (order + 1) / 2 sections
    // Stores the rate and clears the filter memories; the next update(true) redesigns.
    bool setSampleRate(float hz);  // finite, > 0

    // With now set and any setting changed since the last design: designs one section for
    // the current settings, puts it into every section and starts a ramp towards it from the
    // coefficients in use. Sections taken newly into use start flat with cleared memories.
    // A design that would not be finite and stable is dropped (the filter keeps its course).
    void update(bool now);

    // Filters one sample in place. Memories that are zero, subnormal or below 2^-1021, or not
    // finite, are kept as 0.
    void processSample(double& x);
    // Clears every filter memory.
    void clearState();

    int getType() const { return type_; }
    int getOrder() const { return order_; }
    int getBypass() const { return bypass_; }
    float getFreq() const { return frequency_; }
    float getQ() const { return q_; }
    float getSampleRate() const { return sampleRate_; }
    // Sections currently processed (those of the last design).
    int activeSections() const { return activeSections_; }
    // Coefficients in use by a section (0 .. kMaxSections - 1).
    const Section& coefficients(int section) const { return coefficients_[section]; }
    // Samples left in the running ramp; -1 or 0 when none runs.
    int rampCounter() const { return rampCounter_; }

    // Highest frequency a design uses at a sample rate: 22000 Hz at 44100 Hz, the same
    // fraction of the rate elsewhere. Higher settings are designed at this frequency.
    static float frequencyLimit(float sampleRate);
    // One section of a type for a frequency, Q and sample rate (frequency limited as above).
    // Returns false, leaving out unchanged, when the type is not designed or the result would
    // not be finite and stable.
    static bool design(int type, float frequency, float q, float sampleRate, Section& out);

private:
    struct Settings {
        float frequency;
        float q;
        float sampleRate;
        int type;
        int order;
        int bypass;
        bool operator==(const Settings&) const = default;
    };
    Settings current() const { return {frequency_, q_, sampleRate_, type_, order_, bypass_}; }
    void redesign();
    void startRamp(const Section& target, int sections);

    int type_ = kEqFlat;
    int order_ = 2;
    int bypass_ = 1;
    float frequency_ = 1000.0f;
    float q_ = 0.707f;
    float sampleRate_ = 44100.0f;
    int sectionCount_ = 1;    // (order_ + 1) / 2
    int activeSections_ = 1;  // sections of the last design
    int rampCounter_ = 0;
    Settings designed_{};
    Section coefficients_[kMaxSections];
    Section targets_[kMaxSections];
    Section steps_[kMaxSections];
    // Direct-form-I memories per section: last two inputs and outputs. Kept as separate
    // arrays so that each sample's stores stay scalar and feed the next sample's loads
    // directly.
    double x1_[kMaxSections];
    double x2_[kMaxSections];
    double y1_[kMaxSections];
    double y2_[kMaxSections];
};

// The per-sample operations are defined here so that the strip can inline them.

inline bool EQ::setFreq(float hz) {
    if (!(std::isfinite(hz) && hz > 0.0f)) return false;
    frequency_ = hz;
    return true;
}

inline bool EQ::setQ(float q) {
    if (!(std::isfinite(q) && q > 0.0f)) return false;
    q_ = q;
    return true;
}

inline void EQ::update(bool now) {
    if (now && !(current() == designed_)) redesign();
}

inline void EQ::processSample(double& x) {
    if (bypass_ != 0 && rampCounter_ <= 0) return;
    const bool ramping = rampCounter_ >= 0;
    const double r = rampCounter_;
    double v = x;
    // The memories are cleaned as they are stored (each value once), so they are clean
    // whenever they are read.
    double cleanV = cleanFilterMemory(v);
    for (int k = 0; k < activeSections_; ++k) {
        const double x1 = x1_[k], x2 = x2_[k], y1 = y1_[k], y2 = y2_[k];
        Section& c = coefficients_[k];
        if (ramping) {
            const Section& t = targets_[k];
            const Section& s = steps_[k];
            c = {t.b0 - r * s.b0, t.b1 - r * s.b1, t.b2 - r * s.b2, t.a1 - r * s.a1,
                 t.a2 - r * s.a2};
        }
        // The terms on the newest values come last, which keeps the per-sample dependency
        // chains short.
        const double older = c.b1 * x1 + c.b2 * x2 - c.a2 * y2;
        const double y = (older - c.a1 * y1) + c.b0 * v;
        const double cleanY = cleanFilterMemory(y);
        x1_[k] = cleanV;
        x2_[k] = x1;
        y1_[k] = cleanY;
        y2_[k] = y1;
        v = y;
        cleanV = cleanY;
    }
    if (ramping) --rampCounter_;
    x = v;
}
