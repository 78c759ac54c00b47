#pragma once

#include <string>
#include <string_view>

#include "tools/skins/Image.h"

namespace skins {

// The characters of a glyph strip, one cell each, left to right.
inline constexpr std::string_view kGlyphOrder =
        "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz.%-,+#:/";

// Glyph drawings are given in bands, separated by blank lines. A band starts
// with a line of its characters separated by spaces; each following line is
// one row of the cells (top row first), the characters' rows in the same order,
// separated by spaces: '#' is ink, '.' is none. All rows of one character have
// the same length, at most the cell width; rows a band leaves out at the bottom
// are empty. A glyph's ink starts at column 0; the text renderer finds each
// glyph's width from its last inked column.
//
// Builds the strip: white ink on black, no alpha channel, cells of
// cellWidth x cellHeight in kGlyphOrder, each character drawn exactly once.
// On a malformed table the image is empty and error says why.
Image buildGlyphStrip(int cellWidth, int cellHeight, std::string_view bands, std::string& error);

// The module's two strips: cells of 7 x 9 (the small font) and 9 x 11.
Image smallGlyphStrip(std::string& error);
Image largeGlyphStrip(std::string& error);

}  // namespace skins
