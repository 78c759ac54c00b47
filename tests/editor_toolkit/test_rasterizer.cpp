#include "editor/toolkit/Rasterizer.h"

#include "editor_toolkit/Canvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// Total coverage drawn in white at opacity 1 onto black, in pixels (each pixel's weight
// truncates, so the total is low by less than one 255th per touched pixel).
double paintedArea(const Canvas& c, int* touched = nullptr) {
    double sum = 0;
    int n = 0;
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x) {
            // One channel is enough because the lines measured here are white, which makes red /
            // 255 the coverage of the pixel.
            sum += c.red(x, y) / 255.0;
            n += c.red(x, y) != 0;
        }
    // The count of touched pixels becomes the error bound of the area test, as each of them can
    // lose a fraction of one step.
    if (touched) *touched = n;
    return sum;
}

void whiteLine(Canvas& c, float x0, float y0, float x1, float y1, float width) {
    drawLineAA(c.view(), x0, y0, x1, y1, width, 255, 255, 255, 1.0f);
}

TEST(DrawLineAA, VerticalLineOnPixelCentresCoversOneColumn) {
    Canvas c(20, 10, 0, 0, 0, 77);
    // A width of 1 around x = 10.5 spans 10 to 11, exactly column 10. The ends are cut flat at y =
    // 2 and y = 6, so rows 2 to 5 are covered and nothing is added beyond them.
    whiteLine(c, 10.5f, 2, 10.5f, 6, 1);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) {
            const bool covered = x == 10 && y >= 2 && y <= 5;
            EXPECT_EQ(c.red(x, y), covered ? 255 : 0) << x << "," << y;
            EXPECT_EQ(c.blue(x, y), covered ? 255 : 0) << x << "," << y;
            EXPECT_EQ(c.alpha(x, y), 77);
        }
}

TEST(DrawLineAA, VerticalLineOnPixelEdgesCoversTwoColumnsHalf) {
    Canvas c(20, 10);
    // Here the line spans 9.5 to 10.5 and gives half a pixel to each of columns 9 and 10. Half of
    // 255 is 127.5, which truncates to 127.
    whiteLine(c, 10, 2, 10, 6, 1);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) {
            const bool half = (x == 9 || x == 10) && y >= 2 && y <= 5;
            EXPECT_EQ(c.red(x, y), half ? 127 : 0) << x << "," << y;  // (32768 x 255) >> 16
        }
}

TEST(DrawLineAA, WeightsAndColour) {
    // Full coverage gives exactly the colour; half coverage blends toward it with the 16.16
    // weight, rounding toward minus infinity when the colour is darker than the pixel.
    Canvas c(4, 1, 100, 100, 100, 0);
    drawLineAA(c.view(), 0, 0.5f, 1, 0.5f, 1, 10, 20, 30, 1.0f);   // pixel 0 fully
    drawLineAA(c.view(), 1, 0.5f, 2, 0.5f, 1, 10, 20, 30, 0.5f);   // pixel 1 at half
    drawLineAA(c.view(), 2, 0.5f, 3, 0.5f, 1, 300, -4, 30, 1.0f);  // colour clamped
    drawLineAA(c.view(), 3, 0.5f, 4, 0.5f, 1, 10, 20, 30, 7.0f);   // opacity clamped to 1
    EXPECT_EQ(c.pixel(0, 0), 30u | 20u << 8 | 10u << 16);
    EXPECT_EQ(c.red(1, 0), 55);    // 100 + ((32768 x -90) >> 16)
    EXPECT_EQ(c.green(1, 0), 60);  // 100 + ((32768 x -80) >> 16)
    EXPECT_EQ(c.blue(1, 0), 65);
    EXPECT_EQ(c.red(2, 0), 255);
    EXPECT_EQ(c.green(2, 0), 0);
    EXPECT_EQ(c.pixel(3, 0), 30u | 20u << 8 | 10u << 16);
}

TEST(DrawLineAA, NothingForEmptyShapes) {
    const std::vector<std::function<void(const PixelBuffer&)>> calls = {
            [](const PixelBuffer& b) {
                drawLineAA(b, 5, 5, 5, 5, 3, 255, 255, 255, 1);
            },  // zero length
            [](const PixelBuffer& b) {
                drawLineAA(b, 2, 2, 8, 7, 0, 255, 255, 255, 1);
            },  // zero width
            [](const PixelBuffer& b) {
                drawLineAA(b, 2, 2, 8, 7, -2, 255, 255, 255, 1);
            },  // negative width
            [](const PixelBuffer& b) {
                drawLineAA(b, 2, 2, 8, 7, 2, 255, 255, 255, 0);
            },  // opacity 0
            [](const PixelBuffer& b) {
                drawLineAA(b, 2, 2, 8, 7, 2, 255, 255, 255,
                           std::numeric_limits<float>::quiet_NaN());
            },
    };
    for (size_t i = 0; i < calls.size(); ++i) {
        Canvas c(10, 10);
        calls[i](c.view());
        EXPECT_EQ(paintedArea(c), 0) << "call " << i;
    }
}

TEST(DrawLineAA, CoverageIsTheExactArea) {
    struct Case {
        float x0, y0, x1, y1, width;
    };
    const Case cases[] = {
            {3.2f, 4.1f, 30.7f, 17.9f, 2.5f}, {20, 3, 5.5f, 25, 1}, {4, 4, 34, 4.3f, 3},
            {10.25f, 2, 10.75f, 28, 0.7f},    {5, 5, 25, 25, 4},
    };
    for (const Case& k : cases) {
        Canvas c(40, 32);
        whiteLine(c, k.x0, k.y0, k.x1, k.y1, k.width);
        int touched = 0;
        const double area = paintedArea(c, &touched);
        const double expected = std::hypot(k.x1 - k.x0, k.y1 - k.y0) * k.width;
        EXPECT_NEAR(area, expected, touched / 255.0 + 1e-6) << k.x0 << "," << k.y0;
        EXPECT_LE(area, expected + 1e-6);
    }
}

TEST(DrawLineAA, ExchangingTheEndPointsGivesTheSamePixels) {
    const float lines[][5] = {{3.2f, 4.1f, 30.7f, 17.9f, 2.5f},
                              {20, 3, 5.5f, 25, 1},
                              {4, 4, 34, 4, 3},
                              {9, 2, 9, 20, 1.5f},
                              {-5, 30, 45, -2, 2}};
    for (const auto& l : lines) {
        Canvas a(40, 32), b(40, 32);
        whiteLine(a, l[0], l[1], l[2], l[3], l[4]);
        whiteLine(b, l[2], l[3], l[0], l[1], l[4]);
        EXPECT_EQ(a.differences(b), 0) << l[0] << "," << l[1];
    }
}

TEST(DrawLineAA, LinesPastTheEdgesReachTheLastColumnAndRow) {
    Canvas c(10, 8);
    whiteLine(c, -5, 7.5f, 20, 7.5f, 1);  // along the last row
    whiteLine(c, 9.5f, -3, 9.5f, 12, 1);  // along the last column
    whiteLine(c, -4, -4, 14, 12, 2);      // diagonal through everything
    EXPECT_TRUE(c.intact());
    for (int x = 0; x < 10; ++x) EXPECT_EQ(c.red(x, 7), 255) << x;
    for (int y = 0; y < 8; ++y) EXPECT_EQ(c.red(9, y), 255) << y;
    EXPECT_GT(c.red(0, 0), 0);
}

TEST(FillPolygonAA, UnitTriangleGivesHalfTheFixedColour) {
    Canvas c(4, 4, 0, 0, 0, 9);
    // The triangle covers half of pixel (0, 0), so the fixed colour of blue 191, green 167 and red
    // 135 is halved and truncated to 95, 83 and 67. Its corners touch neighbouring pixels without
    // covering any of their area, so those must stay as they were.
    const PointF triangle[] = {{0, 0}, {1, 0}, {0, 1}};
    fillPolygonAA(c.view(), triangle, 3, 1.0f);
    EXPECT_EQ(c.blue(0, 0), 95);
    EXPECT_EQ(c.green(0, 0), 83);
    EXPECT_EQ(c.red(0, 0), 67);
    EXPECT_EQ(c.alpha(0, 0), 9);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            if (x || y) {
                EXPECT_EQ(c.pixel(x, y), 9u << 24) << x << "," << y;
            }
}

TEST(FillPolygonAA, AreasOfConvexAndConcaveShapes) {
    // A full opaque square gives exactly the colour; a diamond and an L-shape their areas.
    {
        Canvas c(12, 12);
        const PointF square[] = {{2, 2}, {8, 2}, {8, 8}, {2, 8}};
        fillPolygonAA(c.view(), square, 4, 1.0f);
        EXPECT_EQ(c.pixel(2, 2), 191u | 167u << 8 | 135u << 16);
        EXPECT_EQ(c.pixel(7, 7), 191u | 167u << 8 | 135u << 16);
        EXPECT_EQ(c.pixel(8, 8), 0u);
    }
    const std::vector<std::pair<std::vector<PointF>, double>> shapes = {
            {{{10, 2.5f}, {17.5f, 10}, {10, 17.5f}, {2.5f, 10}}, 112.5},
            {{{1.5f, 1.5f},
              {15.5f, 1.5f},
              {15.5f, 5.5f},
              {5.5f, 5.5f},
              {5.5f, 17.5f},
              {1.5f, 17.5f}},
             104},
    };
    for (const auto& [points, expected] : shapes) {
        Canvas c(20, 20);
        fillPolygonAA(c.view(), points.data(), static_cast<int>(points.size()), 1.0f);
        int touched = 0;
        double sum = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x) {
                sum += c.blue(x, y) / 191.0;
                touched += c.blue(x, y) != 0;
            }
        EXPECT_NEAR(sum, expected, touched / 191.0);
    }
}

TEST(FillPolygonAA, FewerThanThreePointsDrawNothing) {
    Canvas c(10, 10);
    const PointF points[] = {{1, 1}, {8, 1}, {8, 8}};
    // The count decides, not the array: three points exist but two are passed. The next call has a
    // sufficient count and a null array, and must also draw nothing.
    fillPolygonAA(c.view(), points, 2, 1.0f);
    fillPolygonAA(c.view(), nullptr, 3, 1.0f);
    EXPECT_EQ(paintedArea(c), 0);
}

TEST(Handles, DiscFillsWithTheColourAndRimsInWhite) {
    Canvas c(21, 21);
    // The centre 10.5 is the middle of pixel 10, and radius 6 puts the circle at 4.5 and 16.5.
    // Pixels 4 and 16 on the centre lines therefore lie on the rim and are probed below.
    drawDiscHandle(200.9f, 100, 50, 1.0f, 10.5, 10.5, 6, c.view());
    EXPECT_EQ(c.pixel(10, 10), 50u | 100u << 8 | 200u << 16);  // the components truncate
    EXPECT_EQ(c.pixel(0, 0), 0u);
    // The rim lies on the circle: its pixels are lighter than the fill in blue.
    EXPECT_GT(c.blue(10, 16), 50);
    EXPECT_GT(c.blue(16, 10), 50);
    EXPECT_GT(c.blue(4, 10), 50);
}

// The fill's lines are drawn in pairs, the line i below the centre and then the line i above
// it, for i = 0, 1, 2 ...: with a centre a quarter pixel off the grid and opacity 0.5 the
// row under the centre takes the centre line twice (coverage 0.75) before the line 1 below
// (coverage 0.25), and each blend truncates, so the order shows in the bytes.
TEST(Handles, DiscFillBlendsItsLinesInPairsOutwardFromTheCentre) {
    const auto blend = [](int c, int k, double coverage) {
        const int w = static_cast<int>(coverage * 0.5 * 65536.0);
        return c + ((w * (k - c)) >> 16);
    };
    Canvas c(21, 21);
    drawDiscHandle(200, 100, 50, 0.5f, 10.5, 10.25, 6, c.view());
    const int components[3] = {50, 100, 200};  // blue, green, red
    const int got[3] = {c.blue(10, 10), c.green(10, 10), c.red(10, 10)};
    for (int k = 0; k < 3; ++k) {
        const int expected = blend(blend(blend(0, components[k], 0.75), components[k], 0.75),
                                   components[k], 0.25);
        EXPECT_EQ(got[k], expected) << "component " << k;
    }
}

TEST(Handles, SmallDiscsHaveNoRim) {
    // For radii up to 2 the rim width would be 0 or negative: no white is drawn at all.
    for (const double radius : {1.0, 1.5, 2.0}) {
        Canvas c(12, 12);
        drawDiscHandle(200, 100, 50, 1.0f, 6, 6, radius, c.view());
        int painted = 0;
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 12; ++x) {
                // Any white blended in would lift a channel above the fill colour, so upper bounds
                // are enough to detect a rim. The count of painted pixels makes sure that the disc
                // itself was drawn.
                EXPECT_LE(c.red(x, y), 200);
                EXPECT_LE(c.green(x, y), 100);
                EXPECT_LE(c.blue(x, y), 50) << radius;
                painted += c.red(x, y) != 0;
            }
        EXPECT_GT(painted, 0);
    }
}

TEST(Handles, SquareFillsAtTheOpacityAndOutlinesOpaque) {
    Canvas c(21, 21);
    drawSquareHandle(c.view(), 200, 100, 50, 0.5f, 10, 10, 5);
    EXPECT_EQ(c.red(10, 10), 100);  // (32768 x 200) >> 16
    EXPECT_EQ(c.blue(10, 10), 25);
    EXPECT_EQ(c.red(10, 4), 100);  // outside half of the top outline at opacity 1
    EXPECT_GT(c.red(10, 5), 100);  // fill and outline together
    EXPECT_EQ(c.pixel(10, 2), 0u);
    EXPECT_EQ(c.pixel(2, 10), 0u);
}

TEST(BlendDIB, BlendsWithTheSourceAlpha) {
    Canvas source(3, 1), destination(3, 1, 100, 100, 100, 40);
    source.set(0, 0, 200, 10, 0, 0);    // transparent: unchanged
    source.set(1, 0, 200, 10, 0, 255);  // one step short of the source where s > d
    source.set(2, 0, 200, 10, 0, 128);
    blendDIB(source.view(), destination.view(), 0, 0, 3, 1, 0, 0);
    EXPECT_EQ(destination.pixel(0, 0), 100u | 100u << 8 | 100u << 16 | 40u << 24);
    EXPECT_EQ(destination.blue(1, 0), 199);  // 100 + ((100 x 255) >> 8)
    EXPECT_EQ(destination.green(1, 0), 10);  // 100 + ((-90 x 255) >> 8) = 100 - 90
    EXPECT_EQ(destination.red(1, 0), 0);     // 100 + ((-100 x 255) >> 8) = 100 - 100
    EXPECT_EQ(destination.alpha(1, 0), 40);
    EXPECT_EQ(destination.blue(2, 0), 150);
    EXPECT_EQ(destination.green(2, 0), 55);  // 100 + ((-90 x 128) >> 8)
}

TEST(BlendDIB, ClipsToBothBuffers) {
    // Each case against a reference made pixel by pixel inside both buffers.
    struct Case {
        int left, top, right, bottom, x, y;
    };
    const Case cases[] = {{-3, -2, 6, 5, 0, 0}, {4, 3, 20, 20, 0, 0},
                          {0, 0, 8, 6, -2, -3}, {1, 1, 7, 5, 3, 2},
                          {0, 0, 8, 6, 50, 0},  {-100000, 0, 100000, 6, 0, 0}};
    for (const Case& k : cases) {
        Canvas source(6, 5), destination(8, 6, 10, 20, 30, 0), expected(8, 6, 10, 20, 30, 0);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 6; ++x)
                source.set(x, y, 250, 200, 150, static_cast<uint8_t>(40 * x + 10 * y));
        blendDIB(source.view(), destination.view(), k.left, k.top, k.right, k.bottom, k.x, k.y);
        const int columns = std::min(k.right - k.left, 6), rows = std::min(k.bottom - k.top, 5);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) {
                const int sx = k.x + c, sy = k.y + r, dx = k.left + c, dy = k.top + r;
                if (sx < 0 || sy < 0 || sx >= 6 || sy >= 5 || dx < 0 || dy < 0 || dx >= 8 ||
                    dy >= 6)
                    continue;
                for (int ch = 0; ch < 3; ++ch) {
                    const int s = source.at(sx, sy)[ch], d = expected.at(dx, dy)[ch];
                    expected.at(dx, dy)[ch] =
                            static_cast<uint8_t>(d + (((s - d) * source.alpha(sx, sy)) >> 8));
                }
            }
        EXPECT_EQ(destination.differences(expected), 0) << k.left << "," << k.top << "," << k.x;
        EXPECT_TRUE(destination.intact());
        EXPECT_TRUE(source.intact());
    }
}

TEST(PutPixel, SetsTruncatedClampedComponentsInsideOnly) {
    Canvas c(3, 2, 1, 2, 3, 4);
    // The row comes before the column here, so (1, 2) is the pixel at x = 2, y = 1. The components
    // follow as red, green, blue: 12.9 truncates to 12, 300 clamps to 255 and -5 to 0, and alpha
    // stays 4.
    putPixel(c.view(), 1, 2, 12.9f, 300, -5);
    EXPECT_EQ(c.pixel(2, 1), 0u | 255u << 8 | 12u << 16 | 4u << 24);
    // Row 2, column 3 and row -1 each lie just outside the 3 x 2 canvas. A missing column check
    // could land in the next row instead of leaving the buffer.
    putPixel(c.view(), 2, 0, 9, 9, 9);
    putPixel(c.view(), 0, 3, 9, 9, 9);
    putPixel(c.view(), -1, 0, 9, 9, 9);
    EXPECT_TRUE(c.intact());
    EXPECT_EQ(c.pixel(0, 0), 1u | 2u << 8 | 3u << 16 | 4u << 24);
}

// The pixels a Bresenham walk visits, without any clipping.
std::set<std::pair<int, int>> bresenham(int x0, int y0, int x1, int y1) {
    // The walk takes one step per pixel along the longer axis, called m, and lets n follow; equal
    // lengths count as x-major.
    const bool xMajor = std::abs(x1 - x0) >= std::abs(y1 - y0);
    int m0 = xMajor ? x0 : y0, n0 = xMajor ? y0 : x0, m1 = xMajor ? x1 : y1, n1 = xMajor ? y1 : x1;
    // Walking upward in m from either end makes a line and its reverse visit the same pixels, even
    // where rounding has to break a tie.
    if (m0 > m1) {
        std::swap(m0, m1);
        std::swap(n0, n1);
    }
    std::set<std::pair<int, int>> out;
    // The error starts at half the major length. For (0, 0) to (4, 2) it runs 2, 0, then -2, which
    // moves n to 1 and restores 2, so the pixels are (0,0), (1,0), (2,1), (3,1), (4,2).
    int err = (m1 - m0) / 2, n = n0;
    for (int m = m0; m <= m1; ++m) {
        out.insert(xMajor ? std::pair{m, n} : std::pair{n, m});
        err -= std::abs(n1 - n0);
        // One correction per step is enough, because the minor distance is at most the major one
        // and adding it back makes the error non-negative again.
        if (err < 0) {
            n += n1 > n0 ? 1 : -1;
            err += m1 - m0;
        }
    }
    return out;
}

// Any nonzero pixel counts as drawn, so the canvas has to start out as all zeros.
std::set<std::pair<int, int>> setPixels(const Canvas& c) {
    std::set<std::pair<int, int>> out;
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x)
            if (c.pixel(x, y) != 0) out.insert({x, y});
    return out;
}

TEST(DrawLine, BresenhamWalk) {
    Canvas c(8, 5);
    drawLine(c.view(), 0, 0, 4, 2);
    EXPECT_EQ(setPixels(c),
              (std::set<std::pair<int, int>>{{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}));
    EXPECT_EQ(c.pixel(2, 1), 161u | 136u << 8 | 92u << 16);
    Canvas reversed(8, 5);
    drawLine(reversed.view(), 4, 2, 0, 0);
    EXPECT_EQ(reversed.differences(c), 0);

    Canvas dot(8, 5);
    drawLine(dot.view(), 0, 0, 0, 0);
    EXPECT_EQ(setPixels(dot).size(), 1u);
    Canvas row(8, 5);
    drawLine(row.view(), 0, 0, 7, 0);
    EXPECT_EQ(setPixels(row).size(), 8u);
}

TEST(DrawLine, ClippedLinesVisitTheSamePixelsAsTheFullWalk) {
    const int lines[][4] = {{-50, -7, 60, 30}, {25, -40, -3, 44},        {-9, 3, 40, 3},
                            {5, -30, 5, 90},   {-13, 17, 31, -11},       {19, 9, -200, 0},
                            {3, 2, 12, 7},     {-1000, -999, 1000, 1001}};
    for (const auto& l : lines) {
        Canvas c(20, 10);
        drawLine(c.view(), l[0], l[1], l[2], l[3]);
        std::set<std::pair<int, int>> expected;
        for (const auto& p : bresenham(l[0], l[1], l[2], l[3]))
            if (p.first >= 0 && p.second >= 0 && p.first < 20 && p.second < 10) expected.insert(p);
        EXPECT_EQ(setPixels(c), expected) << l[0] << "," << l[1] << " " << l[2] << "," << l[3];
        EXPECT_TRUE(c.intact());
    }
}

TEST(CopyPixelRect, CopiesWholePixelsInsideBothBuffers) {
    Canvas source(4, 3), destination(5, 4, 1, 1, 1, 1);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            source.set(x, y, static_cast<uint8_t>(x), static_cast<uint8_t>(y), 7, 200);
    copyPixelRect(2, 1, 2, 4, 0, 0, destination.view(), source.view());  // empty width
    copyPixelRect(2, 1, 5, 1, 0, 0, destination.view(), source.view());  // empty height
    EXPECT_EQ(destination.pixel(2, 1), 0x01010101u);
    copyPixelRect(3, 2, 9, 9, 1, 1, destination.view(), source.view());
    EXPECT_EQ(destination.pixel(3, 2), source.pixel(1, 1));
    EXPECT_EQ(destination.pixel(4, 3), source.pixel(2, 2));
    EXPECT_EQ(destination.pixel(2, 2), 0x01010101u);
    copyPixelRect(-2, -1, 3, 3, -1, 0, destination.view(), source.view());
    EXPECT_EQ(destination.pixel(0, 0), source.pixel(1, 1));
    EXPECT_TRUE(destination.intact());
}

TEST(Rasterizer, WildArgumentsTouchNothingOutsideTheBuffer) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<std::function<void(const PixelBuffer&)>> calls = {
            [](const PixelBuffer& b) { drawLineAA(b, -1e9f, -3, 1e9f, 40, 5, 255, 255, 255, 1); },
            [](const PixelBuffer& b) { drawLineAA(b, -30, -30, 80, 80, 500, 255, 255, 255, 1); },
            [=](const PixelBuffer& b) { drawLineAA(b, nan, 0, 5, 5, 2, 255, 255, 255, 1); },
            [=](const PixelBuffer& b) { drawLineAA(b, 0, 0, inf, 5, 2, 255, 255, 255, 1); },
            [](const PixelBuffer& b) {
                drawLineAA(b, 1e30f, 1e30f, -1e30f, -1e30f, 1e20f, 255, 255, 255, 1);
            },
            [](const PixelBuffer& b) { drawDiscHandle(255, 255, 255, 1, 15, 3, 40, b); },
            [](const PixelBuffer& b) { drawDiscHandle(255, 255, 255, 1, -1e12, 1e12, 1e13, b); },
            [](const PixelBuffer& b) { drawDiscHandle(255, 255, 255, 1, 5, 5, std::nan(""), b); },
            [](const PixelBuffer& b) { drawSquareHandle(b, 255, 255, 255, 1, 0, 0, 50); },
            [](const PixelBuffer& b) {
                const PointF p[] = {{-100, -100}, {300, -5}, {10, 400}, {-7, 9}, {50, 50}};
                fillPolygonAA(b, p, 5, 1);
            },
            [=](const PixelBuffer& b) {
                const PointF p[] = {{1, 1}, {nan, 5}, {5, 5}};
                fillPolygonAA(b, p, 3, 1);
            },
            [](const PixelBuffer& b) { drawLine(b, -2147483647 - 1, -5, 2147483647, 7); },
            [](const PixelBuffer& b) { drawLine(b, 3, -2147483647 - 1, 9, 2147483647); },
            [](const PixelBuffer& b) {
                copyPixelRect(-2147483647 - 1, 0, 2147483647, 12, 0, 0, b, b);
            },
            [](const PixelBuffer& b) {
                blendDIB(b, b, 3, 3, 2147483647, 2147483647, -2147483647 - 1, 2);
            },
    };
    for (size_t i = 0; i < calls.size(); ++i) {
        Canvas c(16, 12);
        calls[i](c.view());
        EXPECT_TRUE(c.intact()) << "call " << i;
    }
    // A buffer without pixels is left alone.
    const PixelBuffer none;
    for (const auto& call : calls) call(none);
}

}  // namespace
