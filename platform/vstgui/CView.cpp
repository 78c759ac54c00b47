#include "platform/vstgui/CView.h"

#include "platform/vstgui/CBitmap.h"
#include "platform/vstgui/CDrawContext.h"
#include "platform/vstgui/CFrame.h"

#include <cstring>

// ---- CView ----

CView::CView(const CRect& rect) : size(rect), mouseableArea(rect) {}

CView::CView(const CView& other)
    : CReferenceCounter(other), size(other.size), mouseableArea(other.mouseableArea),
      pBackground(other.pBackground), bDirty(other.bDirty), bMouseEnabled(other.bMouseEnabled),
      bTransparencyEnabled(other.bTransparencyEnabled), bWantsFocus(other.bWantsFocus),
      bVisible(other.bVisible) {
    if (pBackground != nullptr) pBackground->remember();
}

CView::~CView() {
    if (pBackground != nullptr) pBackground->forget();
}

void CView::draw(CDrawContext* context) {
    if (context != nullptr && pBackground != nullptr) {
        if (bTransparencyEnabled)
            pBackground->drawTransparent(context, size);
        else
            pBackground->draw(context, size);
    }
    setDirty(false);
}

void CView::drawRect(CDrawContext* context, const CRect&) { draw(context); }

void CView::invalid() {
    // The frame pointer alone is not enough: addView sets it even while the container itself is
    // not attached yet.
    if (pParentFrame != nullptr && bIsAttached) pParentFrame->invalidate(getFrameRect());
}

void CView::invalidRect(const CRect& rect) {
    if (pParentFrame == nullptr || !bIsAttached) return;
    CRect r(rect);
    // The rectangle is already in parent coordinates, so only the parent's origin is added, not
    // this view's own corner.
    const CPoint origin = getParentOriginInFrame();
    r.offset(origin.x, origin.y);
    pParentFrame->invalidate(r);
}

CMouseEventResult CView::onMouseDown(const CPoint&, int32_t) { return kMouseEventNotImplemented; }
CMouseEventResult CView::onMouseUp(const CPoint&, int32_t) { return kMouseEventNotImplemented; }
CMouseEventResult CView::onMouseMoved(const CPoint&, int32_t) { return kMouseEventNotImplemented; }
CMouseEventResult CView::onMouseEntered(const CPoint&, int32_t) {
    return kMouseEventNotImplemented;
}
CMouseEventResult CView::onMouseExited(const CPoint&, int32_t) { return kMouseEventNotImplemented; }

bool CView::onWheel(const CPoint&, float, int32_t) { return false; }

bool CView::onWheel(const CPoint& where, CMouseWheelAxis axis, float distance, int32_t buttons) {
    return onWheel(where, axis == kMouseWheelAxisX ? -distance : distance, buttons);
}

int32_t CView::onKeyDown(VstKeyCode&) { return -1; }
int32_t CView::onKeyUp(VstKeyCode&) { return -1; }

bool CView::hitTest(const CPoint& where, int32_t) { return where.isInside(mouseableArea); }

void CView::setViewSize(const CRect& rect, bool invalidate) {
    size = rect;
    if (invalidate) invalid();
}

void CView::setVisible(bool state) {
    if (bVisible == state) return;
    bVisible = state;
    // The area is scheduled instead of marking the view dirty, because after hiding it is whatever
    // lies beneath that must be painted.
    if (pParentFrame != nullptr && bIsAttached) pParentFrame->scheduleRedraw(getFrameRect());
}

void CView::setBackground(CBitmap* background) {
    // The new bitmap is retained first; if it is the one already set and this view holds the last
    // reference, releasing first would destroy it.
    if (background != nullptr) background->remember();
    if (pBackground != nullptr) pBackground->forget();
    pBackground = background;
    setDirty(true);
}

bool CView::attached(CView* parent) {
    pParentView = parent;
    // With a null parent, the frame pointer set earlier stays.
    if (parent != nullptr) pParentFrame = parent->getFrame();
    bIsAttached = true;
    return true;
}

bool CView::removed(CView*) {
    // Only an attached view can be known to its frame (and its frame is alive while it is).
    if (bIsAttached && pParentFrame != nullptr && static_cast<CView*>(pParentFrame) != this)
        pParentFrame->viewRemoved(this);
    // The links are cleared only after the frame has been told, since that call needs the frame
    // pointer.
    pParentView = nullptr;
    pParentFrame = nullptr;
    bIsAttached = false;
    return true;
}

CPoint CView::getParentOriginInFrame() const {
    CPoint origin;
    // Adds the corner of each parent below the frame. For a view whose parent sits at (10, 20)
    // inside a container at (100, 50) the result is (110, 70). The frame's own corner is left out,
    // as its coordinates are the target.
    for (const CView* p = pParentView; p != nullptr && static_cast<const CView*>(pParentFrame) != p;
         p = p->getParentView()) {
        origin.offset(p->size.left, p->size.top);
    }
    return origin;
}

CRect CView::getFrameRect() const {
    if (static_cast<const CView*>(pParentFrame) == this) return size;
    CRect r(size);
    const CPoint origin = getParentOriginInFrame();
    return r.offset(origin.x, origin.y);
}

CPoint CView::frameToParent(const CPoint& framePoint) const {
    const CPoint origin = getParentOriginInFrame();
    return CPoint(framePoint.x - origin.x, framePoint.y - origin.y);
}

CPoint CView::parentToFrame(const CPoint& parentPoint) const {
    const CPoint origin = getParentOriginInFrame();
    return CPoint(parentPoint.x + origin.x, parentPoint.y + origin.y);
}

bool CView::isTypeOf(const char* type) const {
    return type != nullptr && std::strcmp(type, "CView") == 0;
}

// ---- CViewContainer ----

CViewContainer::CViewContainer(const CRect& rect, CFrame* frame, CBitmap* background)
    : CView(rect) {
    pParentFrame = frame;
    if (background != nullptr) {
        background->remember();
        pBackground = background;
    }
}

CViewContainer::~CViewContainer() { CViewContainer::removeAll(true); }

bool CViewContainer::addView(CView* view) { return addView(view, static_cast<CView*>(nullptr)); }

bool CViewContainer::addView(CView* view, CView* before) {
    if (view == nullptr || view == this || view->getParentView() != nullptr || isChild(view))
        return false;
    auto* node = new CCView{view, nullptr, nullptr};
    CCView* next = pFirstView;
    while (next != nullptr && (before == nullptr || next->pView != before)) next = next->pNext;
    if (next == nullptr) {
        node->pPrevious = pLastView;
        if (pLastView != nullptr) pLastView->pNext = node;
        pLastView = node;
        if (pFirstView == nullptr) pFirstView = node;
    } else {
        node->pNext = next;
        node->pPrevious = next->pPrevious;
        if (next->pPrevious != nullptr)
            next->pPrevious->pNext = node;
        else
            pFirstView = node;
        next->pPrevious = node;
    }
    view->setParentView(this);
    view->setFrame(getFrame());
    if (isAttached()) view->attached(this);
    view->setDirty(true);
    return true;
}

bool CViewContainer::addView(CView* view, const CRect& area, bool mouseEnabled) {
    // A refused view keeps its old mouseable area and mouse setting.
    if (!addView(view)) return false;
    view->setMouseableArea(area);
    view->setMouseEnabled(mouseEnabled);
    return true;
}

bool CViewContainer::removeView(CView* view, bool withForget) {
    for (CCView* node = pFirstView; node != nullptr; node = node->pNext) {
        if (node->pView != view) continue;
        if (node->pPrevious != nullptr)
            node->pPrevious->pNext = node->pNext;
        else
            pFirstView = node->pNext;
        if (node->pNext != nullptr)
            node->pNext->pPrevious = node->pPrevious;
        else
            pLastView = node->pPrevious;
        // The node is unlinked and freed before the view is told, so the view's removed() already
        // sees the list without it.
        delete node;
        // Ends the capture, or later moves and the release would go to a view that may no longer
        // exist.
        if (mouseDownView == view) mouseDownView = nullptr;
        // A view that was added but never attached has a parent all the same, so it is told as
        // well.
        if (view->isAttached() || view->getParentView() != nullptr) view->removed(this);
        view->setParentView(nullptr);
        view->setFrame(nullptr);
        // Comes last because it may destroy the view. With withForget false, the container's
        // reference passes to the caller.
        if (withForget) view->forget();
        return true;
    }
    return false;
}

// Works from the last child and reads the list end afresh each time, so it holds no node across a
// removal.
bool CViewContainer::removeAll(bool withForget) {
    while (pLastView != nullptr) removeView(pLastView->pView, withForget);
    mouseDownView = nullptr;
    return true;
}

bool CViewContainer::isChild(const CView* view, bool deep) const {
    for (CCView* node = pFirstView; node != nullptr; node = node->pNext) {
        if (node->pView == view) return true;
        if (deep && node->pView->isContainer() &&
            static_cast<CViewContainer*>(node->pView)->isChild(view, true))
            return true;
    }
    return false;
}

int32_t CViewContainer::getNbViews() const {
    int32_t count = 0;
    for (CCView* node = pFirstView; node != nullptr; node = node->pNext) ++count;
    return count;
}

CView* CViewContainer::getView(int32_t index) const {
    if (index < 0) return nullptr;
    // The index counts down along the list: index 2 passes two nodes and returns the third; past
    // the end the result is null.
    for (CCView* node = pFirstView; node != nullptr; node = node->pNext)
        if (index-- == 0) return node->pView;
    return nullptr;
}

CView* CViewContainer::getViewAt(const CPoint& where, bool deep) const {
    // Converts to the children's coordinates: for a container at (10, 20) the point (15, 50)
    // becomes (5, 30). The mouse and wheel methods do the same.
    const CPoint local(where.x - size.left, where.y - size.top);
    for (CCView* node = pLastView; node != nullptr; node = node->pPrevious) {
        CView* view = node->pView;
        // Unlike the mouse methods, this does not ask whether the mouse is enabled, so a view that
        // ignores clicks can still be found.
        if (!view->isVisible() || !view->hitTest(local, 0)) continue;
        if (deep && view->isContainer()) {
            CView* inner = static_cast<CViewContainer*>(view)->getViewAt(local, true);
            return inner != nullptr ? inner : view;
        }
        return view;
    }
    return nullptr;
}

void CViewContainer::drawBackgroundRect(CDrawContext* context, const CRect& updateRect) {
    if (context == nullptr) return;
    if (pBackground != nullptr) {
        // Starts at (0, 0) because drawRect has already moved the context's offset to the
        // container's corner. The bitmap keeps its own size, and the clip limits what shows.
        const CRect bitmapRect(0, 0, pBackground->getWidth(), pBackground->getHeight());
        if (bTransparencyEnabled)
            pBackground->drawTransparent(context, bitmapRect, backgroundOffset);
        else
            pBackground->draw(context, bitmapRect, backgroundOffset);
    } else if (!bTransparencyEnabled) {
        context->setFillColor(backgroundColor);
        context->fillRect(updateRect);
    }
}

void CViewContainer::draw(CDrawContext* context) {
    drawRect(context, size);
    setDirty(false);
}

void CViewContainer::drawRect(CDrawContext* context, const CRect& updateRect) {
    if (context == nullptr) return;
    // The area is cut to the container and to the current clip. For a container from (10, 20) to
    // (110, 120), an update of (0, 0, 50, 50) leaves (10, 20, 50, 50), which is (0, 0, 40, 30) in
    // local coordinates. An empty area returns before the context is changed.
    CRect area(updateRect);
    area.bound(size);
    CRect savedClip;
    context->getClipRect(savedClip);
    area.bound(savedClip);
    if (area.isEmpty()) return;
    const CPoint savedOffset = context->getOffset();
    // The corner is added to the offset already there, so nested containers add up.
    context->setOffset(CPoint(savedOffset.x + size.left, savedOffset.y + size.top));
    CRect local(area);
    local.offset(-size.left, -size.top);
    context->setClipRect(local);
    drawBackgroundRect(context, local);
    for (CCView* node = pFirstView; node != nullptr; node = node->pNext) {
        CView* view = node->pView;
        if (!view->isVisible() || !view->checkUpdate(local)) continue;
        CRect viewArea(view->getViewSize());
        viewArea.bound(local);
        if (viewArea.isEmpty()) continue;
        // Each child sets its own clip from the local area, so the clip of the child before it
        // does not carry over.
        context->setClipRect(viewArea);
        view->drawRect(context, viewArea);
        view->setDirty(false);
    }
    // The saved clip was read under the old offset, so the offset goes back first.
    context->setOffset(savedOffset);
    context->setClipRect(savedClip);
}

CMouseEventResult CViewContainer::onMouseDown(const CPoint& where, int32_t buttons) {
    const CPoint local(where.x - size.left, where.y - size.top);
    mouseDownView = nullptr;
    for (CCView* node = pLastView; node != nullptr; node = node->pPrevious) {
        CView* view = node->pView;
        if (!view->isVisible() || !view->getMouseEnabled() || !view->hitTest(local, buttons))
            continue;
        const CMouseEventResult result = view->onMouseDown(local, buttons);
        if (result == kMouseEventNotHandled || result == kMouseEventNotImplemented) continue;
        if (result == kMouseEventHandled) mouseDownView = view;
        return result;
    }
    return kMouseEventNotHandled;
}

CMouseEventResult CViewContainer::onMouseUp(const CPoint& where, int32_t buttons) {
    if (mouseDownView == nullptr) return kMouseEventNotHandled;
    CView* view = mouseDownView;
    // The capture ends before the child is called, so it is already gone if the handler removes
    // the view or starts another press.
    mouseDownView = nullptr;
    return view->onMouseUp(CPoint(where.x - size.left, where.y - size.top), buttons);
}

CMouseEventResult CViewContainer::onMouseMoved(const CPoint& where, int32_t buttons) {
    // Moves go only to the captured child, without a hit test, so a drag goes on outside its
    // rectangle.
    if (mouseDownView == nullptr) return kMouseEventNotHandled;
    return mouseDownView->onMouseMoved(CPoint(where.x - size.left, where.y - size.top), buttons);
}

bool CViewContainer::onWheel(const CPoint& where, CMouseWheelAxis axis, float distance,
                             int32_t buttons) {
    const CPoint local(where.x - size.left, where.y - size.top);
    for (CCView* node = pLastView; node != nullptr; node = node->pPrevious) {
        CView* view = node->pView;
        if (!view->isVisible() || !view->getMouseEnabled() || !view->hitTest(local, buttons))
            continue;
        if (view->onWheel(local, axis, distance, buttons)) return true;
    }
    return false;
}

bool CViewContainer::attached(CView* parent) {
    // Runs first so that the container counts as attached and knows its frame when the children
    // ask for it.
    CView::attached(parent);
    // Children added before the container was attached join now; a child may add siblings
    // while it attaches, and those are attached by addView itself.
    for (CCView* node = pFirstView; node != nullptr; node = node->pNext) {
        CView* view = node->pView;
        if (view->isAttached()) continue;
        view->setFrame(getFrame());
        view->attached(this);
    }
    return true;
}

bool CViewContainer::removed(CView* parent) {
    // Children go first, while the container still has its frame. They stay in the list, and
    // attached() joins them again if the container is attached later.
    for (CCView* node = pFirstView; node != nullptr; node = node->pNext)
        if (node->pView->isAttached()) node->pView->removed(this);
    mouseDownView = nullptr;
    return CView::removed(parent);
}

bool CViewContainer::isTypeOf(const char* type) const {
    return (type != nullptr && std::strcmp(type, "CViewContainer") == 0) || CView::isTypeOf(type);
}

void CViewContainer::collectDirtyRects(const CPoint& origin, std::vector<CRect>& rects) {
    for (CCView* node = pFirstView; node != nullptr; node = node->pNext) {
        CView* view = node->pView;
        CRect r(view->getViewSize());
        r.offset(origin.x, origin.y);
        // The whole rectangle of a dirty child is reported, so its own children need no look. With
        // origin (10, 20), a child at (5, 5, 25, 15) gives (15, 25, 35, 35).
        if (view->isDirty()) {
            rects.push_back(r);
            // Drawing skips hidden views and would never clear the flag, so the view would be
            // reported on every call. A visible one stays dirty until it is drawn.
            if (!view->isVisible()) view->setDirty(false);
            continue;
        }
        if (view->isVisible() && view->isContainer())
            static_cast<CViewContainer*>(view)->collectDirtyRects(CPoint(r.left, r.top), rects);
    }
}
