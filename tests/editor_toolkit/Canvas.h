#pragma once
// A pixel buffer for tests, surrounded by guard bytes: whole guard rows above and below, and
// guard columns right of every row (the view's stride is wider than its width). Drawing that
// strays outside the view changes a guard byte, which intact() reports.

#include "editor/toolkit/PixelBuffer.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class Canvas {
public:
    static constexpr int kGuardRows = 3;
    static constexpr int kGuardColumns = 5;
    static constexpr uint8_t kGuard = 0xA5;

    Canvas(int width, int height, uint8_t b = 0, uint8_t g = 0, uint8_t r = 0, uint8_t a = 0)
        : width_(width), height_(height), stride_((width + kGuardColumns) * 4),
          storage_(static_cast<size_t>(stride_) * (height + 2 * kGuardRows), kGuard) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) set(x, y, b, g, r, a);
    }

    PixelBuffer view() {
        return {storage_.data() + kGuardRows * stride_, width_, height_, stride_};
    }
    int width() const { return width_; }
    int height() const { return height_; }

    uint8_t* at(int x, int y) { return storage_.data() + (kGuardRows + y) * stride_ + x * 4; }
    const uint8_t* at(int x, int y) const {
        return storage_.data() + (kGuardRows + y) * stride_ + x * 4;
    }
    void set(int x, int y, uint8_t b, uint8_t g, uint8_t r, uint8_t a) {
        uint8_t* p = at(x, y);
        p[0] = b;
        p[1] = g;
        p[2] = r;
        p[3] = a;
    }
    uint8_t blue(int x, int y) const { return at(x, y)[0]; }
    uint8_t green(int x, int y) const { return at(x, y)[1]; }
    uint8_t red(int x, int y) const { return at(x, y)[2]; }
    uint8_t alpha(int x, int y) const { return at(x, y)[3]; }
    // The four bytes of a pixel as one number, blue in the low byte.
    uint32_t pixel(int x, int y) const {
        const uint8_t* p = at(x, y);
        return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
    }

    // Every guard byte unchanged.
    bool intact() const {
        for (size_t i = 0; i < storage_.size(); ++i) {
            const int row = static_cast<int>(i / stride_) - kGuardRows;
            const int column = static_cast<int>(i % stride_) / 4;
            const bool inside = row >= 0 && row < height_ && column < width_;
            if (!inside && storage_[i] != kGuard) return false;
        }
        return true;
    }
    // The pixels that differ from another canvas of the same size.
    int differences(const Canvas& other) const {
        int n = 0;
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) n += pixel(x, y) != other.pixel(x, y);
        return n;
    }

private:
    int width_;
    int height_;
    int stride_;
    std::vector<uint8_t> storage_;
};
