#pragma once

#include <cstdint>
#include <cmath>
#include <string>
#include <string_view>

// An LFO shape: a chain of cubic Bezier segments in the pixel space of the
// editor's curve graph (x from 0 at the left, y from 0 at the top).
//
// The record is plain data: the editor edits it in place and the LFO engine
// renders it into its wave table. It takes no lock of its own; whoever shares
// one between threads guards it (the effect's curves: Plug::lockCurves).
// Reading a curve text builds a complete new curve first and only then replaces
// this one, so a bad text never leaves a half-read curve behind.

struct BezierPoint {
    float x = 0.0f;
    float y = 0.0f;
};

// Eight floats in this order: start x/y, end x/y, control 1 x/y, control 2 x/y.
// The control polygon runs start -> control 1 -> control 2 -> end.
struct BezierSegment {
    BezierPoint start;
    BezierPoint end;
    BezierPoint control1;
    BezierPoint control2;
};

struct BezierCurve {
    static constexpr int kMaxSegments = 34;
    static constexpr int kWidth = 436;
    static constexpr int kHeight = 277;
    // Parameter step every caller renders with: 25 chords per segment.
    static constexpr float kRenderStep = 0.04f;

    // Which point of a segment constrainPoint moves.
    enum Which : int { kStart = 1, kEnd = 2, kControl1 = 3, kControl2 = 4 };

    BezierSegment segments[kMaxSegments] = {};
    std::int32_t count = 0;
    std::int32_t width = kWidth;
    std::int32_t height = kHeight;
    bool needsRender = false;  // the LFO's wave table must be rendered again
    bool changed = false;      // the editor's graph must be redrawn

    // One segment: start (0, 138), end (436, 138), control 1 (109, 0),
    // control 2 (327, 277); both flags set.
    BezierCurve();

    // Replaces the whole curve by the segments of a curve text: groups of eight
    // comma-separated fractions of width and height (start, end, control 1,
    // control 2). Numbers after the last whole group are ignored, segments past
    // kMaxSegments are ignored. Every token must be a finite decimal number
    // (surrounding white space allowed) and the text must hold at least one
    // whole segment; otherwise the curve is left exactly as it was and false is
    // returned. On success both flags are set. Does not allocate.
    bool fromText(std::string_view text);

    // The curve text: every coordinate divided by width or height, "%f" form
    // (six decimals), joined by ",". A curve without segments gives "".
    void toText(std::string& out) const;
    std::string toText() const;

    // Moves point `which` of the segment to (x, y) under the curve's rules:
    // inside the box [1, width - 1] x [1, height - 1], controls between start and
    // end in x; moving an end point drags both controls along in x. Stores the
    // constrained point and returns it.
    static BezierPoint constrainPoint(BezierSegment& segment, int which, float x, float y,
                                      int width, int height);

    // --- point editing (the editor's curve graph)
    // A point is addressed as k = 4 x segment + which (kStart .. kControl2). The end of segment i
    // and the start of segment i + 1 are one point and always hold the same coordinates; the
    // curve's first and last points move only up and down. Every edit keeps each point inside
    // the box and every control between its segment's start and end in x, and sets both flags
    // (also when nothing could change). The curve holds 1 .. kMaxSegments segments before and
    // after every edit that changes it.

    // The curve's most segments after an insertion.
    static constexpr int kMaxInsertSegments = 31;

    // The cubic of the segment at parameter t.
    static BezierPoint evaluateSegment(const BezierSegment& segment, float t);
    // The point of the segment (which) nearest (x, y); ties go to the lower number. The squared
    // distance goes to distance2 unless that is null.
    static int nearestSegmentPoint(const BezierSegment& segment, float x, float y,
                                   float* distance2);
    // The point k of the whole curve nearest (x, y); ties go to the earlier segment, so a shared
    // point is reported as the end of the earlier segment and only the first point as a start.
    // -1 (and distance2 untouched) for a curve without segments.
    int hitTest(float x, float y, float* distance2 = nullptr) const;
    // Moves point k to (x, y): a start stays between the previous segment's start and its own
    // end, an end between its own start and the next segment's end; constrainPoint places it
    // (dragging that segment's controls along) in both segments that share it. Nothing for a k
    // that names no point of the curve.
    void movePoint(int k, float x, float y);
    // De Casteljau at t: the segment keeps the part up to t, `tail` becomes the rest; the four
    // new controls follow the control-point rule in a width x height box.
    static void splitSegment(BezierSegment& segment, BezierSegment& tail, float t, int width,
                             int height);
    // Splits the first segment whose end lies at or right of x at the point of it nearest
    // (x, y). False, nothing changed, when x lies right of the last point or the curve already
    // has kMaxInsertSegments segments.
    bool insertPoint(float x, float y);
    // Removes the start or end point k, merging the two segments it joins into one that keeps
    // their outer control points where they were; the curve's first (last) point gives up the
    // point after (before) it instead, so the curve keeps spanning the same width. False,
    // nothing changed, for a control point, a k outside the curve, or a curve of one segment.
    bool deletePoint(int k);
    // Segments after i move down by one; count - 1. Nothing for an i outside the curve.
    void removeSegment(int i);
    // Straightens every segment (all), or the one whose point is nearest (x, y): its controls go
    // onto its start and end under the control-point rule.
    void linearize(bool all, float x = 0.0f, float y = 0.0f);

    // Draws every segment into table[0 .. n-1] (values +1 at the top row, -1 at
    // the bottom). Indexes that no chord covers keep their old values.
    void render(int n, float* table, float step = kRenderStep) const;

    // One segment by forward differencing with parameter step `step` (> 0).
    static void renderSegment(const BezierSegment& segment, float* table, int n, float step,
                              int width, int height);

    // Walks one segment by forward differencing with parameter step `step` and calls
    // chord(x0, y0, x1, y1) for each chord, in order. Nothing for a step that is not a finite
    // number above 0. The wave table and the editor's graph both draw through this one walk, so
    // what the graph shows is the shape the LFO plays. Does not allocate.
    template <class Chord>
    static void forEachChord(const BezierSegment& s, float step, Chord&& chord) {
        if (!(step > 0.0f) || !std::isfinite(step)) return;
        const float h = step;
        const float h2 = h * h;
        const float h3 = h2 * h;

        struct Axis {
            float value, d1, d2, d3;
        };
        auto axis = [&](float p0, float p1, float p2, float p3) {
            const float a = p3 - 3.0f * p2 + 3.0f * p1 - p0;
            const float b = 3.0f * (p2 - 2.0f * p1 + p0);
            const float c = 3.0f * (p1 - p0);
            return Axis{p0, a * h3 + b * h2 + c * h, 6.0f * a * h3 + 2.0f * b * h2, 6.0f * a * h3};
        };
        Axis ax = axis(s.start.x, s.control1.x, s.control2.x, s.end.x);
        Axis ay = axis(s.start.y, s.control1.y, s.control2.y, s.end.y);

        // A step too small to advance t in float arithmetic would never end; no
        // caller needs more chords than this.
        constexpr int kMaxChords = 1 << 16;
        float t = 0.0f;
        for (int n = 0; t < 1.0f && n < kMaxChords; ++n) {
            const float nx = ax.value + ax.d1;
            const float ny = ay.value + ay.d1;
            ax.d1 += ax.d2;
            ay.d1 += ay.d2;
            ax.d2 += ax.d3;
            ay.d2 += ay.d3;
            t += h;
            chord(ax.value, ay.value, nx, ny);
            ax.value = nx;
            ay.value = ny;
        }
    }
};

// One chord of a rendered segment, from pixel (x0, y0) to (x1, y1).
void drawTableLine(float* table, int n, float x0, float y0, float x1, float y1, int width,
                   int height);
