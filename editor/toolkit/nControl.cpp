#include "editor/toolkit/nControl.h"

#include "platform/vstgui/CDrawContext.h"

#include <cstring>

nControl::nControl(const CRect& size, CControlListener* listener, int32_t tag)
    : CControl(size, listener, tag, nullptr), rect(size), width(size.width()),
      height(size.height()) {
    stride = width * 4;
    backgroundCopy.reset(new CDIB(width, height));
    drawBuffer.reset(new CDIB(width, height));
    if (backgroundCopy->pixels != nullptr)
        std::memset(backgroundCopy->pixels, 0,
                    static_cast<size_t>(backgroundCopy->stride) * height);
}

bool fitControlBuffers(BitmapRef<CDIB>& drawBuffer, BitmapRef<CDIB>& backgroundCopy, int32_t width,
                       int32_t height, int32_t& stride) {
    if (drawBuffer && backgroundCopy && drawBuffer->getWidth() == width &&
        drawBuffer->getHeight() == height && backgroundCopy->getWidth() == width &&
        backgroundCopy->getHeight() == height)
        return false;
    backgroundCopy.reset(new CDIB(width, height));
    drawBuffer.reset(new CDIB(width, height));
    stride = drawBuffer->stride;
    return true;
}

void CHighlightControl::setHighlight(bool on, const CColor& colour) {
    highlightOn = on;
    highlightColour = colour;
}

void CHighlightControl::setInnerHighlight(bool on, const CColor& colour) {
    innerHighlightOn = on;
    innerHighlightColour = colour;
}

namespace {

// The closed outline through (l, t), (r, t), (r, b), (l, b): each segment covers its start
// pixel and stops before its end, so the four cover exactly the border of that rectangle.
void outline(CDrawContext* context, CCoord l, CCoord t, CCoord r, CCoord b) {
    context->moveTo(CPoint(l, t));
    context->lineTo(CPoint(r, t));
    context->lineTo(CPoint(r, b));
    context->lineTo(CPoint(l, b));
    context->lineTo(CPoint(l, t));
}

}  // namespace

// The context applies its own drawing origin to the points it is given.
void CHighlightControl::drawHighlight(CDrawContext* context, CCoord l, CCoord t, CCoord r,
                                      CCoord b) {
    if (context == nullptr || (!highlightOn && !innerHighlightOn)) return;
    const CCoord lineWidth = context->getLineWidth();
    context->setLineWidth(1);
    if (highlightOn) {
        context->setFrameColor(highlightColour);
        outline(context, l, t, r - 2, b - 2);
    }
    if (innerHighlightOn) {
        context->setFrameColor(innerHighlightColour);
        outline(context, l, t, r - 2, b - 2);
        outline(context, l + 1, t + 1, r - 3, b - 3);
    }
    context->setLineWidth(lineWidth);
}

nControlMouse::~nControlMouse() {
    if (!pointerHidden) return;
    win::SetCursorPos(savedPosition.x, savedPosition.y);
    win::ShowCursor(true);
    pointerHidden = false;
}

void nControlMouse::showPointer(bool show, bool withPosition) {
    if (show) {
        // Without this check a second show would raise the system's count once too often.
        if (!pointerHidden) return;  // shown already
        if (withPosition) restorePointerPosition();
        showCursor(true);
        pointerHidden = false;
        return;
    }
    if (!hideMouse || pointerHidden) return;
    if (withPosition) savePointerPosition();
    showCursor(false);
    pointerHidden = true;
}

void nControlMouse::savePointerPosition() {
    win::POINT p;
    // If the query fails, the earlier saved position stays.
    if (win::GetCursorPos(&p)) savedPosition = p;
}

void nControlMouse::restorePointerPosition() {
    win::SetCursorPos(savedPosition.x, savedPosition.y);
}

void nControlMouse::showCursor(bool show) { win::ShowCursor(show); }
