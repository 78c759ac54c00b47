#include "dsp/BezierCurve.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

const char* kDefaultText = "0,0.5,0.5,0.5,0.2,0.0,0.3,0,0.5,0.5,1,0.5,0.7,1,0.8,1";

std::string segmentsText(int segments) {
    std::string text;
    for (int i = 0; i < segments; ++i) {
        if (!text.empty()) text += ',';
        text += "0,0.5,1,0.5,0.25,0,0.75,1";
    }
    return text;
}

}  // namespace

TEST(BezierCurveText, ConstructedCurveWritesItsText) {
    BezierCurve curve;
    EXPECT_EQ(curve.count, 1);
    EXPECT_TRUE(curve.needsRender);
    EXPECT_TRUE(curve.changed);
    EXPECT_EQ(curve.toText(),
              "0.000000,0.498195,1.000000,0.498195,0.250000,0.000000,0.750000,1.000000");
}

TEST(BezierCurveText, RoundTripsMoveEveryPointIntoTheBox) {
    struct Case {
        std::string in;
        const char* out;
    };
    const Case cases[] = {
            {BezierCurve().toText(),
             "0.002294,0.498195,0.997706,0.498195,0.250000,0.003610,0.750000,0.996390"},
            {kDefaultText,
             "0.002294,0.500000,0.500000,0.500000,0.202294,0.003610,0.302294,0.003610,"
             "0.500000,0.500000,0.997706,0.500000,0.697706,0.996390,0.797706,0.996390"},
    };
    for (const Case& c : cases) {
        BezierCurve curve;
        ASSERT_TRUE(curve.fromText(c.in)) << c.in;
        EXPECT_EQ(curve.toText(), c.out) << c.in;
        // A written text reads back to the same curve.
        BezierCurve again;
        ASSERT_TRUE(again.fromText(curve.toText()));
        EXPECT_EQ(again.toText(), c.out);
    }
}

TEST(BezierCurveText, AcceptedEdgeInputs) {
    struct Case {
        std::string text;
        int count;
    };
    const Case cases[] = {
            {"0,0.5,1,0.5,0.25,0,0.75,1,0.1,0.2,0.3,0.4", 1},  // 12 numbers: the last four ignored
            {segmentsText(34), 34},
            {segmentsText(35), 34},                   // the record holds 34; the rest is ignored
            {" 0 ,+0.5,1e0,0.5,0.25,0,0.75,1\n", 1},  // white space, sign and exponent forms
            {"-3,0.5,7,0.5,0.25,0,0.75,1e30", 1},     // outside the box: constrained
    };
    for (const Case& c : cases) {
        BezierCurve curve;
        curve.needsRender = curve.changed = false;
        ASSERT_TRUE(curve.fromText(c.text)) << c.text;
        EXPECT_EQ(curve.count, c.count) << c.text;
        EXPECT_TRUE(curve.needsRender);
        EXPECT_TRUE(curve.changed);
        for (int i = 0; i < curve.count; ++i) {
            const BezierSegment& s = curve.segments[i];
            for (const BezierPoint& p : {s.start, s.end, s.control1, s.control2}) {
                EXPECT_GE(p.x, 1.0f);
                EXPECT_LE(p.x, 435.0f);
                EXPECT_GE(p.y, 1.0f);
                EXPECT_LE(p.y, 276.0f);
            }
            EXPECT_LE(s.start.x, s.control1.x);
            EXPECT_LE(s.control1.x, s.end.x);
            EXPECT_LE(s.start.x, s.control2.x);
            EXPECT_LE(s.control2.x, s.end.x);
        }
    }
}

TEST(BezierCurveText, RefusedInputsChangeNothing) {
    const std::string refused[] = {
            "",
            "0,0.5,1,0.5,0.25,0,0.75",  // seven numbers: no whole segment
            "nan,0.5,1,0.5,0.25,0,0.75,1",
            "0,0.5,1,0.5,0.25,0,0.75,inf",
            "0,0.5,1,0.5,0.25,0,0.75,1,-infinity",  // even after the last whole segment
            "0,0.5,1,0.5,,0,0.75,1",                // empty token
            "0,0.5,1,0.5,0.25,0,0.75,1,",           // trailing comma: empty last token
            "0;0.5;1;0.5;0.25;0;0.75;1",
            "0,0.5,1,0.5,0.25abc,0,0.75,1",  // number followed by garbage
            "0,0.5,1,0.5,0x1p-2,0,0.75,1",
            "0,0.5,1,0.5,1e999,0,0.75,1",  // out of range
            "0,0.5,1,0.5,++1,0,0.75,1",
            "garbage",
            std::string(100000, '7') + ",0.5,1,0.5,0.25,0,0.75,1",  // long token: out of range
            std::string("0,0.5,1,0.5\0,0.25,0,0.75,1", 26),         // embedded zero byte
    };
    BezierCurve curve;
    ASSERT_TRUE(curve.fromText(kDefaultText));
    const std::string before = curve.toText();
    for (const std::string& text : refused) {
        curve.needsRender = curve.changed = false;
        EXPECT_FALSE(curve.fromText(text)) << text.substr(0, 60);
        EXPECT_EQ(curve.toText(), before) << text.substr(0, 60);
        EXPECT_EQ(curve.count, 2);
        EXPECT_FALSE(curve.needsRender);
        EXPECT_FALSE(curve.changed);
    }
}

TEST(BezierCurveText, LongTokenThatIsANumberIsRead) {
    // No token buffer: a number of many digits reads in full.
    BezierCurve curve;
    ASSERT_TRUE(curve.fromText("0." + std::string(200, '5') + ",0.5,1,0.5,0.25,0,0.75,1"));
    EXPECT_NEAR(curve.segments[0].start.x, 0.5555555f * 436.0f, 1e-3);
}

TEST(BezierCurveConstrain, PointsKeepTheirOrder) {
    BezierSegment s{{100, 50}, {300, 50}, {150, 10}, {250, 90}};
    // A control left of the start goes to the start's x.
    BezierPoint p = BezierCurve::constrainPoint(s, BezierCurve::kControl1, 40, 20, 436, 277);
    EXPECT_FLOAT_EQ(p.x, 100);
    EXPECT_FLOAT_EQ(s.control1.x, 100);
    EXPECT_FLOAT_EQ(s.control1.y, 20);
    // An end left of the start goes to the start's x and pulls the controls with it.
    p = BezierCurve::constrainPoint(s, BezierCurve::kEnd, 60, 70, 436, 277);
    EXPECT_FLOAT_EQ(p.x, 100);
    EXPECT_FLOAT_EQ(s.end.x, 100);
    EXPECT_FLOAT_EQ(s.control1.x, 100);
    EXPECT_FLOAT_EQ(s.control2.x, 100);
    EXPECT_FLOAT_EQ(s.control2.y, 90);  // controls' y never move with an end
    // Moving the start drags both controls by the same amount, limited by the end.
    BezierSegment t{{100, 50}, {300, 50}, {150, 10}, {250, 90}};
    BezierCurve::constrainPoint(t, BezierCurve::kStart, 120, 50, 436, 277);
    EXPECT_FLOAT_EQ(t.control1.x, 170);
    EXPECT_FLOAT_EQ(t.control2.x, 270);
    // Not-a-number goes to the box edge.
    p = BezierCurve::constrainPoint(t, BezierCurve::kControl2, NAN, NAN, 436, 277);
    EXPECT_FLOAT_EQ(p.x, 120);
    EXPECT_FLOAT_EQ(p.y, 1);
}

TEST(BezierCurveRender, DefaultCurve) {
    BezierCurve curve;
    ASSERT_TRUE(curve.fromText(kDefaultText));
    std::vector<float> table(2048, 99.0f);
    curve.render(2048, table.data());
    EXPECT_NEAR(table[0], 0.0f, 1e-6);
    // Every index is covered, the shape is a sine-like swing up then down.
    EXPECT_EQ(std::count(table.begin(), table.end(), 99.0f), 0);
    auto [lo, hi] = std::minmax_element(table.begin(), table.end());
    EXPECT_NEAR(*hi, 0.7488f, 1e-4);
    EXPECT_NEAR(*lo, -0.7488f, 1e-4);
    EXPECT_LT(hi - table.begin(), 1024);
    EXPECT_GT(lo - table.begin(), 1024);
    EXPECT_NEAR(table[1024], 0.0f, 0.01);
    for (std::size_t i = 1; i < table.size(); ++i)
        ASSERT_LT(std::fabs(table[i] - table[i - 1]), 0.01f) << i;
}

TEST(BezierCurveRender, FlatSegmentAndUncoveredIndexes) {
    BezierCurve curve;
    curve.segments[0] = {{100, 138.5f}, {200, 138.5f}, {130, 138.5f}, {170, 138.5f}};
    std::vector<float> table(436, 5.0f);
    curve.render(436, table.data());
    const int first = static_cast<int>(99 * 436.0 / 434);
    const int last = static_cast<int>(199 * 436.0 / 434);
    for (int i = 0; i < 436; ++i) {
        if (i >= first && i <= last)
            EXPECT_FLOAT_EQ(table[i], 0.0f) << i;
        else
            EXPECT_FLOAT_EQ(table[i], 5.0f) << i;
    }
}

TEST(BezierCurveRender, NothingToDraw) {
    BezierCurve curve;
    std::vector<float> table(64, 5.0f);
    curve.count = 0;
    curve.render(64, table.data());
    EXPECT_EQ(curve.toText(), "");
    curve.count = 1;
    curve.render(64, table.data(), 0.0f);  // no step
    curve.render(64, table.data(), -1.0f);
    curve.render(64, table.data(), NAN);
    curve.render(0, table.data());
    EXPECT_EQ(std::count(table.begin(), table.end(), 5.0f), 64);
    // A tiny step ends and stays inside the table.
    curve.render(64, table.data(), 1e-9f);
    for (float v : table) EXPECT_TRUE(std::isfinite(v));
}

namespace {

// A steep chord whose start lies between two table indexes used to run past its own end value
// (by up to one index of slope): found by fuzzing curve texts, where it wrote values like -9.
TEST(BezierCurveRender, SteepChordsStayBetweenTheirEnds) {
    struct Case {
        float x0, y0, x1, y1;
    };
    // Table of 436 indexes over a 438-pixel graph: X = x - 1.
    const Case cases[] = {
            {5.9f, 1.0f, 7.1f, 276.0f},  // down across two indexes
            {5.9f, 276.0f, 7.1f, 1.0f},  // up
            {10.99f, 100.0f, 11.2f, 200.0f},
            {3.0f, 50.0f, 3.0f, 250.0f},  // vertical: one index, the start value
    };
    for (const Case& c : cases) {
        std::vector<float> table(436, 7.0f);
        drawTableLine(table.data(), 436, c.x0, c.y0, c.x1, c.y1, 438, 277);
        const float a = 1.0f - 2.0f * (c.y0 - 1.0f) / 275.0f;
        const float b = 1.0f - 2.0f * (c.y1 - 1.0f) / 275.0f;
        for (float v : table) {
            if (v == 7.0f) continue;
            EXPECT_GE(v, std::min(a, b) - 1e-6f) << c.x0;
            EXPECT_LE(v, std::max(a, b) + 1e-6f) << c.x0;
        }
    }
    // The fuzzer's curve renders inside -1..1 (its points lie in the box's pixel rows).
    BezierCurve curve;
    ASSERT_TRUE(curve.fromText(
            "0.2,0.1,0.21,0.9,0.2,0.1,0.21,0.9,0.5,0.5,0.51,0.003610,0.5,0.996390,0.51,0.5"));
    std::vector<float> table(2048, 0.0f);
    curve.render(2048, table.data());
    for (float v : table) EXPECT_LE(std::fabs(v), 1.0f + 1e-6f);
}

}  // namespace

namespace {

// An end given far left of the graph (or an infinite product of a huge fraction) used to pull the
// start out of the box when the start was constrained first: found by fuzzing curve texts.
TEST(BezierCurveText, EndsOutsideTheBoxKeepEveryPointInside) {
    const char* texts[] = {
            "0.5,0.5,-1,0.5,0.25,0,0.75,1",
            "0.118686,4e37,-1e38,3e38,0.5,0,0,1",
            "0.9,0.5,-5,0.5,2,0.5,-3,0.5",
    };
    for (const char* text : texts) {
        BezierCurve curve;
        ASSERT_TRUE(curve.fromText(text)) << text;
        const BezierSegment& s = curve.segments[0];
        for (const BezierPoint& p : {s.start, s.end, s.control1, s.control2}) {
            EXPECT_GT(p.x, 0.0f) << text;
            EXPECT_LT(p.x, static_cast<float>(curve.width)) << text;
            EXPECT_GT(p.y, 0.0f) << text;
            EXPECT_LT(p.y, static_cast<float>(curve.height)) << text;
        }
        EXPECT_LE(s.start.x, s.control1.x) << text;
        EXPECT_LE(s.control1.x, s.end.x) << text;
        EXPECT_LE(s.start.x, s.control2.x) << text;
        EXPECT_LE(s.control2.x, s.end.x) << text;
    }
}

}  // namespace
