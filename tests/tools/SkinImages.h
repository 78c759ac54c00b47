#pragma once
// The generated skin images as the editor receives them: read from the
// product resources by id and decoded with the editor's premultiplication
// rule (colour x alpha >> 8).

#include "platform/win/Resources.h"

#include <png.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

namespace skin_test {

struct Decoded {
    int width = 0;
    int height = 0;
    bool fileHasAlpha = false;
    std::vector<std::uint8_t> bgra;  // premultiplied, rows top-down

    const std::uint8_t* at(int x, int y) const {
        return bgra.data() + (static_cast<std::size_t>(y) * width + x) * 4;
    }
};

struct Reader {
    std::span<const std::uint8_t> bytes;
    std::size_t offset = 0;
};

inline void readBytes(png_structp png, png_bytep out, png_size_t count) {
    auto* reader = static_cast<Reader*>(png_get_io_ptr(png));
    // Compared by subtraction, so a huge count cannot wrap the sum; png_error does not return but
    // jumps back to the setjmp in decodeInto.
    if (reader->bytes.size() - reader->offset < count) png_error(png, "truncated");
    std::memcpy(out, reader->bytes.data() + reader->offset, count);
    reader->offset += count;
}

// libpng unwinds with longjmp: only plain data lives across the setjmp.
inline bool decodeInto(Reader& reader, Decoded& image, std::vector<std::uint8_t>& rgba) {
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
    image.fileHasAlpha =
            (type & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS);
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    rgba.resize(static_cast<std::size_t>(image.width) * image.height * 4);
    std::vector<png_bytep> rows(static_cast<std::size_t>(image.height));
    for (int y = 0; y < image.height; ++y)
        rows[y] = rgba.data() + static_cast<std::size_t>(y) * image.width * 4;
    png_read_image(png, rows.data());
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

inline std::optional<Decoded> loadSkin(int id) {
    const auto bytes = win::findResource("png", id);
    if (!bytes) return std::nullopt;
    Reader reader{*bytes};
    Decoded image;
    std::vector<std::uint8_t> rgba;
    if (!decodeInto(reader, image, rgba)) return std::nullopt;
    image.bgra.resize(rgba.size());
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        const unsigned a = rgba[i + 3];
        for (int c = 0; c < 3; ++c)
            image.bgra[i + c] = static_cast<std::uint8_t>((rgba[i + 2 - c] * a) >> 8);
        image.bgra[i + 3] = static_cast<std::uint8_t>(a);
    }
    return image;
}

}  // namespace skin_test
