#pragma once

#include <cstdint>
#include <vector>

namespace skins {

// An 8-bit image with straight (not premultiplied) alpha, rows top-down,
// 4 bytes per pixel in the order red, green, blue, alpha. An image without
// alpha is written as an RGB file; its alpha bytes are ignored.
struct Image {
    int width = 0;
    int height = 0;
    bool hasAlpha = false;
    std::vector<std::uint8_t> rgba;

    Image() = default;
    Image(int w, int h, bool alpha)
        : width(w), height(h), hasAlpha(alpha), rgba(static_cast<std::size_t>(w) * h * 4, 0) {}

    std::uint8_t* pixel(int x, int y) {
        return rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4;
    }
    const std::uint8_t* pixel(int x, int y) const {
        return rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4;
    }
};

}  // namespace skins
