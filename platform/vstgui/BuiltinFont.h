#pragma once
// The toolkit's own text face: a 5 x 7 bitmap font of the printable ASCII characters, the same
// on every machine. Each glyph is 5 columns wide; a character advances 6 pixels (at scale 1).

#include <cstdint>
#include <string_view>

namespace builtinfont {

inline constexpr int32_t kGlyphWidth = 5;
inline constexpr int32_t kGlyphHeight = 7;
inline constexpr int32_t kAdvance = 6;
inline constexpr int32_t kLineHeight = 8;

// The 5 column bytes of a character (bit 0 is the top row). Characters outside 32..126 are
// drawn as '?'.
const uint8_t* glyphColumns(char c);

// Width in pixels of a text at the given scale: the advance of every character, without the
// spacing after the last.
int32_t textWidth(std::string_view text, int32_t scale = 1);

}  // namespace builtinfont
