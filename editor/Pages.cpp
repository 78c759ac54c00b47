#include "editor/Pages.h"

#include <cstring>

namespace {

bool sameName(const char* type, const char* name) {
    return type != nullptr && std::strcmp(type, name) == 0;
}

}  // namespace

// ---- nPage ----

nPage::nPage(CFrame* frame, CBitmap* background, const CRect& rect, int32_t tag, int32_t pageNumber)
    : CGViewContainer(rect, frame, background, pageNumber != 0), iControl(tag, rect),
      pageNumber_(pageNumber) {}

nPage::~nPage() = default;

void nPage::setValue(float v) {
    value = v;
    setHidden(v != static_cast<float>(pageNumber_));
    setDirty(true);
}

void nPage::setViewSize(const CRect& rect, bool invalidate) {
    CGViewContainer::setViewSize(rect, invalidate);
    viewRect = rect;
}

void nPage::setBackground(CBitmap* background) {
    CGViewContainer::setBackground(background);
    setDirty(true);
}

bool nPage::isTypeOf(const char* type) const {
    return sameName(type, "nPage") || CGViewContainer::isTypeOf(type);
}

// ---- nGroup ----

nGroup::nGroup(CFrame* frame, CBitmap*, const CRect& rect, int32_t tag, int32_t pageNumber)
    : nPage(frame, nullptr, rect, tag, pageNumber) {}

void nGroup::setBackground(CBitmap*) {}

void nGroup::drawBackgroundRect(CDrawContext*, const CRect&) {}

bool nGroup::isTypeOf(const char* type) const {
    return sameName(type, "nGroup") || nPage::isTypeOf(type);
}

// ---- nModalPage ----

nModalPage::nModalPage(CFrame* frame, CBitmap* background, const CRect& rect, int32_t tag,
                       int32_t pageNumber)
    : nPage(frame, background, rect, tag, pageNumber) {}

void nModalPage::setValue(float v) {
    nPage::setValue(v);
    // Keys go to the focus view first: one behind the page must not keep hearing them.
    if (CFrame* frame = getFrame(); !isHidden() && frame != nullptr) frame->setFocusView(nullptr);
}

CMouseEventResult nModalPage::onMouseDown(const CPoint& where, int32_t buttons) {
    if (isHidden()) return kMouseEventNotHandled;
    const CMouseEventResult result = nPage::onMouseDown(where, buttons);
    if (result != kMouseEventNotHandled && result != kMouseEventNotImplemented) return result;
    // Taken whole: no move or release of this press goes anywhere.
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

bool nModalPage::onWheel(const CPoint& where, CMouseWheelAxis axis, float distance,
                         int32_t buttons) {
    if (isHidden()) return false;
    nPage::onWheel(where, axis, distance, buttons);
    return true;
}

bool nModalPage::isTypeOf(const char* type) const {
    return sameName(type, "nModalPage") || nPage::isTypeOf(type);
}

// ---- nDraggablePage ----

nDraggablePage::nDraggablePage(int32_t pageNumber, int32_t tag, const CRect& rect,
                               CBitmap* background, CFrame* frame)
    : nPage(frame, background, rect, tag, pageNumber) {}

CMouseEventResult nDraggablePage::onMouseDown(const CPoint& where, int32_t buttons) {
    if (isHidden()) return kMouseEventNotHandled;
    const CMouseEventResult result = nPage::onMouseDown(where, buttons);
    if (result != kMouseEventNotHandled) return result;
    dragging_ = true;
    lastX_ = where.x;
    lastY_ = where.y;
    return kMouseEventHandled;
}

CMouseEventResult nDraggablePage::onMouseMoved(const CPoint& where, int32_t buttons) {
    if (isHidden()) return kMouseEventNotHandled;
    if (!dragging_) return nPage::onMouseMoved(where, buttons);
    const CCoord dx = where.x - lastX_, dy = where.y - lastY_;
    lastX_ = where.x;
    lastY_ = where.y;
    CRect moved(size.left + dx, size.top + dy, size.right + dx, size.bottom + dy);
    CFrame* frame = getFrame();
    CRect bounds;
    if (frame != nullptr && frame->getSize(bounds)) {
        const CCoord width = moved.width(), height = moved.height();
        if (moved.left < 0) moved = CRect(0, moved.top, width, moved.bottom);
        if (moved.right > bounds.width())
            moved = CRect(bounds.width() - width, moved.top, bounds.width(), moved.bottom);
        if (moved.top < 0) moved = CRect(moved.left, 0, moved.right, height);
        if (moved.bottom > bounds.height())
            moved = CRect(moved.left, bounds.height() - height, moved.right, bounds.height());
    }
    setViewSize(moved);
    setMouseableArea(moved);
    if (frame != nullptr) frame->invalid();
    return kMouseEventHandled;
}

CMouseEventResult nDraggablePage::onMouseUp(const CPoint& where, int32_t buttons) {
    if (isHidden()) return kMouseEventNotHandled;
    if (!dragging_) return nPage::onMouseUp(where, buttons);
    dragging_ = false;
    return kMouseEventHandled;
}

bool nDraggablePage::isTypeOf(const char* type) const {
    return sameName(type, "nDraggablePage") || nPage::isTypeOf(type);
}
