#pragma once
// Counted bitmaps: PNG images loaded by resource id (premultiplied, drawn alpha-blended) and
// blank off-screen bitmaps (all zero when made, drawn opaquely). Both keep a 32-bit top-down
// BGRA buffer with a stride of width x 4 bytes.

#include "platform/vstgui/VSTGUIBase.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

class CDrawContext;

// The bytes of a PNG resource, looked up by numeric id; nothing when the module has none.
using CBitmapResourceLookup = std::optional<std::span<const uint8_t>> (*)(int32_t id);

class CBitmap : public CReferenceCounter {
public:
    // Loads the PNG resource with this id; a resource that cannot be found or decoded gives a
    // bitmap of 0 x 0 without pixels.
    explicit CBitmap(int32_t resourceId);
    // A blank bitmap of that size, every byte 0.
    CBitmap(CCoord width, CCoord height);
    ~CBitmap() override;
    CBitmap(const CBitmap&) = delete;
    CBitmap& operator=(const CBitmap&) = delete;

    // Changes are announced to the bitmap; the base does nothing with them.
    virtual void notify(const char* message);
    // Draws the bitmap into rect (local coordinates of the context), reading from offset:
    // alpha-blended for a loaded image, an opaque copy for a blank bitmap.
    virtual void draw(CDrawContext* context, const CRect& rect,
                      const CPoint& offset = CPoint(0, 0));
    // As draw, but pixels of the transparent colour (magenta unless set) are left out of an
    // opaque bitmap; a loaded image is blended as in draw.
    virtual void drawTransparent(CDrawContext* context, const CRect& rect,
                                 const CPoint& offset = CPoint(0, 0));
    // Alpha-blended with an overall opacity of alpha / 255.
    virtual void drawAlphaBlend(CDrawContext* context, const CRect& rect,
                                const CPoint& offset = CPoint(0, 0), uint8_t alpha = 128);
    // Frees the pixels; the bitmap is then 0 x 0.
    virtual void dispose();
    // Replaces the content with the PNG resource of this id; false (and 0 x 0) when it fails.
    virtual bool loadFromResource(int32_t resourceId);
    // Replaces the content with a PNG file; false (and 0 x 0) when it fails.
    virtual bool loadFromPath(const char* path);

    CCoord getWidth() const { return width; }
    CCoord getHeight() const { return height; }
    int32_t getResourceId() const { return resourceId; }
    bool isLoaded() const { return !pixels.empty(); }
    // Whether draw blends with the alpha bytes (loaded images) or copies (blank bitmaps).
    bool drawsAlphaBlended() const { return alphaBlended; }

    // The buffer: height rows of getStride() bytes; null without pixels.
    uint8_t* getPixels() { return pixels.empty() ? nullptr : pixels.data(); }
    const uint8_t* getPixels() const { return pixels.empty() ? nullptr : pixels.data(); }
    int32_t getStride() const { return width * 4; }

    void setTransparentColor(const CColor& colour) { transparentColor = colour; }
    const CColor& getTransparentColor() const { return transparentColor; }

    // Where PNG resources come from. By default the module's own resources (type "PNG" by
    // id); tests and hosts may install another lookup; null restores the default.
    static void setResourceLookup(CBitmapResourceLookup lookup);
    static CBitmapResourceLookup getResourceLookup();

private:
    bool loadFromBytes(const uint8_t* data, size_t size);

    CCoord width = 0;
    CCoord height = 0;
    int32_t resourceId = 0;
    bool alphaBlended = false;
    CColor transparentColor = kMagentaCColor;
    std::vector<uint8_t> pixels;
};
