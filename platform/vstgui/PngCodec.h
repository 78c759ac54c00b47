#pragma once
// PNG decoding into the toolkit's pixel format and encoding of pixel buffers.
// Pixel format everywhere: 4 bytes per pixel in the order blue, green, red, alpha; rows top-down.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct DecodedPng {
    int32_t width = 0;
    int32_t height = 0;
    bool hasAlpha = false;        // the file had an alpha channel or a transparency chunk
    std::vector<uint8_t> pixels;  // width x height x 4 bytes, stride width x 4
};

// Largest image side and pixel count accepted (also for blank bitmaps and frame surfaces);
// larger ones are refused.
inline constexpr int32_t kMaxPngSide = 32768;
inline constexpr int64_t kMaxPngPixels = int64_t{1} << 24;

// Decodes a PNG of any colour type and depth to 8-bit BGRA with the colours premultiplied by
// alpha: each colour byte is (c x a) >> 8, so an image without alpha stores 255 as 254.
// No gamma correction is applied. Nothing on malformed, truncated or oversized input.
std::optional<DecodedPng> decodePngPremultiplied(const uint8_t* data, size_t size);

// Encodes a BGRA buffer as an 8-bit RGB PNG (withAlpha false: the alpha bytes are ignored) or
// RGBA PNG (withAlpha true: the bytes are written as they are). False on bad arguments.
bool encodePngBGRA(const uint8_t* pixels, int32_t width, int32_t height, int32_t stride,
                   bool withAlpha, std::vector<uint8_t>& out);
// The same, written to a file through a temporary file renamed over it (platform/win/SafeFile.h;
// a target that is no regular file is refused: false).
bool writePngBGRA(const std::string& path, const uint8_t* pixels, int32_t width, int32_t height,
                  int32_t stride, bool withAlpha);
