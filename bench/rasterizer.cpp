// The editor's drawing work per frame: a curve of short anti-aliased segments over the curve
// editor's area, a knob's film-strip blend and modulation ring, and a line of text.

#include "editor/toolkit/BitmapFont.h"
#include "editor/toolkit/Rasterizer.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

struct Buffer {
    Buffer(int w, int h)
        : memory(static_cast<size_t>(w) * h * 4, 0), view{memory.data(), w, h, w * 4} {}
    std::vector<uint8_t> memory;
    PixelBuffer view;
};

void CurveOfSegments(benchmark::State& state) {
    Buffer graph(436, 277);
    const int segments = 400;
    for (auto _ : state) {
        // Each segment spans 436 / 400 = 1.09 pixels, and the curve stays between y 18 and 258.
        for (int i = 0; i < segments; ++i) {
            const float t0 = i / float(segments), t1 = (i + 1) / float(segments);
            drawLineAA(graph.view, t0 * 436, 138 + 120 * std::sin(t0 * 12.0f), t1 * 436,
                       138 + 120 * std::sin(t1 * 12.0f), 2.0f, 235, 227, 212, 1.0f);
        }
        benchmark::DoNotOptimize(graph.memory.data());
    }
}
BENCHMARK(CurveOfSegments);

void KnobFrame(benchmark::State& state) {
    Buffer strip(45, 45), knob(45, 45);
    for (size_t i = 3; i < strip.memory.size(); i += 4) strip.memory[i] = 200;
    std::vector<PointF> ring;
    // Outer edge from 0.2 to 0.6 of a turn in nine points.
    for (int i = 0; i <= 8; ++i) {
        const float t = (0.2f + i * 0.05f) * 6.2831853f;
        ring.push_back({22 - std::sin(t) * 17.75f, 21 + std::cos(t) * 17.75f});
    }
    // The inner edge runs backwards, so the 18 points form one outline of a band 6 pixels wide
    // that does not cross itself.
    for (int i = 8; i >= 0; --i) {
        const float t = (0.2f + i * 0.05f) * 6.2831853f;
        ring.push_back({22 - std::sin(t) * 11.75f, 21 + std::cos(t) * 11.75f});
    }
    for (auto _ : state) {
        blendDIB(strip.view, knob.view, 0, 0, 45, 45, 0, 0);
        fillPolygonAA(knob.view, ring.data(), static_cast<int>(ring.size()), 1.0f);
        benchmark::DoNotOptimize(knob.memory.data());
    }
}
BENCHMARK(KnobFrame);

void TextLine(benchmark::State& state) {
    Buffer strip(630, 11), field(60, 11);
    for (size_t i = 0; i < strip.memory.size(); i += 12)
        strip.memory[i] = strip.memory[i + 1] = 254;
    const BitmapFont font(strip.view);
    for (auto _ : state) {
        font.drawString(0xFFFFFF, "-12.5 dB", field.view, 2, 0, 1.0f);
        benchmark::DoNotOptimize(field.memory.data());
    }
}
BENCHMARK(TextLine);

}  // namespace
