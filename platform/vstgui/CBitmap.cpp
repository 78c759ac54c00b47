#include "platform/vstgui/CBitmap.h"

#include "platform/vstgui/CDrawContext.h"
#include "platform/vstgui/PngCodec.h"
#include "platform/win/Resources.h"

#include <cstdio>

namespace {

std::optional<std::span<const uint8_t>> moduleResources(int32_t id) {
    return win::findResource("PNG", id);
}

CBitmapResourceLookup defaultLookup = moduleResources;
CBitmapResourceLookup currentLookup = nullptr;

}  // namespace

void CBitmap::setResourceLookup(CBitmapResourceLookup lookup) { currentLookup = lookup; }

CBitmapResourceLookup CBitmap::getResourceLookup() {
    return currentLookup != nullptr ? currentLookup : defaultLookup;
}

CBitmap::CBitmap(int32_t id) { loadFromResource(id); }

CBitmap::CBitmap(CCoord w, CCoord h) {
    // The product is taken in 64 bits so that it cannot overflow before the comparison. Rejected
    // sizes leave the bitmap empty.
    if (w > 0 && h > 0 && w <= kMaxPngSide && h <= kMaxPngSide && int64_t{w} * h <= kMaxPngPixels) {
        width = w;
        height = h;
        pixels.assign(static_cast<size_t>(w) * h * 4, 0);
    }
}

CBitmap::~CBitmap() = default;

void CBitmap::notify(const char*) {}

void CBitmap::draw(CDrawContext* context, const CRect& rect, const CPoint& offset) {
    if (context == nullptr || pixels.empty()) return;
    context->drawBitmapPixels(pixels.data(), width, height, getStride(), rect, offset,
                              alphaBlended ? CBlitMode::kPremultipliedOver : CBlitMode::kOpaque);
}

void CBitmap::drawTransparent(CDrawContext* context, const CRect& rect, const CPoint& offset) {
    if (context == nullptr || pixels.empty()) return;
    context->drawBitmapPixels(pixels.data(), width, height, getStride(), rect, offset,
                              alphaBlended ? CBlitMode::kPremultipliedOver : CBlitMode::kColourKey,
                              255, transparentColor);
}

void CBitmap::drawAlphaBlend(CDrawContext* context, const CRect& rect, const CPoint& offset,
                             uint8_t alpha) {
    if (context == nullptr || pixels.empty()) return;
    context->drawBitmapPixels(pixels.data(), width, height, getStride(), rect, offset,
                              alphaBlended ? CBlitMode::kPremultipliedOver : CBlitMode::kOpaque,
                              alpha);
}

void CBitmap::dispose() {
    pixels.clear();
    pixels.shrink_to_fit();
    width = 0;
    height = 0;
}

bool CBitmap::loadFromBytes(const uint8_t* data, size_t size) {
    // The old image goes before decoding, so a failed load leaves an empty bitmap instead of the
    // previous picture.
    dispose();
    auto image = decodePngPremultiplied(data, size);
    if (!image) return false;
    width = image->width;
    height = image->height;
    pixels = std::move(image->pixels);
    alphaBlended = true;
    return true;
}

bool CBitmap::loadFromResource(int32_t id) {
    resourceId = id;
    alphaBlended = true;
    const auto bytes = getResourceLookup()(id);
    if (!bytes) {
        dispose();
        return false;
    }
    return loadFromBytes(bytes->data(), bytes->size());
}

bool CBitmap::loadFromPath(const char* path) {
    alphaBlended = true;
    dispose();
    if (path == nullptr) return false;
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return false;
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        bytes.insert(bytes.end(), chunk, chunk + n);
        // Stops reading an oversized file once more than four bytes per permitted pixel have
        // arrived, so the buffer passes that limit by one 64 KiB chunk at most.
        if (bytes.size() > static_cast<size_t>(kMaxPngPixels) * 4) break;
    }
    std::fclose(file);
    return loadFromBytes(bytes.data(), bytes.size());
}
