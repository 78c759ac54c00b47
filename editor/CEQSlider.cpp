#include "editor/CEQSlider.h"

#include "platform/vstgui/CFrame.h"

#include <algorithm>
#include <cstring>

namespace {

float unitValue(float v) { return v > 0.0f ? std::min(v, 1.0f) : 0.0f; }  // NaN gives 0

}  // namespace

CEQSlider::CEQSlider(CBitmap* handle, int32_t rangeHandle, CBitmap* background, const CRect& rect,
                     CControlListener* listener, int32_t tag, const CPoint& handleOffset,
                     CDIB* font, VGEditor* editor, const CPoint& offset, int32_t style)
    : CSlider(rect, listener, tag, handleOffset, rangeHandle, handle, background, offset, style) {
    setFreeClick(false);
    label_.reset(new CEQText(CRect(rect.left + 20, rect.top, rect.left + 50, rect.top + 11),
                             listener, tag, font, editor, kTextBoxed, false));
    label_->setDisplayFlags(kDisplayHoverOnly | kDisplayHiddenNow);
    // A read-out only: the mouse never finds it. Where it lies outside the slider the
    // slider takes its place (hitTest), so the pointer is over the slider while over either.
    label_->setMouseEnabled(false);
    label_->setMouseableArea(CRect());
}

void CEQSlider::setLabelStyle(int32_t style) {
    labelStyle_ = style;
    switch (style) {
        case kLabelNever: label_->setDisplayFlags(kDisplayAlwaysHidden); break;
        case kLabelOnHover: label_->setDisplayFlags(kDisplayHoverOnly | kDisplayHiddenNow); break;
        case kLabelAlways: label_->setDisplayFlags(0); break;
        default: break;
    }
}

// Beside the handle where the toolkit draws it: the handle travels the range less its own
// width, so the label is placed from the handle's rectangle, not from the whole range.
void CEQSlider::placeLabel() {
    const float v = unitValue(value);
    const CCoord handleLeft = getHandleRect().left;
    const auto dropY = static_cast<CCoord>(static_cast<float>(heightOfSlider) * 0.5f - 9.0f);
    const CCoord left = handleLeft + (v <= 0.5f ? kSliderLabelRight : kSliderLabelLeft);
    const CCoord top = size.top + dropY;
    const CRect rect(left, top, left + kSliderLabelWidth, top + kSliderLabelHeight);
    if (rect == label_->getViewSize()) return;
    // The old place shows what lies under it again.
    if (CFrame* frame = label_->getFrame(); frame != nullptr && label_->isAttached())
        frame->scheduleRedraw(label_->getFrameRect());
    label_->setViewSize(rect, true);
}

// Kept within 0..1 (anything not a number as 0): the handle and the label are placed by it.
void CEQSlider::setValue(float v) {
    value = unitValue(v);
    placeLabel();
}

bool CEQSlider::hitTest(const CPoint& where, int32_t buttons) {
    return CSlider::hitTest(where, buttons) || (label_->isAttached() && !label_->isHidden() &&
                                                label_->getViewSize().pointInside(where));
}

bool CEQSlider::isDirty() const { return label_->isDirty() || CSlider::isDirty(); }

CMouseEventResult CEQSlider::onMouseDown(const CPoint& where, int32_t buttons) {
    onMouseEntered(where, buttons);
    if (buttons & kDoubleClick) {
        checkDefaultValue(kLButton | kControl);
        placeLabel();
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    const CMouseEventResult result = CSlider::onMouseDown(where, buttons);
    placeLabel();
    return result;
}

CMouseEventResult CEQSlider::onMouseMoved(const CPoint& where, int32_t buttons) {
    const CMouseEventResult result = CSlider::onMouseMoved(where, buttons);
    placeLabel();
    return result;
}

CMouseEventResult CEQSlider::onMouseUp(const CPoint& where, int32_t buttons) {
    onMouseExited(where, buttons);
    CSlider::onMouseUp(where, buttons);  // ends the drag and its edit
    return kMouseEventHandled;
}

CMouseEventResult CEQSlider::onMouseEntered(const CPoint&, int32_t) {
    if (labelStyle_ == kLabelOnHover) label_->setDisplayFlags(kDisplayHoverOnly);
    return kMouseEventHandled;
}

CMouseEventResult CEQSlider::onMouseExited(const CPoint& where, int32_t) {
    if (labelStyle_ == kLabelOnHover && !size.pointInside(where) &&
        !label_->getViewSize().pointInside(where))
        label_->setDisplayFlags(kDisplayHoverOnly | kDisplayHiddenNow);
    return kMouseEventHandled;
}

bool CEQSlider::onWheel(const CPoint& where, float distance, int32_t buttons) {
    const bool taken = CSlider::onWheel(where, distance, buttons);
    placeLabel();
    return taken;
}

bool CEQSlider::attached(CView* parent) {
    CSlider::attached(parent);
    if (auto* container = dynamic_cast<CViewContainer*>(parent);
        container != nullptr && label_->getParentView() == nullptr) {
        label_->remember();  // the container takes this reference; the slider keeps its own
        if (!container->addView(label_)) label_->forget();
    }
    return true;
}

bool CEQSlider::removed(CView* parent) {
    if (auto* container = dynamic_cast<CViewContainer*>(label_->getParentView());
        container != nullptr && container->isChild(label_))
        container->removeView(label_, true);  // the container's reference; the slider keeps its own
    return CSlider::removed(parent);
}

bool CEQSlider::isTypeOf(const char* type) const {
    return (type != nullptr && std::strcmp(type, "CEQSlider") == 0) || CSlider::isTypeOf(type);
}

bool CEQHSlider::isTypeOf(const char* type) const {
    return (type != nullptr && std::strcmp(type, "CEQHSlider") == 0) || CEQSlider::isTypeOf(type);
}
