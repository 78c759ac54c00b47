// The generated skin images, as the editor receives them from the resources.
#include "SkinImages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

using skin_test::Decoded;
using skin_test::loadSkin;
// The pixel sizes the editor's layout relies on, for every skin image it uses.
struct SkinSize {
    int id, width, height;
};
constexpr SkinSize kLayoutSizes[] = {
        {101, 490, 9},   {102, 630, 11},  {300, 776, 675}, {310, 776, 575}, {901, 169, 25},
        {900, 1, 25},    {211, 325, 25},  {212, 66, 14},   {505, 13, 28},   {507, 13, 28},
        {506, 172, 18},  {501, 24, 46},   {502, 24, 46},   {801, 49, 50},   {802, 78, 100},
        {804, 27, 50},   {805, 26, 50},   {806, 26, 50},   {807, 41, 50},   {808, 49, 50},
        {809, 43, 50},   {810, 53, 50},   {600, 286, 110}, {601, 134, 33},  {602, 286, 121},
        {603, 92, 96},   {503, 11, 22},   {504, 11, 24},   {508, 19, 54},   {700, 45, 16200},
        {701, 45, 46},   {402, 15, 23},   {306, 41, 21},   {311, 35, 34},   {312, 35, 34},
        {313, 35, 34},   {320, 14, 18},   {703, 7, 14},    {704, 7, 14},    {705, 8, 58},
        {301, 305, 285}, {307, 305, 285}, {302, 167, 13},  {303, 167, 13},  {304, 167, 13},
        {305, 167, 13},  {308, 77, 22},   {309, 13, 28},   {321, 132, 14},  {400, 497, 321},
        {401, 776, 650}, {500, 31, 60},
};

// The ids the build generates (resources/resources.cmake).
constexpr int kGeneratedIds[] = {QUAVORINE_SKIN_IDS};

TEST(SkinImages, EveryGeneratedImageHasItsLayoutSize) {
    for (int id : kGeneratedIds) {
        const SkinSize* want = nullptr;
        for (const auto& size : kLayoutSizes)
            if (size.id == id) want = &size;
        ASSERT_NE(want, nullptr) << "image " << id << " is no image of the layout";
        const auto image = loadSkin(id);
        ASSERT_TRUE(image.has_value()) << "image " << id << " is missing or does not decode";
        EXPECT_EQ(image->width, want->width) << "image " << id;
        EXPECT_EQ(image->height, want->height) << "image " << id;
    }
}

constexpr std::string_view kGlyphOrder =
        "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz.%-,+#:/";

struct StripCase {
    int id;
    int width, height, cellWidth;
    int zero, one, period;  // trimmed widths of '0', '1' and '.'
};

class GlyphStrip : public ::testing::TestWithParam<StripCase> {
protected:
    // The font's measure: the glyph's cell narrowed while its last column has
    // no ink in the blue byte; column 0 is never tested.
    static int trimmedWidth(const Decoded& strip, int cellWidth, int glyph) {
        int w = cellWidth;
        while (w >= 2 && columnEmpty(strip, glyph * cellWidth + w - 1)) --w;
        return w;
    }
    static bool columnEmpty(const Decoded& strip, int x) {
        for (int y = 0; y < strip.height; ++y)
            if (strip.at(x, y)[0] != 0) return false;
        return true;
    }
    static int glyphOf(char c) { return static_cast<int>(kGlyphOrder.find(c)); }
};

TEST_P(GlyphStrip, SizeCellsAndWidths) {
    const auto& want = GetParam();
    const auto strip = loadSkin(want.id);
    ASSERT_TRUE(strip.has_value());
    EXPECT_EQ(strip->width, want.width);
    EXPECT_EQ(strip->height, want.height);
    EXPECT_EQ(strip->width / want.cellWidth, 70);
    EXPECT_FALSE(strip->fileHasAlpha) << "glyph strips are opaque images";

    EXPECT_EQ(trimmedWidth(*strip, want.cellWidth, glyphOf('0')), want.zero);
    EXPECT_EQ(trimmedWidth(*strip, want.cellWidth, glyphOf('1')), want.one);
    EXPECT_EQ(trimmedWidth(*strip, want.cellWidth, glyphOf('.')), want.period);
}

TEST_P(GlyphStrip, WhiteInkOnBlackAndDistinctGlyphs) {
    const auto& want = GetParam();
    const auto strip = loadSkin(want.id);
    ASSERT_TRUE(strip.has_value());
    ASSERT_EQ(strip->width, want.width);
    // Ink decodes to 254 in every colour byte, the background to 0.
    for (int y = 0; y < strip->height; ++y) {
        for (int x = 0; x < strip->width; ++x) {
            const auto* p = strip->at(x, y);
            ASSERT_TRUE((p[0] == 0 || p[0] == 254) && p[1] == p[0] && p[2] == p[0] && p[3] == 255)
                    << "pixel " << x << ", " << y;
        }
    }
    std::set<std::vector<bool>> shapes;
    for (int g = 0; g < 70; ++g) {
        const char c = kGlyphOrder[g];
        std::vector<bool> shape;
        bool firstColumn = false, bottomRows = false;
        for (int y = 0; y < strip->height; ++y) {
            for (int x = 0; x < want.cellWidth; ++x) {
                const bool ink = strip->at(g * want.cellWidth + x, y)[0] != 0;
                shape.push_back(ink);
                firstColumn |= ink && x == 0;
                bottomRows |= ink && y >= strip->height - 2;
            }
        }
        // Ink starts at the cell's left edge, so the font's spacing is the whole gap.
        EXPECT_TRUE(firstColumn) << "glyph '" << c << "'";
        EXPECT_TRUE(shapes.insert(shape).second) << "glyph '" << c << "' repeats another";
        // The two bottom rows are the descenders' alone (the comma reaches into them too).
        const bool descends = std::string_view("gjpqy,").find(c) != std::string_view::npos;
        EXPECT_EQ(bottomRows, descends) << "glyph '" << c << "'";
    }
}

INSTANTIATE_TEST_SUITE_P(Skins, GlyphStrip,
                         ::testing::Values(StripCase{101, 490, 9, 7, 5, 2, 1},
                                           StripCase{102, 630, 11, 9, 6, 2, 1}),
                         [](const auto& info) { return "Png" + std::to_string(info.param.id); });

TEST(KnobStrip, FramesTurnTheirPointerOneDegreeEach) {
    constexpr int kSize = 45, kFrames = 360;
    const auto strip = loadSkin(700);
    ASSERT_TRUE(strip.has_value());
    ASSERT_EQ(strip->width, kSize);
    ASSERT_EQ(strip->height, kSize * kFrames);
    EXPECT_TRUE(strip->fileHasAlpha);

    // The knob stands on a transparent background and only its pointer moves:
    // the alpha bytes of every frame equal those of frame 0.
    EXPECT_EQ(strip->at(0, 0)[3], 0);
    EXPECT_EQ(strip->at(kSize - 1, 0)[3], 0);
    int alphaChanges = 0;
    for (int f = 1; f < kFrames; ++f)
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                alphaChanges += strip->at(x, f * kSize + y)[3] != strip->at(x, y)[3];
    EXPECT_EQ(alphaChanges, 0);

    // The pointer is the only part brighter than the body (green above 110);
    // the centroid of that brightness, seen from the ring centre (22, 21), lies
    // k degrees clockwise from straight up in frame k.
    double previous = 0;
    for (int f = 0; f < kFrames; ++f) {
        double sx = 0, sy = 0, sum = 0;
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                const int weight = strip->at(x, f * kSize + y)[1] - 110;
                if (weight <= 0) continue;
                sx += weight * (x + 0.5 - 22.0);
                sy += weight * (y + 0.5 - 21.0);
                sum += weight;
            }
        }
        ASSERT_GT(sum, 20 * 100) << "frame " << f;
        const double angle = std::atan2(sx, -sy) * 180.0 / std::numbers::pi;
        EXPECT_NEAR(std::remainder(angle - f, 360.0), 0.0, 1.0) << "frame " << f;
        if (f > 0) {
            EXPECT_GT(std::remainder(angle - previous, 360.0), 0.2) << "frame " << f;
        }
        previous = angle;
    }
}

TEST(KnobStrip, NeighbouringFramesDiffer) {
    constexpr int kSize = 45, kFrames = 360;
    const auto strip = loadSkin(700);
    ASSERT_TRUE(strip.has_value());
    ASSERT_EQ(strip->height, kSize * kFrames);
    const std::size_t frameBytes = static_cast<std::size_t>(kSize) * kSize * 4;
    for (int f = 0; f < kFrames; ++f) {
        const int next = (f + 1) % kFrames;
        EXPECT_NE(std::memcmp(strip->bgra.data() + f * frameBytes,
                              strip->bgra.data() + next * frameBytes, frameBytes),
                  0)
                << "frames " << f << " and " << next;
    }
}

}  // namespace
