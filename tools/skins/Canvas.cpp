#include "tools/skins/Canvas.h"

#include <algorithm>
#include <cmath>

#include "tools/skins/GlyphStrip.h"

namespace skins {

// Each byte is scaled to 0..1: 0xFF8000 gives red 1, green 128/255 (about 0.502) and blue 0. Bits
// above the lowest 24 are ignored.
Colour rgb(unsigned hex, double alpha) {
    return {((hex >> 16) & 0xff) / 255.0, ((hex >> 8) & 0xff) / 255.0, (hex & 0xff) / 255.0, alpha};
}

Colour mix(const Colour& from, const Colour& to, double t) {
    return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t,
            from.b + (to.b - from.b) * t, from.a + (to.a - from.a) * t};
}

Paint solid(Colour colour) {
    return [colour](double, double) { return colour; };
}

Paint verticalGradient(double y0, Colour from, double y1, Colour to) {
    return [=](double, double y) {
        // Equal ends would divide by zero, so they give the first colour everywhere. With y0 = 10
        // and y1 = 20, y = 15 gives t = 0.5.
        const double t = y1 == y0 ? 0.0 : std::clamp((y - y0) / (y1 - y0), 0.0, 1.0);
        return mix(from, to, t);
    };
}

Shape rectangle(double left, double top, double right, double bottom) {
    // The right and bottom edges are excluded, so two rectangles that share an edge never both
    // claim a sample on it.
    return [=](double x, double y) { return x >= left && x < right && y >= top && y < bottom; };
}

Shape roundedRectangle(double left, double top, double right, double bottom, double radius) {
    // Limiting the radius to half the shorter side keeps the inner box below from turning inside
    // out. The outer box itself must not be inverted, since std::clamp needs its low bound first.
    radius = std::clamp(radius, 0.0, std::min(right - left, bottom - top) / 2);
    return [=](double x, double y) {
        if (x < left || x >= right || y < top || y >= bottom) return false;
        // The nearest point of the box shrunk by radius; only near the corners can it be further
        // away than radius. In a box 0..10 with radius 3, the point (0.5, 0.5) is 3.54 from (3, 3)
        // and so outside.
        const double cx = std::clamp(x, left + radius, right - radius);
        const double cy = std::clamp(y, top + radius, bottom - radius);
        return std::hypot(x - cx, y - cy) <= radius;
    };
}

Shape disc(double cx, double cy, double radius) {
    return [=](double x, double y) { return std::hypot(x - cx, y - cy) <= radius; };
}

Shape ring(double cx, double cy, double inner, double outer) {
    return [=](double x, double y) {
        const double d = std::hypot(x - cx, y - cy);
        return d >= inner && d <= outer;
    };
}

Shape capsule(double x0, double y0, double x1, double y1, double width) {
    const double dx = x1 - x0, dy = y1 - y0;
    const double length2 = dx * dx + dy * dy;
    return [=](double x, double y) {
        const double t =
                length2 > 0 ? std::clamp(((x - x0) * dx + (y - y0) * dy) / length2, 0.0, 1.0) : 0.0;
        return std::hypot(x - (x0 + t * dx), y - (y0 + t * dy)) <= width / 2;
    };
}

GlyphFace::GlyphFace(const Image& strip)
    : strip_(strip), cellWidth_(strip.height == 11 ? 9 : 7),
      cellHeight_(strip.height == 11 ? 11 : 9), spacing_(strip.height == 11 ? 2 : 1) {
    std::fill(std::begin(glyph_), std::end(glyph_), -1);
    const int count = std::min<int>(strip.width / cellWidth_, static_cast<int>(kGlyphOrder.size()));
    for (int g = 0; g < count; ++g) {
        // Narrowed while the last column is empty; column 0 always counts.
        int w = cellWidth_;
        const auto empty = [&](int column) {
            for (int y = 0; y < std::min(cellHeight_, strip.height); ++y)
                if (strip.pixel(g * cellWidth_ + column, y)[2] != 0) return false;
            return true;
        };
        while (w >= 2 && empty(w - 1)) --w;
        const auto c = static_cast<unsigned char>(kGlyphOrder[g]);
        glyph_[c] = g;
        widths_[c] = w;
    }
}

int GlyphFace::advance(char c) const {
    const auto code = static_cast<unsigned char>(c);
    // A space has no cell in the strip; it advances by 5 in the large face and 4 in the small one.
    if (code == ' ') return 3 + spacing_;
    // The range test must come first, as the tables hold only 128 entries.
    if (code >= 128 || glyph_[code] < 0) return 0;
    return widths_[code] + spacing_;
}

int GlyphFace::measure(std::string_view text) const {
    int width = 0;
    for (char c : text) width += advance(c);
    return width;
}

Canvas::Canvas(int width, int height)
    : width_(width), height_(height),
      pixels_(static_cast<std::size_t>(width) * height, Colour{0, 0, 0, 0}) {}

// Does no bounds check: callers clip x and y first, and pass colours already multiplied by their
// alpha.
void Canvas::blend(int x, int y, const Colour& top) {
    auto& under = pixels_[static_cast<std::size_t>(y) * width_ + x];
    const double k = 1.0 - top.a;
    // Half-transparent red (0.5, 0, 0, 0.5) over opaque blue gives (0.5, 0, 0.5, 1).
    under = {top.r + under.r * k, top.g + under.g * k, top.b + under.b * k, top.a + under.a * k};
}

void Canvas::fill(const Shape& shape, const Paint& paint, double left, double top, double right,
                  double bottom) {
    const int x0 = std::max(0, static_cast<int>(std::floor(left)));
    const int y0 = std::max(0, static_cast<int>(std::floor(top)));
    const int x1 = std::min(width_, static_cast<int>(std::ceil(right)));
    const int y1 = std::min(height_, static_cast<int>(std::ceil(bottom)));
    constexpr double n = kSamples * kSamples;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            Colour sum{0, 0, 0, 0};
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    const double px = x + (sx + 0.5) / kSamples;
                    const double py = y + (sy + 0.5) / kSamples;
                    if (!shape(px, py)) continue;
                    const Colour c = paint(px, py);
                    sum.r += c.r * c.a;
                    sum.g += c.g * c.a;
                    sum.b += c.b * c.a;
                    sum.a += c.a;
                }
            }
            if (sum.a > 0) blend(x, y, {sum.r / n, sum.g / n, sum.b / n, sum.a / n});
        }
    }
}

void Canvas::fill(const Shape& shape, const Paint& paint) {
    fill(shape, paint, 0, 0, width_, height_);
}

void Canvas::fillRectangle(double left, double top, double right, double bottom,
                           const Paint& paint) {
    fill(rectangle(left, top, right, bottom), paint, left, top, right, bottom);
}

void Canvas::fillRoundedRectangle(double left, double top, double right, double bottom,
                                  double radius, const Paint& paint) {
    fill(roundedRectangle(left, top, right, bottom, radius), paint, left, top, right, bottom);
}

void Canvas::fillDisc(double cx, double cy, double radius, const Paint& paint) {
    fill(disc(cx, cy, radius), paint, cx - radius, cy - radius, cx + radius, cy + radius);
}

void Canvas::fillRing(double cx, double cy, double inner, double outer, const Paint& paint) {
    fill(ring(cx, cy, inner, outer), paint, cx - outer, cy - outer, cx + outer, cy + outer);
}

void Canvas::strokeLine(double x0, double y0, double x1, double y1, double width,
                        const Paint& paint) {
    const double h = width / 2;
    fill(capsule(x0, y0, x1, y1, width), paint, std::min(x0, x1) - h, std::min(y0, y1) - h,
         std::max(x0, x1) + h, std::max(y0, y1) + h);
}

void Canvas::drawText(const GlyphFace& face, std::string_view text, int x, int y, Colour colour) {
    for (char c : text) {
        const auto code = static_cast<unsigned char>(c);
        if (code < 128 && face.glyph_[code] >= 0) {
            const int g = face.glyph_[code];
            for (int r = 0; r < face.cellHeight_; ++r) {
                for (int col = 0; col < face.widths_[code]; ++col) {
                    const int px = x + col, py = y + r;
                    if (px < 0 || py < 0 || px >= width_ || py >= height_) continue;
                    const double coverage =
                            face.strip_.pixel(g * face.cellWidth_ + col, r)[2] / 255.0 * colour.a;
                    if (coverage > 0)
                        blend(px, py,
                              {colour.r * coverage, colour.g * coverage, colour.b * coverage,
                               coverage});
                }
            }
        }
        x += face.advance(c);
    }
}

void Canvas::drawTextCentred(const GlyphFace& face, std::string_view text, int left, int top,
                             int right, int bottom, Colour colour) {
    // The spacing after the last glyph is no part of the ink.
    const int inkWidth = face.measure(text) - (text.empty() ? 0 : face.spacing_);
    drawText(face, text, left + (right - left - inkWidth) / 2,
             top + (bottom - top - face.cellHeight()) / 2, colour);
}

void Canvas::drawImage(const Image& image, int x, int y, int sx, int sy, int width, int height,
                       double opacity) {
    if (width < 0) width = image.width - sx;
    if (height < 0) height = image.height - sy;
    for (int row = 0; row < height; ++row) {
        for (int col = 0; col < width; ++col) {
            const int ix = sx + col, iy = sy + row, px = x + col, py = y + row;
            if (ix < 0 || iy < 0 || ix >= image.width || iy >= image.height) continue;
            if (px < 0 || py < 0 || px >= width_ || py >= height_) continue;
            const auto* p = image.pixel(ix, iy);
            const double a = (image.hasAlpha ? p[3] / 255.0 : 1.0) * opacity;
            if (a <= 0) continue;
            blend(px, py, {p[0] / 255.0 * a, p[1] / 255.0 * a, p[2] / 255.0 * a, a});
        }
    }
}

Colour Canvas::at(int x, int y) const { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }

Image Canvas::toImage(bool withAlpha) const {
    Image image(width_, height_, withAlpha);
    const auto byte = [](double v) {
        return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
    };
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            const Colour& c = at(x, y);
            auto* p = image.pixel(x, y);
            if (!withAlpha) {
                p[0] = byte(c.r);
                p[1] = byte(c.g);
                p[2] = byte(c.b);
                p[3] = 255;
                continue;
            }
            p[3] = byte(c.a);
            if (p[3] == 0) continue;  // fully transparent pixels stay all zero
            p[0] = byte(c.r / c.a);
            p[1] = byte(c.g / c.a);
            p[2] = byte(c.b / c.a);
        }
    }
    return image;
}

Image stackFrames(const std::vector<Image>& frames) {
    if (frames.empty()) return {};
    const Image& first = frames.front();
    for (const auto& frame : frames)
        if (frame.width != first.width || frame.height != first.height ||
            frame.hasAlpha != first.hasAlpha)
            return {};
    Image strip(first.width, first.height * static_cast<int>(frames.size()), first.hasAlpha);
    std::size_t offset = 0;
    for (const auto& frame : frames) {
        std::copy(frame.rgba.begin(), frame.rgba.end(),
                  strip.rgba.begin() + static_cast<std::ptrdiff_t>(offset));
        offset += frame.rgba.size();
    }
    return strip;
}

}  // namespace skins
