// The editor's skin images beside the glyph strips and the knob: window and panel backgrounds
// painted from the layout model, the top bar, buttons with their states stacked one under the
// other, the strips of the bitmap menus and the small pictures. One palette throughout: a dark
// graphite base, recessed value boxes, light grey captions and one accent colour (the colour
// of the value units and the modulation ring) for headings, lit states and hover.
#include "tools/skins/SkinArt.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "tools/skins/Canvas.h"
#include "tools/skins/GlyphStrip.h"
#include "tools/skins/Knob.h"
#include "tools/skins/Layout.h"

namespace skins {

namespace {

using layout::Decoration;
using layout::Element;

// ---- Palette ----
constexpr unsigned kBaseTop = 0x1d1f23, kBaseBottom = 0x16171a;
constexpr unsigned kSectionFill = 0x222428, kSectionEdge = 0x2e3136, kSectionLight = 0x34373d;
constexpr unsigned kFieldFill = 0x0f1012, kFieldEdge = 0x07080a, kFieldLight = 0x30333a;
constexpr unsigned kCaption = 0x9aa1aa, kDim = 0x6b717a, kBright = 0xe6e9ed;
constexpr unsigned kBarTop = 0x2a2d32, kBarBottom = 0x1e2024, kBarLine = 0x0a0b0c;
constexpr unsigned kKeyTop = 0x33363c, kKeyBottom = 0x272a2f, kKeyEdge = 0x121315;
constexpr unsigned kAccentHex = layout::kAccent;

Colour accent(double alpha = 1.0) { return rgb(kAccentHex, alpha); }

const Image& stripImage(bool large) {
    static const Image small = [] {
        std::string e;
        return smallGlyphStrip(e);
    }();
    static const Image big = [] {
        std::string e;
        return largeGlyphStrip(e);
    }();
    return large ? big : small;
}
const GlyphFace& smallFace() {
    static const GlyphFace face(stripImage(false));
    return face;
}
const GlyphFace& largeFace() {
    static const GlyphFace face(stripImage(true));
    return face;
}
// Capital height of each face: texts are centred on it, descenders hang below.
int capHeight(const GlyphFace& face) { return face.cellHeight() == 9 ? 7 : 9; }
int inkWidth(const GlyphFace& face, std::string_view text) {
    return text.empty() ? 0 : face.measure(text) - 1;
}

using Align = Decoration::Align;

void text(Canvas& c, const GlyphFace& face, std::string_view s, double left, double top,
          double width, double height, Colour colour, Align align = Align::Centre) {
    const int w = inkWidth(face, s);
    int x = static_cast<int>(left);
    if (align == Align::Centre) x = static_cast<int>(std::floor(left + (width - w) / 2.0));
    if (align == Align::Right) x = static_cast<int>(left + width) - w;
    const int y = static_cast<int>(std::floor(top + (height - capHeight(face)) / 2.0));
    c.drawText(face, s, x, y, colour);
}

// A box with a one-pixel edge: the edge colour fills the outer shape, the fill the inner one.
void framed(Canvas& c, double l, double t, double r, double b, double radius, const Paint& edge,
            const Paint& fill) {
    const Shape outer = roundedRectangle(l, t, r, b, radius);
    const Shape inner = roundedRectangle(l + 1, t + 1, r - 1, b - 1, std::max(0.0, radius - 1));
    c.fill(inner, fill, l, t, r, b);
    c.fill([&](double x, double y) { return outer(x, y) && !inner(x, y); }, edge, l, t, r, b);
}

// A recessed value box: dark inside, a shadow along its top, a faint light edge below.
void field(Canvas& c, const layout::Box& box) {
    const double l = box.x, t = box.y, r = box.right(), b = box.bottom();
    c.fillRoundedRectangle(l - 1, t - 1, r + 1, b + 1, 3, solid(rgb(kFieldLight, 0.55)));
    c.fillRoundedRectangle(l - 1, t - 1, r + 1, b, 3, solid(rgb(kFieldEdge)));
    c.fillRoundedRectangle(l, t, r, b, 2, verticalGradient(t, rgb(0x0b0c0e), b, rgb(kFieldFill)));
}

// A small down arrow (a filled triangle) with its top centre at (x, y).
void downArrow(Canvas& c, double x, double y, double half, Colour colour) {
    c.fill(
            [=](double px, double py) {
                const double dy = py - y;
                return dy >= 0 && dy <= half && std::abs(px - x) <= half - dy;
            },
            solid(colour), x - half, y, x + half, y + half);
}

void triangle(Canvas& c, double x0, double y0, double x1, double y1, double x2, double y2,
              Colour colour) {
    const auto side = [](double ax, double ay, double bx, double by, double px, double py) {
        return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
    };
    c.fill(
            [=](double px, double py) {
                const double d0 = side(x0, y0, x1, y1, px, py);
                const double d1 = side(x1, y1, x2, y2, px, py);
                const double d2 = side(x2, y2, x0, y0, px, py);
                return (d0 >= 0 && d1 >= 0 && d2 >= 0) || (d0 <= 0 && d1 <= 0 && d2 <= 0);
            },
            solid(colour), std::min({x0, x1, x2}), std::min({y0, y1, y2}), std::max({x0, x1, x2}),
            std::max({y0, y1, y2}));
}

// An arc of a circle stroked as short segments; angles in degrees, clockwise from 3 o'clock.
void arc(Canvas& c, double cx, double cy, double radius, double from, double to, double width,
         Colour colour) {
    const int steps = 24;
    for (int i = 0; i < steps; ++i) {
        const double a0 = (from + (to - from) * i / steps) * std::numbers::pi / 180;
        const double a1 = (from + (to - from) * (i + 1) / steps) * std::numbers::pi / 180;
        c.strokeLine(cx + radius * std::cos(a0), cy + radius * std::sin(a0),
                     cx + radius * std::cos(a1), cy + radius * std::sin(a1), width, solid(colour));
    }
}

// ---- Backgrounds painted from the layout ----

bool ownsImage(const Element& e) {
    return layout::drawsBackground(e.kind()) && e.has("background");
}

void paintDecoration(Canvas& c, const Decoration& d, int ox, int oy) {
    const layout::Box b{d.box.x + ox, d.box.y + oy, d.box.width, d.box.height};
    switch (d.kind) {
        case Decoration::Kind::Caption:
            text(c, smallFace(), d.text, b.x, b.y, b.width, b.height, rgb(kCaption), d.align);
            break;
        case Decoration::Kind::Heading:
            text(c, smallFace(), d.text, b.x, b.y, b.width, b.height, accent(), d.align);
            break;
        case Decoration::Kind::Field: field(c, b); break;
        case Decoration::Kind::MenuField:
            field(c, b);
            downArrow(c, b.right() - 7, b.y + 6, 3, rgb(kDim));
            break;
        case Decoration::Kind::DropMark: downArrow(c, b.right() - 7, b.y + 6, 3, rgb(kDim)); break;
        case Decoration::Kind::Groove: {
            // The handle's centre travels from 7 to width - 8; the track runs under it.
            const double mid = b.y + b.height / 2.0;
            c.fillRoundedRectangle(b.x + 4, mid - 3, b.right() - 4, mid + 3, 3,
                                   solid(rgb(kFieldLight, 0.5)));
            c.fillRoundedRectangle(b.x + 4, mid - 3, b.right() - 4, mid + 2, 2.5,
                                   solid(rgb(kFieldEdge)));
            c.fillRoundedRectangle(b.x + 5, mid - 2, b.right() - 5, mid + 2, 2,
                                   solid(rgb(kFieldFill)));
            for (int i = 0; i <= 4; ++i) {
                const double x = b.x + 7.5 + (b.width - 15) * i / 4.0;
                c.fillRectangle(x - 0.5, b.bottom() - 2, x + 0.5, b.bottom(), solid(rgb(kDim)));
            }
            break;
        }
        case Decoration::Kind::Section:
            framed(c, b.x, b.y, b.right(), b.bottom(), 4, solid(rgb(kSectionEdge)),
                   verticalGradient(b.y, rgb(0x25272c), b.bottom(), rgb(kSectionFill)));
            c.fillRectangle(b.x + 4, b.y + 1, b.right() - 4, b.y + 2, solid(rgb(kSectionLight)));
            break;
        case Decoration::Kind::Divider:
            c.fillRectangle(b.x, b.y, b.right(), b.y + 1, solid(rgb(kSectionEdge)));
            break;
        case Decoration::Kind::Well:
            c.fillRoundedRectangle(b.x - 2, b.y - 2, b.right() + 2, b.bottom() + 2, 4,
                                   solid(rgb(kFieldLight, 0.6)));
            c.fillRoundedRectangle(b.x - 2, b.y - 2, b.right() + 2, b.bottom() + 1, 4,
                                   solid(rgb(kFieldEdge)));
            c.fillRectangle(b.x, b.y, b.right(), b.bottom(),
                            verticalGradient(b.y, rgb(0x0c0d0f), b.bottom(), rgb(0x111215)));
            break;
    }
}

// Paints the decorations of every element that lies on the surface's image.
void paintDecorations(Canvas& c, const Element& surface) {
    std::vector<const Element*> todo{&surface};
    while (!todo.empty()) {
        const Element* e = todo.back();
        todo.pop_back();
        if (e != &surface && ownsImage(*e)) continue;
        const layout::Box at = e == &surface ? layout::Box{} : e->boxIn(&surface);
        const int ox = e == &surface ? 0 : at.x, oy = e == &surface ? 0 : at.y;
        for (const auto& d : e->decorations()) paintDecoration(c, d, ox, oy);
        for (auto it = e->children().rbegin(); it != e->children().rend(); ++it)
            todo.push_back(it->get());
    }
}

const Element* findByBackground(const Element& root, int id) {
    for (const Element* e : layout::allElements(root))
        if (ownsImage(*e) && e->numberOf("background") == id) return e;
    return nullptr;
}

Image windowImage(std::string& error) {
    const Element* root = findByBackground(layout::editorLayout(), 300);
    if (root == nullptr) {
        error = "the layout has no window page";
        return {};
    }
    Canvas c(layout::kWindowWidth, layout::kWindowHeight);
    c.fill([](double, double) { return true; },
           verticalGradient(0, rgb(kBaseTop), layout::kWindowHeight, rgb(kBaseBottom)));
    // Top bar (covered by its own images) and the bands between the sections.
    c.fillRectangle(0, 0, layout::kWindowWidth, layout::kTopBarHeight,
                    verticalGradient(0, rgb(kBarTop), layout::kTopBarHeight, rgb(kBarBottom)));
    c.fillRectangle(0, layout::kModSectionTop - 1, layout::kWindowWidth, layout::kModSectionTop,
                    solid(rgb(kBarLine, 0.7)));
    c.fillRectangle(0, layout::kModSectionTop, layout::kWindowWidth, layout::kModSectionTop + 1,
                    solid(rgb(kSectionEdge, 0.6)));
    // The footer under the curve editors.
    text(c, smallFace(), "QUAVORINE PITCH SHIFTER", 0, 660, layout::kWindowWidth - 14, 14,
         rgb(kDim), Align::Right);
    paintDecorations(c, *root);
    return c.toImage(false);
}

Image windowWithoutPanel(std::string& error) {
    const Image full = windowImage(error);
    if (!error.empty()) return {};
    Image out(full.width, full.height - layout::kPanelRowsRemoved, false);
    for (int y = 0; y < out.height; ++y) {
        const int from = y < layout::kTopBarHeight ? y : y + layout::kPanelRowsRemoved;
        std::copy(full.pixel(0, from), full.pixel(0, from) + full.width * 4, out.pixel(0, y));
    }
    return out;
}

// A settings panel of the modulation section; its last three rows stay transparent.
Image settingsPanel(int id, std::string& error) {
    const Element* panel = findByBackground(layout::editorLayout(), id);
    if (panel == nullptr) {
        error = "the layout has no panel with background " + std::to_string(id);
        return {};
    }
    const int w = panel->box().width, h = panel->box().height;
    Canvas c(w, h);
    framed(c, 0, 0, w, h - 3, 5, solid(rgb(kSectionEdge)),
           verticalGradient(0, rgb(0x25272c), h, rgb(kSectionFill)));
    c.fillRectangle(5, 1, w - 5, 2, solid(rgb(kSectionLight)));
    paintDecorations(c, *panel);
    return c.toImage(true);
}

// ---- Top bar ----

void barBackground(Canvas& c) {
    c.fillRectangle(0, 0, c.width(), 25, verticalGradient(0, rgb(kBarTop), 25, rgb(kBarBottom)));
    c.fillRectangle(0, 24, c.width(), 25, solid(rgb(kBarLine)));
    c.fillRectangle(0, 0, c.width(), 1, solid(rgb(0x3a3e44)));
}

// A key of the top bar at rows top .. top + 25: raised when off, sunk and lit when on.
void barKey(Canvas& c, int top, bool on) {
    const double l = 3, r = c.width() - 3, t = top + 4, b = top + 21;
    if (on) {
        framed(c, l, t, r, b, 3, solid(rgb(kKeyEdge)),
               verticalGradient(t, rgb(0x16181b), b, rgb(0x1d2024)));
        c.fillRectangle(l + 4, b - 3, r - 4, b - 2, solid(accent()));
    } else {
        framed(c, l, t, r, b, 3, solid(rgb(kKeyEdge)),
               verticalGradient(t, rgb(kKeyTop), b, rgb(kKeyBottom)));
        c.fillRectangle(l + 3, t + 1, r - 3, t + 2, solid(rgb(0x41454c)));
    }
}

// Two frames of 25: off (or at rest) and on (or pressed). draw paints the symbol of a frame.
template <typename Draw>
Image barButton(int width, int frames, Draw draw) {
    Canvas c(width, 25 * frames);
    for (int f = 0; f < frames; ++f) {
        Canvas frame(width, 25);
        barBackground(frame);
        barKey(frame, 0, f == 1);
        draw(frame, f);
        c.drawImage(frame.toImage(false), 0, 25 * f);
    }
    return c.toImage(false);
}

Image labelledBarButton(int width, const char* label) {
    return barButton(width, 2, [=](Canvas& c, int f) {
        text(c, smallFace(), label, 0, 4, c.width(), 15, f == 1 ? accent() : rgb(kBright));
    });
}

Image barTile(std::string&) {
    Canvas c(1, 25);
    barBackground(c);
    return c.toImage(false);
}

Image logo(std::string&) {
    Canvas c(169, 25);
    barBackground(c);
    // A wave mark in the accent colour, then the name and what it is.
    for (int i = 0; i < 16; ++i) {
        const double x0 = 9 + i, x1 = 10 + i;
        const auto y = [](double x) {
            return 12.5 - 5 * std::sin((x - 9) / 16 * 2 * std::numbers::pi);
        };
        c.strokeLine(x0, y(x0), x1, y(x1), 1.6, solid(accent()));
    }
    c.drawText(largeFace(), "QUAVORINE", 32, 8, rgb(kBright));
    const int after = 32 + largeFace().measure("QUAVORINE") + 5;
    c.drawText(smallFace(), "PITCH SHIFT", after, 10, rgb(kDim));
    return c.toImage(false);
}

Image stereoMenu(std::string&) {
    static const char* const kEntries[4] = {"STEREO", "L+R", "M+S", "DUAL"};
    Canvas c(78, 100);
    for (int row = 0; row < 4; ++row) {
        Canvas frame(78, 25);
        barBackground(frame);
        barKey(frame, 0, false);
        text(frame, smallFace(), kEntries[row], 6, 4, 58, 15, rgb(kBright));
        downArrow(frame, 68, 11, 3, accent());
        c.drawImage(frame.toImage(false), 0, 25 * row);
    }
    return c.toImage(false);
}

Image bypassButton(std::string&) {
    return barButton(27, 2, [](Canvas& c, int f) {
        const Colour ink = f == 1 ? accent() : rgb(kBright);
        arc(c, 13.5, 12.5, 4.5, -60, 240, 1.4, ink);
        c.strokeLine(13.5, 6.5, 13.5, 12, 1.4, solid(ink));
    });
}

Image undoRedo(bool redo) {
    return barButton(26, 2, [=](Canvas& c, int f) {
        const Colour ink = f == 1 ? accent() : rgb(kBright);
        const double cx = 13, cy = 13.5, r = 4.5;
        if (redo) {
            arc(c, cx, cy, r, 180, 360, 1.4, ink);
            triangle(c, cx + r - 3, cy, cx + r + 3, cy, cx + r, cy + 3.5, ink);
        } else {
            arc(c, cx, cy, r, 180, 360, 1.4, ink);
            triangle(c, cx - r - 3, cy, cx - r + 3, cy, cx - r, cy + 3.5, ink);
        }
    });
}

// ---- Main section ----

// A bitmap menu strip: one row per entry, a second column for the hovered or open look.
Image menuStrip(int columnWidth, int rowHeight, int rows, int columns,
                const std::vector<std::string>& entries, bool arrow) {
    Canvas c(columnWidth * columns, rowHeight * rows);
    for (int col = 0; col < columns; ++col) {
        for (int row = 0; row < rows; ++row) {
            const double l = col * columnWidth, t = row * rowHeight;
            const double r = l + columnWidth, b = t + rowHeight;
            const bool lit = col == 1;
            framed(c, l, t, r, b, 2, solid(rgb(lit ? kAccentHex : kFieldEdge, lit ? 0.9 : 1.0)),
                   verticalGradient(t, rgb(lit ? 0x1a1f25 : 0x0c0d0f), b,
                                    rgb(lit ? 0x20262d : kFieldFill)));
            if (row >= static_cast<int>(entries.size())) continue;
            const double textRight = arrow ? r - 10 : r;
            text(c, smallFace(), entries[row], l + 1, t, textRight - l - 1, rowHeight,
                 lit ? rgb(kBright) : rgb(0xd0d4da));
            if (arrow)
                downArrow(c, r - 6, t + rowHeight / 2.0 - 1, 2.5, lit ? accent() : rgb(kDim));
        }
    }
    return c.toImage(true);
}

// The topology entries as signal diagrams: the two stages, the one with feedback outlined and
// looped in the accent colour, in series or side by side.
Image topologyStrip(std::string&) {
    Canvas c(92, 96);
    const Paint wireInk = solid(rgb(0x7a8089));
    // A stage box of 24 x 9 with its top-left corner at (l, t); the one with feedback is
    // outlined in the accent colour, and its loop leaves its right edge, runs above it and
    // comes back in at its left edge.
    const auto stage = [&](double l, double t, const char* name, bool feedback) {
        const double r = l + 24, b = t + 9;
        framed(c, l, t, r, b, 2, solid(feedback ? accent() : rgb(0x5a6069)),
               solid(rgb(feedback ? 0x1c232b : 0x1a1c20)));
        text(c, smallFace(), name, l, t + 1, 24, 7, rgb(kBright));
        if (!feedback) return;
        const Paint p = solid(accent());
        const double y = t - 3.5;
        c.fillRectangle(r, t + 4, r + 4, t + 5, p);
        c.fillRectangle(r + 3, y, r + 4, t + 5, p);
        c.fillRectangle(l - 4, y, r + 4, y + 1, p);
        c.fillRectangle(l - 4, y, l - 3, t + 2, p);
        triangle(c, l - 6, t + 1.5, l - 1, t + 1.5, l - 3.5, t + 4.5, accent());
    };
    const auto wire = [&](double x0, double x1, double y) {
        c.fillRectangle(x0, y, x1, y + 1, wireInk);
    };
    for (int row = 0; row < 4; ++row) {
        const double t = row * 24;
        framed(c, 0, t, 92, t + 24, 2, solid(rgb(kFieldEdge)),
               verticalGradient(t, rgb(0x0c0d0f), t + 24, rgb(kFieldFill)));
        if (row < 3) {
            // In series, as the entries name them: "Delay (FB), Filter", "Delay, Filter (FB)",
            // "Filter, Delay (FB)"; the loop goes round the stage marked (FB), the delay but in
            // the second, where the filter's output is what feeds back.
            const bool delayFirst = row != 2;
            const bool feedbackFirst = row == 0;
            const double y = t + 11, mid = y + 4;
            wire(4, 14, mid);
            wire(38, 50, mid);
            triangle(c, 47, mid - 2, 47, mid + 3, 51, mid + 0.5, rgb(0x7a8089));
            wire(75, 88, mid);
            stage(14, y, delayFirst ? "DLY" : "FLT", feedbackFirst);
            stage(51, y, delayFirst ? "FLT" : "DLY", !feedbackFirst);
        } else {
            // Side by side: the input splits to both stages and their outputs are summed.
            const double top = t + 5, bottom = t + 14.5;
            const double a = top + 4, b = bottom + 4;
            wire(4, 16, t + 13);
            c.fillRectangle(16, a, 17, b + 1, wireInk);
            wire(16, 34, a);
            wire(16, 34, b);
            wire(58, 76, a);
            wire(58, 76, b);
            c.fillRectangle(75, a, 76, b + 1, wireInk);
            wire(76, 88, t + 13);
            stage(34, top, "DLY", true);
            stage(34, bottom, "FLT", false);
        }
    }
    return c.toImage(true);
}

// A small two-state switch: off in grey, on in the accent colour. draw paints the symbol.
template <typename Draw>
Image smallSwitch(int width, int height, Draw draw) {
    Canvas c(width, height * 2);
    for (int f = 0; f < 2; ++f) {
        const double t = f * height;
        framed(c, 0, t, width, t + height, 2, solid(rgb(f == 1 ? kAccentHex : 0x3c4047)),
               solid(rgb(f == 1 ? 0x1c242c : 0x17191c)));
        draw(c, t, f == 1 ? accent() : rgb(kCaption));
    }
    return c.toImage(true);
}

Image delaySyncButton(std::string&) {
    // A note: head and stem.
    return smallSwitch(11, 11, [](Canvas& c, double t, Colour ink) {
        c.fillDisc(4.5, t + 7.5, 1.9, solid(ink));
        c.fillRectangle(5.6, t + 2.5, 6.6, t + 7.5, solid(ink));
        c.strokeLine(6.1, t + 2.7, 8.2, t + 4.2, 1, solid(ink));
    });
}

Image pitchLockButton(std::string&) {
    // A padlock: shackle and body.
    return smallSwitch(11, 12, [](Canvas& c, double t, Colour ink) {
        arc(c, 5.5, t + 5, 2.2, 180, 360, 1, ink);
        c.fillRectangle(3.3, t + 4.8, 4.3, t + 6, solid(ink));
        c.fillRectangle(6.7, t + 4.8, 7.7, t + 6, solid(ink));
        c.fillRoundedRectangle(2.5, t + 5.8, 8.5, t + 10, 0.8, solid(ink));
    });
}

Image spliceStrip(std::string&) {
    Canvas c(19, 54);
    for (int row = 0; row < 6; ++row) {
        const double t = row * 9;
        framed(c, 0, t, 19, t + 9, 2, solid(rgb(0x3c4047)), solid(rgb(0x17191c)));
        const char label[3] = {'x', static_cast<char>('1' + row), 0};
        text(c, smallFace(), label, 0, t + 1, 19, 7, accent());
    }
    return c.toImage(true);
}

Image sliderHandle(std::string&) {
    Canvas c(15, 23);
    c.fillRoundedRectangle(1, 2, 14, 22, 3, solid(rgb(0x000000, 0.45)));
    framed(c, 1, 1, 14, 21, 3, solid(rgb(0x101113)),
           verticalGradient(1, rgb(0x5a5e66), 21, rgb(0x33363c)));
    c.fillRectangle(3, 2, 12, 3, solid(rgb(0x777c85)));
    c.fillRectangle(6.5, 5, 8.5, 17, solid(accent()));
    return c.toImage(true);
}

Image disabledKnob(std::string&) {
    KnobLook look;
    look.skirtTop = 0x2b2d31;
    look.skirtBottom = 0x18191c;
    look.capTop = 0x35373b;
    look.capBottom = 0x222326;
    look.pointer = 0x55595f;
    const Image frame = knobFrame(0, look);
    Canvas c(45, 46);
    c.drawImage(frame, 0, 0);
    return c.toImage(true);
}

// ---- Left column ----

Image tabHighlight(std::string&) {
    Canvas c(41, 21);
    framed(c, 1, 1, 40, 20, 4, solid(accent(0.9)), solid(accent(0.14)));
    return c.toImage(true);
}

// What each parameter set processes in a stereo mode: set A over set B.
Image modePicture(const char* a, const char* b) {
    Canvas c(35, 34);
    for (int half = 0; half < 2; ++half) {
        const double t = half * 17 + 1;
        c.drawText(smallFace(), half == 0 ? "A" : "B", 1, static_cast<int>(t) + 4, accent());
        text(c, smallFace(), half == 0 ? a : b, 8, t, 27, 15, rgb(kBright));
    }
    return c.toImage(true);
}

Image dualPhaseButton(std::string&) {
    // The phase sign: a circle crossed by a slash.
    return smallSwitch(14, 9, [](Canvas& c, double t, Colour ink) {
        c.fillRing(7, t + 4.5, 1.9, 2.9, solid(ink));
        c.strokeLine(4.5, t + 8, 9.5, t + 1, 1, solid(ink));
    });
}

Image copyButton(bool down) {
    Canvas c(7, 14);
    for (int f = 0; f < 2; ++f) {
        const double t = f * 7;
        const Colour ink = f == 1 ? accent() : rgb(kCaption);
        if (down)
            triangle(c, 0.5, t + 1.5, 6.5, t + 1.5, 3.5, t + 6, ink);
        else
            triangle(c, 0.5, t + 5.5, 6.5, t + 5.5, 3.5, t + 1, ink);
    }
    return c.toImage(true);
}

Image editBothButton(std::string&) {
    // A bracket that joins the two set tabs; lit while both sets are edited at once.
    Canvas c(8, 58);
    for (int f = 0; f < 2; ++f) {
        const double t = f * 29;
        const Colour ink = f == 1 ? accent() : rgb(0x50555d);
        c.fillRectangle(1, t + 2, 5, t + 3, solid(ink));
        c.fillRectangle(4, t + 2, 5, t + 27, solid(ink));
        c.fillRectangle(1, t + 26, 5, t + 27, solid(ink));
        c.fillDisc(4.5, t + 14.5, f == 1 ? 2.6 : 1.8, solid(ink));
    }
    return c.toImage(true);
}

// ---- Modulation section ----

Image titleStrip(const char* title) {
    Canvas c(167, 13);
    const int w = inkWidth(smallFace(), title);
    const int x = (167 - w) / 2;
    c.fillRectangle(4, 6, x - 6, 7, solid(rgb(kSectionEdge)));
    c.fillRectangle(x + w + 6, 6, 163, 7, solid(rgb(kSectionEdge)));
    c.drawText(smallFace(), title, x, 3, accent());
    return c.toImage(true);
}

Image freeSyncCaption(std::string&) {
    constexpr int h = layout::kFreeSyncCaptionHeight;
    Canvas c(77, 2 * h);
    c.drawText(smallFace(), "Timing", 0, 1, rgb(kCaption));
    c.drawText(smallFace(), "Rate", 0, h + 1, rgb(kCaption));
    return c.toImage(true);
}

// A page that lies on a settings panel and draws its own background: the panel's pixels under
// it, then its own decorations.
Image panelPiece(int id, std::string& error) {
    const Element* piece = findByBackground(layout::editorLayout(), id);
    const Element* panel = piece != nullptr ? piece->parent() : nullptr;
    while (panel != nullptr && !ownsImage(*panel)) panel = panel->parent();
    if (piece == nullptr || panel == nullptr) {
        error = "the layout has no page with background " + std::to_string(id) + " on a panel";
        return {};
    }
    const Image under = settingsPanel(panel->numberOf("background"), error);
    if (!error.empty()) return {};
    const layout::Box at = piece->boxIn(panel);
    Canvas c(at.width, at.height);
    c.drawImage(under, 0, 0, at.x, at.y, at.width, at.height);
    paintDecorations(c, *piece);
    return c.toImage(true);
}

Image retriggerButton(std::string&) {
    // A kick button: a trigger arrow, lit while pressed.
    Canvas c(13, 28);
    for (int f = 0; f < 2; ++f) {
        const double t = f * 14;
        framed(c, 0, t, 13, t + 14, 2, solid(rgb(f == 1 ? kAccentHex : 0x3c4047)),
               verticalGradient(t, rgb(f == 1 ? 0x1c242c : 0x2a2d32), t + 14,
                                rgb(f == 1 ? 0x1c242c : 0x1f2125)));
        triangle(c, 4, t + 3.5, 4, t + 10.5, 9.5, t + 7, f == 1 ? accent() : rgb(kBright));
    }
    return c.toImage(true);
}

// ---- Preset box ----

Image presetBox(std::string&) {
    // A tray that hangs from the top bar: square at the top, rounded below.
    constexpr int w = layout::kPresetBoxWidth, h = layout::kPresetBoxHeight;
    Canvas c(w, h);
    c.fillRoundedRectangle(0, -6, w, h, 6, solid(rgb(kBarLine)));
    c.fillRoundedRectangle(1, -6, w - 1, h - 1, 5,
                           verticalGradient(0, rgb(0x2a2d32), h, rgb(0x202226)));
    return c.toImage(true);
}

Image bankPresetSwitch(std::string&) {
    // 2 x 2 cells of 33 x 7: the column follows the hover, the row the state.
    Canvas c(66, 14);
    static const char* const kNames[2] = {"Preset", "Bank"};
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 2; ++col)
            text(c, smallFace(), kNames[row], col * 33, row * 7, 33, 7,
                 col == 1 ? accent() : rgb(kCaption));
    return c.toImage(true);
}

Image stepButton(bool next) {
    Canvas c(13, 28);
    for (int f = 0; f < 2; ++f) {
        const double t = f * 14;
        const Colour ink = f == 1 ? accent() : rgb(kBright);
        framed(c, 0, t, 13, t + 14, 2, solid(rgb(0x121315)),
               verticalGradient(t, rgb(f == 1 ? 0x1a1c20 : 0x393c42), t + 14, rgb(0x25282c)));
        if (next)
            triangle(c, 4.5, t + 3.5, 4.5, t + 10.5, 9, t + 7, ink);
        else
            triangle(c, 8.5, t + 3.5, 8.5, t + 10.5, 4, t + 7, ink);
    }
    return c.toImage(true);
}

Image presetMenuField(std::string&) {
    Canvas c(172, 18);
    framed(c, 0, 0, 172, 18, 3, solid(rgb(kFieldEdge)),
           verticalGradient(0, rgb(0x0b0c0e), 18, rgb(kFieldFill)));
    downArrow(c, 164, 8, 3, rgb(kDim));
    return c.toImage(true);
}

Image fileButton(bool save) {
    // A tray with an arrow into it (save) or out of it (load).
    constexpr int h = layout::kFileButtonHeight;
    Canvas c(24, 2 * h);
    for (int f = 0; f < 2; ++f) {
        const double t = f * h;
        const Colour ink = f == 1 ? accent() : rgb(kBright);
        framed(c, 0, t + 1, 24, t + h - 1, 3, solid(rgb(0x121315)),
               verticalGradient(t, rgb(f == 1 ? 0x1a1c20 : 0x393c42), t + h, rgb(0x25282c)));
        c.fillRectangle(6, t + 16, 18, t + 17.5, solid(ink));
        c.fillRectangle(6, t + 13, 7.5, t + 17.5, solid(ink));
        c.fillRectangle(16.5, t + 13, 18, t + 17.5, solid(ink));
        if (save) {
            c.fillRectangle(11.25, t + 4, 12.75, t + 10, solid(ink));
            triangle(c, 8.5, t + 9, 15.5, t + 9, 12, t + 13, ink);
        } else {
            c.fillRectangle(11.25, t + 7, 12.75, t + 13, solid(ink));
            triangle(c, 8.5, t + 8, 15.5, t + 8, 12, t + 4, ink);
        }
    }
    return c.toImage(true);
}

// ---- Setup page ----

Image setupDialog(std::string&) {
    Canvas c(497, 321);
    c.fillRoundedRectangle(0, 0, 497, 321, 6, solid(rgb(0x000000)));
    framed(c, 0, 0, 497, 321, 6, solid(rgb(0x3a3e45)),
           verticalGradient(0, rgb(0x26282d), 321, rgb(0x1d1f23)));
    c.fillRectangle(1, 28, 496, 29, solid(rgb(kBarLine)));
    c.drawText(smallFace(), "SETUP", 14, 11, accent());
    // The close area at the top right corner.
    const Paint x = solid(rgb(kCaption));
    c.strokeLine(476, 10, 485, 19, 1.4, x);
    c.strokeLine(485, 10, 476, 19, 1.4, x);
    text(c, smallFace(), "DRAG TO MOVE", 14, 300, 469, 14, rgb(kDim), Align::Right);
    return c.toImage(true);
}

Image setupShade(std::string&) {
    Canvas c(776, 650);
    c.fillRectangle(0, 0, 776, 650, solid(rgb(0x08090a, 0.62)));
    return c.toImage(true);
}

Image spareButton(std::string&) {
    // Carried with the skins, not placed by the layout: a plain two-state key.
    Canvas c(31, 60);
    for (int f = 0; f < 2; ++f) {
        const double t = f * 30;
        framed(c, 0, t + 2, 31, t + 28, 3, solid(rgb(kKeyEdge)),
               verticalGradient(t, rgb(f == 1 ? 0x1a1c20 : kKeyTop), t + 30, rgb(kKeyBottom)));
        text(c, smallFace(), "OK", 0, t + 2, 31, 26, f == 1 ? accent() : rgb(kBright));
    }
    return c.toImage(true);
}

template <Image (*F)(bool), bool V>
Image bound(std::string&) {
    return F(V);
}

}  // namespace

std::vector<Skin> artSkins() {
    using Make = Image (*)(std::string&);
    static const std::vector<std::string> kModes = {
            "Sync Fwd New", "Sync Rev New",  "Sync Fwd Old",  "Sync Rev Old",  "Async Fwd",
            "Async Rev",    "Async Fwd Geo", "Async Rev Geo", "SemiSynch Fwd", "SemiSynch Rev"};
    static const std::vector<std::string> kDelayModes = {"Bit", "Crunchy", "Modern"};
    static const std::vector<std::string> kFilters = {"12dB LPF", "24dB LPF", "48dB LPF",
                                                      "12dB HPF", "24dB HPF", "48dB HPF",
                                                      "12dB BPF", "24dB BPF", "12dB Notch"};
    const Make modeStrip = [](std::string&) { return menuStrip(143, 11, 10, 2, kModes, true); };
    const Make delayStrip = [](std::string&) { return menuStrip(67, 11, 3, 2, kDelayModes, true); };
    const Make filterStrip = [](std::string&) { return menuStrip(143, 11, 11, 2, kFilters, true); };
    return {
            {211, layout::kPresetBoxWidth, layout::kPresetBoxHeight, "preset box", presetBox},
            {212, 66, 14, "bank or preset switch, 2 x 2 cells", bankPresetSwitch},
            {300, 776, 675, "window with the top panel", windowImage},
            {301, 305, 285, "LFO settings panel",
             [](std::string& e) { return settingsPanel(301, e); }},
            {302, 167, 13, "title: envelope",
             [](std::string&) { return titleStrip("ENVELOPE FOLLOWER"); }},
            {303, 167, 13, "title: LFO 1", [](std::string&) { return titleStrip("LFO 1"); }},
            {304, 167, 13, "title: LFO 2", [](std::string&) { return titleStrip("LFO 2"); }},
            {305, 167, 13, "title: LFO 3", [](std::string&) { return titleStrip("LFO 3"); }},
            {306, 41, 21, "tab highlight", tabHighlight},
            {307, 305, 285, "envelope settings panel",
             [](std::string& e) { return settingsPanel(307, e); }},
            {308, 77, 2 * layout::kFreeSyncCaptionHeight, "timing or rate caption, 2 frames",
             freeSyncCaption},
            {309, 13, 28, "retrigger button, 2 frames", retriggerButton},
            {310, 776, 575, "window without the top panel", windowWithoutPanel},
            {311, 35, 34, "stereo mode L+R", [](std::string&) { return modePicture("L", "R"); }},
            {312, 35, 34, "stereo mode M+S",
             [](std::string&) { return modePicture("MID", "SIDE"); }},
            {313, 35, 34, "stereo mode Dual", [](std::string&) { return modePicture("1", "2"); }},
            {320, 14, 18, "dual phase button, 2 frames", dualPhaseButton},
            {400, 497, 321, "setup page", setupDialog},
            {401, 776, 650, "shade behind the setup page", setupShade},
            {402, 15, 23, "slider handle", sliderHandle},
            {500, 31, 60, "spare button, 2 frames", spareButton},
            {321, 132, 14, "timing menu box with its drop mark",
             [](std::string& e) { return panelPiece(321, e); }},
            {501, 24, 2 * layout::kFileButtonHeight, "save button, 2 frames",
             bound<fileButton, true>},
            {502, 24, 2 * layout::kFileButtonHeight, "load button, 2 frames",
             bound<fileButton, false>},
            {503, 11, 22, "delay sync button, 2 frames", delaySyncButton},
            {504, 11, 24, "pitch lock button, 2 frames", pitchLockButton},
            {505, 13, 28, "previous preset, 2 frames", bound<stepButton, false>},
            {506, 172, 18, "preset menu", presetMenuField},
            {507, 13, 28, "next preset, 2 frames", bound<stepButton, true>},
            {508, 19, 54, "splice scalar menu, 6 rows", spliceStrip},
            {600, 286, 110, "shift mode menu, 10 rows x 2 columns", modeStrip},
            {601, 134, 33, "delay mode menu, 3 rows x 2 columns", delayStrip},
            {602, 286, 121, "filter type menu, 11 rows x 2 columns", filterStrip},
            {603, 92, 96, "topology menu, 4 diagrams", topologyStrip},
            {701, 45, 46, "disabled knob", disabledKnob},
            {703, 7, 14, "copy set A to B, 2 frames", bound<copyButton, true>},
            {704, 7, 14, "copy set B to A, 2 frames", bound<copyButton, false>},
            {705, 8, 58, "edit both sets, 2 frames", editBothButton},
            {801, 49, 50, "top panel button",
             [](std::string&) { return labelledBarButton(49, "PANEL"); }},
            {802, 78, 100, "stereo mode menu, 4 rows", stereoMenu},
            {804, 27, 50, "bypass button", bypassButton},
            {805, 26, 50, "redo button", [](std::string&) { return undoRedo(true); }},
            {806, 26, 50, "undo button", [](std::string&) { return undoRedo(false); }},
            {807, 41, 50, "flat button",
             [](std::string&) { return labelledBarButton(41, "FLAT"); }},
            {808, 49, 50, "setup button",
             [](std::string&) { return labelledBarButton(49, "SETUP"); }},
            {809, 43, 50, "MIDI button",
             [](std::string&) { return labelledBarButton(43, "MIDI"); }},
            {810, 53, 50, "preset box button",
             [](std::string&) { return labelledBarButton(53, "PRESETS"); }},
            {900, 1, 25, "top bar tile", barTile},
            {901, 169, 25, "top bar with the name", logo},
    };
}

}  // namespace skins
