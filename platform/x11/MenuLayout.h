#pragma once
// How a pop-up menu looks: one row per entry (separators thinner), a check mark column on the
// left, a submenu arrow on the right, in the toolkit's own font; a menu taller than the screen
// is laid out in columns. Pure: drawn into a surface and hit-tested without a server.

#include "platform/vstgui/CDrawContext.h"

#include <cstdint>
#include <vector>

class COptionMenu;

namespace x11 {

class MenuLayout {
public:
    static constexpr int32_t kRowHeight = 16;
    static constexpr int32_t kSeparatorHeight = 7;
    static constexpr int32_t kMargin = 18;  // check mark column, and the arrow's on the right
    static constexpr int32_t kBorder = 1;

    // maxHeight: the screen's height; a taller menu continues in another column.
    MenuLayout(const COptionMenu& menu, int32_t maxHeight);

    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    int32_t entries() const { return static_cast<int32_t>(rows_.size()); }
    // The entry under a point of the menu's window, -1 for none.
    int32_t entryAt(const CPoint& where) const;
    // Where entry's row is (window coordinates); empty for no such entry.
    CRect rowOf(int32_t entry) const;
    // Whether a click on entry chooses it or opens its submenu: not a separator, a title or
    // disabled.
    bool selectable(int32_t entry) const;
    COptionMenu* submenuOf(int32_t entry) const;

    // The menu, with entry hover highlighted (-1: none), into a surface of width x height.
    void draw(const CDrawSurface& surface, int32_t hover) const;

private:
    struct Row {
        CRect rect;
        const char* title;
        int32_t flags;
        COptionMenu* submenu;
    };
    std::vector<Row> rows_;
    int32_t width_ = 0;
    int32_t height_ = 0;
};

}  // namespace x11
