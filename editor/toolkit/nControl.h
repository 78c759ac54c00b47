#pragma once
// Building blocks of the editor's own controls.
//
// nControl: a toolkit control that draws everything itself. It owns two blank bitmaps of its
// size: backgroundCopy, the image under the control (filled from an ancestor's background
// when the control is attached, copyParentBackground), and drawBuffer, in which each draw
// composes what the control shows before the toolkit copies it to the screen.
//
// CHighlightControl: a mix-in that outlines a control for the host (VGEditor::setHighlight)
// and the editor (VGEditor::setInnerHighlight).
//
// nControlMouse: a mix-in that hides the pointer while a value is dragged and puts it back
// where the drag began ("Hide Mouse" preference). The system counts show and hide requests;
// the mix-in issues at most one hide and one matching show per drag.

#include "editor/toolkit/BitmapRef.h"
#include "editor/toolkit/CDIB.h"
#include "platform/vstgui/CControl.h"
#include "platform/win/Pointer.h"

class CDrawContext;

class nControl : public CControl {
public:
    nControl(const CRect& size, CControlListener* listener, int32_t tag);
    nControl(const nControl&) = delete;
    nControl& operator=(const nControl&) = delete;

    CRect rect;  // the rectangle given at construction (parent coordinates)
    int32_t width = 0;
    int32_t height = 0;
    int32_t stride = 0;  // bytes per row of both buffers
    BitmapRef<CDIB> drawBuffer;
    BitmapRef<CDIB> backgroundCopy;
};

// A control's pair of blank bitmaps (what nControl holds as drawBuffer and backgroundCopy), of
// width x height: made new unless both already have that size, and then stride takes their bytes
// per row and the old pixels are gone. True when they were made.
bool fitControlBuffers(BitmapRef<CDIB>& drawBuffer, BitmapRef<CDIB>& backgroundCopy, int32_t width,
                       int32_t height, int32_t& stride);

class CHighlightControl {
public:
    virtual ~CHighlightControl() = default;
    // Sets the state only; the caller marks the control dirty.
    virtual void setHighlight(bool on, const CColor& colour);
    virtual void setInnerHighlight(bool on, const CColor& colour);
    // Draws the active outlines over what the control drew, for the rectangle (l, t, r, b) in
    // the context's coordinates: a one-pixel outline of the pixels from (l, t) to
    // (r - 2, b - 2) in the highlight colour; the inner highlight draws that outline and the
    // one inside it in its own colour, over the outer one.
    virtual void drawHighlight(CDrawContext* context, CCoord left, CCoord top, CCoord right,
                               CCoord bottom);

    bool highlightOn = false;
    CColor highlightColour = kBlackCColor;
    bool innerHighlightOn = false;
    CColor innerHighlightColour = kBlackCColor;
};

class nControlMouse {
public:
    nControlMouse() = default;
    // A control destroyed while it has the pointer hidden shows it again where the drag began.
    virtual ~nControlMouse();
    nControlMouse(const nControlMouse&) = delete;
    nControlMouse& operator=(const nControlMouse&) = delete;

    virtual void setHideMouse(bool hide) { hideMouse = hide; }
    // (false, true) at a drag's start saves the position and hides the pointer once; (true,
    // true) at its end moves it back and shows it once. Unmatched requests are ignored. With
    // hideMouse off nothing is hidden, but a show request always shows a pointer this object
    // has hidden.
    virtual void showPointer(bool show, bool withPosition);
    virtual void savePointerPosition();
    virtual void restorePointerPosition();
    // The system's counted show or hide request.
    virtual void showCursor(bool show);

    bool hideMouse = true;
    bool pointerHidden = false;
    win::POINT savedPosition;
};
