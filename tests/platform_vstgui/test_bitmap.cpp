#include "TestSupport.h"

#include <gtest/gtest.h>

#include <png.h>

#include <iterator>
#include <map>

using namespace testsupport;

namespace {

// The lookup function receives nothing but an id, so the table must be reachable without an
// argument.
std::map<int32_t, std::vector<uint8_t>>& resources() {
    static std::map<int32_t, std::vector<uint8_t>> table;
    return table;
}

std::optional<std::span<const uint8_t>> lookup(int32_t id) {
    auto it = resources().find(id);
    if (it == resources().end()) return std::nullopt;
    // The span points into the table's vector, so the entry must stay unchanged while it is being
    // decoded.
    return std::span<const uint8_t>(it->second);
}

// One-row PNG of the given BGRA pixels.
std::vector<uint8_t> pngOf(const std::vector<Bgra>& pixels, bool withAlpha) {
    std::vector<uint8_t> raw;
    for (const Bgra& p : pixels) raw.insert(raw.end(), {p.b, p.g, p.r, p.a});
    std::vector<uint8_t> png;
    // EXPECT rather than ASSERT: a failing ASSERT returns without a value, which a function with a
    // result cannot do.
    EXPECT_TRUE(encodePngBGRA(raw.data(), static_cast<int32_t>(pixels.size()), 1,
                              static_cast<int32_t>(pixels.size()) * 4, withAlpha, png));
    return png;
}

class BitmapTest : public ::testing::Test {
protected:
    void SetUp() override { CBitmap::setResourceLookup(lookup); }
    void TearDown() override {
        // The lookup is shared by all bitmaps, so it is taken out again before the next test.
        CBitmap::setResourceLookup(nullptr);
        resources().clear();
    }
};

}  // namespace

TEST_F(BitmapTest, DecodedColoursArePremultipliedByAlpha) {
    struct Case {
        Bgra in;
        Bgra out;
    };
    const Case cases[] = {
            {{200, 200, 200, 128}, {100, 100, 100, 128}},  // (200 x 128) >> 8
            {{255, 10, 1, 255}, {254, 9, 0, 255}},
            {{90, 80, 70, 0}, {0, 0, 0, 0}},  // fully transparent: all four bytes 0
            {{255, 255, 255, 1}, {0, 0, 0, 1}},
    };
    std::vector<Bgra> in;
    for (const Case& c : cases) in.push_back(c.in);
    resources()[5] = pngOf(in, true);
    CBitmap bitmap(5);
    ASSERT_EQ(bitmap.getWidth(), 4);
    ASSERT_EQ(bitmap.getHeight(), 1);
    EXPECT_EQ(bitmap.getStride(), 16);
    EXPECT_TRUE(bitmap.drawsAlphaBlended());
    for (int i = 0; i < 4; ++i) EXPECT_EQ(pixelAt(bitmap, i, 0), cases[i].out) << "pixel " << i;
}

TEST_F(BitmapTest, ImageWithoutAlphaCountsAsOpaque) {
    // The 7s are dropped when encoding without alpha, and decoding treats the pixels as alpha 255:
    // 128 x 255 >> 8 = 127.
    resources()[6] = pngOf({{255, 0, 1, 7}, {128, 2, 254, 7}}, false);
    CBitmap bitmap(6);
    ASSERT_EQ(bitmap.getWidth(), 2);
    EXPECT_EQ(pixelAt(bitmap, 0, 0), (Bgra{254, 0, 0, 255}));
    EXPECT_EQ(pixelAt(bitmap, 1, 0), (Bgra{127, 1, 253, 255}));
}

TEST_F(BitmapTest, FailedLoadGivesAnEmptyBitmap) {
    resources()[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0};  // truncated
    const auto full = pngOf({{1, 2, 3, 255}, {4, 5, 6, 255}}, true);
    // A PNG ends with a 12-byte IEND chunk, so losing 20 bytes also cuts into the chunk before it.
    resources()[9].assign(full.begin(), full.end() - 20);
    // Ids 0 and 3 have no table entry, 8 breaks off in the header and 9 near the end.
    for (int32_t id : {0, 3, 8, 9}) {
        CBitmap bitmap(id);
        EXPECT_EQ(bitmap.getWidth(), 0) << id;
        EXPECT_EQ(bitmap.getHeight(), 0) << id;
        EXPECT_EQ(bitmap.getPixels(), nullptr) << id;
        EXPECT_FALSE(bitmap.isLoaded()) << id;
        EXPECT_EQ(bitmap.getResourceId(), id);
    }
}

TEST_F(BitmapTest, BlankBitmapStartsZeroAndDrawsOpaquely) {
    CBitmap bitmap(3, 2);
    EXPECT_EQ(bitmap.getStride(), 12);
    EXPECT_FALSE(bitmap.drawsAlphaBlended());
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(pixelAt(bitmap, x, y), (Bgra{0, 0, 0, 0}));
    // A pixel written with alpha 0 still shows: the copy ignores the alpha bytes.
    uint8_t* p = bitmap.getPixels() + 1 * 4;
    p[0] = 10;
    p[1] = 20;
    p[2] = 30;
    p[3] = 0;
    // The 0x55 fill marks pixels the draw must leave alone. The 3 x 2 bitmap starts at (1, 1), so
    // its pixel (1, 0) lands on (2, 1), and x 4 is already outside because the right edge is
    // exclusive.
    std::vector<uint8_t> memory(5 * 5 * 4, 0x55);
    CDrawContext context(CDrawSurface{memory.data(), 5, 5, 20});
    bitmap.draw(&context, CRect(1, 1, 4, 3));
    const CDrawSurface s{memory.data(), 5, 5, 20};
    EXPECT_EQ(pixelAt(s, 2, 1), (Bgra{10, 20, 30, 255}));
    EXPECT_EQ(pixelAt(s, 1, 1), (Bgra{0, 0, 0, 255}));
    EXPECT_EQ(pixelAt(s, 0, 0), (Bgra{0x55, 0x55, 0x55, 0x55}));  // outside the rectangle
    EXPECT_EQ(pixelAt(s, 4, 1), (Bgra{0x55, 0x55, 0x55, 0x55}));
}

TEST_F(BitmapTest, LoadedImageIsBlendedOverTheSurface) {
    resources()[10] = pngOf({{200, 200, 200, 128}, {0, 0, 255, 255}}, true);
    CBitmap bitmap(10);
    std::vector<uint8_t> memory(2 * 1 * 4, 0);
    // The surface starts opaque black, so the blend adds nothing to the premultiplied 100 and the
    // surface alpha stays 255.
    for (size_t i = 0; i < memory.size(); i += 4) memory[i + 3] = 255;
    CDrawContext context(CDrawSurface{memory.data(), 2, 1, 8});
    bitmap.draw(&context, CRect(0, 0, 2, 1));
    const CDrawSurface s{memory.data(), 2, 1, 8};
    EXPECT_EQ(pixelAt(s, 0, 0), (Bgra{100, 100, 100, 255}));  // premultiplied over black
    EXPECT_EQ(pixelAt(s, 1, 0), (Bgra{0, 0, 254, 255}));
}

TEST_F(BitmapTest, ReferenceCountDecidesTheLifetime) {
    struct Probe : CBitmap {
        bool* gone;
        Probe(bool* g) : CBitmap(1, 1), gone(g) {}
        ~Probe() override { *gone = true; }
    };
    bool gone = false;
    auto* bitmap = new Probe(&gone);
    EXPECT_EQ(bitmap->getNbReference(), 1);
    {
        CView view(CRect(0, 0, 1, 1));
        view.setBackground(bitmap);
        EXPECT_EQ(bitmap->getNbReference(), 2);
        view.setBackground(nullptr);
        EXPECT_EQ(bitmap->getNbReference(), 1);
        // Set once more so that the view's destructor has a reference to give back.
        view.setBackground(bitmap);
    }
    EXPECT_EQ(bitmap->getNbReference(), 1);  // the view released it
    // Drops the last reference, which deletes the object; only the outer flag may be read
    // afterwards.
    bitmap->forget();
    EXPECT_TRUE(gone);
}

TEST(PngCodec, EncodedSurfaceDecodesToTheSameColours) {
    const std::vector<uint8_t> pixels = {10, 20, 30, 255, 40, 50, 60, 255,
                                         70, 80, 90, 255, 1,  2,  3,  255};
    std::vector<uint8_t> png;
    ASSERT_TRUE(encodePngBGRA(pixels.data(), 2, 2, 8, false, png));
    auto image = decodePngPremultiplied(png.data(), png.size());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 2);
    EXPECT_EQ(image->height, 2);
    EXPECT_FALSE(image->hasAlpha);
    // Opaque colours come back premultiplied by 255: c x 255 >> 8.
    EXPECT_EQ(image->pixels[0], (10 * 255) >> 8);
    EXPECT_EQ(image->pixels[6], (60 * 255) >> 8);
    EXPECT_FALSE(encodePngBGRA(pixels.data(), 0, 2, 8, false, png));
    EXPECT_FALSE(encodePngBGRA(pixels.data(), 3, 2, 8, false, png));  // stride too small
    EXPECT_FALSE(decodePngPremultiplied(nullptr, 0));
}

namespace {

std::vector<uint8_t> writeSimplified(png_uint_32 format, int width, const void* pixels,
                                     const void* colormap, int colormapEntries) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = 1;
    image.format = format;
    image.colormap_entries = static_cast<png_uint_32>(colormapEntries);
    png_alloc_size_t size = 0;
    EXPECT_TRUE(png_image_write_get_memory_size(image, size, 0, pixels, 0, colormap));
    std::vector<uint8_t> out(size);
    EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, pixels, 0, colormap));
    out.resize(size);
    return out;
}

}  // namespace

TEST(PngCodec, GreyAndPalettedImagesDecodeToPremultipliedBgra) {
    const uint8_t grey[] = {0, 128, 255};
    auto png = writeSimplified(PNG_FORMAT_GRAY, 3, grey, nullptr, 0);
    auto image = decodePngPremultiplied(png.data(), png.size());
    ASSERT_TRUE(image);
    EXPECT_FALSE(image->hasAlpha);
    const uint8_t expectedGrey[] = {0, 0, 0, 255, 127, 127, 127, 255, 254, 254, 254, 255};
    EXPECT_EQ(std::vector<uint8_t>(image->pixels.begin(), image->pixels.end()),
              std::vector<uint8_t>(std::begin(expectedGrey), std::end(expectedGrey)));

    // A palette with a transparency chunk: entry 1 half transparent red.
    const uint8_t colormap[] = {0, 0, 255, 255, 255, 0, 0, 128};  // RGBA entries
    const uint8_t indexes[] = {0, 1};
    png = writeSimplified(PNG_FORMAT_RGBA | PNG_FORMAT_FLAG_COLORMAP, 2, indexes, colormap, 2);
    image = decodePngPremultiplied(png.data(), png.size());
    ASSERT_TRUE(image);
    EXPECT_TRUE(image->hasAlpha);
    EXPECT_EQ(image->pixels[0], 254);  // blue of entry 0
    EXPECT_EQ(image->pixels[3], 255);
    EXPECT_EQ(image->pixels[4 + 2], (255 * 128) >> 8);  // red of entry 1
    EXPECT_EQ(image->pixels[4 + 3], 128);
}
