#include "dsp/BezierCurve.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

namespace {

// Fractions beyond this are clamped before scaling: they lie far outside the
// box anyway, and the clamp keeps every sum of coordinates finite.
constexpr float kFractionLimit = 1.0e6f;

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// One token of a curve text as a finite number; false for anything else.
bool parseNumber(std::string_view token, float& out) {
    while (!token.empty() && isSpace(token.front())) token.remove_prefix(1);
    while (!token.empty() && isSpace(token.back())) token.remove_suffix(1);
    if (!token.empty() && token.front() == '+') token.remove_prefix(1);
    if (token.empty() || token.front() == '+') return false;
    float value = 0.0f;
    const char* first = token.data();
    const char* last = first + token.size();
    auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::general);
    // A ptr short of last refuses trailing characters, as in "1.5x"; isfinite refuses "inf" and
    // "nan", which from_chars itself accepts.
    if (ec != std::errc() || ptr != last || !std::isfinite(value)) return false;
    out = std::clamp(value, -kFractionLimit, kFractionLimit);
    return true;
}

void appendFixed(std::string& out, double value) {
    char buffer[400];
    auto [ptr, ec] =
            std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    if (ec == std::errc()) out.append(buffer, ptr);
}

}  // namespace

BezierCurve::BezierCurve() {
    count = 1;
    segments[0].start = {0.0f, 138.0f};
    segments[0].end = {436.0f, 138.0f};
    segments[0].control1 = {109.0f, 0.0f};
    segments[0].control2 = {327.0f, 277.0f};
    needsRender = true;
    changed = true;
}

bool BezierCurve::fromText(std::string_view text) {
    BezierCurve parsed;
    parsed.count = 0;
    parsed.width = width;
    parsed.height = height;
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);

    float numbers[8];
    int filled = 0;
    std::size_t pos = 0;
    bool more = !text.empty();
    while (more) {
        std::size_t comma = text.find(',', pos);
        std::string_view token = text.substr(
                pos, comma == std::string_view::npos ? std::string_view::npos : comma - pos);
        more = comma != std::string_view::npos;
        pos = more ? comma + 1 : text.size();
        if (!parseNumber(token, numbers[filled])) return false;
        if (++filled < 8) continue;
        filled = 0;
        if (parsed.count >= kMaxSegments) continue;  // checked but not kept
        BezierSegment& s = parsed.segments[parsed.count++];
        s.start = {numbers[0] * w, numbers[1] * h};
        s.end = {numbers[2] * w, numbers[3] * h};
        s.control1 = {numbers[4] * w, numbers[5] * h};
        s.control2 = {numbers[6] * w, numbers[7] * h};
        constrainPoint(s, kStart, s.start.x, s.start.y, width, height);
        constrainPoint(s, kEnd, s.end.x, s.end.y, width, height);
        constrainPoint(s, kControl1, s.control1.x, s.control1.y, width, height);
        constrainPoint(s, kControl2, s.control2.x, s.control2.y, width, height);
    }
    if (parsed.count < 1) return false;

    std::copy(parsed.segments, parsed.segments + kMaxSegments, segments);
    count = parsed.count;
    needsRender = true;
    changed = true;
    return true;
}

void BezierCurve::toText(std::string& out) const {
    out.clear();
    const int n = std::clamp<int>(count, 0, kMaxSegments);
    const double w = width;
    const double h = height;
    for (int i = 0; i < n; ++i) {
        const BezierSegment& s = segments[i];
        // This order must match the one in which fromText reads its eight numbers. The default
        // curve's text begins "0.000000,0.498195,1.000000,0.498195", since 138 / 277 is 0.498195.
        for (const BezierPoint* p : {&s.start, &s.end, &s.control1, &s.control2}) {
            if (!out.empty()) out += ',';
            appendFixed(out, p->x / w);
            out += ',';
            appendFixed(out, p->y / h);
        }
    }
}

std::string BezierCurve::toText() const {
    std::string text;
    toText(text);
    return text;
}

BezierPoint BezierCurve::constrainPoint(BezierSegment& s, int which, float x, float y, int width,
                                        int height) {
    // The box; a coordinate that is not a number goes to the near edge.
    if (!(x > 0.0f))
        x = 1.0f;
    else if (x >= static_cast<float>(width))
        x = static_cast<float>(width - 1);
    if (!(y > 0.0f))
        y = 1.0f;
    else if (y >= static_cast<float>(height))
        y = static_cast<float>(height - 1);

    // The order within the segment, against the other end points as the box holds them: a
    // curve text read point by point may still hold an end outside the box, which must not
    // pull this point out of it.
    auto boxX = [width](float v) {
        return !(v > 0.0f) ? 1.0f
                           : (v >= static_cast<float>(width) ? static_cast<float>(width - 1) : v);
    };
    if (which != kStart) x = std::max(x, boxX(s.start.x));
    if (which != kEnd) x = std::min(x, boxX(s.end.x));

    switch (which) {
        case kStart: {
            const float dx = x - s.start.x;
            s.control1.x = std::min(s.control1.x + dx, s.end.x);
            s.control2.x = std::min(s.control2.x + dx, s.end.x);
            s.control1.x = std::max(s.control1.x, x);
            s.control2.x = std::max(s.control2.x, x);
            s.start = {x, y};
            break;
        }
        case kEnd: {
            const float dx = x - s.end.x;
            s.control2.x = std::max(s.control2.x + dx, s.start.x);
            s.control1.x = std::max(s.control1.x + dx, s.start.x);
            s.control1.x = std::min(s.control1.x, x);
            s.control2.x = std::min(s.control2.x, x);
            s.end = {x, y};
            break;
        }
        case kControl1: s.control1 = {x, y}; break;
        case kControl2: s.control2 = {x, y}; break;
        default: break;
    }
    return {x, y};
}

namespace {

int segmentsInUse(std::int32_t count) {
    return std::clamp<int>(count, 0, BezierCurve::kMaxSegments);
}

float squaredDistance(const BezierPoint& p, float x, float y) {
    const float dx = p.x - x;
    const float dy = p.y - y;
    return dx * dx + dy * dy;
}

}  // namespace

BezierPoint BezierCurve::evaluateSegment(const BezierSegment& s, float t) {
    const float u = 1.0f - t;
    const float a = u * u * u;
    const float b = 3.0f * t * u * u;
    const float c = 3.0f * t * t * u;
    const float d = t * t * t;
    return {a * s.start.x + b * s.control1.x + c * s.control2.x + d * s.end.x,
            a * s.start.y + b * s.control1.y + c * s.control2.y + d * s.end.y};
}

int BezierCurve::nearestSegmentPoint(const BezierSegment& s, float x, float y, float* distance2) {
    const BezierPoint* points[4] = {&s.start, &s.end, &s.control1, &s.control2};
    int best = kStart;
    float bestDistance = squaredDistance(s.start, x, y);
    for (int which = kEnd; which <= kControl2; ++which) {
        const float d = squaredDistance(*points[which - 1], x, y);
        if (d < bestDistance) {
            bestDistance = d;
            best = which;
        }
    }
    if (distance2 != nullptr) *distance2 = bestDistance;
    return best;
}

int BezierCurve::hitTest(float x, float y, float* distance2) const {
    const int n = segmentsInUse(count);
    int best = -1;
    float bestDistance = 0.0f;
    for (int i = 0; i < n; ++i) {
        float d = 0.0f;
        const int which = nearestSegmentPoint(segments[i], x, y, &d);
        if (best < 0 || d < bestDistance) {
            best = 4 * i + which;
            bestDistance = d;
        }
    }
    if (best >= 0 && distance2 != nullptr) *distance2 = bestDistance;
    return best;
}

void BezierCurve::movePoint(int k, float x, float y) {
    const int n = segmentsInUse(count);
    if (k < 1) return;
    const int s = (k - 1) / 4;
    if (s >= n) return;
    const int which = k - 4 * s;
    // Not a number: to the box's near edge, as constrainPoint would.
    if (!std::isfinite(x)) x = 0.0f;
    if (!std::isfinite(y)) y = 0.0f;
    if (k == 1) x = segments[0].start.x;
    if (k == 4 * n - 2) x = segments[n - 1].end.x;

    BezierSegment& segment = segments[s];
    switch (which) {
        case kStart: {
            x = std::min(x, segment.end.x);
            if (s > 0) x = std::max(x, segments[s - 1].start.x);
            const BezierPoint p = constrainPoint(segment, kStart, x, y, width, height);
            if (s > 0) {
                const BezierPoint q =
                        constrainPoint(segments[s - 1], kEnd, p.x, p.y, width, height);
                if (q.x != p.x || q.y != p.y)
                    constrainPoint(segment, kStart, q.x, q.y, width, height);
            }
            break;
        }
        case kEnd: {
            x = std::max(x, segment.start.x);
            if (s + 1 < n) x = std::min(x, segments[s + 1].end.x);
            const BezierPoint p = constrainPoint(segment, kEnd, x, y, width, height);
            if (s + 1 < n) {
                const BezierPoint q =
                        constrainPoint(segments[s + 1], kStart, p.x, p.y, width, height);
                if (q.x != p.x || q.y != p.y)
                    constrainPoint(segment, kEnd, q.x, q.y, width, height);
            }
            break;
        }
        default: constrainPoint(segment, which, x, y, width, height); break;
    }
    needsRender = true;
    changed = true;
}

void BezierCurve::splitSegment(BezierSegment& segment, BezierSegment& tail, float t, int width,
                               int height) {
    auto lerp = [t](const BezierPoint& a, const BezierPoint& b) {
        return BezierPoint{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
    };
    const BezierPoint p0 = segment.start;
    const BezierPoint p1 = segment.control1;
    const BezierPoint p2 = segment.control2;
    const BezierPoint p3 = segment.end;
    const BezierPoint q0 = lerp(p0, p1);
    const BezierPoint r = lerp(p1, p2);
    const BezierPoint s = lerp(p2, p3);
    const BezierPoint q1 = lerp(q0, r);
    const BezierPoint s1 = lerp(r, s);
    const BezierPoint m = lerp(q1, s1);

    segment = {p0, m, q0, q1};
    tail = {m, p3, s1, s};
    constrainPoint(segment, kControl1, q0.x, q0.y, width, height);
    constrainPoint(segment, kControl2, q1.x, q1.y, width, height);
    constrainPoint(tail, kControl1, s1.x, s1.y, width, height);
    constrainPoint(tail, kControl2, s.x, s.y, width, height);
}

bool BezierCurve::insertPoint(float x, float y) {
    const int n = segmentsInUse(count);
    if (n >= kMaxInsertSegments) return false;
    int j = 0;
    while (j < n && !(segments[j].end.x >= x)) ++j;
    if (j >= n) return false;

    // The nearest point of the segment by halving steps from its middle.
    float t = 0.5f;
    float step = 0.25f;
    for (int i = 0; i < 50; ++i) {
        const float up = squaredDistance(evaluateSegment(segments[j], t + step), x, y);
        const float down = squaredDistance(evaluateSegment(segments[j], t - step), x, y);
        t = up < down ? t + step : t - step;
        step *= 0.5f;
    }

    for (int i = n - 1; i > j; --i) segments[i + 1] = segments[i];
    count = n + 1;
    splitSegment(segments[j], segments[j + 1], t, width, height);
    needsRender = true;
    changed = true;
    return true;
}

bool BezierCurve::deletePoint(int k) {
    const int n = segmentsInUse(count);
    if (n < 2 || k < 1) return false;
    const int s = (k - 1) / 4;
    if (s >= n) return false;
    const int which = k - 4 * s;
    int first = 0;  // the earlier of the two segments that become one
    if (which == kStart)
        first = s == 0 ? 0 : s - 1;
    else if (which == kEnd)
        first = s == n - 1 ? n - 2 : s;
    else
        return false;

    BezierSegment& a = segments[first];
    const BezierSegment& b = segments[first + 1];
    a.end = b.end;
    a.control2 = b.control2;  // both controls already lie within the joined span
    removeSegment(first + 1);
    needsRender = true;
    changed = true;
    return true;
}

void BezierCurve::removeSegment(int i) {
    const int n = segmentsInUse(count);
    if (i < 0 || i >= n) return;
    for (int j = i; j + 1 < n; ++j) segments[j] = segments[j + 1];
    segments[n - 1] = BezierSegment{};
    count = n - 1;
}

void BezierCurve::linearize(bool all, float x, float y) {
    const int n = segmentsInUse(count);
    int first = 0;
    int last = n - 1;
    if (!all) {
        const int k = hitTest(x, y);
        if (k < 0) return;
        first = last = (k - 1) / 4;
    }
    for (int i = first; i <= last; ++i) {
        BezierSegment& s = segments[i];
        constrainPoint(s, kControl1, s.start.x, s.start.y, width, height);
        constrainPoint(s, kControl2, s.end.x, s.end.y, width, height);
    }
    if (n < 1) return;
    needsRender = true;
    changed = true;
}

void BezierCurve::render(int n, float* table, float step) const {
    if (table == nullptr || n < 1) return;
    const int segmentCount = std::min<int>(count, kMaxSegments);
    for (int i = 0; i < segmentCount; ++i)
        renderSegment(segments[i], table, n, step, width, height);
}

void BezierCurve::renderSegment(const BezierSegment& s, float* table, int n, float step, int width,
                                int height) {
    forEachChord(s, step, [&](float x0, float y0, float x1, float y1) {
        drawTableLine(table, n, x0, y0, x1, y1, width, height);
    });
}

void drawTableLine(float* table, int n, float x0, float y0, float x1, float y1, int width,
                   int height) {
    if (table == nullptr || n < 1 || width <= 2 || height <= 2) return;
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1))
        return;
    const double xScale = static_cast<double>(n) / (width - 2);
    const double yScale = 1.0 / (height - 2);
    auto limit = [n](double X) { return X < 0.0 ? 0.0 : (X >= n ? n - 1.0 : X); };
    const double X0 = limit((x0 - 1.0) * xScale);
    const double X1 = limit((x1 - 1.0) * xScale);
    const double Y0 = (y0 - 1.0) * yScale;
    const double Y1 = (y1 - 1.0) * yScale;
    const int i0 = static_cast<int>(X0);
    const int i1 = static_cast<int>(X1);
    const double slope = X1 != X0 ? (Y1 - Y0) / (X1 - X0) : 0.0;
    // The indexes start at the truncated X0, so a steep chord would run past its own ends (by
    // up to one index of slope): every value stays between the chord's two end values.
    const double low = std::min(Y0, Y1);
    const double high = std::max(Y0, Y1);
    for (int i = i0; i <= i1; ++i)
        table[i] = static_cast<float>(1.0 - 2.0 * std::clamp(Y0 + (i - i0) * slope, low, high));
}
