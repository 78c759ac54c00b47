#pragma once
// Signal helpers for the pitch-shifter tests: test tones, a radix-2 FFT and peak finding.

#include <cmath>
#include <complex>
#include <cstddef>
#include <numbers>
#include <vector>

namespace shifter_test {

// Magnitude spectrum (bins 0 .. n/2) of a Hann-windowed block; n must be a power of two.
inline std::vector<double> magnitudeSpectrum(const double* x, std::size_t n) {
    std::vector<std::complex<double>> a(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double w = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / n);
        a[i] = x[i] * w;
    }
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const double angle = -2.0 * std::numbers::pi / len;
        const std::complex<double> root(std::cos(angle), std::sin(angle));
        for (std::size_t i = 0; i < n; i += len) {
            std::complex<double> w(1.0);
            for (std::size_t k = 0; k < len / 2; ++k) {
                const auto u = a[i + k];
                const auto v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                w *= root;
            }
        }
    }
    std::vector<double> magnitude(n / 2 + 1);
    for (std::size_t i = 0; i <= n / 2; ++i) magnitude[i] = std::abs(a[i]) * 4.0 / n;
    return magnitude;
}

// Index of the largest bin above bin `from` (DC and its neighbourhood are left out).
inline std::size_t peakBin(const std::vector<double>& magnitude, std::size_t from = 4) {
    std::size_t best = from;
    for (std::size_t i = from; i < magnitude.size(); ++i)
        if (magnitude[i] > magnitude[best]) best = i;
    return best;
}

// Peak position in bins, refined by a parabola through the log magnitudes around the peak.
inline double refinedPeak(const std::vector<double>& magnitude, std::size_t bin) {
    if (bin == 0 || bin + 1 >= magnitude.size()) return static_cast<double>(bin);
    const double a = std::log(magnitude[bin - 1] + 1e-300);
    const double b = std::log(magnitude[bin] + 1e-300);
    const double c = std::log(magnitude[bin + 1] + 1e-300);
    const double denominator = a - 2.0 * b + c;
    if (denominator == 0.0) return static_cast<double>(bin);
    return bin + 0.5 * (a - c) / denominator;
}

// Amplitude of the component at a frequency (cycles per sample), by correlation over a
// Hann-windowed block (exact for a steady tone whose frequency lies on a bin).
inline double toneAmplitude(const double* x, std::size_t n, double frequency) {
    double re = 0.0, im = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const double w = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / n);
        const double phase = 2.0 * std::numbers::pi * frequency * i;
        re += x[i] * w * std::cos(phase);
        im += x[i] * w * std::sin(phase);
    }
    return 4.0 * std::hypot(re, im) / n;
}

inline double decibels(double ratio) { return 20.0 * std::log10(ratio); }

}  // namespace shifter_test
