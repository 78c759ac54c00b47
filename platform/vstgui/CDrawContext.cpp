#include "platform/vstgui/CDrawContext.h"

#include "platform/vstgui/BuiltinFont.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

// A value outside the table gets 12 instead of reading past the array.
int32_t fontSizeOf(CFont font) {
    static constexpr int32_t kSizes[kNumStandardFonts] = {12, 18, 14, 12, 11, 10, 9, 13};
    const auto index = static_cast<int32_t>(font);
    return index >= 0 && index < kNumStandardFonts ? kSizes[index] : 12;
}

namespace {

// Surface coordinates are kept within this range, so sums of positions never overflow and a
// line far outside the surface is not walked pixel by pixel.
constexpr int64_t kCoordLimit = int64_t{1} << 24;

// The sum is formed in 64 bits before clamping, because two large 32-bit values could overflow
// when added.
CCoord toSurface(CCoord v, CCoord origin) {
    return static_cast<CCoord>(std::clamp<int64_t>(int64_t{v} + origin, -kCoordLimit, kCoordLimit));
}

CRect toSurface(const CRect& r, const CPoint& origin) {
    return CRect(toSurface(r.left, origin.x), toSurface(r.top, origin.y),
                 toSurface(r.right, origin.x), toSurface(r.bottom, origin.y));
}

// Lines and points are rejected here rather than clamped, since moving one end of a line would
// change its slope.
bool withinLimit(CCoord v, CCoord origin) {
    const int64_t s = int64_t{v} + origin;
    return s > -kCoordLimit && s < kCoordLimit;
}

// Weighted average with rounding: d = 200, s = 100, a = 128 gives (12800 + 25400 + 127) / 255 =
// 150. An a of 0 returns d exactly and 255 returns s exactly.
inline uint8_t mix(uint8_t d, uint8_t s, unsigned a) {
    return static_cast<uint8_t>((s * a + d * (255u - a) + 127u) / 255u);
}

}  // namespace

CDrawContext::CDrawContext(const CDrawSurface& s) : surface(s) {
    if (surface.pixels == nullptr || surface.width < 0 || surface.height < 0 ||
        surface.stride < surface.width * 4)
        surface = CDrawSurface{};
    resetClipRect();
}

// Converts back with the offset in force now, which may differ from the one used when the clip was
// set.
CRect& CDrawContext::getClipRect(CRect& clip) const {
    clip = clipRect;
    clip.offset(-offset.x, -offset.y);
    return clip;
}

// Replaces the former clip rather than narrowing it, so a nested clip must be intersected by the
// caller. Bounding it to the surface is what lets blendPixel compute addresses without checking
// the surface size.
void CDrawContext::setClipRect(const CRect& clip) {
    clipRect = toSurface(clip, offset);
    clipRect.bound(CRect(0, 0, surface.width, surface.height));
}

void CDrawContext::resetClipRect() { clipRect = CRect(0, 0, surface.width, surface.height); }

// A size of zero or less selects the font's standard size. The third argument is ignored.
void CDrawContext::setFont(CFont f, int32_t size, int32_t) {
    font = f;
    fontSize = size > 0 ? size : fontSizeOf(f);
}

void CDrawContext::blendPixel(CCoord x, CCoord y, const CColor& c) {
    if (!clipRect.pointInside(CPoint(x, y)) || c.alpha == 0) return;
    uint8_t* p =
            surface.pixels + static_cast<size_t>(y) * surface.stride + static_cast<size_t>(x) * 4;
    if (c.alpha == 255) {
        p[0] = c.blue;
        p[1] = c.green;
        p[2] = c.red;
        p[3] = 255;
        return;
    }
    p[0] = mix(p[0], c.blue, c.alpha);
    p[1] = mix(p[1], c.green, c.alpha);
    p[2] = mix(p[2], c.red, c.alpha);
    p[3] = static_cast<uint8_t>(c.alpha + (p[3] * (255u - c.alpha) + 127u) / 255u);
}

void CDrawContext::plotPen(CCoord x, CCoord y, const CColor& c) {
    if (lineWidth <= 1) {
        blendPixel(x, y, c);
        return;
    }
    // Centres the square pen on the point; an even width extends one pixel further right and down.
    // Width 3 covers -1 to 1, width 4 covers -1 to 2.
    const CCoord start = -(lineWidth - 1) / 2;
    for (CCoord dy = 0; dy < lineWidth; ++dy)
        for (CCoord dx = 0; dx < lineWidth; ++dx) blendPixel(x + start + dx, y + start + dy, c);
}

void CDrawContext::lineTo(const CPoint& point) {
    const CPoint from = penPosition;
    penPosition = point;
    if (!withinLimit(from.x, offset.x) || !withinLimit(from.y, offset.y) ||
        !withinLimit(point.x, offset.x) || !withinLimit(point.y, offset.y))
        return;  // nonsense coordinates: nothing is drawn
    CCoord x0 = from.x + offset.x, y0 = from.y + offset.y;
    const CCoord x1 = point.x + offset.x, y1 = point.y + offset.y;
    const CCoord dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const CCoord sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    CCoord err = dx + dy;
    int32_t step = 0;
    while (x0 != x1 || y0 != y1) {
        if (lineStyle == kLineSolid || (step & 1) == 0) plotPen(x0, y0, frameColor);
        ++step;
        const CCoord e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

// Cutting to the clip first means a huge rectangle costs no more than the visible area.
void CDrawContext::fillSurfaceRect(CRect r, const CColor& c) {
    r.bound(clipRect);
    for (CCoord y = r.top; y < r.bottom; ++y)
        for (CCoord x = r.left; x < r.right; ++x) blendPixel(x, y, c);
}

void CDrawContext::fillRect(const CRect& rect) {
    fillSurfaceRect(toSurface(rect, offset), fillColor);
}

// The outline runs along the right and bottom coordinates themselves, while the fill stops before
// them: for 0 to 10 the fill ends at pixel 9 and a thin outline lies on 10. Stroking leaves the
// pen at the top left corner.
void CDrawContext::drawRect(const CRect& rect, CDrawStyle style) {
    if (style != kDrawStroked) fillRect(rect);
    if (style == kDrawFilled) return;
    moveTo(CPoint(rect.left, rect.top));
    lineTo(CPoint(rect.right, rect.top));
    lineTo(CPoint(rect.right, rect.bottom));
    lineTo(CPoint(rect.left, rect.bottom));
    lineTo(CPoint(rect.left, rect.top));
}

void CDrawContext::drawPolygon(const CPoint* points, int32_t count, CDrawStyle style) {
    if (points == nullptr || count < 2) return;
    if (style != kDrawStroked && count >= 3) {
        // Even-odd fill of the pixel centres.
        CCoord minY = points[0].y, maxY = points[0].y;
        for (int32_t i = 1; i < count; ++i) {
            minY = std::min(minY, points[i].y);
            maxY = std::max(maxY, points[i].y);
        }
        // Only the rows inside the clip rectangle.
        minY = std::max<int64_t>(minY, int64_t{clipRect.top} - offset.y);
        maxY = std::min<int64_t>(maxY, int64_t{clipRect.bottom} - offset.y);
        std::vector<double> crossings;
        for (CCoord y = minY; y < maxY; ++y) {
            const double cy = y + 0.5;
            crossings.clear();
            for (int32_t i = 0; i < count; ++i) {
                const CPoint& a = points[i];
                const CPoint& b = points[(i + 1) % count];
                if ((a.y <= cy) == (b.y <= cy)) continue;
                const double ax = a.x, ay = a.y, bx = b.x, by = b.y;
                crossings.push_back(ax + (cy - ay) * (bx - ax) / (by - ay));
            }
            std::sort(crossings.begin(), crossings.end());
            for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
                const double limit = static_cast<double>(kCoordLimit);
                const auto from = static_cast<CCoord>(
                        std::clamp(std::ceil(crossings[i] - 0.5), -limit, limit));
                const auto to = static_cast<CCoord>(
                        std::clamp(std::ceil(crossings[i + 1] - 0.5), -limit, limit));
                fillSurfaceRect(toSurface(CRect(from, y, to, y + 1), offset), fillColor);
            }
        }
    }
    if (style == kDrawFilled) return;
    moveTo(points[0]);
    for (int32_t i = 1; i < count; ++i) lineTo(points[i]);
    lineTo(points[0]);
}

void CDrawContext::drawPoint(const CPoint& point, const CColor& colour) {
    if (withinLimit(point.x, offset.x) && withinLimit(point.y, offset.y))
        blendPixel(point.x + offset.x, point.y + offset.y, colour);
}

// Position and clip are in surface coordinates, and the clip must already lie within the current
// one, because it replaces clipRect until the text is done. Each glyph byte is a column with its
// lowest bit at the top, and each set bit becomes a square of scale by scale pixels.
void CDrawContext::drawText(const char* text, CCoord x, CCoord top, const CRect& clip) {
    const int32_t scale = fontScale();
    const CRect saved = clipRect;
    clipRect = clip;
    for (const char* c = text; *c != 0 && x < clip.right; ++c, x += builtinfont::kAdvance * scale) {
        if (*c == ' ') continue;
        const uint8_t* columns = builtinfont::glyphColumns(*c);
        for (int32_t col = 0; col < builtinfont::kGlyphWidth; ++col)
            for (int32_t row = 0; row < builtinfont::kGlyphHeight; ++row)
                if (columns[col] & (1u << row))
                    for (int32_t sy = 0; sy < scale; ++sy)
                        for (int32_t sx = 0; sx < scale; ++sx)
                            blendPixel(x + col * scale + sx, top + row * scale + sy, fontColor);
    }
    clipRect = saved;
}

void CDrawContext::drawString(const char* text, const CRect& rect, bool opaque,
                              CHoriTxtAlign align) {
    if (text == nullptr) return;
    if (opaque) fillRect(rect);
    const int64_t width = getStringWidth(text);
    const int64_t height = builtinfont::kGlyphHeight * fontScale();
    int64_t x = rect.left;
    if (align == kCenterText)
        x = rect.left + (int64_t{rect.right} - rect.left - width) / 2;
    else if (align == kRightText)
        x = rect.right - width;
    const int64_t top = rect.top + (int64_t{rect.bottom} - rect.top - height) / 2;
    CRect clip = toSurface(rect, offset);
    clip.bound(clipRect);
    if (clip.isEmpty()) return;
    const auto limited = [](int64_t v) {
        return static_cast<CCoord>(std::clamp(v, -kCoordLimit, kCoordLimit));
    };
    drawText(text, toSurface(limited(x), offset.x), toSurface(limited(top), offset.y), clip);
}

// The point's y is the edge just below the glyphs, whose last row is y - 1. Only the current clip
// limits the text.
void CDrawContext::drawString(const char* text, const CPoint& leftBottom) {
    if (text == nullptr) return;
    const CCoord top = leftBottom.y - builtinfont::kGlyphHeight * fontScale();
    drawText(text, toSurface(leftBottom.x, offset.x), toSurface(top, offset.y), clipRect);
}

CCoord CDrawContext::getStringWidth(const char* text) const {
    if (text == nullptr) return 0;
    return builtinfont::textWidth(text, fontScale());
}

void CDrawContext::drawBitmapPixels(const uint8_t* pixels, int32_t width, int32_t height,
                                    int32_t stride, const CRect& dest, const CPoint& srcOffset,
                                    CBlitMode mode, uint8_t alpha, const CColor& key) {
    if (pixels == nullptr || width <= 0 || height <= 0 || stride < width * 4 || alpha == 0) return;
    // Destination in surface coordinates, limited by the source's extent and the clip.
    CRect d = toSurface(dest, offset);
    if (std::abs(int64_t{srcOffset.x}) >= kCoordLimit ||
        std::abs(int64_t{srcOffset.y}) >= kCoordLimit)
        return;
    const CCoord sx0 = srcOffset.x - d.left, sy0 = srcOffset.y - d.top;  // source = surface + s0
    CRect sourceExtent(-sx0, -sy0, width - sx0, height - sy0);
    d.bound(sourceExtent);
    d.bound(clipRect);
    for (CCoord y = d.top; y < d.bottom; ++y) {
        const uint8_t* s = pixels + static_cast<size_t>(y + sy0) * stride +
                           static_cast<size_t>(d.left + sx0) * 4;
        uint8_t* p = surface.pixels + static_cast<size_t>(y) * surface.stride +
                     static_cast<size_t>(d.left) * 4;
        for (CCoord x = d.left; x < d.right; ++x, s += 4, p += 4) {
            switch (mode) {
                case CBlitMode::kColourKey:
                    if (s[0] == key.blue && s[1] == key.green && s[2] == key.red) break;
                    [[fallthrough]];
                case CBlitMode::kOpaque:
                    if (alpha == 255) {
                        p[0] = s[0];
                        p[1] = s[1];
                        p[2] = s[2];
                        p[3] = 255;
                    } else {
                        p[0] = mix(p[0], s[0], alpha);
                        p[1] = mix(p[1], s[1], alpha);
                        p[2] = mix(p[2], s[2], alpha);
                        p[3] = static_cast<uint8_t>(alpha + (p[3] * (255u - alpha) + 127u) / 255u);
                    }
                    break;
                case CBlitMode::kPremultipliedOver: {
                    unsigned sb = s[0], sg = s[1], sr = s[2], sa = s[3];
                    if (alpha != 255) {
                        sb = (sb * alpha + 127u) / 255u;
                        sg = (sg * alpha + 127u) / 255u;
                        sr = (sr * alpha + 127u) / 255u;
                        sa = (sa * alpha + 127u) / 255u;
                    }
                    const unsigned keep = 255u - sa;
                    p[0] = static_cast<uint8_t>(std::min(255u, sb + (p[0] * keep + 127u) / 255u));
                    p[1] = static_cast<uint8_t>(std::min(255u, sg + (p[1] * keep + 127u) / 255u));
                    p[2] = static_cast<uint8_t>(std::min(255u, sr + (p[2] * keep + 127u) / 255u));
                    p[3] = static_cast<uint8_t>(std::min(255u, sa + (p[3] * keep + 127u) / 255u));
                    break;
                }
            }
        }
    }
}
