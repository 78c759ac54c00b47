#include "editor/Tabs.h"

#include "platform/vstgui/CBitmap.h"

#include <cstring>

namespace {

bool sameName(const char* type, const char* name) {
    return type != nullptr && std::strcmp(type, name) == 0;
}

}  // namespace

// ---- nPageSelect ----

nPageSelect::nPageSelect(const CRect& rect, CControlListener* listener, int32_t tag,
                         int32_t selectValue)
    : CControl(rect, listener, tag, nullptr), selectValue_(selectValue) {}

void nPageSelect::draw(CDrawContext*) { setDirty(false); }

bool nPageSelect::covers(const CPoint& where) const {
    return where.x >= size.left && where.x < size.right && where.y >= size.top &&
           where.y < size.bottom;
}

CMouseEventResult nPageSelect::onMouseDown(const CPoint& where, int32_t buttons) {
    savedValue_ = value;
    return onMouseMoved(where, buttons);
}

CMouseEventResult nPageSelect::onMouseMoved(const CPoint& where, int32_t buttons) {
    if (!(buttons & kLButton)) return kMouseEventNotHandled;
    value = covers(where) ? static_cast<float>(selectValue_) : savedValue_;
    return kMouseEventHandled;
}

CMouseEventResult nPageSelect::onMouseUp(const CPoint& where, int32_t) {
    if (covers(where)) {
        value = static_cast<float>(selectValue_);
        if (listener != nullptr) listener->valueChanged(this);
    } else {
        value = savedValue_;
    }
    return kMouseEventHandled;
}

bool nPageSelect::isTypeOf(const char* type) const {
    return sameName(type, "nPageSelect") || CControl::isTypeOf(type);
}

// ---- nHover ----

nHover::nHover(const CRect& rect, CControlListener* listener, int32_t tag, CBitmap* background,
               float selectValue)
    : CControl(rect, listener, tag, background), selectValue_(selectValue) {}

void nHover::draw(CDrawContext* context) {
    if (hovered_ && pBackground != nullptr && context != nullptr)
        pBackground->draw(context, size, CPoint(0, 0));
    setDirty(false);
}

void nHover::select() {
    beginEdit();
    value = selectValue_;
    if (listener != nullptr) listener->valueChanged(this);
    endEdit();
}

CMouseEventResult nHover::onMouseDown(const CPoint&, int32_t buttons) {
    if (buttons & kLButton) select();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

CMouseEventResult nHover::onMouseEntered(const CPoint&, int32_t) {
    hovered_ = true;
    if (sticky_) select();
    setDirty(true);
    return kMouseEventHandled;
}

CMouseEventResult nHover::onMouseExited(const CPoint&, int32_t) {
    hovered_ = false;
    setDirty(true);
    return kMouseEventHandled;
}

void nHover::setStickyHover(int32_t sticky) { sticky_ = sticky != 0; }

bool nHover::isTypeOf(const char* type) const {
    return sameName(type, "nHover") || CControl::isTypeOf(type);
}

// ---- nTiled ----

nTiled::nTiled(const CRect& rect, int32_t tag, CBitmap* background)
    : CControl(rect, nullptr, tag, background) {}

void nTiled::draw(CDrawContext* context) {
    const CCoord step = pBackground != nullptr ? pBackground->getWidth() : 0;
    if (step > 0 && context != nullptr) {
        for (CCoord x = size.left; x < size.right; x += step)
            pBackground->draw(context, CRect(x, size.top, x + step, size.bottom), CPoint(0, 0));
    }
    setDirty(false);
}

CMouseEventResult nTiled::onMouseDown(const CPoint&, int32_t) {
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

bool nTiled::isTypeOf(const char* type) const {
    return sameName(type, "nTiled") || CControl::isTypeOf(type);
}
