#include "editor/Buttons.h"

#include "platform/vstgui/CBitmap.h"

#include <cmath>
#include <cstring>

namespace {

bool sameName(const char* type, const char* name) {
    return type != nullptr && std::strcmp(type, name) == 0;
}

}  // namespace

// ---- CMovieButton3 ----

CMovieButton3::CMovieButton3(int32_t tag, const CRect& rect, CControlListener* listener,
                             CBitmap* background)
    : CMovieButton(rect, listener, tag, rect.height(), background) {}

CMouseEventResult CMovieButton3::onMouseDown(const CPoint& where, int32_t buttons) {
    if (!(buttons & kLButton)) return kMouseEventNotHandled;
    fEntryState = value;
    beginEdit();
    return onMouseMoved(where, buttons);
}

bool CMovieButton3::isTypeOf(const char* type) const {
    return sameName(type, "CMovieButton3") || CMovieButton::isTypeOf(type);
}

// ---- nHoverButton ----

nHoverButton::nHoverButton(int32_t tag, const CRect& rect, CControlListener* listener,
                           CBitmap* background)
    : Hovered(tag, rect, listener, background) {}

void nHoverButton::draw(CDrawContext* context) {
    // A value that is no number shows as off.
    if (std::isnan(value)) value = vmin;
    bounceValue();
    const CPoint from(hovered_ ? size.width() : 0, value != 0 ? heightOfOneImage : 0);
    if (pBackground != nullptr && context != nullptr) {
        if (bTransparencyEnabled)
            pBackground->drawTransparent(context, size, from);
        else
            pBackground->draw(context, size, from);
    }
    buttonState = value;
    setDirty(false);
}

bool nHoverButton::isTypeOf(const char* type) const {
    return sameName(type, "nHoverButton") || CMovieButton3::isTypeOf(type);
}

// ---- CMovieButton4 ----

CMovieButton4::CMovieButton4(int32_t tag, const CRect& rect, CControlListener* listener,
                             CBitmap* background)
    : CMovieButton3(tag, rect, listener, background) {}

CMouseEventResult CMovieButton4::onMouseDown(const CPoint&, int32_t buttons) {
    if (!(buttons & kLButton)) return kMouseEventNotHandled;
    beginEdit();
    value = value == 0 ? 1.0f : 0.0f;
    if (listener != nullptr) listener->valueChanged(this);
    endEdit();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

CMouseEventResult CMovieButton4::onMouseUp(const CPoint&, int32_t) { return kMouseEventHandled; }

CMouseEventResult CMovieButton4::onMouseMoved(const CPoint&, int32_t) { return kMouseEventHandled; }

bool CMovieButton4::isTypeOf(const char* type) const {
    return sameName(type, "CMovieButton4") || CMovieButton3::isTypeOf(type);
}
