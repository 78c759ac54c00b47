#pragma once
// Drawing into a 32-bit pixel surface (bytes blue, green, red, alpha; rows top-down): lines,
// rectangles, polygons, text in the built-in font and bitmaps, all clipped to the clip rectangle
// and the surface. Coordinates are local: the context adds its origin (getOffset) to every
// point it is given, so a view draws in the coordinates of its parent container.

#include "platform/vstgui/VSTGUIBase.h"

// A pixel buffer the context draws into; it does not own the memory.
struct CDrawSurface {
    uint8_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t stride = 0;  // bytes from one row to the next, at least width x 4
};

// How a bitmap's pixels reach the surface.
enum class CBlitMode {
    kOpaque,             // colour bytes copied, destination alpha 255
    kPremultipliedOver,  // premultiplied source over the destination
    kColourKey,          // as kOpaque, skipping pixels of the key colour
};

class CDrawContext {
public:
    explicit CDrawContext(const CDrawSurface& surface);
    virtual ~CDrawContext() = default;
    CDrawContext(const CDrawContext&) = delete;
    CDrawContext& operator=(const CDrawContext&) = delete;

    const CDrawSurface& getSurface() const { return surface; }

    // The drawing origin in surface coordinates.
    const CPoint& getOffset() const { return offset; }
    void setOffset(const CPoint& origin) { offset = origin; }

    // The clip rectangle in local coordinates; setClipRect takes local coordinates too.
    CRect& getClipRect(CRect& clip) const;
    void setClipRect(const CRect& clip);
    void resetClipRect();  // the whole surface

    void setFrameColor(const CColor& colour) { frameColor = colour; }  // lines and outlines
    const CColor& getFrameColor() const { return frameColor; }
    void setFillColor(const CColor& colour) { fillColor = colour; }
    const CColor& getFillColor() const { return fillColor; }
    void setFontColor(const CColor& colour) { fontColor = colour; }
    const CColor& getFontColor() const { return fontColor; }
    void setLineWidth(CCoord width) { lineWidth = width < 1 ? 1 : width; }
    CCoord getLineWidth() const { return lineWidth; }
    void setLineStyle(CLineStyle style) { lineStyle = style; }
    CLineStyle getLineStyle() const { return lineStyle; }
    // size 0 takes the font's own size.
    void setFont(CFont font, int32_t size = 0, int32_t style = 0);
    CFont getFont() const { return font; }
    int32_t getFontSize() const { return fontSize; }

    // Lines follow the usual pen rule: a segment covers its start pixel and stops before its end.
    void moveTo(const CPoint& point) { penPosition = point; }
    void lineTo(const CPoint& point);
    const CPoint& getPenPosition() const { return penPosition; }
    // Stroked: the closed path through the four corners (right and bottom included).
    // Filled: left to right - 1, top to bottom - 1, in the fill colour.
    void drawRect(const CRect& rect, CDrawStyle style = kDrawStroked);
    void fillRect(const CRect& rect);
    void drawPolygon(const CPoint* points, int32_t count, CDrawStyle style = kDrawStroked);
    void drawPoint(const CPoint& point, const CColor& colour);

    // Text in the font colour, centred vertically in the rectangle and aligned as asked;
    // opaque fills the rectangle with the fill colour first. Clipped to the rectangle.
    void drawString(const char* text, const CRect& rect, bool opaque = false,
                    CHoriTxtAlign align = kCenterText);
    // Text whose left bottom corner is the point.
    void drawString(const char* text, const CPoint& leftBottom);
    CCoord getStringWidth(const char* text) const;

    // Copies a region of a BGRA buffer to dest (local coordinates), reading from srcOffset.
    // The copy is as large as dest and stops at the buffer's edges; alpha (0..255) scales a
    // premultiplied source.
    void drawBitmapPixels(const uint8_t* pixels, int32_t width, int32_t height, int32_t stride,
                          const CRect& dest, const CPoint& srcOffset, CBlitMode mode,
                          uint8_t alpha = 255, const CColor& key = kMagentaCColor);

private:
    int32_t fontScale() const { return fontSize >= 16 ? 2 : 1; }
    void blendPixel(CCoord x, CCoord y, const CColor& colour);  // surface coordinates, clipped
    void plotPen(CCoord x, CCoord y, const CColor& colour);     // surface coordinates, line width
    void fillSurfaceRect(CRect rect, const CColor& colour);     // surface coordinates
    void drawText(const char* text, CCoord x, CCoord top, const CRect& clipInSurface);

    CDrawSurface surface;
    CPoint offset;
    CRect clipRect;  // surface coordinates
    CColor frameColor = kBlackCColor;
    CColor fillColor = kBlackCColor;
    CColor fontColor = kWhiteCColor;
    CCoord lineWidth = 1;
    CLineStyle lineStyle = kLineSolid;
    CFont font = kSystemFont;
    int32_t fontSize = 12;
    CPoint penPosition;
};
