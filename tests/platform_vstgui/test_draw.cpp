/*
 * Draws through CDrawContext into small buffers in memory and compares the pixels with exact
 * expectations. A buffer starts as zero bytes, so an untouched pixel reads as {0, 0, 0, 0}, and
 * counting one colour tells how many pixels an operation covered. The numbers pin the edge rules:
 * fills and lines stop before their far end, while the outline of a rectangle includes its right
 * and bottom.
 */
#include "TestSupport.h"

#include "platform/vstgui/BuiltinFont.h"

#include <gtest/gtest.h>

using namespace testsupport;

namespace {

// The surface points into the vector, four bytes a pixel with no padding between rows. A copied
// Canvas would still draw into the first one's memory.
struct Canvas {
    std::vector<uint8_t> memory;
    CDrawSurface surface;
    Canvas(int w, int h) : memory(static_cast<size_t>(w) * h * 4, 0) {
        surface = CDrawSurface{memory.data(), w, h, w * 4};
    }
    int count(const Bgra& colour) const {
        int n = 0;
        for (int y = 0; y < surface.height; ++y)
            for (int x = 0; x < surface.width; ++x) n += pixelAt(surface, x, y) == colour ? 1 : 0;
        return n;
    }
};

}  // namespace

TEST(DrawContext, LinesCoverTheirStartAndStopBeforeTheirEnd) {
    Canvas canvas(20, 10);
    CDrawContext context(canvas.surface);
    context.setFrameColor(kRedCColor);
    // An outline through four corners covers exactly the border of (0, 0)-(18, 8).
    context.moveTo(CPoint(0, 0));
    // Each segment leaves out its end and the next one starts there, so the corners have no gap.
    // The last end, (0, 0), was drawn by the first segment.
    context.lineTo(CPoint(18, 0));
    context.lineTo(CPoint(18, 8));
    context.lineTo(CPoint(0, 8));
    context.lineTo(CPoint(0, 0));
    const Bgra red = bgra(kRedCColor);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) {
            // The canvas is one column and one row larger than the outline, so x 19 and y 9 would
            // show a line that runs too far.
            const bool border = x <= 18 && y <= 8 && (x == 0 || x == 18 || y == 0 || y == 8);
            EXPECT_EQ(pixelAt(canvas.surface, x, y) == red, border) << x << "," << y;
        }
    // A zero-length segment draws nothing; the pen moved to the end.
    Canvas other(5, 5);
    CDrawContext c2(other.surface);
    c2.setFrameColor(kRedCColor);
    c2.moveTo(CPoint(2, 2));
    c2.lineTo(CPoint(2, 2));
    EXPECT_EQ(other.count(red), 0);
    EXPECT_EQ(c2.getPenPosition(), CPoint(2, 2));
}

TEST(DrawContext, OriginAndClipApplyToEveryOperation) {
    Canvas canvas(10, 10);
    CDrawContext context(canvas.surface);
    context.setOffset(CPoint(3, 2));
    context.setClipRect(CRect(0, 0, 4, 4));  // local: surface (3, 2)-(7, 6)
    CRect clip;
    context.getClipRect(clip);
    EXPECT_EQ(clip, CRect(0, 0, 4, 4));
    context.setFillColor(kGreenCColor);
    // Far larger than the clip, so what remains is the clip itself: 4 x 4 = 16 pixels.
    context.fillRect(CRect(-5, -5, 50, 50));
    EXPECT_EQ(canvas.count(bgra(kGreenCColor)), 16);
    EXPECT_EQ(pixelAt(canvas.surface, 3, 2), bgra(kGreenCColor));
    EXPECT_EQ(pixelAt(canvas.surface, 6, 5), bgra(kGreenCColor));
    EXPECT_EQ(pixelAt(canvas.surface, 7, 5), (Bgra{0, 0, 0, 0}));
    // Local (-3, -2) lies outside the clip, so the point below needs it gone.
    context.resetClipRect();
    context.drawPoint(CPoint(-3, -2), kBlueCColor);  // surface (0, 0)
    EXPECT_EQ(pixelAt(canvas.surface, 0, 0), bgra(kBlueCColor));
    context.drawPoint(CPoint(100, 100), kBlueCColor);  // outside: nothing
    EXPECT_EQ(canvas.count(bgra(kBlueCColor)), 1);
}

TEST(DrawContext, TranslucentFillsBlend) {
    Canvas canvas(2, 1);
    CDrawContext context(canvas.surface);
    context.setFillColor(kWhiteCColor);
    context.fillRect(CRect(0, 0, 2, 1));
    // Black at alpha 128 leaves 255 * (255 - 128) / 255 = 127 of the white, and the pixel stays
    // opaque.
    context.setFillColor(MakeCColor(0, 0, 0, 128));
    context.fillRect(CRect(1, 0, 2, 1));
    EXPECT_EQ(pixelAt(canvas.surface, 0, 0), (Bgra{255, 255, 255, 255}));
    EXPECT_EQ(pixelAt(canvas.surface, 1, 0), (Bgra{127, 127, 127, 255}));
}

TEST(DrawContext, FilledPolygonAndStrokedRectangle) {
    Canvas canvas(12, 12);
    CDrawContext context(canvas.surface);
    context.setFillColor(kRedCColor);
    const CPoint square[] = {{2, 2}, {6, 2}, {6, 6}, {2, 6}};
    context.drawPolygon(square, 4, kDrawFilled);
    EXPECT_EQ(canvas.count(bgra(kRedCColor)), 16);
    context.setFrameColor(kBlueCColor);
    context.drawRect(CRect(8, 8, 11, 11));  // the closed path: right and bottom included
    // Columns and rows 8 to 11 make a 4 x 4 square with a 2 x 2 hole: 16 - 4 = 12.
    EXPECT_EQ(canvas.count(bgra(kBlueCColor)), 12);
    EXPECT_EQ(pixelAt(canvas.surface, 11, 11), bgra(kBlueCColor));
}

TEST(DrawContext, TextUsesTheBuiltInFont) {
    // Every printable character but the space has ink; others draw as '?'.
    for (int c = 33; c < 127; ++c) {
        const uint8_t* columns = builtinfont::glyphColumns(static_cast<char>(c));
        int ink = 0;
        for (int i = 0; i < builtinfont::kGlyphWidth; ++i) ink += columns[i] != 0;
        EXPECT_GT(ink, 0) << static_cast<char>(c);
    }
    // Compares pointers, so the fallback has to return the same address as '?' does.
    EXPECT_EQ(builtinfont::glyphColumns('\x01'), builtinfont::glyphColumns('?'));
    EXPECT_EQ(builtinfont::textWidth(""), 0);
    EXPECT_EQ(builtinfont::textWidth("I"), 5);
    // One blank column separates glyphs: n characters take 6n - 1 pixels, so 5 + 1 + 5 = 11 here
    // and 4 * 6 - 1 = 23 for "Save". The empty string is the exception, with 0.
    EXPECT_EQ(builtinfont::textWidth("II"), 11);

    Canvas canvas(40, 12);
    CDrawContext context(canvas.surface);
    EXPECT_EQ(context.getStringWidth("Save"), 23);
    context.setFontColor(kWhiteCColor);
    // Bottom 9 is exclusive, so the seven bits of 0x7F fill rows 2 to 8, and the stem in column 2
    // lands at x 4 + 2 = 6.
    context.drawString("I", CPoint(4, 9));  // the left bottom corner
    // 'I' is the column 0x41 0x7F 0x41 at columns 1 to 3: a stem at x 6 from row 2 to 8.
    for (int y = 2; y <= 8; ++y) EXPECT_EQ(pixelAt(canvas.surface, 6, y), bgra(kWhiteCColor)) << y;
    EXPECT_EQ(pixelAt(canvas.surface, 6, 1), (Bgra{0, 0, 0, 0}));
    EXPECT_EQ(pixelAt(canvas.surface, 6, 9), (Bgra{0, 0, 0, 0}));
    // Text in a rectangle is clipped to it.
    Canvas small(10, 10);
    CDrawContext c2(small.surface);
    c2.setFontColor(kWhiteCColor);
    c2.drawString("WWWW", CRect(2, 0, 6, 10), false, kLeftText);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            if (x < 2 || x >= 6) {
                EXPECT_EQ(pixelAt(small.surface, x, y), (Bgra{0, 0, 0, 0})) << x << "," << y;
            }
        }
    // Without this, drawing nothing at all would pass too.
    EXPECT_GT(small.count(bgra(kWhiteCColor)), 0);
}

TEST(DrawContext, AbsurdCoordinatesDrawNothingAndDoNotOverflow) {
    Canvas canvas(8, 8);
    CDrawContext context(canvas.surface);
    context.setOffset(CPoint(2147483000, -2147483000));
    context.setFillColor(kRedCColor);
    // With the offset, x starts at 2147483000 + 1000, past the signed 32-bit maximum of
    // 2147483647, so the sum needs a wider type or a limit.
    context.fillRect(CRect(1000, 1000, 2147483647, 2147483647));
    context.setFrameColor(kRedCColor);
    context.moveTo(CPoint(-2147483647, 0));
    context.lineTo(CPoint(2147483647, 5));
    const CPoint far[] = {{0, -2147483647}, {5, 2147483647}, {-2147483647, 3}};
    context.drawPolygon(far, 3, kDrawFilled);
    context.drawString("text", CRect(-2147483647, -2147483647, 2147483647, 2147483647));
    context.drawPoint(CPoint(2147483647, 2147483647), kRedCColor);
    EXPECT_EQ(canvas.count(bgra(kRedCColor)), 0);
    // A line across the whole surface from far outside still draws its visible part.
    CDrawContext plain(canvas.surface);
    plain.setFrameColor(kRedCColor);
    plain.moveTo(CPoint(-1000000, 3));
    plain.lineTo(CPoint(1000000, 3));
    EXPECT_EQ(canvas.count(bgra(kRedCColor)), 8);
}
