#pragma once
// The editor's proportional bitmap font, taken from a glyph strip: a skin image holding the
// glyphs side by side in cells of equal width (7 x 9, or 9 x 11 for a strip 11 pixels high),
// in the order of kGlyphOrder. Each colour byte of a strip pixel is that channel's ink
// coverage (0 to 255). The font does not own the strip; a strip without pixels gives a font
// without glyphs, which draws and measures nothing.

#include "editor/toolkit/PixelBuffer.h"

#include <cstdint>

class CDIB;

// Glyph i shows the i-th character; no other character has a glyph and a space is a gap.
inline constexpr char kGlyphOrder[] =
        "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz.%-,+#:/";
inline constexpr int kGlyphOrderCount = sizeof(kGlyphOrder) - 1;  // 70
inline constexpr uint8_t kNoGlyph = 255;

struct BitmapFont {
    // From a strip bitmap or null; the font keeps the bitmap as its strip.
    explicit BitmapFont(CDIB* strip);
    // From a strip's pixels (an invalid buffer gives a font without glyphs).
    explicit BitmapFont(const PixelBuffer& strip);

    // Draws the text left to right from its top-left corner (x, y), each glyph where the
    // previous advance ends. colour is a Windows colour value: red in the low byte, then green,
    // then blue. opacity 0 to 1 (clamped). Only pixels inside the destination are touched.
    void drawString(uint32_t colour, const char* text, const PixelBuffer& destination, int x, int y,
                    float opacity) const;
    // One character; colour with blue in the low byte, then green, then red. Returns the
    // advance in pixels (0 for a character without a glyph).
    int drawGlyph(uint32_t colour, char character, const PixelBuffer& destination, int x, int y,
                  float opacity) const;
    // The sum of the advances drawString would make, the spacing after the last one included.
    int measureString(const char* text) const;
    // The advance of one character.
    int advanceOf(char character) const;
    // glyphWidths from the strip: each glyph's cell narrowed while its last column is empty
    // (blue byte 0 in every row), to no less than 1 pixel.
    void trimGlyphWidths();

    CDIB* strip = nullptr;
    uint8_t glyphWidths[256] = {};
    uint8_t charMap[256] = {};
    int spacing = 1;     // pixels after every glyph and after a space
    int spaceWidth = 3;  // a space's width before the spacing
    int stride = 0;
    int cellWidth = 7;
    int cellHeight = 9;
    int glyphCount = 0;
    const uint8_t* pixels = nullptr;
    int stripWidth = 0;
    int stripHeight = 0;

private:
    void build(const PixelBuffer& strip);
};
