#include "platform/vstgui/CControls.h"

#include "platform/vstgui/CBitmap.h"
#include "platform/vstgui/CDrawContext.h"
#include "platform/vstgui/CFrame.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kTwoPi = 2.0f * kPi;

bool sameName(const char* a, const char* b) { return a != nullptr && std::strcmp(a, b) == 0; }

void retain(CBitmap* bitmap) {
    if (bitmap != nullptr) bitmap->remember();
}

void release(CBitmap*& bitmap) {
    if (bitmap != nullptr) bitmap->forget();
    bitmap = nullptr;
}

// Image number round(value x (count - 1)) of a value between min and max.
int32_t imageIndex(float value, float vmin, float vmax, int32_t count) {
    if (count <= 1 || !(vmax > vmin)) return 0;
    float n = (value - vmin) / (vmax - vmin);
    // Written as a negation so that NaN, which fails the comparison, becomes 0 and does not reach
    // the integer cast.
    if (!(n > 0.0f)) n = 0.0f;
    if (n > 1.0f) n = 1.0f;
    // Adding 0.5 before truncation rounds to the nearest image: 0.6 with 5 images gives 0.6 x 4 +
    // 0.5 = 2.9, so image 2.
    return static_cast<int32_t>(n * static_cast<float>(count - 1) + 0.5f);
}

void drawBackground(CBitmap* bitmap, CDrawContext* context, const CRect& rect, const CPoint& from,
                    bool transparent) {
    if (bitmap == nullptr || context == nullptr) return;
    if (transparent)
        bitmap->drawTransparent(context, rect, from);
    else
        bitmap->draw(context, rect, from);
}

}  // namespace

// ---- CKnob ----

CKnob::CKnob(const CRect& rect, CControlListener* l, int32_t t, CBitmap* background,
             CBitmap* handle, const CPoint& off)
    : CControl(rect, l, t, background), offset(off), pHandle(handle) {
    retain(pHandle);
    startAngle = 5.0f * kPi / 4.0f;
    rangeAngle = -3.0f * kPi / 2.0f;
}

CKnob::~CKnob() { release(pHandle); }

void CKnob::setStartAngle(float radians) {
    startAngle = radians;
    setDirty(true);
}

void CKnob::setRangeAngle(float radians) {
    rangeAngle = radians;
    setDirty(true);
}

void CKnob::setHandleBitmap(CBitmap* bitmap) {
    // The new bitmap is retained before the old one is released: if both are the same object, the
    // reverse order could drop its last reference.
    retain(bitmap);
    release(pHandle);
    pHandle = bitmap;
    setDirty(true);
}

void CKnob::draw(CDrawContext* context) {
    if (context != nullptr) {
        drawBackground(pBackground, context, size, offset, bTransparencyEnabled);
        drawHandle(context);
    }
    setDirty(false);
}

// Gives a point relative to the knob's top left corner; drawHandle adds the view's position. By
// default the middle value lies at 225 - 135 = 90 degrees, straight above the centre.
void CKnob::valueToPoint(CPoint& point) const {
    const float n = vmax > vmin ? (value - vmin) / (vmax - vmin) : 0.0f;
    const float alpha = startAngle + n * rangeAngle;
    const float cx = size.width() * 0.5f, cy = size.height() * 0.5f;
    const float radius = std::min(cx, cy) - static_cast<float>(inset);
    point.x = static_cast<CCoord>(std::floor(cx + std::cos(alpha) * radius + 0.5f));
    point.y = static_cast<CCoord>(std::floor(cy - std::sin(alpha) * radius + 0.5f));
}

// The reverse of valueToPoint for a point relative to the knob's corner. Only the angle counts,
// not the distance from the centre. With the default angles a point straight to the right is 225
// degrees along, which gives 225 / 270 = 0.83 of the value range.
float CKnob::valueFromPoint(const CPoint& point) const {
    const float cx = size.width() * 0.5f, cy = size.height() * 0.5f;
    float alpha = std::atan2(cy - static_cast<float>(point.y), static_cast<float>(point.x) - cx);
    // Distance along the knob's direction of travel from the start angle, in [0, 2 pi).
    float along = rangeAngle < 0 ? startAngle - alpha : alpha - startAngle;
    along = std::fmod(along, kTwoPi);
    if (along < 0) along += kTwoPi;
    // Beyond the span lies the dead zone, 90 degrees wide by default: 285 degrees along is 15 past
    // the end, less than half of it, so the maximum wins; 330 along gives the minimum.
    const float span = std::fabs(rangeAngle);
    float n = 0;
    if (span <= 0)
        n = 0;
    else if (along <= span)
        n = along / span;
    else
        n = along - span < (kTwoPi - span) * 0.5f ? 1.0f : 0.0f;  // the dead zone: the nearer end
    return vmin + n * (vmax - vmin);
}

void CKnob::drawHandle(CDrawContext* context) {
    CPoint where;
    valueToPoint(where);
    if (pHandle != nullptr) {
        const CCoord w = pHandle->getWidth(), h = pHandle->getHeight();
        CRect r(size.left + where.x - w / 2, size.top + where.y - h / 2, 0, 0);
        r.right = r.left + w;
        r.bottom = r.top + h;
        pHandle->drawTransparent(context, r);
        return;
    }
    // Without a handle bitmap a line from the centre marks the value. The shadow, one pixel right
    // and down, comes first so that the handle line covers it where they overlap.
    const CPoint centre(size.left + size.width() / 2, size.top + size.height() / 2);
    const CPoint tip(size.left + where.x, size.top + where.y);
    context->setLineWidth(1);
    context->setFrameColor(colorShadowHandle);
    context->moveTo(CPoint(centre.x + 1, centre.y + 1));
    context->lineTo(CPoint(tip.x + 1, tip.y + 1));
    context->setFrameColor(colorHandle);
    context->moveTo(centre);
    context->lineTo(tip);
}

CMouseEventResult CKnob::onMouseDown(const CPoint& where, int32_t buttons) {
    if (!bMouseEnabled || !(buttons & kLButton)) return kMouseEventNotHandled;
    // Opens the edit that onMouseUp closes. checkDefaultValue brackets its own inner edit, so on
    // that early return the outer one has to be ended here.
    beginEdit();
    if (checkDefaultValue(buttons)) {
        endEdit();
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    firstPoint = where;
    // Set apart from the press position so that the closing onMouseMoved call is not taken for a
    // repeat: in circular mode the press itself then sets the value.
    lastPoint = CPoint(-1, -1);
    modeLinear = false;
    entryValue = value;
    range = 200.0f;
    // Value change per pixel: with a range of 0 to 1 a full sweep takes 200 pixels, so one pixel
    // is 0.005.
    coef = (vmax - vmin) / range;
    oldButton = buttons;
    int32_t mode = kCircularMode;
    // Alt picks the mode opposite to the frame's: circular in a linear frame, linear otherwise.
    // Without a frame the knob counts as circular.
    const int32_t frameMode = getFrame() != nullptr ? getFrame()->getKnobMode() : kCircularMode;
    if (frameMode == kLinearMode) {
        if (!(buttons & kAlt)) mode = kLinearMode;
    } else if (buttons & kAlt) {
        mode = kLinearMode;
    }
    if (mode == kLinearMode) {
        if (buttons & kShift) range *= zoomFactor;
        // Here the closing onMouseMoved call does see a repeat and returns, so a linear press
        // leaves the value unchanged until the pointer moves.
        lastPoint = where;
        modeLinear = true;
        coef = (vmax - vmin) / range;
    } else {
        startValue = valueFromPoint(CPoint(where.x - size.left, where.y - size.top));
    }
    return onMouseMoved(where, buttons);
}

CMouseEventResult CKnob::onMouseMoved(const CPoint& where, int32_t buttons) {
    if (!(buttons & kLButton)) return kMouseEventNotHandled;
    if (where == lastPoint) return kMouseEventHandled;
    lastPoint = where;
    const float before = value;
    if (modeLinear) {
        const CCoord diff = (firstPoint.y - where.y) + (where.x - firstPoint.x);
        if (buttons != oldButton) {
            // The fine mode changed: keep the value where it is and go on at the new scale.
            range = 200.0f;
            if (buttons & kShift) range *= zoomFactor;
            const float coef2 = (vmax - vmin) / range;
            // Shifts the base so that the sum below gives the same value at either scale. With
            // diff 40, coef 0.005 and coef2 0.0005 the base rises by 0.18, and the remaining 40 x
            // 0.0005 = 0.02 makes up the same 0.2.
            entryValue += static_cast<float>(diff) * (coef - coef2);
            coef = coef2;
            oldButton = buttons;
        }
        value = entryValue + static_cast<float>(diff) * coef;
        bounceValue();
    } else {
        const float middle = (vmax - vmin) * 0.5f;
        value = valueFromPoint(CPoint(where.x - size.left, where.y - size.top));
        // A change of more than half the range since the last accepted value counts as crossing
        // the dead zone, so the value sticks to the end it came from: 0.9 followed by 0.1 gives
        // the maximum. startValue is left alone then, which holds the value there until the
        // pointer comes back.
        if (startValue - value > middle)
            value = vmax;
        else if (value - startValue > middle)
            value = vmin;
        else
            startValue = value;
    }
    // The listener hears only a change made by this move, while the redraw depends on the
    // difference from the value last drawn.
    if (value != before) valueChanged();
    if (isDirty()) invalid();
    return kMouseEventHandled;
}

CMouseEventResult CKnob::onMouseUp(const CPoint&, int32_t) {
    endEdit();
    return kMouseEventHandled;
}

bool CKnob::onWheel(const CPoint&, float distance, int32_t buttons) {
    return stepByWheel(distance, buttons);
}

bool CKnob::isTypeOf(const char* type) const {
    return sameName(type, "CKnob") || CControl::isTypeOf(type);
}

// ---- CAnimKnob ----

CAnimKnob::CAnimKnob(const CRect& rect, CControlListener* l, int32_t t, CBitmap* background,
                     const CPoint& off)
    : CKnob(rect, l, t, background, nullptr, off) {
    heightOfOneImage = rect.height();
    subPixmaps = background != nullptr && heightOfOneImage > 0
                         ? background->getHeight() / heightOfOneImage
                         : 0;
}

CAnimKnob::CAnimKnob(const CRect& rect, CControlListener* l, int32_t t, int32_t images,
                     CCoord imageHeight, CBitmap* background, const CPoint& off)
    : CKnob(rect, l, t, background, nullptr, off) {
    heightOfOneImage = imageHeight;
    subPixmaps = images;
}

void CAnimKnob::draw(CDrawContext* context) {
    if (context != nullptr && pBackground != nullptr) {
        int32_t index = imageIndex(value, vmin, vmax, subPixmaps);
        if (inverseBitmap && subPixmaps > 0) index = subPixmaps - 1 - index;
        drawBackground(pBackground, context, size,
                       CPoint(offset.x, offset.y + index * heightOfOneImage), bTransparencyEnabled);
    }
    setDirty(false);
}

bool CAnimKnob::isTypeOf(const char* type) const {
    return sameName(type, "CAnimKnob") || CKnob::isTypeOf(type);
}

// ---- CSlider ----

CSlider::CSlider(const CRect& rect, CControlListener* l, int32_t t, int32_t iMinPos,
                 int32_t iMaxPos, CBitmap* handle, CBitmap* background, const CPoint& off,
                 int32_t s)
    : CControl(rect, l, t, background), offset(off), pHandle(handle), style(s) {
    retain(pHandle);
    if (pHandle != nullptr) {
        widthOfSlider = pHandle->getWidth();
        heightOfSlider = pHandle->getHeight();
    }
    minPos = isHorizontal() ? iMinPos - rect.left : iMinPos - rect.top;
    rangeHandle = iMaxPos - iMinPos;
}

CSlider::CSlider(const CRect& rect, CControlListener* l, int32_t t, const CPoint& handleOffset,
                 int32_t range, CBitmap* handle, CBitmap* background, const CPoint& off, int32_t s)
    : CControl(rect, l, t, background), offset(off), offsetHandle(handleOffset), pHandle(handle),
      style(s) {
    retain(pHandle);
    if (pHandle != nullptr) {
        widthOfSlider = pHandle->getWidth();
        heightOfSlider = pHandle->getHeight();
    }
    minPos = isHorizontal() ? handleOffset.x : handleOffset.y;
    rangeHandle = range - (isHorizontal() ? widthOfSlider : heightOfSlider);
}

CSlider::~CSlider() { release(pHandle); }

void CSlider::setHandle(CBitmap* handle) {
    retain(handle);
    release(pHandle);
    pHandle = handle;
    // Only the size is taken over: the travel set by the constructor stays, and a null handle
    // keeps the previous size.
    if (pHandle != nullptr) {
        widthOfSlider = pHandle->getWidth();
        heightOfSlider = pHandle->getHeight();
    }
    setDirty(true);
}

float CSlider::normalizedValue() const {
    return vmax > vmin ? (value - vmin) / (vmax - vmin) : 0.0f;
}

CRect CSlider::getHandleRect() const {
    // The handle stays on its travel whatever the value: out of range at the nearer end, no
    // number at the start.
    float n = normalizedValue();
    n = n > 0.0f ? std::min(n, 1.0f) : 0.0f;
    if (isInverted()) n = 1.0f - n;
    const auto along = static_cast<CCoord>(minPos + n * static_cast<float>(rangeHandle));
    CRect r;
    if (isHorizontal()) {
        r.left = size.left + along;
        r.top = size.top + offsetHandle.y;
    } else {
        r.left = size.left + offsetHandle.x;
        r.top = size.top + along;
    }
    r.right = r.left + widthOfSlider;
    r.bottom = r.top + heightOfSlider;
    return r;
}

void CSlider::draw(CDrawContext* context) {
    if (context != nullptr) {
        drawBackground(pBackground, context, size, offset, bTransparencyEnabled);
        if (pHandle != nullptr) {
            const CRect r = getHandleRect();
            if (bDrawTransparentEnabled)
                pHandle->drawTransparent(context, r);
            else
                pHandle->draw(context, r);
        }
    }
    setDirty(false);
}

CMouseEventResult CSlider::onMouseDown(const CPoint& where, int32_t buttons) {
    dragging = false;
    if (!bMouseEnabled || !(buttons & kLButton)) return kMouseEventNotHandled;
    const CRect handleRect = getHandleRect();
    if (!bFreeClick && !where.isInside(handleRect))
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    if (checkDefaultValue(buttons)) return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    delta = (isHorizontal() ? size.left : size.top) + minPos;
    if (!bFreeClick)
        delta += isHorizontal() ? where.x - handleRect.left : where.y - handleRect.top;
    else
        delta += (isHorizontal() ? widthOfSlider : heightOfSlider) / 2 - 1;
    oldVal = normalizedValue();
    oldButton = buttons;
    dragging = true;
    beginEdit();
    if (buttons & kShift) return kMouseEventHandled;
    return onMouseMoved(where, buttons);
}

CMouseEventResult CSlider::onMouseMoved(const CPoint& where, int32_t buttons) {
    if (!dragging) return kMouseEventNotHandled;
    if (!(buttons & kLButton)) return kMouseEventHandled;
    if (oldButton != buttons && (buttons & kShift)) {
        oldVal = normalizedValue();
        oldButton = buttons;
    } else if (!(buttons & kShift)) {
        oldVal = normalizedValue();
    }
    const CCoord position = isHorizontal() ? where.x : where.y;
    float n = rangeHandle > 0
                      ? static_cast<float>(position - delta) / static_cast<float>(rangeHandle)
                      : 0.0f;
    if (isInverted()) n = 1.0f - n;
    if (buttons & kShift) n = oldVal + (n - oldVal) / zoomFactor;
    value = vmin + n * (vmax - vmin);
    bounceValue();
    if (isDirty()) {
        valueChanged();
        invalid();
    }
    return kMouseEventHandled;
}

CMouseEventResult CSlider::onMouseUp(const CPoint&, int32_t) {
    // Ends only an edit that a press on this slider opened, which keeps begin and end paired.
    if (!dragging) return kMouseEventNotHandled;
    dragging = false;
    endEdit();
    return kMouseEventHandled;
}

bool CSlider::onWheel(const CPoint&, float distance, int32_t buttons) {
    return stepByWheel(distance, buttons);
}

bool CSlider::isTypeOf(const char* type) const {
    return sameName(type, "CSlider") || CControl::isTypeOf(type);
}

CVerticalSlider::CVerticalSlider(const CRect& rect, CControlListener* l, int32_t t, int32_t iMinPos,
                                 int32_t iMaxPos, CBitmap* handle, CBitmap* background,
                                 const CPoint& off, int32_t s)
    : CSlider(rect, l, t, iMinPos, iMaxPos, handle, background, off, s | kVertical) {}

CVerticalSlider::CVerticalSlider(const CRect& rect, CControlListener* l, int32_t t,
                                 const CPoint& handleOffset, int32_t range, CBitmap* handle,
                                 CBitmap* background, const CPoint& off, int32_t s)
    : CSlider(rect, l, t, handleOffset, range, handle, background, off, s | kVertical) {}

CHorizontalSlider::CHorizontalSlider(const CRect& rect, CControlListener* l, int32_t t,
                                     int32_t iMinPos, int32_t iMaxPos, CBitmap* handle,
                                     CBitmap* background, const CPoint& off, int32_t s)
    : CSlider(rect, l, t, iMinPos, iMaxPos, handle, background, off, s | kHorizontal) {}

CHorizontalSlider::CHorizontalSlider(const CRect& rect, CControlListener* l, int32_t t,
                                     const CPoint& handleOffset, int32_t range, CBitmap* handle,
                                     CBitmap* background, const CPoint& off, int32_t s)
    : CSlider(rect, l, t, handleOffset, range, handle, background, off, s | kHorizontal) {}

// ---- CPressButton, CKickButton, CMovieButton ----

CPressButton::CPressButton(const CRect& rect, CControlListener* l, int32_t t, CCoord imageHeight,
                           CBitmap* background, const CPoint& off)
    : CControl(rect, l, t, background), offset(off) {
    heightOfOneImage = imageHeight;
    subPixmaps = 2;
}

void CPressButton::draw(CDrawContext* context) {
    const CCoord y = value == vmax ? heightOfOneImage : 0;
    drawBackground(pBackground, context, size, CPoint(offset.x, offset.y + y),
                   bTransparencyEnabled);
    setDirty(false);
}

CMouseEventResult CPressButton::onMouseDown(const CPoint& where, int32_t buttons) {
    if (!bMouseEnabled || !(buttons & kLButton)) return kMouseEventNotHandled;
    fEntryState = value;
    beginEdit();
    return onMouseMoved(where, buttons);
}

CMouseEventResult CPressButton::onMouseMoved(const CPoint& where, int32_t buttons) {
    if (buttons & kLButton) {
        // Inside the view the value is the opposite of the entry state, outside it is the entry
        // state again. The listener is not told here; the derived classes do that on release.
        value = where.isInside(size) ? (fEntryState == vmax ? vmin : vmax) : fEntryState;
        if (isDirty()) invalid();
    }
    return kMouseEventHandled;
}

CKickButton::CKickButton(const CRect& rect, CControlListener* l, int32_t t, CBitmap* background,
                         const CPoint& off)
    : CPressButton(rect, l, t, rect.height(), background, off) {}

CKickButton::CKickButton(const CRect& rect, CControlListener* l, int32_t t, CCoord imageHeight,
                         CBitmap* background, const CPoint& off)
    : CPressButton(rect, l, t, imageHeight, background, off) {}

CMouseEventResult CKickButton::onMouseUp(const CPoint&, int32_t) {
    // Released inside after starting at the minimum, the listener hears the maximum and then the
    // minimum, as a pulse; released outside, only the minimum. The value ends at the minimum, so
    // the button does not latch.
    if (value > vmin) valueChanged();
    value = vmin;
    valueChanged();
    if (isDirty()) invalid();
    endEdit();
    return kMouseEventHandled;
}

bool CKickButton::isTypeOf(const char* type) const {
    return sameName(type, "CKickButton") || CControl::isTypeOf(type);
}

CMovieButton::CMovieButton(const CRect& rect, CControlListener* l, int32_t t, CBitmap* background,
                           const CPoint& off)
    : CPressButton(rect, l, t, rect.height(), background, off) {}

CMovieButton::CMovieButton(const CRect& rect, CControlListener* l, int32_t t, CCoord imageHeight,
                           CBitmap* background, const CPoint& off)
    : CPressButton(rect, l, t, imageHeight, background, off) {}

void CMovieButton::draw(CDrawContext* context) {
    CPressButton::draw(context);
    buttonState = value;
}

CMouseEventResult CMovieButton::onMouseUp(const CPoint&, int32_t) {
    // The value stays as the last move left it. Released outside, it is back at the entry state
    // and the listener hears no change, though the edit must be closed all the same.
    if (value != fEntryState) {
        valueChanged();
        if (isDirty()) invalid();
    }
    endEdit();
    return kMouseEventHandled;
}

bool CMovieButton::isTypeOf(const char* type) const {
    return sameName(type, "CMovieButton") || CControl::isTypeOf(type);
}

// ---- COnOffButton ----

COnOffButton::COnOffButton(const CRect& rect, CControlListener* l, int32_t t, CBitmap* background,
                           int32_t s)
    : CControl(rect, l, t, background), style(s) {}

void COnOffButton::draw(CDrawContext* context) {
    if (pBackground != nullptr) {
        const CCoord y = value == vmax ? pBackground->getHeight() / 2 : 0;
        drawBackground(pBackground, context, size, CPoint(0, y), bTransparencyEnabled);
    }
    setDirty(false);
}

CMouseEventResult COnOffButton::onMouseDown(const CPoint&, int32_t buttons) {
    if (!bMouseEnabled || !(buttons & kLButton)) return kMouseEventNotHandled;
    // Switches on the press, so the whole edit happens here and no release is awaited. A value
    // between the ends goes to the maximum.
    value = value == vmax ? vmin : vmax;
    // The style chooses whether the listener hears the change before or after the redraw request;
    // with both bits it hears it twice, with neither not at all.
    if (style & kPreListenerUpdate) {
        beginEdit();
        valueChanged();
        endEdit();
    }
    invalid();
    if (style & kPostListenerUpdate) {
        beginEdit();
        valueChanged();
        endEdit();
    }
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

bool COnOffButton::isTypeOf(const char* type) const {
    return sameName(type, "COnOffButton") || CControl::isTypeOf(type);
}

// ---- CMovieBitmap, CAutoAnimation ----

CMovieBitmap::CMovieBitmap(const CRect& rect, CControlListener* l, int32_t t, CBitmap* background,
                           const CPoint& off)
    : CControl(rect, l, t, background), offset(off) {
    heightOfOneImage = rect.height();
    subPixmaps = background != nullptr && heightOfOneImage > 0
                         ? background->getHeight() / heightOfOneImage
                         : 0;
}

CMovieBitmap::CMovieBitmap(const CRect& rect, CControlListener* l, int32_t t, int32_t images,
                           CCoord imageHeight, CBitmap* background, const CPoint& off)
    : CControl(rect, l, t, background), offset(off) {
    heightOfOneImage = imageHeight;
    subPixmaps = images;
}

void CMovieBitmap::draw(CDrawContext* context) {
    const int32_t index = imageIndex(value, vmin, vmax, subPixmaps);
    drawBackground(pBackground, context, size,
                   CPoint(offset.x, offset.y + index * heightOfOneImage), bTransparencyEnabled);
    setDirty(false);
}

bool CMovieBitmap::isTypeOf(const char* type) const {
    return sameName(type, "CMovieBitmap") || CControl::isTypeOf(type);
}

bool CAutoAnimation::isTypeOf(const char* type) const {
    return sameName(type, "CAutoAnimation") || CMovieBitmap::isTypeOf(type);
}

// ---- switches ----

CVerticalSwitch::CVerticalSwitch(const CRect& rect, CControlListener* l, int32_t t,
                                 CBitmap* background, const CPoint& off)
    : CMovieBitmap(rect, l, t, background, off), maxPositions(subPixmaps) {}

CVerticalSwitch::CVerticalSwitch(const CRect& rect, CControlListener* l, int32_t t, int32_t images,
                                 CCoord imageHeight, int32_t positions, CBitmap* background,
                                 const CPoint& off)
    : CMovieBitmap(rect, l, t, images, imageHeight, background, off), maxPositions(positions) {}

bool CVerticalSwitch::isTypeOf(const char* type) const {
    return sameName(type, "CVerticalSwitch") || CControl::isTypeOf(type);
}

CHorizontalSwitch::CHorizontalSwitch(const CRect& rect, CControlListener* l, int32_t t,
                                     CBitmap* background, const CPoint& off)
    : CMovieBitmap(rect, l, t, 0, rect.height(), background, off), sideBySide(true) {
    subPixmaps =
            background != nullptr && rect.width() > 0 ? background->getWidth() / rect.width() : 0;
    maxPositions = subPixmaps;
}

CHorizontalSwitch::CHorizontalSwitch(const CRect& rect, CControlListener* l, int32_t t,
                                     int32_t images, CCoord imageHeight, int32_t positions,
                                     CBitmap* background, const CPoint& off)
    : CMovieBitmap(rect, l, t, images, imageHeight, background, off), maxPositions(positions) {}

void CHorizontalSwitch::draw(CDrawContext* context) {
    if (!sideBySide) {
        CMovieBitmap::draw(context);
        return;
    }
    // The source moves sideways: with 3 images the value 0.5 gives 0.5 x 2 + 0.5 = 1.5, so image
    // 1, one view width in.
    const int32_t index = imageIndex(value, vmin, vmax, subPixmaps);
    drawBackground(pBackground, context, size, CPoint(offset.x + index * size.width(), offset.y),
                   bTransparencyEnabled);
    setDirty(false);
}

bool CHorizontalSwitch::isTypeOf(const char* type) const {
    return sameName(type, "CHorizontalSwitch") || CControl::isTypeOf(type);
}

CRockerSwitch::CRockerSwitch(const CRect& rect, CControlListener* l, int32_t t, CBitmap* background,
                             const CPoint& off, int32_t s)
    : CRockerSwitch(rect, l, t, rect.height(), background, off, s) {}

CRockerSwitch::CRockerSwitch(const CRect& rect, CControlListener* l, int32_t t, CCoord imageHeight,
                             CBitmap* background, const CPoint& off, int32_t s)
    : CControl(rect, l, t, background), offset(off), style(s) {
    heightOfOneImage = imageHeight;
    subPixmaps = 3;
    // Replaces the 0 to 1 range of CControl: the rest position is 0, midway between the ends.
    vmin = -1.0f;
    vmax = 1.0f;
    value = 0.0f;
    defaultValue = 0.0f;
}

void CRockerSwitch::draw(CDrawContext* context) {
    const CCoord y = value == vmax ? 0 : value == vmin ? 2 * heightOfOneImage : heightOfOneImage;
    drawBackground(pBackground, context, size, CPoint(offset.x, offset.y + y),
                   bTransparencyEnabled);
    setDirty(false);
}

bool CRockerSwitch::isTypeOf(const char* type) const {
    return sameName(type, "CRockerSwitch") || CControl::isTypeOf(type);
}

// ---- CSplashScreen ----

CSplashScreen::CSplashScreen(const CRect& rect, CControlListener* l, int32_t t, CBitmap* background,
                             const CRect& display, const CPoint& off)
    : CControl(rect, l, t, background), toDisplay(display), offset(off) {}

void CSplashScreen::draw(CDrawContext* context) {
    if (value != 0.0f)
        drawBackground(pBackground, context, toDisplay, offset, bTransparencyEnabled);
    setDirty(false);
}

bool CSplashScreen::isTypeOf(const char* type) const {
    return sameName(type, "CSplashScreen") || CControl::isTypeOf(type);
}

// ---- CVuMeter ----

CVuMeter::CVuMeter(const CRect& rect, CBitmap* on, CBitmap* off, int32_t leds, int32_t s)
    : CControl(rect, nullptr, 0, nullptr), onBitmap(on), offBitmap(off), nbLed(leds), style(s) {
    retain(onBitmap);
    retain(offBitmap);
}

CVuMeter::~CVuMeter() {
    release(onBitmap);
    release(offBitmap);
}

void CVuMeter::draw(CDrawContext* context) {
    if (context != nullptr) {
        float n = vmax > vmin ? (value - vmin) / (vmax - vmin) : 0.0f;
        if (!(n > 0.0f)) n = 0.0f;
        if (n > 1.0f) n = 1.0f;
        if (nbLed > 0)
            n = std::floor(n * static_cast<float>(nbLed) + 0.5f) / static_cast<float>(nbLed);
        drawBackground(offBitmap, context, size, CPoint(0, 0), bTransparencyEnabled);
        CRect lit(size);
        CPoint from(0, 0);
        if (style & kHorizontal) {
            lit.right = lit.left + static_cast<CCoord>(n * static_cast<float>(size.width()));
        } else {
            lit.top = lit.bottom - static_cast<CCoord>(n * static_cast<float>(size.height()));
            from.y = lit.top - size.top;
        }
        if (!lit.isEmpty()) {
            CRect clip;
            context->getClipRect(clip);
            CRect inner(lit);
            inner.bound(clip);
            context->setClipRect(inner);
            drawBackground(onBitmap, context, lit, from, bTransparencyEnabled);
            context->setClipRect(clip);
        }
    }
    setDirty(false);
}

bool CVuMeter::isTypeOf(const char* type) const {
    return sameName(type, "CVuMeter") || CControl::isTypeOf(type);
}
