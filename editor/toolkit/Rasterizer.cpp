#include "editor/toolkit/Rasterizer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <utility>
#include <vector>

namespace {

// In drawLine the product of two coordinate spans can reach about 2 to the 64, beyond int64_t, so
// it is formed in 128 bits.
__extension__ typedef __int128 Wide;

// The members follow the byte order of a pixel, so a brace list reads blue, green, red; makeColour
// takes the usual order and turns it round.
struct Colour {
    int blue = 0;
    int green = 0;
    int red = 0;
};

int clampComponent(double value) {
    if (!(value > 0)) return 0;  // also NaN
    if (value >= 255) return 255;
    return static_cast<int>(value);
}

double clampOpacity(double opacity) {
    if (!(opacity > 0)) return 0;  // also NaN
    return opacity < 1 ? opacity : 1;
}

Colour makeColour(double red, double green, double blue) {
    return {clampComponent(blue), clampComponent(green), clampComponent(red)};
}

bool isFinite(double v) { return std::isfinite(v); }

// One colour byte moved toward k by the weight (16.16).
inline uint8_t blendByte(uint8_t c, int k, int weight) {
    // The shift floors, so rounding depends on the direction: at weight 32768, going from 0 to 11
    // adds 5, while going from 11 to 0 adds -6 and gives 5. With a weight from 0 to 65536 the
    // result stays between c and k, so the cast loses nothing.
    return static_cast<uint8_t>(c + ((weight * (k - c)) >> 16));
}

// Expects an opacity within 0 to 1. Coverage is limited here because a sum of edge areas can come
// out slightly above 1 through rounding.
inline void blendPixel(uint8_t* p, double coverage, double opacity, const Colour& k) {
    if (!(coverage > 0)) return;
    if (coverage > 1) coverage = 1;
    const int weight = static_cast<int>(coverage * opacity * 65536.0);
    p[0] = blendByte(p[0], k.blue, weight);
    p[1] = blendByte(p[1], k.green, weight);
    p[2] = blendByte(p[2], k.red, weight);
}

// The index range [first, last) of the unit cells that the interval [lo, hi] touches, limited
// to [0, size).
std::pair<int, int> cellRange(double lo, double hi, int size) {
    // The limits are applied while the values are still doubles, so far-off coordinates never
    // reach the int cast. The interval [1.25, 3.5] with size 10 gives {1, 4}, cells 1 to 3.
    const double first = std::max(std::floor(lo), 0.0);
    const double last = std::min(std::ceil(hi), static_cast<double>(size));
    if (!(first < last)) return {0, 0};
    return {static_cast<int>(first), static_cast<int>(last)};
}

// The length of [lo, hi] inside the cell [i, i + 1].
inline double overlap(double lo, double hi, int i) {
    const double a = std::max(lo, static_cast<double>(i));
    const double b = std::min(hi, static_cast<double>(i) + 1);
    return b > a ? b - a : 0;
}

// An axis-aligned rectangle: coverage is the product of the overlaps, one per column and one
// per row, each computed once.
void fillRectangle(const PixelBuffer& target, double left, double top, double right, double bottom,
                   const Colour& colour, double opacity) {
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    const auto [row0, row1] = cellRange(top, bottom, target.height);
    const auto [col0, col1] = cellRange(left, right, target.width);
    if (row0 >= row1 || col0 >= col1) return;
    // The middle columns are covered fully; only the first and the last may be partial.
    const double firstColumn = overlap(left, right, col0);
    const double lastColumn = overlap(left, right, col1 - 1);
    for (int y = row0; y < row1; ++y) {
        const double rowCover = overlap(top, bottom, y);
        if (!(rowCover > 0)) continue;
        uint8_t* p = target.at(col0, y);
        for (int x = col0; x < col1; ++x, p += 4) {
            // If only one column is touched, the first test wins, and firstColumn already accounts
            // for both sides: [2.25, 2.75] gives 0.5.
            const double columnCover = x == col0 ? firstColumn : (x == col1 - 1 ? lastColumn : 1.0);
            blendPixel(p, rowCover * columnCover, opacity, colour);
        }
    }
}

// One polygon edge clipped to a row band, in its own direction.
struct BandSegment {
    // The sign of yb - ya records whether the edge runs down or up. The sum in fillPolygon depends
    // on it, so the ends must not be reordered.
    double xa, ya, xb, yb;
};

// The mean of clamp(u, 0, 1) while u runs linearly from ua to ub.
inline double meanClamped(double ua, double ub) {
    // The integral of clamp(u, 0, 1) from 0 to u. The mean is its difference divided by du: from
    // -1 to 1 that is (0.5 - 0) / 2 = 0.25.
    const auto antiderivative = [](double u) {
        if (u <= 0) return 0.0;
        if (u < 1) return 0.5 * u * u;
        return u - 0.5;
    };
    const double du = ub - ua;
    // For an almost vertical edge the quotient would be 0 / 0 or mostly rounding noise, so the
    // value at the midpoint stands in for the mean.
    if (std::fabs(du) < 1e-9) {
        const double u = 0.5 * (ua + ub);
        return u <= 0 ? 0.0 : (u >= 1 ? 1.0 : u);
    }
    return (antiderivative(ub) - antiderivative(ua)) / du;
}

// Exact area coverage of a closed polygon. For each row the edges are clipped to the band
// between y and y + 1; the area of the polygon inside the pixel (x, y) is then the sum over the
// clipped edges of the integral of clamp(X - x, 0, 1) dY (the boundary projected onto the
// pixel's square), taken as an absolute value.
void fillPolygon(const PixelBuffer& target, const double* xs, const double* ys, int n,
                 const Colour& colour, double opacity, BandSegment* segments) {
    double minY = ys[0], maxY = ys[0];
    for (int i = 1; i < n; ++i) {
        minY = std::min(minY, ys[i]);
        maxY = std::max(maxY, ys[i]);
    }
    const auto [row0, row1] = cellRange(minY, maxY, target.height);
    for (int row = row0; row < row1; ++row) {
        const double bandTop = row;
        const double bandBottom = row + 1.0;
        int count = 0;
        double minX = std::numeric_limits<double>::infinity();
        double maxX = -minX;
        for (int i = 0; i < n; ++i) {
            const int j = i + 1 == n ? 0 : i + 1;
            const double xa = xs[i], ya = ys[i], xb = xs[j], yb = ys[j];
            if (ya == yb) continue;  // a horizontal edge adds no area
            if (std::max(ya, yb) <= bandTop || std::min(ya, yb) >= bandBottom) continue;
            const double dy = yb - ya;
            const double dx = xb - xa;
            double t0 = (bandTop - ya) / dy;
            double t1 = (bandBottom - ya) / dy;
            if (t0 > t1) std::swap(t0, t1);
            t0 = std::max(t0, 0.0);
            t1 = std::min(t1, 1.0);
            if (!(t0 < t1)) continue;
            BandSegment s{xa + dx * t0, ya + dy * t0, xa + dx * t1, ya + dy * t1};
            s.ya = std::clamp(s.ya, bandTop, bandBottom);
            s.yb = std::clamp(s.yb, bandTop, bandBottom);
            segments[count++] = s;
            minX = std::min({minX, s.xa, s.xb});
            maxX = std::max({maxX, s.xa, s.xb});
        }
        if (count == 0) continue;
        const auto [col0, col1] = cellRange(minX, maxX, target.width);
        uint8_t* p = target.at(col0, row);
        for (int x = col0; x < col1; ++x, p += 4) {
            double area = 0;
            for (int k = 0; k < count; ++k) {
                const BandSegment& s = segments[k];
                area += (s.yb - s.ya) * meanClamped(s.xa - x, s.xb - x);
            }
            blendPixel(p, std::fabs(area), opacity, colour);
        }
    }
}

void drawLineAA(const PixelBuffer& target, double x0, double y0, double x1, double y1, double width,
                const Colour& colour, double opacity) {
    if (!target.valid() || !(width > 0) || opacity <= 0) return;
    if (!isFinite(x0) || !isFinite(y0) || !isFinite(x1) || !isFinite(y1) || !isFinite(width))
        return;
    if (y0 > y1) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    const double dx = x1 - x0;
    const double dy = y1 - y0;
    const double half = width / 2;
    if (dx == 0) {
        fillRectangle(target, x0 - half, y0, x0 + half, y1, colour, opacity);
        return;
    }
    if (dy == 0) {
        fillRectangle(target, std::min(x0, x1), y0 - half, std::max(x0, x1), y0 + half, colour,
                      opacity);
        return;
    }
    double length = std::sqrt(dx * dx + dy * dy);
    if (length == 0) length = 0.001;
    const double k = width / (2 * length);
    const double xs[4] = {x0 + dy * k, x0 - dy * k, x1 - dy * k, x1 + dy * k};
    const double ys[4] = {y0 - dx * k, y0 + dx * k, y1 + dx * k, y1 - dx * k};
    BandSegment segments[4];
    fillPolygon(target, xs, ys, 4, colour, opacity, segments);
}

}  // namespace

void drawLineAA(const PixelBuffer& target, float x0, float y0, float x1, float y1, float width,
                int red, int green, int blue, float opacity) {
    drawLineAA(target, x0, y0, x1, y1, width, makeColour(red, green, blue), clampOpacity(opacity));
}

void drawDiscHandle(float red, float green, float blue, float opacity, double cx, double cy,
                    double r, const PixelBuffer& target) {
    if (!target.valid() || !isFinite(cx) || !isFinite(cy) || !isFinite(r) || r <= 0) return;
    const Colour colour = makeColour(std::trunc(red), std::trunc(green), std::trunc(blue));
    const double alpha = clampOpacity(opacity);
    if (alpha <= 0) return;
    // The lines go in pairs outward from the centre, the one at cy + i and then the one at
    // cy - i (blends truncate, so the order shows in the pixels). Only the lines whose rows
    // reach the buffer are drawn: the one at cy + i for i in [-1 - cy, height + 1 - cy], the
    // one at cy - i for i in [cy - height - 1, cy + 1].
    const double count = std::ceil(r);  // i runs while i < r
    const double belowFirst = std::max(std::ceil(-1 - cy), 0.0);
    const double belowLast = std::min(std::floor(target.height + 1 - cy), count - 1);
    const double aboveFirst = std::max(std::ceil(cy - target.height - 1), 0.0);
    const double aboveLast = std::min(std::floor(cy + 1), count - 1);
    // (Both ranges are only non-empty near the buffer, so the gap between them is short.)
    const bool below = belowFirst <= belowLast, above = aboveFirst <= aboveLast;
    const double first = !below   ? aboveFirst
                         : !above ? belowFirst
                                  : std::min(belowFirst, aboveFirst);
    const double last = !below   ? (above ? aboveLast : -1.0)
                        : !above ? belowLast
                                 : std::max(belowLast, aboveLast);
    for (double i = first; i <= last; ++i) {
        const double h = std::sqrt(r * r - i * i);
        if (i >= belowFirst && i <= belowLast)
            drawLineAA(target, cx - h, cy + i, cx + h, cy + i, 1.0, colour, alpha);
        if (i >= aboveFirst && i <= aboveLast)
            drawLineAA(target, cx - h, cy - i, cx + h, cy - i, 1.0, colour, alpha);
    }
    const double rim = std::max((r - 2) / 2, 0.0);
    if (rim <= 0) return;
    const Colour white{255, 255, 255};
    double px = 0, py = r;
    for (int j = 1; j <= 16; ++j) {
        const double a = j * 2 * std::numbers::pi / 64;
        const double qx = r * std::sin(a), qy = r * std::cos(a);
        drawLineAA(target, cx + px, cy + py, cx + qx, cy + qy, rim, white, alpha);
        drawLineAA(target, cx - px, cy - py, cx - qx, cy - qy, rim, white, alpha);
        drawLineAA(target, cx + px, cy - py, cx + qx, cy - qy, rim, white, alpha);
        drawLineAA(target, cx - px, cy + py, cx - qx, cy + qy, rim, white, alpha);
        px = qx;
        py = qy;
    }
}

void drawSquareHandle(const PixelBuffer& target, float red, float green, float blue, float opacity,
                      double cx, double cy, double h) {
    if (!target.valid() || !isFinite(cx) || !isFinite(cy) || !isFinite(h) || h <= 0) return;
    const Colour colour = makeColour(std::trunc(red), std::trunc(green), std::trunc(blue));
    drawLineAA(target, cx - h, cy, cx + h, cy, 2 * h, colour, clampOpacity(opacity));
    drawLineAA(target, cx - h, cy - h, cx + h, cy - h, 1.0, colour, 1.0);
    drawLineAA(target, cx - h, cy + h, cx + h, cy + h, 1.0, colour, 1.0);
    drawLineAA(target, cx - h, cy - h, cx - h, cy + h, 1.0, colour, 1.0);
    drawLineAA(target, cx + h, cy - h, cx + h, cy + h, 1.0, colour, 1.0);
}

void fillPolygonAA(const PixelBuffer& target, const PointF* points, int count, float opacity) {
    if (!target.valid() || points == nullptr || count < 3) return;
    const double alpha = clampOpacity(opacity);
    if (alpha <= 0) return;
    std::vector<double> xs(count), ys(count);
    for (int i = 0; i < count; ++i) {
        // The points are checked before the first pixel is drawn, so one infinite or NaN
        // coordinate cancels the whole polygon instead of leaving part of it.
        if (!isFinite(points[i].x) || !isFinite(points[i].y)) return;
        xs[i] = points[i].x;
        ys[i] = points[i].y;
    }
    std::vector<BandSegment> segments(count);
    fillPolygon(target, xs.data(), ys.data(), count, Colour{191, 167, 135}, alpha, segments.data());
}

namespace {

// The range [first, last) of offsets c in [0, count) for which both start + c lie inside their
// sizes.
std::pair<int64_t, int64_t> sharedRange(int64_t count, int64_t startA, int64_t sizeA,
                                        int64_t startB, int64_t sizeB) {
    const int64_t first = std::max({int64_t{0}, -startA, -startB});
    const int64_t last = std::min({count, sizeA - startA, sizeB - startB});
    return {first, std::max(first, last)};
}

}  // namespace

void blendDIB(const PixelBuffer& source, const PixelBuffer& destination, int left, int top,
              int right, int bottom, int x, int y) {
    if (!source.valid() || !destination.valid()) return;
    const int64_t columns = std::min<int64_t>(int64_t{right} - left, source.width);
    const int64_t rows = std::min<int64_t>(int64_t{bottom} - top, source.height);
    const auto [c0, c1] = sharedRange(columns, x, source.width, left, destination.width);
    const auto [r0, r1] = sharedRange(rows, y, source.height, top, destination.height);
    for (int64_t r = r0; r < r1; ++r) {
        const uint8_t* s = source.at(static_cast<int32_t>(x + c0), static_cast<int32_t>(y + r));
        uint8_t* d = destination.at(static_cast<int32_t>(left + c0), static_cast<int32_t>(top + r));
        for (int64_t c = c0; c < c1; ++c, s += 4, d += 4) {
            const int a = s[3];
            for (int k = 0; k < 3; ++k)
                d[k] = static_cast<uint8_t>(d[k] + (((s[k] - d[k]) * a) >> 8));
        }
    }
}

void putPixel(const PixelBuffer& target, int y, int x, float red, float green, float blue) {
    if (!target.valid() || x < 0 || y < 0 || x >= target.width || y >= target.height) return;
    uint8_t* p = target.at(x, y);
    p[0] = static_cast<uint8_t>(clampComponent(std::trunc(blue)));
    p[1] = static_cast<uint8_t>(clampComponent(std::trunc(green)));
    p[2] = static_cast<uint8_t>(clampComponent(std::trunc(red)));
}

void drawLine(const PixelBuffer& target, int x0, int y0, int x1, int y1) {
    if (!target.valid()) return;
    // The walk goes pixel by pixel along the longer axis, with m as the position on it and n on
    // the other.
    const bool xMajor = std::llabs(int64_t{x1} - x0) >= std::llabs(int64_t{y1} - y0);
    int64_t m0 = xMajor ? x0 : y0, n0 = xMajor ? y0 : x0;
    int64_t m1 = xMajor ? x1 : y1, n1 = xMajor ? y1 : x1;
    if (m0 > m1) {
        std::swap(m0, m1);
        std::swap(n0, n1);
    }
    const int64_t dm = m1 - m0;
    const int64_t dn = std::llabs(n1 - n0);
    const int64_t step = n1 > n0 ? 1 : -1;
    const int64_t e0 = dm / 2;
    // Only major positions inside the buffer can plot anything. After i steps the minor
    // coordinate has moved ceil((i x dn - e0) / dm) times, which lets the walk start there.
    const int64_t majorSize = xMajor ? target.width : target.height;
    const int64_t first = std::max<int64_t>(0, -m0);
    const int64_t last = std::min<int64_t>(dm, majorSize - 1 - m0);
    if (first > last) return;
    int64_t moves = 0, err = e0;
    if (first > 0) {
        // The numerator is at least 0 here; the products need more than 64 bits.
        const Wide travelled = static_cast<Wide>(first) * dn;
        // For (-4, 0) to (4, 3), dm is 8, dn 3, e0 4 and first 4: travelled is 12, moves is (12 -
        // 4 + 7) / 8 = 1 and err is 4 - 12 + 8 = 0, the state that stepping from the start would
        // have reached.
        moves = static_cast<int64_t>((travelled - e0 + dm - 1) / dm);
        err = static_cast<int64_t>(e0 - travelled + static_cast<Wide>(moves) * dm);
    }
    int64_t n = n0 + step * moves;
    for (int64_t i = first; i <= last; ++i) {
        const int64_t m = m0 + i;
        const int64_t px = xMajor ? m : n, py = xMajor ? n : m;
        // Only the longer axis was clipped in advance, so the other coordinate still has to be
        // tested for each pixel.
        if (px >= 0 && py >= 0 && px < target.width && py < target.height)
            putPixel(target, static_cast<int>(py), static_cast<int>(px), 92, 136, 161);
        err -= dn;
        // As dn is at most dm, one correction per step brings err back to 0 or more.
        if (err < 0) {
            n += step;
            err += dm;
        }
    }
}

void copyPixelRect(int left, int top, int right, int bottom, int x, int y,
                   const PixelBuffer& destination, const PixelBuffer& source) {
    if (!source.valid() || !destination.valid()) return;
    const auto [c0, c1] =
            sharedRange(int64_t{right} - left, x, source.width, left, destination.width);
    const auto [r0, r1] =
            sharedRange(int64_t{bottom} - top, y, source.height, top, destination.height);
    if (c0 >= c1) return;
    const size_t bytes = static_cast<size_t>(c1 - c0) * 4;
    for (int64_t r = r0; r < r1; ++r)
        std::memmove(destination.at(static_cast<int32_t>(left + c0), static_cast<int32_t>(top + r)),
                     source.at(static_cast<int32_t>(x + c0), static_cast<int32_t>(y + r)), bytes);
}
