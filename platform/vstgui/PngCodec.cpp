#include "platform/vstgui/PngCodec.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "platform/win/SafeFile.h"

namespace {

struct MemoryReader {
    const uint8_t* data;
    size_t size;
    size_t position;
};

void readFromMemory(png_structp png, png_bytep out, png_size_t length) {
    auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
    // position never passes size, so the subtraction cannot wrap, whereas position + length could.
    // png_error does not return, so a short input never reaches the memcpy.
    if (length > reader->size - reader->position) png_error(png, "truncated");
    std::memcpy(out, reader->data + reader->position, length);
    reader->position += length;
}

void silentWarning(png_structp, png_const_charp) {}

// libpng must not get control back from its error handler. The 1 makes the helper's setjmp return
// non-zero, which the helper turns into false.
void errorToJump(png_structp png, png_const_charp) { png_longjmp(png, 1); }

// Reads the header and sets the transforms that give 8-bit RGBA. Only plain values cross the
// jump buffer.
bool readHeader(png_structp png, png_infop info, png_uint_32* width, png_uint_32* height,
                bool* hasAlpha) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_user_limits(png, kMaxPngSide, kMaxPngSide);
    png_read_info(png, info);
    int depth = 0, colourType = 0, interlace = 0;
    png_get_IHDR(png, info, width, height, &depth, &colourType, &interlace, nullptr, nullptr);
    *hasAlpha = (colourType & PNG_COLOR_MASK_ALPHA) != 0 ||
                png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colourType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (depth == 16) png_set_strip_16(png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    if (interlace != PNG_INTERLACE_NONE) png_set_interlace_handling(png);
    png_read_update_info(png, info);
    return png_get_rowbytes(png, info) == static_cast<size_t>(*width) * 4;
}

// Sets a jump target of its own, since the one from readHeader died with that function's return.
bool readRows(png_structp png, png_infop info, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_image(png, rows);
    // Reads on to the end chunk, so data cut off after the last row is refused too.
    png_read_end(png, info);
    return true;
}

}  // namespace

std::optional<DecodedPng> decodePngPremultiplied(const uint8_t* data, size_t size) {
    if (data == nullptr || size < 8 || png_sig_cmp(data, 0, 8) != 0) return std::nullopt;
    png_structp png =
            png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, errorToJump, silentWarning);
    if (png == nullptr) return std::nullopt;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return std::nullopt;
    }
    MemoryReader reader{data, size, 0};
    png_set_read_fn(png, &reader, readFromMemory);

    png_uint_32 width = 0, height = 0;
    bool hasAlpha = false;
    std::optional<DecodedPng> result;
    if (readHeader(png, info, &width, &height, &hasAlpha) && width > 0 && height > 0 &&
        static_cast<int64_t>(width) * height <= kMaxPngPixels) {
        DecodedPng image;
        image.width = static_cast<int32_t>(width);
        image.height = static_cast<int32_t>(height);
        image.hasAlpha = hasAlpha;
        image.pixels.resize(static_cast<size_t>(width) * height * 4);
        std::vector<png_bytep> rows(height);
        for (png_uint_32 y = 0; y < height; ++y)
            rows[y] = image.pixels.data() + static_cast<size_t>(y) * width * 4;
        if (readRows(png, info, rows.data())) {
            // RGBA to premultiplied BGRA.
            uint8_t* p = image.pixels.data();
            for (size_t i = 0, n = static_cast<size_t>(width) * height; i < n; ++i, p += 4) {
                const unsigned a = p[3];
                const uint8_t r = static_cast<uint8_t>((p[0] * a) >> 8);
                const uint8_t g = static_cast<uint8_t>((p[1] * a) >> 8);
                const uint8_t b = static_cast<uint8_t>((p[2] * a) >> 8);
                p[0] = b;
                p[1] = g;
                p[2] = r;
            }
            result = std::move(image);
        }
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return result;
}

namespace {

void writeToVector(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void flushNothing(png_structp) {}

bool writeImage(png_structp png, png_infop info, int32_t width, int32_t height, bool withAlpha,
                png_bytepp rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 withAlpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

bool encodePngBGRA(const uint8_t* pixels, int32_t width, int32_t height, int32_t stride,
                   bool withAlpha, std::vector<uint8_t>& out) {
    out.clear();
    if (pixels == nullptr || width <= 0 || height <= 0 || width > kMaxPngSide ||
        height > kMaxPngSide || stride < width * 4)
        return false;
    const int channels = withAlpha ? 4 : 3;
    std::vector<uint8_t> converted(static_cast<size_t>(width) * height * channels);
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* s = pixels + static_cast<size_t>(y) * stride;
        uint8_t* d = converted.data() + static_cast<size_t>(y) * width * channels;
        rows[static_cast<size_t>(y)] = d;
        for (int32_t x = 0; x < width; ++x, s += 4, d += channels) {
            d[0] = s[2];
            d[1] = s[1];
            d[2] = s[0];
            if (withAlpha) d[3] = s[3];
        }
    }
    png_structp png =
            png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, errorToJump, silentWarning);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    png_set_write_fn(png, &out, writeToVector, flushNothing);
    const bool ok = writeImage(png, info, width, height, withAlpha, rows.data());
    png_destroy_write_struct(&png, &info);
    if (!ok) out.clear();
    return ok;
}

bool writePngBGRA(const std::string& path, const uint8_t* pixels, int32_t width, int32_t height,
                  int32_t stride, bool withAlpha) {
    std::vector<uint8_t> bytes;
    if (!encodePngBGRA(pixels, width, height, stride, withAlpha, bytes)) return false;
    // Through a temporary file renamed over the target: never through a link, never into a fifo
    // or device standing at the name.
    return win::writeFileSafely(path, bytes.data(), bytes.size()) == win::WriteFault::None;
}
