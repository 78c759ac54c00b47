#pragma once
// The small views that switch pages: an invisible click area that sends a fixed value on
// release, a tab drawn only while the pointer is over it, and a tiled strip that swallows
// clicks.

#include "platform/vstgui/CControl.h"

// An invisible area that sends its value when a press is released inside it. While the
// button is held the value is the area's own with the pointer inside and the one from before
// the press outside; a release outside restores that and sends nothing, so a press can be
// taken back by moving away.
class nPageSelect : public CControl {
public:
    nPageSelect(const CRect& rect, CControlListener* listener, int32_t tag, int32_t selectValue);

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(const CPoint& where, int32_t buttons) override;
    CMouseEventResult onMouseUp(const CPoint& where, int32_t buttons) override;
    CMouseEventResult onMouseMoved(const CPoint& where, int32_t buttons) override;
    bool isTypeOf(const char* type) const override;
    CView* newCopy() const override { return new nPageSelect(*this); }

    int32_t getSelectValue() const { return selectValue_; }

private:
    nPageSelect(const nPageSelect&) = default;
    // Left and top edges inside, right and bottom outside.
    bool covers(const CPoint& where) const;

    int32_t selectValue_;
    float savedValue_ = 0;
};

// A tab button drawn only while the pointer is over it. A left click sends its value; with
// sticky hover on, the pointer's arrival alone does. Every press is taken.
class nHover : public CControl {
public:
    nHover(const CRect& rect, CControlListener* listener, int32_t tag, CBitmap* background,
           float selectValue);

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(const CPoint& where, int32_t buttons) override;
    CMouseEventResult onMouseEntered(const CPoint& where, int32_t buttons) override;
    CMouseEventResult onMouseExited(const CPoint& where, int32_t buttons) override;
    bool isTypeOf(const char* type) const override;
    CView* newCopy() const override { return new nHover(*this); }

    // [ui-thread] The "Sticky Hover" preference.
    virtual void setStickyHover(int32_t sticky);
    bool isSticky() const { return sticky_; }
    bool isHovered() const { return hovered_; }

private:
    nHover(const nHover&) = default;
    void select();

    bool hovered_ = false;
    bool sticky_ = false;
    float selectValue_;
};

// A strip filled with its bitmap tiled from left to right; it takes every press and does
// nothing with it.
class nTiled : public CControl {
public:
    nTiled(const CRect& rect, int32_t tag, CBitmap* background);

    // Nothing without a bitmap or with one of no width.
    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(const CPoint& where, int32_t buttons) override;
    bool isTypeOf(const char* type) const override;
    CView* newCopy() const override { return new nTiled(*this); }

private:
    nTiled(const nTiled&) = default;
};
