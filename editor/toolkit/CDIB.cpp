#include "editor/toolkit/CDIB.h"

#include "editor/toolkit/Rasterizer.h"
#include "platform/vstgui/CView.h"

#include <cstdint>

CDIB::CDIB(int32_t resourceId) : CBitmap(resourceId) {
    const uint8_t* decoded = getPixels();
    if (decoded == nullptr) return;
    stride = getStride();
    copy_.assign(decoded, decoded + static_cast<size_t>(stride) * getHeight());
    pixels = copy_.data();
}

CDIB::CDIB(int32_t width, int32_t height) : CBitmap(width, height) {
    pixels = getPixels();
    stride = pixels != nullptr ? getStride() : 0;
    ownsSection = pixels != nullptr;
}

// The section belongs to the base bitmap and goes with it; the copy with this object.
CDIB::~CDIB() { pixels = nullptr; }

void copyDIBRect(int left, int top, int right, int bottom, int x, int y, CDIB* destination,
                 CDIB* source) {
    copyPixelRect(left, top, right, bottom, x, y, pixelsOf(destination), pixelsOf(source));
}

CDIB* copyParentBackground(CView* view, CDIB* bitmap) {
    if (view == nullptr) return nullptr;
    const CRect& rect = view->getViewSize();
    int64_t offsetX = rect.left, offsetY = rect.top;
    for (CView* parent = view->getParentView(); parent != nullptr;
         parent = parent->getParentView()) {
        if (auto* background = dynamic_cast<CDIB*>(parent->getBackground())) {
            if (bitmap != nullptr && offsetX >= INT32_MIN && offsetX <= INT32_MAX &&
                offsetY >= INT32_MIN && offsetY <= INT32_MAX)
                copyDIBRect(0, 0, rect.width(), rect.height(), static_cast<int>(offsetX),
                            static_cast<int>(offsetY), bitmap, background);
            return background;
        }
        offsetX += parent->getViewSize().left;
        offsetY += parent->getViewSize().top;
    }
    return nullptr;
}

namespace {

// Parallel lists: entry i of both belongs to the same bitmap, so they must grow and clear
// together.
struct BitmapCache {
    std::vector<int32_t> ids;
    std::vector<CDIB*> bitmaps;
};

BitmapCache& cache() {
    static BitmapCache instance;
    return instance;
}

}  // namespace

CDIB* getCachedBitmap(int32_t resourceId) {
    BitmapCache& c = cache();
    for (size_t i = 0; i < c.ids.size(); ++i)
        if (c.ids[i] == resourceId) return c.bitmaps[i];
    auto* bitmap = new CDIB(resourceId);
    bitmap->remember();
    // An image that failed to load is stored too, so later requests return the same empty bitmap
    // without decoding again.
    c.ids.push_back(resourceId);
    c.bitmaps.push_back(bitmap);
    return bitmap;
}

void releaseBitmapCache() {
    BitmapCache& c = cache();
    for (CDIB* bitmap : c.bitmaps) delete bitmap;
    c.bitmaps.clear();
    c.ids.clear();
}

int32_t bitmapCacheSize() { return static_cast<int32_t>(cache().ids.size()); }
