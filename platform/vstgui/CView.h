#pragma once
// Views and view containers. A view's rectangle (its size) is in the coordinates of its parent
// container, and so is every point handed to its mouse and wheel operations; the frame's own
// coordinates are those of the editor window.

#include "platform/vst/AEffEditor.h"
#include "platform/vstgui/VSTGUIBase.h"

#include <vector>

class CBitmap;
class CDrawContext;
class CFrame;

class CView : public CReferenceCounter {
public:
    explicit CView(const CRect& size);
    ~CView() override;
    CView& operator=(const CView&) = delete;

    // Drawing. drawRect draws the part inside updateRect (parent coordinates); the base
    // draws the whole view.
    virtual void draw(CDrawContext* context);
    virtual void drawRect(CDrawContext* context, const CRect& updateRect);
    virtual bool checkUpdate(const CRect& updateRect) const { return updateRect.rectOverlap(size); }
    // A dirty view is drawn at the frame's next idle.
    virtual void setDirty(bool state = true) { bDirty = state; }
    virtual bool isDirty() const { return bDirty; }
    // Redraws the view's area now.
    virtual void invalid();
    // Redraws a rectangle given in parent coordinates now.
    virtual void invalidRect(const CRect& rect);

    // Mouse: points in parent coordinates; results as CMouseEventResult.
    virtual CMouseEventResult onMouseDown(const CPoint& where, int32_t buttons);
    virtual CMouseEventResult onMouseUp(const CPoint& where, int32_t buttons);
    virtual CMouseEventResult onMouseMoved(const CPoint& where, int32_t buttons);
    virtual CMouseEventResult onMouseEntered(const CPoint& where, int32_t buttons);
    virtual CMouseEventResult onMouseExited(const CPoint& where, int32_t buttons);
    // The plain form; the axis form calls it, with the horizontal distance negated. A class
    // that overrides one form should bring the other in with `using CView::onWheel;`.
    virtual bool onWheel(const CPoint& where, float distance, int32_t buttons);
    virtual bool onWheel(const CPoint& where, CMouseWheelAxis axis, float distance,
                         int32_t buttons);
    // Keys: 1 handled, -1 not handled.
    virtual int32_t onKeyDown(VstKeyCode& keyCode);
    virtual int32_t onKeyUp(VstKeyCode& keyCode);
    // Inside the mouseable area, all four edges included.
    virtual bool hitTest(const CPoint& where, int32_t buttons = -1);
    virtual void setMouseEnabled(bool state) { bMouseEnabled = state; }
    bool getMouseEnabled() const { return bMouseEnabled; }
    virtual void setMouseableArea(const CRect& rect) { mouseableArea = rect; }
    CRect& getMouseableArea(CRect& rect) const { return rect = mouseableArea; }
    const CRect& getMouseableArea() const { return mouseableArea; }

    // Geometry. setViewSize leaves the mouseable area as it is.
    virtual void setViewSize(const CRect& rect, bool invalidate = true);
    CRect& getViewSize(CRect& rect) const { return rect = size; }
    const CRect& getViewSize() const { return size; }
    CCoord getWidth() const { return size.width(); }
    CCoord getHeight() const { return size.height(); }

    // A hidden view is neither drawn nor hit; showing or hiding it repaints its area at the
    // frame's next idle.
    virtual void setVisible(bool state);
    bool isVisible() const { return bVisible; }
    virtual void setTransparency(bool state) { bTransparencyEnabled = state; }
    bool getTransparency() const { return bTransparencyEnabled; }
    // Retains the new bitmap and releases the old one.
    virtual void setBackground(CBitmap* background);
    CBitmap* getBackground() const { return pBackground; }

    // Attaching to a parent container: the parent and its frame are remembered. A container
    // attaches each view it is given (inside addView) once it is attached itself.
    virtual bool attached(CView* parent);
    virtual bool removed(CView* parent);
    bool isAttached() const { return bIsAttached; }
    CView* getParentView() const { return pParentView; }
    CFrame* getFrame() const { return pParentFrame; }
    void setParentView(CView* parent) { pParentView = parent; }
    void setFrame(CFrame* frame) { pParentFrame = frame; }
    // Where the origin of this view's parent coordinates lies in the frame.
    CPoint getParentOriginInFrame() const;
    // The view's rectangle in frame coordinates.
    CRect getFrameRect() const;
    // Converts a frame point into this view's parent coordinates, and back.
    CPoint frameToParent(const CPoint& framePoint) const;
    CPoint parentToFrame(const CPoint& parentPoint) const;

    // Focus: the frame calls takeFocus on the view it makes its focus view and looseFocus on
    // the one it leaves.
    virtual void takeFocus() {}
    virtual void looseFocus() {}
    virtual bool wantsFocus() const { return bWantsFocus; }
    void setWantsFocus(bool state) { bWantsFocus = state; }

    virtual bool isTypeOf(const char* type) const;
    // A new view copied from this one (not attached, one reference); null when the class
    // makes no copies.
    virtual CView* newCopy() const { return nullptr; }
    virtual bool isContainer() const { return false; }

protected:
    // Copies the geometry, flags and background (retained); the copy has no parent.
    CView(const CView& other);

    CRect size;
    CRect mouseableArea;
    CFrame* pParentFrame = nullptr;
    CView* pParentView = nullptr;
    CBitmap* pBackground = nullptr;
    bool bDirty = false;
    bool bMouseEnabled = true;
    bool bTransparencyEnabled = false;
    bool bWantsFocus = false;
    bool bVisible = true;
    bool bIsAttached = false;
};

// One node of a container's child list.
struct CCView {
    CView* pView = nullptr;
    CCView* pNext = nullptr;
    CCView* pPrevious = nullptr;
};

class CViewContainer : public CView {
public:
    CViewContainer(const CRect& size, CFrame* frame, CBitmap* background = nullptr);
    // Releases every child.
    ~CViewContainer() override;

    // Appends a view; the container takes over the caller's reference and attaches the view
    // when the container is attached. False for null or a view that has a parent already.
    virtual bool addView(CView* view);
    // Inserts before another child (appends when before is not a child).
    virtual bool addView(CView* view, CView* before);
    virtual bool addView(CView* view, const CRect& mouseableArea, bool mouseEnabled = true);
    virtual bool removeView(CView* view, bool withForget = true);
    virtual bool removeAll(bool withForget = true);
    bool isChild(const CView* view, bool deep = false) const;
    int32_t getNbViews() const;
    // The child number index in insertion order, or null.
    CView* getView(int32_t index) const;
    // The topmost visible child whose hit test takes the point (parent coordinates); deep
    // goes down through containers and returns a container when none of its children is hit.
    virtual CView* getViewAt(const CPoint& where, bool deep = false) const;
    CCView* getFirstViewNode() const { return pFirstView; }

    void setBackgroundColor(const CColor& colour) { backgroundColor = colour; }
    const CColor& getBackgroundColor() const { return backgroundColor; }
    void setBackgroundOffset(const CPoint& offset) { backgroundOffset = offset; }
    const CPoint& getBackgroundOffset() const { return backgroundOffset; }
    // The background bitmap (drawn from (0, 0)), else the background colour unless transparent.
    // updateRect is in the container's own coordinates.
    virtual void drawBackgroundRect(CDrawContext* context, const CRect& updateRect);

    void draw(CDrawContext* context) override;
    // Background, then the visible children in insertion order, each clipped to its rectangle
    // and marked clean.
    void drawRect(CDrawContext* context, const CRect& updateRect) override;
    // The topmost child under the point that handles the press; a press answered 1 makes that
    // child receive the moves and the release.
    CMouseEventResult onMouseDown(const CPoint& where, int32_t buttons) override;
    CMouseEventResult onMouseUp(const CPoint& where, int32_t buttons) override;
    CMouseEventResult onMouseMoved(const CPoint& where, int32_t buttons) override;
    using CView::onWheel;
    bool onWheel(const CPoint& where, CMouseWheelAxis axis, float distance,
                 int32_t buttons) override;
    bool attached(CView* parent) override;
    bool removed(CView* parent) override;
    bool isTypeOf(const char* type) const override;
    bool isContainer() const override { return true; }

    // Rectangles (frame coordinates) of the dirty views below this container; origin is where
    // the container's own coordinates start in the frame. Hidden dirty views are reported
    // and marked clean.
    void collectDirtyRects(const CPoint& origin, std::vector<CRect>& rects);
    // The child that holds the mouse capture, or null.
    CView* getMouseDownView() const { return mouseDownView; }

protected:
    CCView* pFirstView = nullptr;
    CCView* pLastView = nullptr;
    CView* mouseDownView = nullptr;
    CColor backgroundColor = kBlackCColor;
    CPoint backgroundOffset;
};
