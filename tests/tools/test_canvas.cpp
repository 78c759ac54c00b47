// The skin generator's painting: coverage, compositing, file form, texts.
#include "tools/skins/Canvas.h"
#include "tools/skins/GlyphStrip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

using namespace skins;

namespace {

const Colour kWhite{1, 1, 1, 1};

// Sums the alpha in pixel units, so for opaque shapes that do not overlap the total is the painted
// area inside the canvas.
double totalAlpha(const Canvas& canvas) {
    double sum = 0;
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x) sum += canvas.at(x, y).a;
    return sum;
}

}  // namespace

TEST(Canvas, CoverageFollowsTheShapesArea) {
    Canvas canvas(8, 8);
    canvas.fillRectangle(1, 1, 3, 3, solid(kWhite));
    EXPECT_DOUBLE_EQ(canvas.at(1, 1).a, 1.0);
    EXPECT_DOUBLE_EQ(canvas.at(2, 2).a, 1.0);
    EXPECT_DOUBLE_EQ(canvas.at(0, 0).a, 0.0);
    EXPECT_DOUBLE_EQ(canvas.at(3, 3).a, 0.0);
    EXPECT_DOUBLE_EQ(totalAlpha(canvas), 4.0);

    Canvas half(4, 4);
    half.fillRectangle(0.5, 0, 1, 1, solid(kWhite));  // the right half of pixel 0
    EXPECT_DOUBLE_EQ(half.at(0, 0).a, 0.5);
    EXPECT_DOUBLE_EQ(half.at(1, 0).a, 0.0);

    Canvas round(40, 40);
    round.fillDisc(20, 20, 10, solid(kWhite));
    EXPECT_NEAR(totalAlpha(round), std::numbers::pi * 100, 0.01 * std::numbers::pi * 100);
    round.fillRing(20, 20, 12, 15, solid(kWhite));
    EXPECT_NEAR(totalAlpha(round), std::numbers::pi * (100 + 225 - 144),
                0.02 * std::numbers::pi * 181);

    // Fills stay inside the canvas whatever box they are given.
    Canvas clipped(4, 4);
    clipped.fillRectangle(-10, -10, 20, 20, solid(kWhite));
    EXPECT_DOUBLE_EQ(totalAlpha(clipped), 16.0);
}

TEST(Canvas, CompositesOverAndWritesStraightColours) {
    Canvas canvas(2, 1);
    canvas.fillRectangle(0, 0, 2, 1, solid(rgb(0x0000ff)));
    // Half-opaque red over opaque blue leaves 0.5 of each, and alpha stays 0.5 + 1 * (1 - 0.5) =
    // 1.
    canvas.fillRectangle(0, 0, 1, 1, solid(rgb(0xff0000, 0.5)));
    const Colour c = canvas.at(0, 0);
    EXPECT_DOUBLE_EQ(c.r, 0.5);
    EXPECT_DOUBLE_EQ(c.b, 0.5);
    EXPECT_DOUBLE_EQ(c.a, 1.0);

    Canvas edge(2, 1);
    edge.fillRectangle(0.5, 0, 1, 1, solid(kWhite));
    // With alpha kept, the half-covered pixel holds the full colour 255 and carries the coverage
    // in alpha, 127.5 rounded to 128. Without alpha the same coverage darkens the colour instead.
    const Image straight = edge.toImage(true);
    EXPECT_EQ(straight.pixel(0, 0)[0], 255);
    EXPECT_EQ(straight.pixel(0, 0)[3], 128);
    EXPECT_EQ(straight.pixel(1, 0)[0], 0);  // transparent pixels are all zero
    EXPECT_EQ(straight.pixel(1, 0)[3], 0);
    const Image opaque = edge.toImage(false);
    EXPECT_FALSE(opaque.hasAlpha);
    EXPECT_EQ(opaque.pixel(0, 0)[0], 128);  // over black
}

TEST(Canvas, GradientsRunBetweenTheirEnds) {
    Canvas canvas(1, 10);
    canvas.fillRectangle(0, 0, 1, 10, verticalGradient(0, rgb(0x000000), 10, rgb(0xffffff)));
    // The gradient is sampled at pixel centres: row 0 lies at 0.5 of 10 and row 9 at 9.5 of 10, so
    // neither end colour is reached exactly.
    EXPECT_NEAR(canvas.at(0, 0).r, 0.05, 1e-9);
    EXPECT_NEAR(canvas.at(0, 9).r, 0.95, 1e-9);
    for (int y = 1; y < 10; ++y) EXPECT_GT(canvas.at(0, y).r, canvas.at(0, y - 1).r);
}

TEST(Canvas, TextsUseTheFontsWidthsAndInk) {
    std::string error;
    const Image small = smallGlyphStrip(error);
    ASSERT_TRUE(error.empty()) << error;
    const Image large = largeGlyphStrip(error);
    ASSERT_TRUE(error.empty()) << error;
    const GlyphFace smallFace(small), largeFace(large);

    struct Case {
        const GlyphFace& face;
        const char* text;
        int width;
    };
    const Case cases[] = {
            {smallFace, "0", 6},           {smallFace, "1", 3}, {smallFace, ".", 2},
            {smallFace, " ", 4},           {smallFace, "!", 0}, {smallFace, "", 0},
            {largeFace, "0", 8},           {largeFace, "1", 4}, {largeFace, ".", 3},
            {largeFace, "1 1", 4 + 5 + 4},
    };
    for (const auto& c : cases) EXPECT_EQ(c.face.measure(c.text), c.width) << '"' << c.text << '"';

    // The painted ink is the strip's ink, glyph after glyph.
    Canvas canvas(40, 12);
    canvas.drawText(largeFace, "10", 3, 1, kWhite);
    const int zero = static_cast<int>(kGlyphOrder.find('0'));
    for (int y = 0; y < 11; ++y) {
        for (int x = 0; x < 6; ++x) {
            const bool ink = large.pixel(zero * 9 + x, y)[2] != 0;
            EXPECT_EQ(canvas.at(3 + 4 + x, 1 + y).a > 0, ink) << x << ", " << y;
        }
    }
    // Centred: "0" is 6 wide and 11 high in a box of 20 x 15, so its cell
    // starts at (7, 2).
    Canvas centred(20, 15);
    centred.drawTextCentred(largeFace, "0", 0, 0, 20, 15, kWhite);
    EXPECT_GT(centred.at(8, 2).a, 0.0);   // its top
    EXPECT_GT(centred.at(7, 3).a, 0.0);   // its left side
    EXPECT_GT(centred.at(12, 3).a, 0.0);  // its right side
    EXPECT_EQ(centred.at(6, 3).a, 0.0);   // left of its cell
}

TEST(Canvas, FramesStackTopToBottom) {
    Canvas first(3, 2), second(3, 2);
    first.fillRectangle(0, 0, 3, 2, solid(rgb(0xff0000)));
    second.fillRectangle(0, 0, 3, 2, solid(rgb(0x00ff00)));
    const Image strip = stackFrames({first.toImage(false), second.toImage(false)});
    ASSERT_EQ(strip.width, 3);
    ASSERT_EQ(strip.height, 4);
    // The last pixel of the first frame; row 2 then begins the second frame, since each frame is
    // two rows high.
    EXPECT_EQ(strip.pixel(2, 1)[0], 255);
    EXPECT_EQ(strip.pixel(0, 2)[1], 255);
    EXPECT_EQ(strip.pixel(0, 2)[0], 0);

    // Frames of unequal size, here 3 x 2 and 3 x 3, and an empty list both give an image of width
    // 0.
    EXPECT_EQ(stackFrames({first.toImage(false), Canvas(3, 3).toImage(false)}).width, 0);
    EXPECT_EQ(stackFrames({}).width, 0);
}
