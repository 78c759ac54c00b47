#include "tools/skins/PngWriter.h"

#include <png.h>

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

namespace skins {

namespace {

// libpng reports errors through longjmp; nothing with a destructor lives
// between the setjmp and the end of the write.
bool encode(FILE* file, const Image& image, const std::vector<png_bytep>& rows) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_compression_level(png, 9);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
                 static_cast<png_uint_32>(image.height), 8,
                 image.hasAlpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // The rows hold four bytes per pixel; an RGB file drops the fourth.
    if (!image.hasAlpha) png_set_filler(png, 0, PNG_FILLER_AFTER);
    png_write_image(png, const_cast<png_bytepp>(rows.data()));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

std::string writePng(const Image& image, const std::string& path) {
    // The cast makes the product a size_t, not an int. A 45 x 16200 image needs 2,916,000 bytes.
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4)
        return "image has no pixels or a wrong buffer size";
    std::vector<png_bytep> rows(static_cast<std::size_t>(image.height));
    for (int y = 0; y < image.height; ++y) rows[y] = const_cast<png_bytep>(image.pixel(0, y));

    const std::string temporary = path + ".part";
    FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr) return "cannot create " + temporary;
    const bool encoded = encode(file, image, rows);
    // Closing comes before the test so that the file is closed even after a failed encode.
    // Buffered data may be flushed only here, so a full disk can first show up as a close error.
    const bool closed = std::fclose(file) == 0;
    std::error_code error;
    if (!encoded || !closed) {
        std::filesystem::remove(temporary, error);
        return "cannot write " + temporary;
    }
    std::filesystem::rename(temporary, path, error);
    if (error) {
        std::filesystem::remove(temporary, error);
        return "cannot rename " + temporary + " to " + path;
    }
    return {};
}

}  // namespace skins
