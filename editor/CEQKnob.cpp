#include "editor/CEQKnob.h"

#include "editor/toolkit/Rasterizer.h"
#include "platform/vstgui/CDrawContext.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace {

float unitValue(float v) { return v > 0.0f ? std::min(v, 1.0f) : 0.0f; }  // NaN gives 0

// Ring ends closer than this (in turns) draw no ring; the value end stops this short of the
// pointer.
constexpr float kRingGap = 0.035f;
constexpr float kRingMinimum = 0.01f;

}  // namespace

int32_t knobFrameOf(float value) {
    auto frame = static_cast<int32_t>((unitValue(value) - 0.5f) * 270.0f);  // toward zero
    if (frame < 0) frame += kKnobFrameCount;
    return frame;
}

CEQKnob::CEQKnob(CControlListener* listener, const CRect& rect, int32_t tag, CDIB* filmStrip)
    : CKnob(rect, listener, tag, nullptr, nullptr, CPoint(0, 0)), width_(rect.width()),
      height_(rect.height()), filmStrip_(filmStrip) {
    setZoomFactor(kKnobZoomFactor);
    fitControlBuffers(drawBuffer_, backgroundCopy_, width_, height_, stride_);
}

void CEQKnob::fitBuffers() {
    width_ = size.width();
    height_ = size.height();
    fitControlBuffers(drawBuffer_, backgroundCopy_, width_, height_, stride_);
}

void CEQKnob::setDisabled(bool disabled) {
    disabled_ = disabled;
    setDirty(true);
}

void CEQKnob::setModulationValue(float v) {
    v = unitValue(v);
    if (v == modulationValue_) return;
    modulationValue_ = v;
    setDirty(true);
}

void CEQKnob::drawRing() {
    const float r = 0.35f * static_cast<float>(std::min(width_, height_));
    const int32_t cx = width_ / 2;
    const int32_t cy = height_ / 2;
    const float a1 = 0.75f * modulationValue_ + 0.125f;
    float a2 = 0.75f * unitValue(value) + 0.125f;
    if (std::fabs(a2 - a1) < kRingGap) return;
    a2 = a1 < a2 ? a2 - kRingGap : a2 + kRingGap;
    const float hi = std::max(a1, a2);
    const float lo = std::min(a1, a2);
    if (!(hi - lo > kRingMinimum)) return;
    // Turns run clockwise from straight down: 0.125 at the lower left, 0.5 straight up and
    // 0.875 at the lower right, as the frames do.
    PointF points[18];
    const auto at = [&](int i, float radius) {
        const float t =
                (hi + static_cast<float>(i) * (lo - hi) / 8.0f) * 2.0f * std::numbers::pi_v<float>;
        return PointF{static_cast<float>(cx) - std::sin(t) * radius,
                      static_cast<float>(cy - 1) + std::cos(t) * radius};
    };
    for (int i = 0; i <= 8; ++i) points[i] = at(i, r + 2.0f);
    for (int i = 8; i >= 0; --i) points[9 + (8 - i)] = at(i, r - 4.0f);
    fillPolygonAA(drawBuffer_->buffer(), points, 18, 1.0f);
}

void CEQKnob::draw(CDrawContext* context) {
    copyDIBRect(0, 0, width_, height_, 0, 0, drawBuffer_, backgroundCopy_);
    const int32_t frame = disabled_ ? 0 : knobFrameOf(value);
    // The frame's area of the strip, clipped to the strip; a missing strip draws no knob.
    blendDIB(pixelsOf(filmStrip_), drawBuffer_->buffer(), 0, 0, width_, height_, 0,
             kKnobFrameHeight * frame);
    drawRing();
    if (context != nullptr) {
        drawBuffer_->draw(context, size);
        drawHighlight(context, size.left, size.top, size.right, size.bottom);
    }
    setDirty(false);
}

CMouseEventResult CEQKnob::onMouseDown(const CPoint& where, int32_t buttons) {
    if (disabled_) return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    if ((buttons & kDoubleClick) || ((buttons & kLButton) && (buttons & kAlt))) {
        checkDefaultValue(kLButton | kControl);
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    if (buttons & kRButton) buttons |= kLButton | kShift;  // the fine drag
    const CMouseEventResult result = CKnob::onMouseDown(where, buttons);
    if (result == kMouseEventHandled) showPointer(false, true);
    return result;
}

CMouseEventResult CEQKnob::onMouseMoved(const CPoint& where, int32_t buttons) {
    if (buttons & kRButton) buttons |= kLButton | kShift;
    return CKnob::onMouseMoved(where, buttons);
}

CMouseEventResult CEQKnob::onMouseUp(const CPoint&, int32_t) {
    showPointer(true, true);
    endEdit();
    return kMouseEventHandled;
}

CMouseEventResult CEQKnob::onMouseEntered(const CPoint&, int32_t) { return kMouseEventHandled; }
CMouseEventResult CEQKnob::onMouseExited(const CPoint&, int32_t) { return kMouseEventHandled; }

bool CEQKnob::onWheel(const CPoint& where, float distance, int32_t buttons) {
    if (!bMouseEnabled || !where.isInside(size)) return false;
    const float speed = (buttons & kShift) ? 0.1f : 1.0f;
    value += wheelInc * distance * speed * 0.01f;
    bounceValue();
    if (isDirty() && getListener() != nullptr) {
        beginEdit();
        getListener()->valueChanged(this);
        endEdit();
    }
    return true;
}

void CEQKnob::looseFocus() { showPointer(true, true); }

bool CEQKnob::attached(CView* parent) {
    CKnob::attached(parent);
    fitBuffers();
    copyParentBackground(this, backgroundCopy_);
    return true;
}

bool CEQKnob::isTypeOf(const char* type) const {
    return (type != nullptr && std::strcmp(type, "CEQKnob") == 0) || CKnob::isTypeOf(type);
}
