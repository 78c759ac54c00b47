#include "tools/skins/Knob.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace skins {

namespace {

// Premultiplied colour with alpha, components 0..1.
struct Rgba {
    double r = 0, g = 0, b = 0, a = 0;
};

Rgba opaque(unsigned hex) {
    return {((hex >> 16) & 0xff) / 255.0, ((hex >> 8) & 0xff) / 255.0, (hex & 0xff) / 255.0, 1.0};
}

Rgba mix(const Rgba& p, const Rgba& q, double t) {
    return {p.r + (q.r - p.r) * t, p.g + (q.g - p.g) * t, p.b + (q.b - p.b) * t,
            p.a + (q.a - p.a) * t};
}

// Porter-Duff "over" on premultiplied colours.
Rgba over(const Rgba& top, const Rgba& under) {
    const double k = 1.0 - top.a;
    return {top.r + under.r * k, top.g + under.g * k, top.b + under.b * k, top.a + under.a * k};
}

Rgba lighten(const Rgba& c, double amount) {
    return {std::clamp(c.r + amount, 0.0, 1.0), std::clamp(c.g + amount, 0.0, 1.0),
            std::clamp(c.b + amount, 0.0, 1.0), c.a};
}

double smoothstep(double edge0, double edge1, double x) {
    const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

// Radii of the knob's parts, in pixels from the centre.
constexpr double kBodyRadius = 19.5;  // the outer skirt
constexpr double kRimWidth = 0.9;     // lit edge of the skirt
constexpr double kTrackOuter = 18.0;  // recessed track under the modulation ring
constexpr double kTrackInner = 12.2;
constexpr double kCapRadius = 11.2;  // the raised centre
constexpr double kBevelWidth = 1.0;
constexpr double kPointerInner = 3.0;  // the pointer runs across cap and track
constexpr double kPointerOuter = 17.0;
constexpr double kPointerHalfWidth = 1.15;

// Colour of the knob at (dx, dy) from its centre (y downward), the pointer
// pointing along the unit vector (ux, uy). Light falls from above.
Rgba shade(double dx, double dy, double ux, double uy, const KnobLook& look) {
    const double d = std::hypot(dx, dy);
    // Soft shadow, a little below the knob.
    const double shadowDistance = std::hypot(dx, dy - 1.6);
    Rgba colour{0, 0, 0, look.shadow * smoothstep(21.8, 18.0, shadowDistance)};
    if (d > kBodyRadius) return colour;

    // Vertical position across the body: 0 at its top, 1 at its bottom.
    const double v = std::clamp((dy + kBodyRadius) / (2 * kBodyRadius), 0.0, 1.0);
    const double up = d > 0 ? -dy / d : 0.0;  // 1 at the top edge, -1 at the bottom
    Rgba body = mix(opaque(look.skirtTop), opaque(look.skirtBottom), v);
    if (d > kBodyRadius - kRimWidth) body = lighten(body, 0.10 * up);
    if (d >= kTrackInner && d <= kTrackOuter) {
        // The track is recessed: darker, lit from below.
        body = mix(opaque(look.trackTop), opaque(look.trackBottom), v);
    } else if (d < kCapRadius) {
        body = mix(opaque(look.capTop), opaque(look.capBottom), v);
        if (d > kCapRadius - kBevelWidth) body = lighten(body, 0.09 * up);
    }
    colour = over(body, colour);

    // Pointer: a capsule along the pointing direction.
    const double along = std::clamp(dx * ux + dy * uy, kPointerInner, kPointerOuter);
    const double off = std::hypot(dx - along * ux, dy - along * uy);
    if (off <= kPointerHalfWidth) colour = over(opaque(look.pointer), colour);
    return colour;
}

// Paints one frame at rows top .. top + kKnobSize - 1 of the image.
void paintFrame(Image& image, int top, double degrees, const KnobLook& look) {
    constexpr int kSamples = 6;  // kSamples x kSamples samples per pixel
    const double angle = degrees * std::numbers::pi / 180.0;
    const double ux = std::sin(angle);
    const double uy = -std::cos(angle);
    for (int y = 0; y < kKnobSize; ++y) {
        for (int x = 0; x < kKnobSize; ++x) {
            Rgba sum;
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    const double px = x + (sx + 0.5) / kSamples - kKnobCentreX;
                    const double py = y + (sy + 0.5) / kSamples - kKnobCentreY;
                    const Rgba c = shade(px, py, ux, uy, look);
                    sum.r += c.r;
                    sum.g += c.g;
                    sum.b += c.b;
                    sum.a += c.a;
                }
            }
            constexpr double n = kSamples * kSamples;
            auto* p = image.pixel(x, top + y);
            const double a = sum.a / n;
            const auto byte = [](double value) {
                return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0, 1.0) * 255.0));
            };
            p[3] = byte(a);
            if (p[3] == 0) continue;  // fully transparent pixels stay all zero
            // The file holds straight colours.
            p[0] = byte(sum.r / n / a);
            p[1] = byte(sum.g / n / a);
            p[2] = byte(sum.b / n / a);
        }
    }
}

}  // namespace

Image knobFrame(double degrees, const KnobLook& look) {
    Image frame(kKnobSize, kKnobSize, true);
    paintFrame(frame, 0, degrees, look);
    return frame;
}

Image knobStrip(const KnobLook& look) {
    Image strip(kKnobSize, kKnobSize * kKnobFrames, true);
    for (int frame = 0; frame < kKnobFrames; ++frame)
        paintFrame(strip, frame * kKnobSize, frame, look);
    return strip;
}

}  // namespace skins
