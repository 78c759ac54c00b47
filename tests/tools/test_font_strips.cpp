// The editor's bitmap font on the module's own glyph strips.
#include "SkinImages.h"

#include "editor/toolkit/BitmapFont.h"
#include "tools/skins/GlyphStrip.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace {

// Borrows the pixels without copying, so the decoded image must outlive the view and whatever
// draws from it; the last field is the row stride in bytes.
PixelBuffer view(skin_test::Decoded& image) {
    return PixelBuffer{image.bgra.data(), image.width, image.height, image.width * 4};
}

}  // namespace

TEST(FontStrips, TheGeneratorDrawsTheFontsGlyphOrder) {
    // A glyph's cell is found by its character's position in this string, so a difference between
    // the two would make the editor draw wrong characters.
    EXPECT_EQ(std::string_view(kGlyphOrder), skins::kGlyphOrder);
}

TEST(FontStrips, AdvancesOfTheModulesStrips) {
    struct Case {
        int id;
        int cellWidth, cellHeight;
        int zero, one, period;  // advances
    };
    for (const Case& c : {Case{101, 7, 9, 6, 3, 2}, Case{102, 9, 11, 8, 4, 3}}) {
        auto strip = skin_test::loadSkin(c.id);
        ASSERT_TRUE(strip.has_value()) << c.id;
        const BitmapFont font(view(*strip));
        EXPECT_EQ(font.cellWidth, c.cellWidth) << c.id;
        EXPECT_EQ(font.cellHeight, c.cellHeight) << c.id;
        EXPECT_EQ(font.glyphCount, 70) << c.id;
        EXPECT_EQ(font.measureString("0"), c.zero) << c.id;
        EXPECT_EQ(font.measureString("1"), c.one) << c.id;
        EXPECT_EQ(font.measureString("."), c.period) << c.id;
        // Advances simply add up, with no kerning: 3 + 2 + 6 = 11 in the small strip and 4 + 3 + 8
        // = 15 in the large one.
        EXPECT_EQ(font.measureString("1.0"), c.one + c.period + c.zero) << c.id;
    }
}

TEST(FontStrips, WhiteTextDrawsTheStripsInk) {
    auto strip = skin_test::loadSkin(102);
    ASSERT_TRUE(strip.has_value());
    const BitmapFont font(view(*strip));
    std::vector<std::uint8_t> pixels(40 * 12 * 4, 0);
    const PixelBuffer target{pixels.data(), 40, 12, 40 * 4};
    font.drawString(0xffffff, "0", target, 2, 1, 1.0f);
    const int zero = static_cast<int>(skins::kGlyphOrder.find('0'));
    for (int y = 0; y < 11; ++y) {
        for (int x = 0; x < 6; ++x) {
            const std::uint8_t ink = strip->at(zero * 9 + x, y)[0];
            EXPECT_EQ(target.at(2 + x, 1 + y)[1], ink)
                    << x << ", " << y;  // 254 on ink, 0 elsewhere
        }
    }
}
