#pragma once
// A view of a 32-bit pixel buffer as the editor's own drawing code sees it: 4 bytes per pixel
// in the order blue, green, red, alpha; rows top-down; pixel (x, y) at byte y x stride + x x 4.
// The view does not own the memory.

#include <cstdint>

struct PixelBuffer {
    uint8_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t stride = 0;  // bytes from one row to the next, at least width x 4

    // Whether there is anything to draw into.
    bool valid() const {
        return pixels != nullptr && width > 0 && height > 0 && stride >= width * 4;
    }
    // The first byte of pixel (x, y); the caller keeps (x, y) inside.
    uint8_t* at(int32_t x, int32_t y) const {
        return pixels + static_cast<int64_t>(y) * stride + static_cast<int64_t>(x) * 4;
    }
};
