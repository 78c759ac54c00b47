#pragma once
// Pages: view containers shown only while the value of their tag equals their page number.
// Many pages share one tag, so a value sent to that tag shows one page of the group and hides
// the others. The registry drives them through their iControl part. A group is a page that
// draws no background of its own; a draggable page follows a drag on its own background and
// stays inside the editor window.

#include "editor/toolkit/VGEditor.h"

class nPage : public CGViewContainer, public iControl {
public:
    // Hidden from the start unless its number is 0, so that before any value arrives only the
    // pages numbered 0 show.
    nPage(CFrame* frame, CBitmap* background, const CRect& rect, int32_t tag, int32_t pageNumber);
    ~nPage() override;

    // [ui-thread] Shown while v equals the page number (compared as floats), hidden otherwise.
    void setValue(float v) override;
    // The container's rectangle, and the one the registry reads through getViewRect.
    void setViewSize(const CRect& rect, bool invalidate = true) override;
    void setBackground(CBitmap* background) override;
    void setDirty(bool state = true) override { CGViewContainer::setDirty(state); }
    void setMouseableArea(const CRect& rect) override { CGViewContainer::setMouseableArea(rect); }
    bool isTypeOf(const char* type) const override;

    int32_t getPageNumber() const { return pageNumber_; }

protected:
    int32_t pageNumber_;
};

// A page without a background: its children show over whatever lies behind it. It takes no
// background either, so that the controls inside copy their backdrop from an ancestor that
// really draws one.
class nGroup : public nPage {
public:
    nGroup(CFrame* frame, CBitmap* background, const CRect& rect, int32_t tag, int32_t pageNumber);

    void setBackground(CBitmap* background) override;
    void drawBackgroundRect(CDrawContext* context, const CRect& updateRect) override;
    bool isTypeOf(const char* type) const override;
};

// A page that shuts off what lies behind it (the dimmed backdrop of a dialog): while shown it
// takes every press, release, move and wheel turn over it, so none reaches a control under it,
// and showing it takes the keyboard focus from the view that has it. Hidden, it takes nothing.
class nModalPage : public nPage {
public:
    nModalPage(CFrame* frame, CBitmap* background, const CRect& rect, int32_t tag,
               int32_t pageNumber);

    void setValue(float v) override;
    CMouseEventResult onMouseDown(const CPoint& where, int32_t buttons) override;
    using nPage::onWheel;
    bool onWheel(const CPoint& where, CMouseWheelAxis axis, float distance,
                 int32_t buttons) override;
    bool isTypeOf(const char* type) const override;
};

// A page that a press on its background drags around, held inside the frame. The position is
// not kept: each build starts the page where the layout puts it.
class nDraggablePage : public nPage {
public:
    nDraggablePage(int32_t pageNumber, int32_t tag, const CRect& rect, CBitmap* background,
                   CFrame* frame);

    // A child under the point takes the press first; a press nothing takes starts the drag.
    CMouseEventResult onMouseDown(const CPoint& where, int32_t buttons) override;
    CMouseEventResult onMouseUp(const CPoint& where, int32_t buttons) override;
    CMouseEventResult onMouseMoved(const CPoint& where, int32_t buttons) override;
    bool isTypeOf(const char* type) const override;

    bool isDragging() const { return dragging_; }

private:
    bool dragging_ = false;
    int32_t lastX_ = 0;  // the pointer at the previous step
    int32_t lastY_ = 0;
};
