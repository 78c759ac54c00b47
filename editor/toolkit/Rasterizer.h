#pragma once
// The software rasteriser of the editor's self-drawn controls: anti-aliased thick lines, disc
// and square handles, an anti-aliased polygon fill, alpha blending of one buffer over another,
// single pixels and a one-pixel line.
//
// Coordinates are pixels of the target buffer; pixel (x, y) covers the unit square from (x, y)
// to (x + 1, y + 1). Colours are red, green and blue from 0 to 255 (clamped); opacity runs from
// 0 to 1 (clamped; anything not a number counts as 0). Drawing never changes a pixel's alpha
// byte, and every operation touches only pixels inside its buffers, whatever it is given.
//
// Coverage blending (lines, handles, polygons): a pixel's coverage is the exact area of the
// shape inside its unit square; its weight is w = trunc(coverage x opacity x 65536), and each
// colour byte c becomes c + ((w x (k - c)) >> 16) for the colour component k, the shift rounding
// toward minus infinity. Full coverage at opacity 1 gives exactly the colour.

#include "editor/toolkit/PixelBuffer.h"

#include <cstdint>

struct PointF {
    float x = 0;
    float y = 0;
};

// Fills the rectangle that has the segment (x0, y0)-(x1, y1) as its centre line and width as
// its other side, cut square at the end points. A width that is not above 0 draws nothing.
void drawLineAA(const PixelBuffer& target, float x0, float y0, float x1, float y1, float width,
                int red, int green, int blue, float opacity);

// A filled disc of the colour with a white rim of width (radius - 2) / 2 (none for a radius up
// to 2). The colour components are truncated to integers.
void drawDiscHandle(float red, float green, float blue, float opacity, double centreX,
                    double centreY, double radius, const PixelBuffer& target);

// A filled square of half side h at the opacity with a one-pixel outline at full opacity, both
// in the colour (components truncated to integers).
void drawSquareHandle(const PixelBuffer& target, float red, float green, float blue, float opacity,
                      double centreX, double centreY, double halfSide);

// Fills the polygon through the points (the last joined to the first) in red 135, green 167,
// blue 191. Fewer than 3 points draw nothing.
void fillPolygonAA(const PixelBuffer& target, const PointF* points, int count, float opacity);

// Draws the source area starting at (x, y) over the destination rectangle with the source's
// alpha: each colour byte becomes d + (((s - d) x a) >> 8). At most the source's size is drawn.
void blendDIB(const PixelBuffer& source, const PixelBuffer& destination, int left, int top,
              int right, int bottom, int x, int y);

// Sets the three colour bytes of pixel (x, y) to the components truncated toward zero; nothing
// outside the buffer.
void putPixel(const PixelBuffer& target, int y, int x, float red, float green, float blue);

// A one-pixel Bresenham line in red 92, green 136, blue 161; pixels are set, not blended.
void drawLine(const PixelBuffer& target, int x0, int y0, int x1, int y1);

// Copies whole pixels (alpha included): the rectangle (left, top)-(right, bottom) of the
// destination receives the source area of the same size starting at (x, y).
void copyPixelRect(int left, int top, int right, int bottom, int x, int y,
                   const PixelBuffer& destination, const PixelBuffer& source);
