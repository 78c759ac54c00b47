#pragma once
// The editor's bitmap: a toolkit bitmap that also exposes a 32-bit pixel buffer (bytes blue,
// green, red, alpha; rows top-down; stride width x 4) for the editor's own drawing.
//
// Two kinds. A resource bitmap decodes the PNG resource with its id (colours premultiplied by
// alpha, (c x a) >> 8) and keeps a copy of the pixels: drawing into the copy does not change
// what the toolkit draws, which is the image alpha-blended. A blank bitmap of a given size
// starts all zero and its buffer is the toolkit bitmap's own memory: what is drawn into it is
// what the toolkit draws, opaquely. A resource that cannot be loaded gives 0 x 0 without a
// buffer; every drawing operation does nothing on a bitmap without a buffer.
//
// Skin images are shared by every editor of the process through the bitmap cache.

#include "editor/toolkit/PixelBuffer.h"
#include "platform/vstgui/CBitmap.h"

#include <cstdint>
#include <vector>

class CView;

class CDIB : public CBitmap {
public:
    // A resource bitmap. The new object holds one reference.
    explicit CDIB(int32_t resourceId);
    // A blank bitmap.
    CDIB(int32_t width, int32_t height);
    ~CDIB() override;

    PixelBuffer buffer() const { return {pixels, getWidth(), getHeight(), stride}; }

    uint8_t* pixels = nullptr;  // null when the bitmap has none
    int32_t stride = 0;         // width x 4
    bool ownsSection = false;   // the buffer is the toolkit bitmap's memory (blank bitmaps)

private:
    std::vector<uint8_t> copy_;  // a resource bitmap's own pixels
};

// The buffer of a bitmap, or an empty buffer for null.
inline PixelBuffer pixelsOf(const CDIB* bitmap) {
    return bitmap != nullptr ? bitmap->buffer() : PixelBuffer{};
}

// Copies whole pixels: the rectangle (left, top)-(right, bottom) of the destination receives
// the source area of its size starting at (x, y); only what lies inside both bitmaps.
void copyDIBRect(int left, int top, int right, int bottom, int x, int y, CDIB* destination,
                 CDIB* source);

// The image under a view: walks up the view's parents to the first whose background is a
// CDIB and copies the part of that background under the view (the view's width and height,
// at the view's position plus the positions of the parents passed on the way) into bitmap at
// (0, 0), clipped to both. Returns that background, or null (copying nothing) when no
// ancestor has one. With a null bitmap it only finds the background.
CDIB* copyParentBackground(CView* view, CDIB* bitmap);

// ---- The process-wide bitmap cache ----

// The cached resource bitmap of this id, created (and decoded) at the first request. The
// cache holds the references; a caller that keeps the bitmap retains it as usual.
CDIB* getCachedBitmap(int32_t resourceId);
// Destroys every cached bitmap outright and empties the cache (the last editor's destructor).
void releaseBitmapCache();
// The number of cached bitmaps.
int32_t bitmapCacheSize();
