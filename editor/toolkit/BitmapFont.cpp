#include "editor/toolkit/BitmapFont.h"

#include "editor/toolkit/CDIB.h"

#include <algorithm>
#include <cmath>
#include <cstring>

BitmapFont::BitmapFont(CDIB* stripBitmap) : strip(stripBitmap) { build(pixelsOf(stripBitmap)); }

BitmapFont::BitmapFont(const PixelBuffer& stripPixels) { build(stripPixels); }

void BitmapFont::build(const PixelBuffer& source) {
    const bool large = source.pixels != nullptr && source.height == 11;
    cellWidth = large ? 9 : 7;
    cellHeight = cellWidth + 2;
    spacing = large ? 2 : 1;
    spaceWidth = 3;
    std::memset(charMap, kNoGlyph, sizeof charMap);
    std::memset(glyphWidths, 0, sizeof glyphWidths);
    glyphCount = 0;
    if (!source.valid()) return;
    pixels = source.pixels;
    stride = source.stride;
    stripWidth = source.width;
    stripHeight = source.height;
    glyphCount = stripWidth / cellWidth;
    const int mapped = std::min(glyphCount, kGlyphOrderCount);
    for (int i = 0; i < mapped; ++i)
        charMap[static_cast<uint8_t>(kGlyphOrder[i])] = static_cast<uint8_t>(i);
    charMap[static_cast<uint8_t>(' ')] = 0;
    trimGlyphWidths();
}

void BitmapFont::trimGlyphWidths() {
    const int rows = std::min(cellHeight, stripHeight);
    const int glyphs = std::min(glyphCount, 256);
    for (int g = 0; g < glyphs; ++g) {
        int w = cellWidth;
        const auto emptyColumn = [&](int column) {
            const int x = g * cellWidth + column;
            if (pixels == nullptr || x >= stripWidth) return true;
            for (int r = 0; r < rows; ++r)
                if (pixels[static_cast<int64_t>(r) * stride + static_cast<int64_t>(x) * 4] != 0)
                    return false;
            return true;
        };
        while (w >= 2 && emptyColumn(w - 1)) --w;
        glyphWidths[g] = static_cast<uint8_t>(w);
    }
}

int BitmapFont::advanceOf(char character) const {
    const auto code = static_cast<uint8_t>(character);
    if (code >= 128) return 0;
    const int g = charMap[code];
    if (g >= glyphCount) return 0;
    if (code == ' ') return spaceWidth + spacing;
    return glyphWidths[g] + spacing;
}

int BitmapFont::measureString(const char* text) const {
    if (text == nullptr) return 0;
    int width = 0;
    for (; *text != 0; ++text) width += advanceOf(*text);
    return width;
}

int BitmapFont::drawGlyph(uint32_t colour, char character, const PixelBuffer& destination, int x,
                          int y, float opacity) const {
    const int advance = advanceOf(character);
    const auto code = static_cast<uint8_t>(character);
    if (advance == 0 || code == ' ') return advance;
    const int g = charMap[code];
    const int w = glyphWidths[g];
    if (!destination.valid()) return advance;
    float alpha = opacity > 0 ? std::min(opacity, 1.0f) : 0.0f;  // NaN counts as 0
    if (alpha <= 0) return advance;
    const float k[3] = {static_cast<float>(colour & 0xFF), static_cast<float>((colour >> 8) & 0xFF),
                        static_cast<float>((colour >> 16) & 0xFF)};
    const float scale = alpha / 255.0f;
    // Rows and columns that lie inside both the glyph's cell in the strip and the destination.
    const int64_t sourceLeft = static_cast<int64_t>(g) * cellWidth;
    const int64_t c0 = std::max<int64_t>(0, -int64_t{x});
    const int64_t c1 =
            std::min<int64_t>({w, int64_t{destination.width} - x, stripWidth - sourceLeft});
    const int64_t r0 = std::max<int64_t>(0, -int64_t{y});
    const int64_t r1 =
            std::min<int64_t>({cellHeight, int64_t{destination.height} - y, stripHeight});
    for (int64_t r = r0; r < r1; ++r) {
        const uint8_t* s = pixels + r * stride + (sourceLeft + c0) * 4;
        uint8_t* d = destination.at(static_cast<int32_t>(x + c0), static_cast<int32_t>(y + r));
        for (int64_t c = c0; c < c1; ++c, s += 4, d += 4) {
            for (int ch = 0; ch < 3; ++ch) {
                const float coverage = scale * static_cast<float>(s[ch]);
                const float value =
                        static_cast<float>(d[ch]) + coverage * (k[ch] - static_cast<float>(d[ch]));
                d[ch] = static_cast<uint8_t>(std::clamp(std::trunc(value), 0.0f, 255.0f));
            }
        }
    }
    return advance;
}

void BitmapFont::drawString(uint32_t colour, const char* text, const PixelBuffer& destination,
                            int x, int y, float opacity) const {
    if (text == nullptr) return;
    const uint32_t swapped = ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
    int64_t pen = x;
    for (; *text != 0; ++text) {
        if (pen >= destination.width) break;  // nothing further can land inside
        pen += drawGlyph(swapped, *text, destination, static_cast<int>(pen), y, opacity);
    }
}
