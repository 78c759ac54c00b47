// The generated skin images as the editor receives them: read from the
// product resources by id and decoded with the editor's premultiplication
// rule (colour x alpha >> 8).
#include "platform/win/Resources.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Decoded {
    int width = 0;
    int height = 0;
    bool fileHasAlpha = false;
    std::vector<std::uint8_t> bgra;  // premultiplied, rows top-down

    const std::uint8_t* at(int x, int y) const { return bgra.data() + (static_cast<std::size_t>(y) * width + x) * 4; }
};

struct Reader {
    std::span<const std::uint8_t> bytes;
    std::size_t offset = 0;
};

void readBytes(png_structp png, png_bytep out, png_size_t count) {
    auto* reader = static_cast<Reader*>(png_get_io_ptr(png));
    if (reader->bytes.size() - reader->offset < count) png_error(png, "truncated");
    std::memcpy(out, reader->bytes.data() + reader->offset, count);
    reader->offset += count;
}

// libpng unwinds with longjmp: only plain data lives across the setjmp.
bool decodeInto(Reader& reader, Decoded& image, std::vector<std::uint8_t>& rgba) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &reader, readBytes);
    png_read_info(png, info);
    image.width = static_cast<int>(png_get_image_width(png, info));
    image.height = static_cast<int>(png_get_image_height(png, info));
    const int type = png_get_color_type(png, info);
    image.fileHasAlpha = (type & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS);
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    rgba.resize(static_cast<std::size_t>(image.width) * image.height * 4);
    std::vector<png_bytep> rows(static_cast<std::size_t>(image.height));
    for (int y = 0; y < image.height; ++y) rows[y] = rgba.data() + static_cast<std::size_t>(y) * image.width * 4;
    png_read_image(png, rows.data());
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

std::optional<Decoded> loadSkin(int id) {
    const auto bytes = win::findResource("png", id);
    if (!bytes) return std::nullopt;
    Reader reader{*bytes};
    Decoded image;
    std::vector<std::uint8_t> rgba;
    if (!decodeInto(reader, image, rgba)) return std::nullopt;
    image.bgra.resize(rgba.size());
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        const unsigned a = rgba[i + 3];
        for (int c = 0; c < 3; ++c) image.bgra[i + c] = static_cast<std::uint8_t>((rgba[i + 2 - c] * a) >> 8);
        image.bgra[i + 3] = static_cast<std::uint8_t>(a);
    }
    return image;
}

constexpr std::string_view kGlyphOrder = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz.%-,+#:/";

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
                         ::testing::Values(StripCase{101, 490, 9, 7, 5, 2, 1}, StripCase{102, 630, 11, 9, 6, 2, 1}),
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
            for (int x = 0; x < kSize; ++x) alphaChanges += strip->at(x, f * kSize + y)[3] != strip->at(x, y)[3];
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
        EXPECT_NE(std::memcmp(strip->bgra.data() + f * frameBytes, strip->bgra.data() + next * frameBytes, frameBytes),
                  0)
            << "frames " << f << " and " << next;
    }
}

}  // namespace
