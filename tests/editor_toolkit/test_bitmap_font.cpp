#include "editor/toolkit/BitmapFont.h"
#include "editor/toolkit/CDIB.h"

#include "editor_toolkit/Canvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A synthetic glyph strip: glyph i is inked (254 in every colour byte) in columns 0 to
// width(i) - 1 of every row of its cell; a width of 0 leaves the cell empty.
struct Strip {
    Strip(int cellWidth, int height, int glyphs, const std::vector<int>& widths)
        : canvas(cellWidth * glyphs, height) {
        for (int g = 0; g < glyphs; ++g) {
            // Glyphs past the end of the list fill their cell: {5, 2} inks five columns of glyph
            // 0, two of glyph 1 and the full width of the rest, and an empty list fills the whole
            // strip.
            const int w = g < static_cast<int>(widths.size()) ? widths[g] : cellWidth;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < w; ++x) canvas.set(g * cellWidth + x, y, 254, 254, 254, 255);
        }
    }
    PixelBuffer view() { return canvas.view(); }
    Canvas canvas;
};

// The character must occur in kGlyphOrder, since strchr gives null otherwise and the subtraction
// means nothing. '0' gives 0 and 'A' gives 10.
int glyphIndex(char c) { return static_cast<int>(std::strchr(kGlyphOrder, c) - kGlyphOrder); }

// Widths for the 70 glyphs: '0' 6, '1' 2, '.' 1 (only column 0), 'A' empty.
std::vector<int> widths(int cellWidth) {
    std::vector<int> w(70, cellWidth);
    w[glyphIndex('0')] = 6;
    w[glyphIndex('1')] = 2;
    w[glyphIndex('.')] = 1;
    w[glyphIndex('A')] = 0;
    return w;
}

TEST(BitmapFont, CellSizeFollowsTheStripHeight) {
    struct Case {
        int height, cellWidth, cellHeight, spacing;
    };
    for (const Case& k :
         {Case{11, 9, 11, 2}, Case{9, 7, 9, 1}, Case{12, 7, 9, 1}, Case{4, 7, 9, 1}}) {
        Canvas strip(630, k.height);
        BitmapFont font(strip.view());
        EXPECT_EQ(font.cellWidth, k.cellWidth) << k.height;
        EXPECT_EQ(font.cellHeight, k.cellHeight);
        EXPECT_EQ(font.spacing, k.spacing);
        EXPECT_EQ(font.spaceWidth, 3);
        EXPECT_EQ(font.glyphCount, 630 / k.cellWidth);
    }
    BitmapFont none{PixelBuffer{}};
    EXPECT_EQ(none.glyphCount, 0);
    EXPECT_EQ(none.measureString("0 1"), 0);
}

TEST(BitmapFont, TrimmedWidthsAndAdvances) {
    Strip strip(9, 11, 70, widths(9));
    BitmapFont font(strip.view());
    EXPECT_EQ(font.glyphWidths[glyphIndex('0')], 6);
    EXPECT_EQ(font.glyphWidths[glyphIndex('1')], 2);
    EXPECT_EQ(font.glyphWidths[glyphIndex('.')], 1);
    EXPECT_EQ(font.glyphWidths[glyphIndex('A')], 1);  // empty: column 0 is never tested
    EXPECT_EQ(font.glyphWidths[glyphIndex('/')], 9);
    // An advance is the trimmed width plus the spacing, 2 at this height: 6 + 2, 2 + 2 and 1 + 2.
    EXPECT_EQ(font.measureString("0"), 8);
    EXPECT_EQ(font.measureString("1"), 4);
    EXPECT_EQ(font.measureString("."), 3);
    EXPECT_EQ(font.measureString("0 0"), 2 * 8 + 5);
    EXPECT_EQ(font.measureString(""), 0);
    EXPECT_EQ(font.measureString(nullptr), 0);
    // The last two bytes are negative where char is signed, so the map has to be indexed by
    // uint8_t.
    EXPECT_EQ(font.measureString("!=\x80\xff"), 0);  // no glyphs
    // An unmapped character is skipped without an advance: 4 + 0 + 4.
    EXPECT_EQ(font.measureString("1!1"), 8);

    Strip small(7, 9, 70, {5, 2});
    BitmapFont smallFont(small.view());
    // Height 9 brings a spacing of 1: 5 + 1 and 2 + 1.
    EXPECT_EQ(smallFont.measureString("01"), 6 + 3);
}

TEST(BitmapFont, ANarrowStripMapsOnlyItsGlyphs) {
    Strip strip(7, 9, 12, {});  // "0" to "9", "A", "B"
    BitmapFont font(strip.view());
    EXPECT_EQ(font.glyphCount, 12);
    EXPECT_EQ(font.measureString("B"), 8);
    // 'C' would be glyph 12, one past the last cell, so it has neither a width nor a map entry.
    EXPECT_EQ(font.measureString("C"), 0);
    EXPECT_EQ(font.charMap[static_cast<uint8_t>('C')], kNoGlyph);
}

TEST(BitmapFont, DrawsInkInTheColour) {
    Strip strip(9, 11, 70, widths(9));
    BitmapFont font(strip.view());
    // The odd starting alpha of 33 would show up a draw that touches the alpha channel.
    Canvas c(30, 14, 0, 0, 0, 33);
    font.drawString(0xFFFFFF, "1", c.view(), 2, 1, 1.0f);
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 30; ++x) {
            const bool ink = x >= 2 && x < 4 && y >= 1 && y < 12;
            EXPECT_EQ(c.red(x, y), ink ? 254 : 0) << x << "," << y;
            EXPECT_EQ(c.alpha(x, y), 33);
        }
    // Windows colour: red in the low byte.
    Canvas red(30, 14);
    font.drawString(0x0000FF, "1", red.view(), 0, 0, 1.0f);
    EXPECT_EQ(red.red(0, 0), 254);
    EXPECT_EQ(red.blue(0, 0), 0);
    // drawGlyph takes blue in the low byte.
    Canvas blue(30, 14);
    // The return value is the advance, 2 columns of ink plus 2 of spacing.
    EXPECT_EQ(font.drawGlyph(0x0000FF, '1', blue.view(), 0, 0, 1.0f), 4);
    EXPECT_EQ(blue.blue(0, 0), 254);
    EXPECT_EQ(blue.red(0, 0), 0);
    // Opacity 0 changes nothing; half opacity blends half way.
    Canvas faint(30, 14, 100, 100, 100, 0);
    font.drawString(0xFFFFFF, "0", faint.view(), 0, 0, 0.0f);
    EXPECT_EQ(faint.red(0, 0), 100);
    font.drawString(0x000000, "0", faint.view(), 0, 0, 0.5f);
    EXPECT_EQ(faint.red(0, 0), 50);  // trunc(100 + 0.5 x 254 / 255 x -100)
}

TEST(BitmapFont, StringsAdvanceGlyphByGlyph) {
    Strip strip(9, 11, 70, widths(9));
    BitmapFont font(strip.view());
    Canvas c(40, 11);
    font.drawString(0xFFFFFF, "1 0", c.view(), 0, 0, 1.0f);
    std::string row;
    for (int x = 0; x < 20; ++x) row += c.red(x, 5) ? '#' : '.';
    EXPECT_EQ(row, "##.......######.....");  // "1" 2 + 2, space 3 + 2, "0" 6
}

TEST(BitmapFont, ClipsOnAllFourSides) {
    // Text placed across each edge draws what a larger buffer shows in the same window.
    Strip strip(9, 11, 70, widths(9));
    BitmapFont font(strip.view());
    const int margin = 40;
    const int positions[][2] = {{-5, 2},    {12, -6}, {20, 2},  {3, 7},
                                {-30, -10}, {26, 9},  {200, 0}, {0, 200}};
    for (const auto& p : positions) {
        Canvas small(30, 12);
        Canvas large(30 + 2 * margin, 12 + 2 * margin);
        font.drawString(0xFFFFFF, "10/0.1", small.view(), p[0], p[1], 1.0f);
        font.drawString(0xFFFFFF, "10/0.1", large.view(), p[0] + margin, p[1] + margin, 1.0f);
        EXPECT_TRUE(small.intact()) << p[0] << "," << p[1];
        int differences = 0;
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 30; ++x)
                differences += small.pixel(x, y) != large.pixel(x + margin, y + margin);
        EXPECT_EQ(differences, 0) << p[0] << "," << p[1];
    }
}

TEST(BitmapFont, ReadsNoRowsBelowAShortStrip) {
    // A strip 6 rows high still uses 9-row cells; only its own rows are read and drawn.
    Strip strip(7, 6, 70, {});
    BitmapFont font(strip.view());
    Canvas c(10, 12);
    font.drawString(0xFFFFFF, "0", c.view(), 0, 0, 1.0f);
    EXPECT_EQ(c.red(0, 5), 254);
    // A seventh row read from the strip would be guard bytes of 0xA5 and leave ink here.
    EXPECT_EQ(c.red(0, 6), 0);
    EXPECT_TRUE(strip.canvas.intact());
}

}  // namespace

namespace {

TEST(BitmapFont, TheModulesGlyphStrips) {
    releaseBitmapCache();
    struct Case {
        int32_t id;
        int width, height, cellWidth, zero, one, period;
    };
    // Both strips hold the same ink widths, 6, 2 and 1; the advances differ by the spacing, 1 for
    // the 9-row strip and 2 for the 11-row one.
    for (const Case& k : {Case{101, 490, 9, 7, 6, 3, 2}, Case{102, 630, 11, 9, 8, 4, 3}}) {
        CDIB* strip = getCachedBitmap(k.id);
        // A failed load still gives an object, of width 0, so a missing strip stops here at the
        // size check.
        ASSERT_EQ(strip->getWidth(), k.width) << k.id;
        ASSERT_EQ(strip->getHeight(), k.height);
        const BitmapFont font(strip);
        EXPECT_EQ(font.strip, strip);
        EXPECT_EQ(font.cellWidth, k.cellWidth);
        EXPECT_EQ(font.glyphCount, 70);
        EXPECT_EQ(font.measureString("0"), k.zero) << k.id;
        EXPECT_EQ(font.measureString("1"), k.one) << k.id;
        EXPECT_EQ(font.measureString("."), k.period) << k.id;
        // Ink reads 254 and draws as 254 in white onto black.
        Canvas c(80, 12);
        font.drawString(0xFFFFFF, "0", c.view(), 0, 0, 1.0f);
        int brightest = 0;
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 80; ++x) brightest = std::max<int>(brightest, c.red(x, y));
        EXPECT_EQ(brightest, 254) << k.id;
    }
    releaseBitmapCache();
}

}  // namespace
