#include "platform/vstgui/CControl.h"

#include "platform/vstgui/CBitmap.h"
#include "platform/vstgui/CDrawContext.h"
#include "platform/vstgui/CFrame.h"

#include <cstring>

CControl::CControl(const CRect& rect, CControlListener* l, int32_t t, CBitmap* background)
    : CView(rect), listener(l), tag(t) {
    if (background != nullptr) {
        background->remember();
        pBackground = background;
    }
}

CControl::CControl(const CControl& other)
    : CView(other), listener(other.listener), tag(other.tag), oldValue(other.oldValue),
      defaultValue(other.defaultValue), value(other.value), vmin(other.vmin), vmax(other.vmax),
      wheelInc(other.wheelInc), backOffset(other.backOffset) {}

CControl::~CControl() = default;

void CControl::draw(CDrawContext* context) {
    if (context != nullptr && pBackground != nullptr) {
        if (bTransparencyEnabled)
            pBackground->drawTransparent(context, size, backOffset);
        else
            pBackground->draw(context, size, backOffset);
    }
    setDirty(false);
}

void CControl::beginEdit() {
    // Gestures may nest: the counter tracks the depth, yet the frame and the listener are told at
    // every level.
    ++editing;
    if (CFrame* frame = getFrame()) frame->beginEdit(getTag());
    if (CControlListener* l = getListener()) l->controlBeginEdit(this);
}

void CControl::endEdit() {
    if (editing > 0) --editing;
    if (CFrame* frame = getFrame()) frame->endEdit(getTag());
    if (CControlListener* l = getListener()) l->controlEndEdit(this);
}

void CControl::valueChanged() {
    if (CControlListener* l = getListener()) l->valueChanged(this);
}

void CControl::bounceValue() {
    if (value > vmax)
        value = vmax;
    else if (value < vmin)
        value = vmin;
}

bool CControl::stepByWheel(float distance, int32_t buttons) {
    if (!bMouseEnabled) return false;
    // A distance of 1 at the default wheelInc adds 0.1, or 0.01 with Shift. At the maximum the
    // clamp undoes it, and no edit is reported unless the control was dirty already.
    value += ((buttons & kShift) ? 0.1f : 1.0f) * distance * wheelInc;
    bounceValue();
    if (isDirty()) {
        beginEdit();
        valueChanged();
        endEdit();
        invalid();
    }
    return true;
}

bool CControl::checkDefaultValue(int32_t buttons) {
    if (buttons != (kControl | kLButton)) return false;
    beginEdit();
    value = getDefaultValue();
    if (isDirty()) valueChanged();
    endEdit();
    return true;
}

void CControl::setDirty(bool state) {
    CView::setDirty(state);
    // oldValue must differ from value to read as dirty: -1 does so unless value is itself -1,
    // hence the 0.
    if (state)
        oldValue = value != -1.0f ? -1.0f : 0.0f;
    else
        oldValue = value;
}

bool CControl::isDirty() const { return oldValue != value || CView::isDirty(); }

bool CControl::isTypeOf(const char* type) const {
    return (type != nullptr && std::strcmp(type, "CControl") == 0) || CView::isTypeOf(type);
}

void IMultiBitmapControl::autoComputeHeightOfOneImage(const CBitmap* bitmap) {
    if (bitmap != nullptr && subPixmaps > 0) heightOfOneImage = bitmap->getHeight() / subPixmaps;
}
