#include "platform/vstgui/CFrame.h"

#include "platform/vstgui/PngCodec.h"
#include "platform/win/KeyState.h"

#include <cstring>

namespace {

// A function-local static is built on first use, so the list exists however early the first frame
// is constructed.
std::vector<CFrame*>& frames() {
    static std::vector<CFrame*> list;
    return list;
}

}  // namespace

const std::vector<CFrame*>& CFrame::liveFrames() { return frames(); }

CFrame::CFrame(const CRect& rect, void* systemWindow, VSTGUIEditorInterface* editor)
    : CViewContainer(CRect(0, 0, rect.width(), rect.height()), this), pSystemWindow(systemWindow),
      pEditor(editor) {
    pParentFrame = this;
    bIsAttached = true;
    allocateSurface();
    frames().push_back(this);
    if (systemWindow != nullptr && getWindowSystem() != nullptr)
        pWindow = getWindowSystem()->openFrameWindow(*this, systemWindow);
}

CFrame::~CFrame() {
    pWindow.reset();
    std::erase(frames(), this);
    pFocusView = nullptr;
    pModalView = nullptr;
    pMouseOverView = nullptr;
    removeAll(true);
}

void CFrame::allocateSurface() {
    CCoord w = std::max<CCoord>(0, size.width()), h = std::max<CCoord>(0, size.height());
    if (w > kMaxPngSide || h > kMaxPngSide || int64_t{w} * h > kMaxPngPixels)
        w = h = 0;  // refused: no surface
    surfaceMemory.assign(static_cast<size_t>(w) * h * 4, 0);
    surface = CDrawSurface{surfaceMemory.empty() ? nullptr : surfaceMemory.data(), w, h, w * 4};
    needsFullRedraw = true;
    paintedArea = CRect(0, 0, w, h);
}

// ---- input ----

int32_t CFrame::getCurrentButtons() {
    // GetAsyncKeyState reports the physical buttons, so the user's swap setting has to be applied
    // here. A negative result means the key is down now.
    const bool swapped = win::GetSystemMetrics(win::SM_SWAPBUTTON) != 0;
    int32_t buttons = 0;
    if (win::GetAsyncKeyState(win::VK_LBUTTON) < 0) buttons |= swapped ? kRButton : kLButton;
    if (win::GetAsyncKeyState(win::VK_RBUTTON) < 0) buttons |= swapped ? kLButton : kRButton;
    if (win::GetAsyncKeyState(win::VK_MBUTTON) < 0) buttons |= kMButton;
    if (win::GetAsyncKeyState(win::VK_SHIFT) < 0) buttons |= kShift;
    if (win::GetAsyncKeyState(win::VK_CONTROL) < 0) buttons |= kControl;
    if (win::GetAsyncKeyState(win::VK_MENU) < 0) buttons |= kAlt;
    return buttons;
}

CMouseEventResult CFrame::dispatchMouseDown(const CPoint& where, int32_t buttons) {
    tracking = false;
    mouseDownView = nullptr;
    remember();
    const CMouseEventResult result = onMouseDown(where, buttons);
    // Only kMouseEventHandled starts a capture; a view that answers that it needs no move or up
    // events gets none. The reference taken above keeps the frame alive for this write if the
    // handler releases it.
    tracking = result == kMouseEventHandled;
    forget();
    return result;
}

CMouseEventResult CFrame::dispatchMouseMoved(const CPoint& where, int32_t buttons) {
    remember();
    updateMouseOver(where, buttons);
    CMouseEventResult result = kMouseEventNotHandled;
    // tracking is read after the enter and exit calls, since one of them may have removed the
    // pressed view and so ended the capture.
    if (tracking) result = onMouseMoved(where, buttons);
    forget();
    return result;
}

CMouseEventResult CFrame::dispatchMouseUp(const CPoint& where, int32_t buttons) {
    if (!tracking) return kMouseEventNotHandled;
    // Cleared before the handler runs, so code called from it already sees the capture as over.
    tracking = false;
    remember();
    const CMouseEventResult result = onMouseUp(where, buttons);
    mouseDownView = nullptr;
    forget();
    return result;
}

void CFrame::dispatchMouseLeft(int32_t buttons) {
    CView* old = pMouseOverView;
    pMouseOverView = nullptr;
    if (old != nullptr) old->onMouseExited(old->frameToParent(CPoint(-1, -1)), buttons);
}

bool CFrame::dispatchWheel(const CPoint& where, int32_t wheelDelta, int32_t buttons) {
    // A delta of 100 gives distance 0 and -300 gives -2; a zero distance is still passed on.
    const float distance = static_cast<float>(wheelDelta / 120);
    return onWheel(where, kMouseWheelAxisY, distance, buttons);
}

void CFrame::updateMouseOver(const CPoint& where, int32_t buttons) {
    CView* over = nullptr;
    if (pModalView != nullptr) {
        const CPoint p = pModalView->frameToParent(where);
        if (pModalView->isVisible() && pModalView->hitTest(p, buttons)) {
            over = pModalView;
            if (over->isContainer()) {
                CView* inner = static_cast<CViewContainer*>(over)->getViewAt(p, true);
                if (inner != nullptr) over = inner;
            }
        }
    } else {
        over = getViewAt(where, true);
    }
    if (over == pMouseOverView) return;
    CView* old = pMouseOverView;
    pMouseOverView = over;
    if (old != nullptr) old->onMouseExited(old->frameToParent(where), buttons);
    if (over != nullptr && over == pMouseOverView)
        over->onMouseEntered(over->frameToParent(where), buttons);
}

CMouseEventResult CFrame::onMouseDown(const CPoint& where, int32_t buttons) {
    if (pModalView != nullptr) {
        const CPoint p = pModalView->frameToParent(where);
        if (!pModalView->isVisible() || !pModalView->hitTest(p, buttons))
            return kMouseEventNotHandled;
        const CMouseEventResult result = pModalView->onMouseDown(p, buttons);
        if (result == kMouseEventHandled) mouseDownView = pModalView;
        return result;
    }
    return CViewContainer::onMouseDown(where, buttons);
}

CMouseEventResult CFrame::onMouseUp(const CPoint& where, int32_t buttons) {
    if (mouseDownView != nullptr && mouseDownView == pModalView) {
        CView* view = mouseDownView;
        // Cleared before the call, so the view's handler no longer finds itself recorded as
        // pressed.
        mouseDownView = nullptr;
        return view->onMouseUp(view->frameToParent(where), buttons);
    }
    return CViewContainer::onMouseUp(where, buttons);
}

CMouseEventResult CFrame::onMouseMoved(const CPoint& where, int32_t buttons) {
    if (mouseDownView != nullptr && mouseDownView == pModalView)
        return mouseDownView->onMouseMoved(mouseDownView->frameToParent(where), buttons);
    return CViewContainer::onMouseMoved(where, buttons);
}

bool CFrame::onWheel(const CPoint& where, CMouseWheelAxis axis, float distance, int32_t buttons) {
    if (tracking) return false;
    // The modal view gets the wheel wherever the pointer is; there is no hit test.
    CView* target = pModalView != nullptr ? pModalView : getViewAt(where, false);
    if (target == nullptr) return false;
    return target->onWheel(target->frameToParent(where), axis, distance, buttons);
}

int32_t CFrame::onKeyDown(VstKeyCode& keyCode) {
    int32_t result = -1;
    if (pFocusView != nullptr) result = pFocusView->onKeyDown(keyCode);
    // -1 means the key was not used; any other answer from the focus view keeps it from the modal
    // view.
    if (result == -1 && pModalView != nullptr) result = pModalView->onKeyDown(keyCode);
    return result;
}

int32_t CFrame::onKeyUp(VstKeyCode& keyCode) {
    int32_t result = -1;
    if (pFocusView != nullptr) result = pFocusView->onKeyUp(keyCode);
    if (result == -1 && pModalView != nullptr) result = pModalView->onKeyUp(keyCode);
    return result;
}

// ---- drawing ----

void CFrame::paint(const CRect& rect) {
    CRect area(rect);
    area.bound(CRect(0, 0, surface.width, surface.height));
    if (area.isEmpty() || surface.pixels == nullptr) return;
    const bool wasDrawing = drawing;
    drawing = true;
    CDrawContext context(surface);
    context.setClipRect(area);
    CViewContainer::drawRect(&context, area);
    ++paintCount;
    paintedArea.unite(area);
    drawing = wasDrawing;
    if (pWindow && !wasDrawing) pWindow->present(surface, area);
}

bool CFrame::idle() {
    if (drawing) return false;
    std::vector<CRect> rects;
    // The queue is emptied first, so areas scheduled during this painting wait for the next idle.
    rects.swap(scheduled);
    if (needsFullRedraw || isDirty()) {
        needsFullRedraw = false;
        rects.assign(1, size);
    } else {
        collectDirtyRects(CPoint(0, 0), rects);
    }
    if (rects.empty()) return false;
    remember();
    // 16 areas are painted one by one, while 17 are merged into one rectangle around them all.
    if (rects.size() > 16) {
        CRect all;
        for (const CRect& r : rects) all.unite(r);
        rects.assign(1, all);
    }
    for (const CRect& r : rects) paint(r);
    setDirty(false);
    forget();
    return true;
}

CRect CFrame::takePaintedArea() {
    const CRect area = paintedArea;
    paintedArea = CRect();
    return area;
}

void CFrame::invalidate(const CRect& rect) {
    if (drawing) {
        scheduleRedraw(rect);
        return;
    }
    paintNow(rect);
}

void CFrame::paintNow(const CRect& rect) {
    // A view waiting to be drawn that the area crosses is drawn in part and no longer counts as
    // waiting, while the rest of it still shows its old state: the next idle draws it whole
    // (and what a hidden view left, which no longer counts as waiting either).
    std::vector<CRect> waiting;
    collectDirtyRects(CPoint(0, 0), waiting);
    for (const CRect& r : waiting) {
        CRect inside(r);
        inside.bound(rect);
        if (inside != r) scheduleRedraw(r);
    }
    paint(rect);
}

void CFrame::scheduleRedraw(const CRect& rect) {
    if (!rect.isEmpty()) scheduled.push_back(rect);
}

void CFrame::drawRect(CDrawContext* context, const CRect& updateRect) {
    if (context == nullptr) {
        if (drawing)
            scheduleRedraw(updateRect);
        else
            paintNow(updateRect);
        return;
    }
    CViewContainer::drawRect(context, updateRect);
}

bool CFrame::writePng(const std::string& path) const {
    return writePngBGRA(path, surface.pixels, surface.width, surface.height, surface.stride, false);
}

// ---- state ----

bool CFrame::setSize(CCoord width, CCoord height) {
    if (width < 0 || height < 0 || width > kMaxPngSide || height > kMaxPngSide ||
        int64_t{width} * height > kMaxPngPixels)
        return false;
    if (width == size.width() && height == size.height()) return true;
    size = CRect(0, 0, width, height);
    mouseableArea = size;
    allocateSurface();
    if (pWindow) pWindow->resize(width, height);
    return true;
}

void CFrame::setViewSize(const CRect& rect, bool) { setSize(rect.width(), rect.height()); }

bool CFrame::getSize(CRect* rect) const {
    if (rect == nullptr) return false;
    *rect = size;
    return true;
}

void CFrame::setFocusView(CView* view) {
    if (view == pFocusView) return;
    CView* old = pFocusView;
    pFocusView = view;
    if (old != nullptr) old->looseFocus();
    // The pointer was changed before looseFocus was called, and that call may move the focus
    // again; only a view that still has it is told.
    if (view != nullptr && pFocusView == view) view->takeFocus();
}

bool CFrame::setModalView(CView* view) {
    // To change from one modal view to another, set null first; setting the same view again
    // succeeds.
    if (view != nullptr && pModalView != nullptr && view != pModalView) return false;
    pModalView = view;
    return true;
}

void CFrame::beginEdit(int32_t tag) {
    if (pEditor != nullptr) pEditor->beginEdit(tag);
}

void CFrame::endEdit(int32_t tag) {
    if (pEditor != nullptr) pEditor->endEdit(tag);
}

bool CFrame::isTypeOf(const char* type) const {
    return (type != nullptr && std::strcmp(type, "CFrame") == 0) || CViewContainer::isTypeOf(type);
}

void CFrame::viewRemoved(CView* view) {
    if (pFocusView == view) pFocusView = nullptr;
    if (pModalView == view) pModalView = nullptr;
    if (pMouseOverView == view) pMouseOverView = nullptr;
    if (mouseDownView == view) {
        mouseDownView = nullptr;
        // Without the pressed view the capture ends too, so later moves and the button release are
        // not delivered.
        tracking = false;
    }
}
