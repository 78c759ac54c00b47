#pragma once
// The product's two-state buttons, drawn from a bitmap with one image per state as high as
// the view (off above on). CMovieButton3 is the toolkit's movie button taking only the left
// button; nHoverButton also shows a second column of images while the pointer is over it;
// CMovieButton4 toggles at the press instead of the release.

#include "editor/Hovered.h"
#include "platform/vstgui/CControls.h"

class CMovieButton3 : public CMovieButton {
public:
    CMovieButton3(int32_t tag, const CRect& rect, CControlListener* listener, CBitmap* background);

    // The left button only: the other state shows while the pointer stays inside, and the
    // release reports a change.
    CMouseEventResult onMouseDown(const CPoint& where, int32_t buttons) override;
    bool isTypeOf(const char* type) const override;
};

// The bitmap is a 2 x 2 sheet: the column by hover (right while hovered), the row by state.
class nHoverButton : public Hovered<CMovieButton3> {
public:
    nHoverButton(int32_t tag, const CRect& rect, CControlListener* listener, CBitmap* background);

    void draw(CDrawContext* context) override;
    bool isTypeOf(const char* type) const override;
};

class CMovieButton4 : public CMovieButton3 {
public:
    CMovieButton4(int32_t tag, const CRect& rect, CControlListener* listener, CBitmap* background);

    // The left button toggles the state and reports it as one edit; every press is taken.
    CMouseEventResult onMouseDown(const CPoint& where, int32_t buttons) override;
    CMouseEventResult onMouseUp(const CPoint& where, int32_t buttons) override;
    CMouseEventResult onMouseMoved(const CPoint& where, int32_t buttons) override;
    bool isTypeOf(const char* type) const override;
};
