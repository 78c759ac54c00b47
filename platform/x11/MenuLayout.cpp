#include "platform/x11/MenuLayout.h"

#include "platform/vstgui/BuiltinFont.h"
#include "platform/vstgui/COptionMenu.h"

#include <algorithm>

namespace x11 {

namespace {

constexpr CColor kBase = MakeCColor(34, 36, 40);
constexpr CColor kEdge = MakeCColor(78, 82, 90);
constexpr CColor kText = MakeCColor(222, 224, 228);
constexpr CColor kDim = MakeCColor(120, 124, 132);
constexpr CColor kHover = MakeCColor(232, 160, 58);
constexpr CColor kHoverText = MakeCColor(24, 24, 26);

}  // namespace

MenuLayout::MenuLayout(const COptionMenu& menu, int32_t maxHeight) {
    const int32_t limit = std::max(maxHeight - 2 * kBorder, kRowHeight);
    int32_t columnWidth = 0;
    int32_t x = kBorder, y = kBorder;
    std::vector<size_t> columnStarts{0};
    for (int32_t i = 0; i < menu.getNbEntries(); ++i) {
        const CMenuItem* item = menu.getEntry(i);
        const bool separator = item == nullptr || item->isSeparator();
        const int32_t h = separator ? kSeparatorHeight : kRowHeight;
        if (y + h > limit + kBorder && y > kBorder) {
            columnStarts.push_back(rows_.size());
            y = kBorder;
        }
        rows_.push_back({CRect(0, y, 0, y + h), item != nullptr ? item->getTitle() : "",
                         item != nullptr ? item->getFlags() : CMenuItem::kSeparator,
                         item != nullptr ? item->getSubmenu() : nullptr});
        if (!separator)
            columnWidth = std::max(
                    columnWidth, static_cast<int32_t>(builtinfont::textWidth(rows_.back().title)));
        y += h;
        height_ = std::max(height_, y + kBorder);
    }
    columnWidth += 2 * kMargin;
    columnStarts.push_back(rows_.size());
    for (size_t c = 0; c + 1 < columnStarts.size(); ++c) {
        for (size_t r = columnStarts[c]; r < columnStarts[c + 1]; ++r) {
            rows_[r].rect.left = x;
            rows_[r].rect.right = x + columnWidth;
        }
        x += columnWidth;
    }
    width_ = std::max(x + kBorder, 2 * kMargin);
    height_ = std::max(height_, 2 * kBorder + kSeparatorHeight);
}

int32_t MenuLayout::entryAt(const CPoint& where) const {
    for (size_t i = 0; i < rows_.size(); ++i)
        if (where.x >= rows_[i].rect.left && where.x < rows_[i].rect.right &&
            where.y >= rows_[i].rect.top && where.y < rows_[i].rect.bottom)
            return static_cast<int32_t>(i);
    return -1;
}

CRect MenuLayout::rowOf(int32_t entry) const {
    return entry >= 0 && entry < entries() ? rows_[static_cast<size_t>(entry)].rect : CRect();
}

bool MenuLayout::selectable(int32_t entry) const {
    if (entry < 0 || entry >= entries()) return false;
    const int32_t flags = rows_[static_cast<size_t>(entry)].flags;
    return (flags & (CMenuItem::kSeparator | CMenuItem::kTitle | CMenuItem::kDisabled)) == 0;
}

COptionMenu* MenuLayout::submenuOf(int32_t entry) const {
    return entry >= 0 && entry < entries() ? rows_[static_cast<size_t>(entry)].submenu : nullptr;
}

void MenuLayout::draw(const CDrawSurface& surface, int32_t hover) const {
    CDrawContext context(surface);
    context.setFillColor(kEdge);
    context.fillRect(CRect(0, 0, width_, height_));
    context.setFillColor(kBase);
    context.fillRect(CRect(kBorder, kBorder, width_ - kBorder, height_ - kBorder));
    context.setFont(kSystemFont, 12);
    for (size_t i = 0; i < rows_.size(); ++i) {
        const Row& row = rows_[i];
        if (row.flags & CMenuItem::kSeparator) {
            const CCoord y = (row.rect.top + row.rect.bottom) / 2;
            context.setFillColor(kEdge);
            context.fillRect(CRect(row.rect.left + 4, y, row.rect.right - 4, y + 1));
            continue;
        }
        const bool hot = static_cast<int32_t>(i) == hover && selectable(hover);
        if (hot) {
            context.setFillColor(kHover);
            context.fillRect(row.rect);
        }
        const bool enabled = (row.flags & (CMenuItem::kDisabled | CMenuItem::kTitle)) == 0;
        const CColor ink = hot ? kHoverText : enabled ? kText : kDim;
        context.setFontColor(ink);
        context.drawString(row.title,
                           CRect(row.rect.left + kMargin, row.rect.top, row.rect.right - kMargin,
                                 row.rect.bottom),
                           false, kLeftText);
        context.setFrameColor(ink);
        const CCoord cy = (row.rect.top + row.rect.bottom) / 2;
        if (row.flags & CMenuItem::kChecked) {
            // A tick: down from the left, then up to the right.
            const CCoord cx = row.rect.left + 5;
            context.moveTo(CPoint(cx, cy));
            context.lineTo(CPoint(cx + 3, cy + 3));
            context.lineTo(CPoint(cx + 8, cy - 3));
        }
        if (row.submenu != nullptr) {
            const CCoord ax = row.rect.right - 11;
            const CPoint arrow[3] = {CPoint(ax, cy - 4), CPoint(ax + 4, cy), CPoint(ax, cy + 4)};
            context.setFillColor(ink);
            context.drawPolygon(arrow, 3, kDrawFilled);
        }
    }
}

}  // namespace x11
