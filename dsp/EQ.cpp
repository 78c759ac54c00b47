#include "dsp/EQ.h"

#include "dsp/Denormal.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr EQ::Section kFlatSection{1.0, 0.0, 0.0, 0.0, 0.0};

// A NaN or infinity in the b coefficients fails too, although the pole test does not look at them.
// With a1 = -1.8 that test needs a2 above 0.8: 1.8 < 1 + 0.81 passes, 1.8 < 1 + 0.79 does not.
bool isStable(const EQ::Section& s) {
    const double v[5] = {s.b0, s.b1, s.b2, s.a1, s.a2};
    for (double c : v) {
        if (!std::isfinite(c)) return false;
    }
    // Both poles strictly inside the unit circle.
    return std::fabs(s.a2) < 1.0 && std::fabs(s.a1) < 1.0 + s.a2;
}

// Magnitude of a section at half the sample rate (z = -1).
double nyquistMagnitude(const EQ::Section& s) {
    return std::fabs(s.b0 - s.b1 + s.b2) / std::fabs(1.0 - s.a1 + s.a2);
}

// Second-order low-pass whose magnitude matches the analog prototype up to half the
// sample rate (Massberg's analog-matched design).
EQ::Section designLowPass(double fc, double q, double fs) {
    const double pi2 = kPi * kPi;
    const double wc = 2.0 * kPi * fc / fs;
    const double wc2 = wc * wc;
    const double q2 = q * q;
    // Analog gain at half the sample rate.
    double g1 = 2.0 / std::sqrt(std::pow(2.0 - 2.0 * pi2 / wc2, 2.0) + 4.0 * pi2 / (wc2 * q2));
    if (std::fabs(1.0 - g1) < 1e-6) g1 -= 1e-6;
    double os;
    if (q > std::sqrt(0.5)) {
        const double gr = 2.0 * q2 / std::sqrt(4.0 * q2 - 1.0);
        const double wr = wc * std::sqrt(1.0 - 1.0 / (2.0 * q2));
        const double orr = std::clamp(std::fabs(std::tan(wr / 2.0)), 1e-6, 1e6);
        os = orr * std::pow((gr * gr - g1 * g1) / (gr * gr - 1.0), 0.25);
    } else {
        const double wm =
                wc *
                std::sqrt((2.0 - 1.0 / q2 + std::sqrt((1.0 - 4.0 * q2) / (q2 * q2) + 4.0 / g1)) /
                          2.0);
        os = std::min(std::tan(wm / 2.0), wc * std::pow(1.0 - g1 * g1, 0.25) / 2.0);
    }
    const auto analogGain = [&](double w) {
        const double r = 1.0 - w * w / wc2;
        return 1.0 / std::sqrt(r * r + w * w / (wc2 * q2));
    };
    const double wp = 2.0 * std::atan(os);
    const double gp = analogGain(wp);
    const double wz = 2.0 * std::atan(os / std::sqrt(g1));
    const double gz = analogGain(wz);
    const double gp2 = gp * gp;
    const double gz2 = gz * gz;
    const double gm1 = (g1 - 1.0) * (g1 - 1.0);
    const double qp = std::sqrt(g1 * (gp2 - gz2) / ((g1 + gz2) * gm1));
    const double qz = std::sqrt(g1 * g1 * (gp2 - gz2) / (gz2 * (g1 + gp2) * gm1));
    const double os2 = os * os;
    const double sg1 = std::sqrt(g1);
    const double n = 1.0 + os / qp + os2;
    return {(g1 + os2 + sg1 * os / qz) / n, 2.0 * (os2 - g1) / n, (g1 + os2 - sg1 * os / qz) / n,
            2.0 * (os2 - 1.0) / n, (1.0 + os2 - os / qp) / n};
}

// Analog prototype H(s) = (b2 s^2 + b1 s + b0) / (a2 s^2 + a1 s + a0).
struct Prototype {
    // The digit is the power of s here, but the delay in samples in EQ::Section.
    double b2, b1, b0, a2, a1, a0;
};

// Pole-zero matched section of a prototype with a2 = 1.
EQ::Section matchedSection(const Prototype& p, double fs) {
    const double B2 = p.b2 / p.a2, B1 = p.b1 / p.a2, B0 = p.b0 / p.a2;
    const double A1 = p.a1 / p.a2, A0 = p.a0 / p.a2;
    double d, g, c;
    if (B2 != 0.0) {
        d = B2;
        g = B1 / B2;
        c = B0 / B2;
    } else {
        d = B1;
        g = 1.0;
        c = B0 / B1;
    }
    const double c0 = d * c;

    double zb1, zb2;
    double e = g * g / 4.0 - c;
    if (e < 0.0) {
        const double r = std::exp(-g / (2.0 * fs));
        const double t = std::sqrt(-e) / fs;
        zb1 = -2.0 * r * std::cos(t);
        zb2 = r * r;
    } else {
        const double z1 = std::exp((-g / 2.0 - std::sqrt(e)) / fs);
        const double z2 = std::exp((-g / 2.0 + std::sqrt(e)) / fs);
        zb1 = -(z1 + z2);
        zb2 = z1 * z2;
    }

    double pa1, pa2;
    e = A1 * A1 / 4.0 - A0;
    if (e < 0.0) {
        double r = std::exp(-A1 / (2.0 * fs));
        if (r >= 1.0) r = 0.99999;
        const double t = std::sqrt(-e) / fs;
        pa1 = -2.0 * r * std::cos(t);
        pa2 = r * r;
    } else {
        const auto limitPole = [](double v) {
            return v <= -1.0 ? -0.9999 : (v >= 1.0 ? 0.99999 : v);
        };
        const double p1 = limitPole(std::exp((-A1 / 2.0 - std::sqrt(e)) / fs));
        const double p2 = limitPole(std::exp((-A1 / 2.0 + std::sqrt(e)) / fs));
        pa1 = -(p1 + p2);
        pa2 = p1 * p2;
    }

    const double N = 1.0 + zb1 + zb2;
    const double D = 1.0 + pa1 + pa2;
    const double R = (N == D) ? 1.0 : std::fabs(N / D);
    const double G = (c0 != 0.0 && A0 != 0.0 && R != 0.0) ? (c0 / A0) / R : R;
    const double H = G * N / D;
    const double X = (p.b0 != 0.0 && p.a0 != 0.0) ? (p.b0 / p.a0) / H : H;
    const double gx = G * X;
    return {gx, gx * zb1, gx * zb2, pa1, pa2};
}

// Bilinear section prewarped so that frequency f maps exactly.
EQ::Section bilinearSection(const Prototype& p, double f, double fs) {
    const double P = std::tan(kPi * f / fs) / f;
    const double u2 = 4.0 * kPi * kPi * p.b2, u1 = 2.0 * kPi * P * p.b1, u0 = P * P * p.b0;
    const double k2 = 4.0 * kPi * kPi * p.a2, k1 = 2.0 * kPi * P * p.a1, k0 = P * P * p.a0;
    const double K = k0 + k1 + k2;
    return {(u0 + u1 + u2) / K, 2.0 * (u0 - u2) / K, (u0 - u1 + u2) / K, 2.0 * (k0 - k2) / K,
            (k0 - k1 + k2) / K};
}

// High-pass, band-pass and notch: the bilinear section for the band-pass; for the others a
// blend of the matched and the bilinear section that meets the prototype's magnitude at
// half the sample rate.
EQ::Section designFromPrototype(int type, float frequency, float q, double fs) {
    const double w0 = static_cast<float>(2.0 * kPi * frequency);
    Prototype p{};
    if (type == kEqHighPass) {
        float qh = q;
        if (frequency > 17000.0f) {
            // The resonance fades out towards 22050 Hz (and stays out above).
            const float x = std::max(0.0f, (22050.0f - frequency) / 5050.0f);
            // At 19525 Hz x is 0.5 and its cube 0.125, so a Q of 4 becomes about 1.12.
            qh = 0.707f + x * x * x * (q - 0.707f);
        }
        p = {1.0, 0.0, 0.0, 1.0, w0 / qh, w0 * w0};
    } else if (type == kEqBandPass) {
        // At w0 the s^2 and constant terms cancel, and b1 equal to a1 makes the gain there 1 at
        // any Q.
        p = {0.0, w0 / q, 0.0, 1.0, w0 / q, w0 * w0};
    } else {
        p = {1.0, 0.0, w0 * w0, 1.0, w0 / q, w0 * w0};
    }

    const EQ::Section bilinear = bilinearSection(p, frequency, fs);
    if (p.b2 == 0.0) return bilinear;

    const EQ::Section matched = matchedSection(p, fs);
    const double mB = nyquistMagnitude(bilinear);
    const double mM = nyquistMagnitude(matched);
    const double w = kPi * fs;  // half the sample rate, in rad/s
    const std::complex<double> num(p.b0 - p.b2 * w * w, p.b1 * w);
    const std::complex<double> den(p.a0 - p.a2 * w * w, p.a1 * w);
    const double mA = std::abs(num / den);
    // t = 0 is the matched section and t = 1 the bilinear one: mM = 0.8, mA = 0.95 and mB = 1 give
    // 0.75. The equality test also catches 0 / 0, and NaN has its own test because clamp would
    // pass it on.
    double t = (mA - mM == mB - mM) ? 1.0 : (mA - mM) / (mB - mM);
    t = std::isnan(t) ? 1.0 : std::clamp(t, 0.0, 1.0);
    return {matched.b0 + (bilinear.b0 - matched.b0) * t,
            matched.b1 + (bilinear.b1 - matched.b1) * t,
            matched.b2 + (bilinear.b2 - matched.b2) * t,
            matched.a1 + (bilinear.a1 - matched.a1) * t,
            matched.a2 + (bilinear.a2 - matched.a2) * t};
}

}  // namespace

FilterChoice filterChoice(int filterType) {
    static constexpr FilterChoice kChoices[9] = {
            {kEqLowPass, 2},  {kEqLowPass, 4},  {kEqLowPass, 8},
            {kEqHighPass, 2}, {kEqHighPass, 4}, {kEqHighPass, 8},
            {kEqBandPass, 2}, {kEqBandPass, 4}, {kEqNotch, 2},
    };
    const int i = ((filterType % 9) + 9) % 9;
    return kChoices[i];
}

// The ratio, about 0.4989, keeps a design just under half the sample rate; 48000 Hz gives about
// 23946 Hz.
float EQ::frequencyLimit(float sampleRate) {
    return static_cast<float>(static_cast<double>(sampleRate) * (22000.0 / 44100.0));
}

bool EQ::design(int type, float frequency, float q, float sampleRate, Section& out) {
    if (!(std::isfinite(frequency) && frequency > 0.0f && std::isfinite(q) && q > 0.0f &&
          std::isfinite(sampleRate) && sampleRate > 0.0f)) {
        return false;
    }
    const float f = std::min(frequency, frequencyLimit(sampleRate));
    Section s;
    switch (type) {
        case kEqLowPass: s = designLowPass(f, q, sampleRate); break;
        case kEqHighPass:
        case kEqBandPass:
        case kEqNotch: s = designFromPrototype(type, f, q, sampleRate); break;
        default: return false;
    }
    if (!isStable(s)) return false;
    out = s;
    return true;
}

EQ::EQ() {
    for (int k = 0; k < kMaxSections; ++k) {
        coefficients_[k] = kFlatSection;
        targets_[k] = kFlatSection;
        steps_[k] = {0.0, 0.0, 0.0, 0.0, 0.0};
    }
    clearState();
    // With designed_ equal to the present settings, update(true) does nothing until a setter
    // changes one.
    designed_ = current();
}

void EQ::setBypass(int bypass) { bypass_ = bypass != 0 ? 1 : 0; }

bool EQ::setType(int type) {
    switch (type) {
        case kEqFlat:
        case kEqHighPass:
        case kEqNotch:
        case kEqLowPass:
        case kEqBandPass: type_ = type; return true;
        default: return false;
    }
}

bool EQ::setOrder(int order) {
    if (order < 1 || order > kMaxOrder) return false;
    order_ = order;
    // Orders 3 and 4 both give 2 sections. activeSections_ stays as it is until startRamp has
    // prepared the added sections.
    sectionCount_ = (order + 1) / 2;
    return true;
}

bool EQ::setSampleRate(float hz) {
    if (!(std::isfinite(hz) && hz > 0.0f)) return false;
    sampleRate_ = hz;
    clearState();
    return true;
}

void EQ::redesign() {
    // Recorded before the design is tried, so a refused design is not repeated at every update,
    // only after another change.
    designed_ = current();
    Section target = kFlatSection;
    // Flat type and bypass both ramp to the flat section, so the filter glides to pass-through
    // instead of switching.
    if (type_ != kEqFlat && bypass_ == 0) {
        if (!design(type_, frequency_, q_, sampleRate_, target)) return;
    }
    startRamp(target, sectionCount_);
}

void EQ::startRamp(const Section& target, int sections) {
    // Sections taken newly into use start from a flat section with cleared memories, not
    // from whatever they held when they were last used.
    for (int k = activeSections_; k < sections; ++k) {
        coefficients_[k] = kFlatSection;
        x1_[k] = x2_[k] = y1_[k] = y2_[k] = 0.0;
    }
    activeSections_ = sections;
    const double scale = 1.0 / kRampLength;
    for (int k = 0; k < sections; ++k) {
        const Section& c = coefficients_[k];
        targets_[k] = target;
        steps_[k] = {(target.b0 - c.b0) * scale, (target.b1 - c.b1) * scale,
                     (target.b2 - c.b2) * scale, (target.a1 - c.a1) * scale,
                     (target.a2 - c.a2) * scale};
    }
    rampCounter_ = kRampLength;
}

void EQ::clearState() {
    // Covers the inactive sections too; coefficients and a running ramp are left alone.
    for (int k = 0; k < kMaxSections; ++k) x1_[k] = x2_[k] = y1_[k] = y2_[k] = 0.0;
}
