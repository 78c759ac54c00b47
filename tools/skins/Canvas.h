#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "tools/skins/Image.h"

namespace skins {

// A colour with straight alpha, components 0..1.
struct Colour {
    double r = 0, g = 0, b = 0, a = 1;
};
// 0xRRGGBB with the given alpha.
Colour rgb(unsigned hex, double alpha = 1.0);
Colour mix(const Colour& from, const Colour& to, double t);

// The colour a fill gives at a point (x, y) of the canvas.
using Paint = std::function<Colour(double x, double y)>;
Paint solid(Colour colour);
// from at y0, to at y1, clamped beyond them.
Paint verticalGradient(double y0, Colour from, double y1, Colour to);

// Whether a point (x, y) lies inside a shape.
using Shape = std::function<bool(double x, double y)>;
Shape rectangle(double left, double top, double right, double bottom);
Shape roundedRectangle(double left, double top, double right, double bottom, double radius);
Shape disc(double cx, double cy, double radius);
Shape ring(double cx, double cy, double inner, double outer);
// A line of the given width with round ends.
Shape capsule(double x0, double y0, double x1, double y1, double width);

// A text face made from a glyph strip (GlyphStrip.h): the same glyphs and the
// same widths and advances that the editor's bitmap font finds in the strip,
// so that texts painted into skins match the texts the editor draws. The face
// reads the strip's blue bytes as ink coverage and keeps a reference to the
// strip, which must outlive it.
class GlyphFace {
public:
    explicit GlyphFace(const Image& strip);
    int cellHeight() const { return cellHeight_; }
    // The width of the text, the spacing after the last glyph included.
    int measure(std::string_view text) const;
    // The advance of one character; 0 for a character without a glyph.
    int advance(char c) const;

private:
    friend class Canvas;
    const Image& strip_;
    int cellWidth_, cellHeight_, spacing_;
    int widths_[128] = {};
    int glyph_[128] = {};
};

// A drawing surface of premultiplied colour. Pixel (x, y) covers the square
// from (x, y) to (x + 1, y + 1); shapes are anti-aliased by sampling each pixel
// on a grid of kSamples x kSamples points. Everything composites "over" what is
// already there; the canvas starts transparent.
class Canvas {
public:
    static constexpr int kSamples = 4;

    Canvas(int width, int height);
    int width() const { return width_; }
    int height() const { return height_; }

    // Fills the shape with the paint; only pixels inside the box (left, top) to
    // (right, bottom), clipped to the canvas, are visited.
    void fill(const Shape& shape, const Paint& paint, double left, double top, double right,
              double bottom);
    void fill(const Shape& shape, const Paint& paint);  // the whole canvas
    void fillRectangle(double left, double top, double right, double bottom, const Paint& paint);
    void fillRoundedRectangle(double left, double top, double right, double bottom, double radius,
                              const Paint& paint);
    void fillDisc(double cx, double cy, double radius, const Paint& paint);
    void fillRing(double cx, double cy, double inner, double outer, const Paint& paint);
    void strokeLine(double x0, double y0, double x1, double y1, double width, const Paint& paint);

    // Text with its top-left corner at pixel (x, y), the strip's ink as coverage.
    void drawText(const GlyphFace& face, std::string_view text, int x, int y, Colour colour);
    // The same, centred in the box (left, top, right, bottom), rounded down.
    void drawTextCentred(const GlyphFace& face, std::string_view text, int left, int top, int right,
                         int bottom, Colour colour);

    // Composites the part (sx, sy, width, height) of an image (straight alpha; an image without
    // alpha is opaque) with its top-left corner at pixel (x, y); a width or height below 0
    // takes the rest of the image.
    void drawImage(const Image& image, int x, int y, int sx = 0, int sy = 0, int width = -1,
                   int height = -1, double opacity = 1.0);

    // Premultiplied colour of a pixel, for tests.
    Colour at(int x, int y) const;
    // The image in file form: straight colours, with or without alpha (without,
    // the colours are composited over black).
    Image toImage(bool withAlpha) const;

private:
    void blend(int x, int y, const Colour& premultiplied);
    int width_, height_;
    std::vector<Colour> pixels_;  // premultiplied
};

// Frames of equal size stacked top to bottom, as film strips and button images
// hold them. Empty when the frames differ in size or there are none.
Image stackFrames(const std::vector<Image>& frames);

}  // namespace skins
