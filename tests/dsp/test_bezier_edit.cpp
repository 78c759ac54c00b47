// The point editing of a curve as the editor's graph uses it: hit test, moving, inserting,
// deleting and straightening points, and random edit sequences that must keep every rule of
// the record.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

#include "dsp/BezierCurve.h"

namespace {

constexpr char kDefaultText[] = "0,0.5,0.5,0.5,0.2,0.0,0.3,0,0.5,0.5,1,0.5,0.7,1,0.8,1";
constexpr char kSawText[] = "0,0,1,1,0.3,0.3,0.7,0.7";

BezierCurve curveOf(const char* text) {
    BezierCurve curve;
    EXPECT_TRUE(curve.fromText(text)) << text;
    curve.needsRender = false;
    curve.changed = false;
    return curve;
}

bool samePoint(const BezierPoint& a, const BezierPoint& b) { return a.x == b.x && a.y == b.y; }

// Every rule a curve keeps through any edit; an empty text when it holds. The box is open: its
// edges move to one pixel inside, and a point read back from text may lie a little closer.
std::string brokenRule(const BezierCurve& c) {
    if (c.count < 1 || c.count > BezierCurve::kMaxSegments) return "segment count";
    for (int i = 0; i < c.count; ++i) {
        const BezierSegment& s = c.segments[i];
        for (const BezierPoint* p : {&s.start, &s.end, &s.control1, &s.control2})
            if (!(p->x > 0.0f && p->x < c.width && p->y > 0.0f && p->y < c.height))
                return "point outside the box in segment " + std::to_string(i);
        if (!(s.start.x <= s.control1.x && s.control1.x <= s.end.x && s.start.x <= s.control2.x &&
              s.control2.x <= s.end.x))
            return "control outside its span in segment " + std::to_string(i);
        if (i > 0 && !samePoint(c.segments[i - 1].end, s.start))
            return "shared point split at segment " + std::to_string(i);
    }
    return {};
}

}  // namespace

TEST(BezierEditHitTest, DefaultCurvesPointsAndTies) {
    const BezierCurve curve = curveOf(kDefaultText);
    ASSERT_EQ(curve.count, 2);
    // The default curve after reading: first point (1, 138.5), shared point (218, 138.5), last
    // point (435, 138.5); controls near the top in the first half, near the bottom in the second.
    struct Case {
        float x, y;
        int k;
    };
    const Case cases[] = {
            {1.0f, 138.5f, 1},    // the first point is the only start reported
            {218.0f, 138.5f, 2},  // the shared point is the end of the earlier segment
            {435.0f, 138.5f, 6},  // the last point
            {88.2f, 1.0f, 3},     // control 1 of segment 0 (0.202294 x 436)
            {131.8f, 1.0f, 4},    // control 2 of segment 0
            {304.2f, 276.0f, 7},  // control 1 of segment 1
            {347.8f, 276.0f, 8},  // control 2 of segment 1
            {230.0f, 140.0f, 2},  // near the shared point
    };
    for (const Case& c : cases) {
        float d = -1.0f;
        EXPECT_EQ(curve.hitTest(c.x, c.y, &d), c.k) << c.x << "," << c.y;
        EXPECT_GE(d, 0.0f);
    }
    // The squared distance is written out: 10 pixels right of the first point is 100.
    float d = 0.0f;
    EXPECT_EQ(curve.hitTest(11.0f, 138.5f, &d), 1);
    EXPECT_FLOAT_EQ(d, 100.0f);

    BezierCurve empty;
    empty.count = 0;
    float untouched = 7.0f;
    EXPECT_EQ(empty.hitTest(10.0f, 10.0f, &untouched), -1);
    EXPECT_EQ(untouched, 7.0f);
}

TEST(BezierEditHitTest, NearestPointOfASegmentPrefersTheLowerNumberOnTies) {
    BezierSegment s;
    s.start = {10, 10};
    s.end = {10, 10};
    s.control1 = {10, 10};
    s.control2 = {10, 10};
    float d = -1.0f;
    EXPECT_EQ(BezierCurve::nearestSegmentPoint(s, 10, 10, &d), BezierCurve::kStart);
    EXPECT_EQ(d, 0.0f);
    s.control1 = {20, 20};
    s.control2 = {20, 20};
    EXPECT_EQ(BezierCurve::nearestSegmentPoint(s, 21, 21, nullptr), BezierCurve::kControl1);
}

TEST(BezierEditMove, OuterPointsKeepTheirXAndSharedPointsStayShared) {
    BezierCurve curve = curveOf(kDefaultText);
    curve.movePoint(1, 200.0f, 30.0f);
    EXPECT_EQ(curve.segments[0].start.x, 1.0f);
    EXPECT_EQ(curve.segments[0].start.y, 30.0f);
    EXPECT_TRUE(curve.needsRender);
    EXPECT_TRUE(curve.changed);

    curve.movePoint(6, 10.0f, 250.0f);
    EXPECT_EQ(curve.segments[1].end.x, 435.0f);
    EXPECT_EQ(curve.segments[1].end.y, 250.0f);

    // The shared point moves in both segments, and no further than the outer points allow.
    curve.movePoint(2, 300.0f, 60.0f);
    EXPECT_TRUE(samePoint(curve.segments[0].end, {300.0f, 60.0f}));
    EXPECT_TRUE(samePoint(curve.segments[1].start, {300.0f, 60.0f}));
    curve.movePoint(2, 999.0f, -40.0f);
    EXPECT_TRUE(samePoint(curve.segments[0].end, {435.0f, 1.0f}));
    EXPECT_TRUE(samePoint(curve.segments[1].start, curve.segments[0].end));
    EXPECT_EQ(brokenRule(curve), "");

    // A control stays within its segment's span.
    curve.movePoint(3, 500.0f, 100.0f);
    EXPECT_TRUE(samePoint(curve.segments[0].control1, {435.0f, 100.0f}));
    curve.movePoint(3, -5.0f, 400.0f);
    EXPECT_TRUE(samePoint(curve.segments[0].control1, {1.0f, 276.0f}));
    EXPECT_EQ(brokenRule(curve), "");
}

TEST(BezierEditMove, NamesOutsideTheCurveChangeNothing) {
    for (int k : {-1, 0, 9, 400}) {
        BezierCurve curve = curveOf(kDefaultText);
        const std::string before = curve.toText();
        curve.movePoint(k, 100.0f, 100.0f);
        EXPECT_EQ(curve.toText(), before) << k;
        EXPECT_FALSE(curve.changed) << k;
    }
}

TEST(BezierEditInsert, HalfwayAlongOneSegmentTracesTheSameCurve) {
    BezierCurve curve = curveOf(kSawText);
    const BezierSegment original = curve.segments[0];
    const BezierPoint middle = BezierCurve::evaluateSegment(original, 0.5f);
    ASSERT_TRUE(curve.insertPoint(middle.x, middle.y));
    ASSERT_EQ(curve.count, 2);
    EXPECT_TRUE(curve.needsRender);
    EXPECT_NEAR(curve.segments[0].end.x, middle.x, 1e-3);
    EXPECT_NEAR(curve.segments[0].end.y, middle.y, 1e-3);
    EXPECT_EQ(brokenRule(curve), "");
    // Each half is the original on its half of the parameter.
    for (int i = 0; i <= 20; ++i) {
        const float t = i / 20.0f;
        const BezierPoint a = BezierCurve::evaluateSegment(curve.segments[0], t);
        const BezierPoint b = BezierCurve::evaluateSegment(original, 0.5f * t);
        EXPECT_NEAR(a.x, b.x, 1e-3) << t;
        EXPECT_NEAR(a.y, b.y, 1e-3) << t;
        const BezierPoint c = BezierCurve::evaluateSegment(curve.segments[1], t);
        const BezierPoint d = BezierCurve::evaluateSegment(original, 0.5f + 0.5f * t);
        EXPECT_NEAR(c.x, d.x, 1e-3) << t;
        EXPECT_NEAR(c.y, d.y, 1e-3) << t;
    }
}

TEST(BezierEditInsert, RefusedRightOfTheLastPointAndAtThirtyOneSegments) {
    BezierCurve curve = curveOf(kSawText);
    EXPECT_FALSE(curve.insertPoint(436.0f, 100.0f));
    EXPECT_FALSE(curve.changed);
    EXPECT_EQ(curve.count, 1);

    for (int i = 0; curve.count < BezierCurve::kMaxInsertSegments; ++i) {
        ASSERT_LT(i, 100);
        ASSERT_TRUE(curve.insertPoint(2.0f + 13.0f * i, 100.0f));
    }
    const std::string full = curve.toText();
    curve.changed = false;
    EXPECT_FALSE(curve.insertPoint(300.0f, 100.0f));
    EXPECT_EQ(curve.count, BezierCurve::kMaxInsertSegments);
    EXPECT_EQ(curve.toText(), full);
    EXPECT_FALSE(curve.changed);
    EXPECT_EQ(brokenRule(curve), "");
}

TEST(BezierEditDelete, MergesTheTwoSegmentsKeepingTheirOuterControls) {
    const BezierCurve two = curveOf(kDefaultText);
    struct Case {
        int k;  // deleted point
        const char* what;
    };
    // Every start or end point of a two-segment curve leaves the one segment that spans it whole,
    // with the first segment's control 1 and the second's control 2 exactly where they were.
    const Case cases[] = {{2, "shared point as end"},
                          {5, "shared point as start"},
                          {1, "first point"},
                          {6, "last point"}};
    for (const Case& c : cases) {
        BezierCurve curve = two;
        ASSERT_TRUE(curve.deletePoint(c.k)) << c.what;
        ASSERT_EQ(curve.count, 1) << c.what;
        const BezierSegment& s = curve.segments[0];
        EXPECT_TRUE(samePoint(s.start, two.segments[0].start)) << c.what;
        EXPECT_TRUE(samePoint(s.end, two.segments[1].end)) << c.what;
        EXPECT_TRUE(samePoint(s.control1, two.segments[0].control1)) << c.what;
        EXPECT_TRUE(samePoint(s.control2, two.segments[1].control2)) << c.what;
        EXPECT_TRUE(curve.needsRender && curve.changed) << c.what;
    }

    // Control points, points outside the curve and the ends of a lone segment stay.
    for (int k : {3, 4, 7, 8, 0, -3, 9, 13}) {
        BezierCurve curve = two;
        EXPECT_FALSE(curve.deletePoint(k)) << k;
        EXPECT_EQ(curve.toText(), two.toText()) << k;
        EXPECT_FALSE(curve.changed) << k;
    }
    BezierCurve one = curveOf(kSawText);
    EXPECT_FALSE(one.deletePoint(1));
    EXPECT_FALSE(one.deletePoint(2));
    EXPECT_EQ(one.count, 1);
}

TEST(BezierEditDelete, InnerPointOfThreeSegments) {
    BezierCurve curve = curveOf(kSawText);
    ASSERT_TRUE(curve.insertPoint(150.0f, 150.0f));
    ASSERT_TRUE(curve.insertPoint(300.0f, 250.0f));
    ASSERT_EQ(curve.count, 3);
    const BezierCurve before = curve;
    ASSERT_TRUE(curve.deletePoint(6));  // the end of segment 1: joins segments 1 and 2
    ASSERT_EQ(curve.count, 2);
    EXPECT_TRUE(samePoint(curve.segments[0].end, before.segments[0].end));
    EXPECT_TRUE(samePoint(curve.segments[1].start, before.segments[1].start));
    EXPECT_TRUE(samePoint(curve.segments[1].control1, before.segments[1].control1));
    EXPECT_TRUE(samePoint(curve.segments[1].control2, before.segments[2].control2));
    EXPECT_TRUE(samePoint(curve.segments[1].end, before.segments[2].end));
}

TEST(BezierEditLinearize, AllOrTheNearestSegment) {
    BezierCurve curve = curveOf(kDefaultText);
    curve.linearize(false, 300.0f, 250.0f);  // nearest: control 1 of segment 1
    EXPECT_TRUE(samePoint(curve.segments[1].control1, curve.segments[1].start));
    EXPECT_TRUE(samePoint(curve.segments[1].control2, curve.segments[1].end));
    EXPECT_FALSE(samePoint(curve.segments[0].control1, curve.segments[0].start));
    EXPECT_TRUE(curve.needsRender && curve.changed);

    curve.linearize(true);
    for (int i = 0; i < curve.count; ++i) {
        EXPECT_TRUE(samePoint(curve.segments[i].control1, curve.segments[i].start)) << i;
        EXPECT_TRUE(samePoint(curve.segments[i].control2, curve.segments[i].end)) << i;
    }
    // A straight segment at one height renders one value over its span.
    float table[436];
    for (float& v : table) v = 5.0f;
    curve.render(436, table);
    EXPECT_NEAR(table[0], 0.0f, 1e-5);  // 138.5 is the middle row
    EXPECT_NEAR(table[435], 0.0f, 1e-5);
}

TEST(BezierEditRandom, EditSequencesKeepEveryRule) {
    std::mt19937 random(20260101);
    std::uniform_real_distribution<float> coordinate(-60.0f, 500.0f);
    std::uniform_int_distribution<int> operation(0, 5);
    int longest = 0;  // the sequences must reach long curves, not just stay at one segment
    for (int sequence = 0; sequence < 200; ++sequence) {
        BezierCurve curve = curveOf(sequence % 2 ? kDefaultText : kSawText);
        for (int step = 0; step < 60; ++step) {
            const float x = coordinate(random);
            const float y = coordinate(random);
            const int k = curve.hitTest(x, y);
            switch (operation(random)) {
                case 0:
                case 1: curve.movePoint(k, coordinate(random), coordinate(random)); break;
                case 2: curve.insertPoint(x, y); break;
                case 3: curve.deletePoint(k); break;
                case 4: curve.linearize(false, x, y); break;
                default:
                    if (step % 7 == 0) curve.linearize(true);
                    break;
            }
            const std::string broken = brokenRule(curve);
            ASSERT_EQ(broken, "") << "sequence " << sequence << " step " << step;
            ASSERT_LE(curve.count, BezierCurve::kMaxInsertSegments);
            longest = std::max<int>(longest, curve.count);
        }
        // The text of an edited curve reads back to the same text.
        const std::string text = curve.toText();
        BezierCurve again;
        ASSERT_TRUE(again.fromText(text));
        EXPECT_EQ(again.toText(), text) << "sequence " << sequence;
        EXPECT_EQ(brokenRule(again), "") << "sequence " << sequence;
    }
    EXPECT_GE(longest, 8);
}
