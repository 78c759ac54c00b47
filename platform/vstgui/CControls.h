#pragma once
// The stock controls: knobs, sliders, buttons, film strips, switches and meters.

#include "platform/vstgui/CControl.h"

// A rotary knob. Drag modes (the frame's editor chooses): circular, the value follows the
// pointer's angle around the knob over the 270 degrees from lower left clockwise to lower
// right; linear, the value follows the pointer's upward plus rightward movement, 200 pixels for
// the whole range (times the zoom factor while Shift is held). Alt swaps the two modes.
class CKnob : public CControl {
public:
    CKnob(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
          CBitmap* handle, const CPoint& offset = CPoint(0, 0));
    ~CKnob() override;

    void draw(CDrawContext* context) override;
    // The left button: beginEdit; left+Control resets to the default (3); otherwise a drag
    // starts and the result is that of the first move (1).
    CMouseEventResult onMouseDown(const CPoint& where, int32_t buttons) override;
    CMouseEventResult onMouseUp(const CPoint& where, int32_t buttons) override;
    CMouseEventResult onMouseMoved(const CPoint& where, int32_t buttons) override;
    using CControl::onWheel;
    // value += wheel increment x distance (x 0.1 with Shift), clamped; reported between a
    // begin and an end of edit.
    bool onWheel(const CPoint& where, float distance, int32_t buttons) override;
    bool isTypeOf(const char* type) const override;

    virtual void drawHandle(CDrawContext* context);
    virtual void setStartAngle(float radians);
    float getStartAngle() const { return startAngle; }
    virtual void setRangeAngle(float radians);  // negative: clockwise
    float getRangeAngle() const { return rangeAngle; }
    virtual void setZoomFactor(float factor) { zoomFactor = factor; }
    float getZoomFactor() const { return zoomFactor; }
    virtual void setHandleBitmap(CBitmap* bitmap);
    CBitmap* getHandleBitmap() const { return pHandle; }
    void setColorHandle(const CColor& colour) { colorHandle = colour; }
    void setColorShadowHandle(const CColor& colour) { colorShadowHandle = colour; }
    void setInsetValue(CCoord value) { inset = value; }
    // The handle's point (view coordinates) for the current value, and the value of a point.
    virtual void valueToPoint(CPoint& point) const;
    virtual float valueFromPoint(const CPoint& point) const;

protected:
    CPoint offset;
    CBitmap* pHandle = nullptr;
    CColor colorHandle = kWhiteCColor;
    CColor colorShadowHandle = kGreyCColor;
    CCoord inset = 3;
    float startAngle = 0;
    float rangeAngle = 0;
    float zoomFactor = 1.5f;
    // The drag.
    CPoint firstPoint;
    CPoint lastPoint;
    float startValue = 0;
    float entryValue = 0;
    float range = 200.0f;
    float coef = 0;
    int32_t oldButton = 0;
    bool modeLinear = false;
};

// A knob drawn from a film strip: image number round(value x (images - 1)).
class CAnimKnob : public CKnob, public IMultiBitmapControl {
public:
    // One image as high as the view; images = bitmap height / view height.
    CAnimKnob(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
              const CPoint& offset = CPoint(0, 0));
    CAnimKnob(const CRect& size, CControlListener* listener, int32_t tag, int32_t subPixmaps,
              CCoord heightOfOneImage, CBitmap* background, const CPoint& offset = CPoint(0, 0));
    void draw(CDrawContext* context) override;
    void setInverseBitmap(bool state) { inverseBitmap = state; }
    bool isTypeOf(const char* type) const override;

private:
    bool inverseBitmap = false;
};

// A slider: a handle bitmap that travels rangeHandle pixels over a background.
class CSlider : public CControl {
public:
    // The handle's travel from minPos to maxPos (parent coordinates, along the slider's axis).
    CSlider(const CRect& size, CControlListener* listener, int32_t tag, int32_t minPos,
            int32_t maxPos, CBitmap* handle, CBitmap* background,
            const CPoint& offset = CPoint(0, 0), int32_t style = kLeft | kHorizontal);
    // The handle starts at offsetHandle (view coordinates) and travels rangeHandle pixels minus
    // its own size.
    CSlider(const CRect& size, CControlListener* listener, int32_t tag, const CPoint& offsetHandle,
            int32_t rangeHandle, CBitmap* handle, CBitmap* background,
            const CPoint& offset = CPoint(0, 0), int32_t style = kLeft | kHorizontal);
    ~CSlider() override;

    void draw(CDrawContext* context) override;
    // The left button: with free click off only a press on the handle (edges included) is
    // taken; left+Control resets to the default (3); otherwise the drag begins (beginEdit),
    // with free click the handle jumps to the point; 1. Shift drags are finer by the zoom factor.
    CMouseEventResult onMouseDown(const CPoint& where, int32_t buttons) override;
    CMouseEventResult onMouseUp(const CPoint& where, int32_t buttons) override;
    CMouseEventResult onMouseMoved(const CPoint& where, int32_t buttons) override;
    using CControl::onWheel;
    bool onWheel(const CPoint& where, float distance, int32_t buttons) override;
    bool isTypeOf(const char* type) const override;

    virtual void setFreeClick(bool state) { bFreeClick = state; }
    bool getFreeClick() const { return bFreeClick; }
    virtual void setZoomFactor(float factor) { zoomFactor = factor; }
    float getZoomFactor() const { return zoomFactor; }
    virtual void setHandle(CBitmap* handle);
    CBitmap* getHandle() const { return pHandle; }
    virtual void setOffsetHandle(const CPoint& point) { offsetHandle = point; }
    const CPoint& getOffsetHandle() const { return offsetHandle; }
    void setDrawTransparentHandle(bool state) { bDrawTransparentEnabled = state; }
    int32_t getStyle() const { return style; }
    CCoord getRangeHandle() const { return rangeHandle; }
    CCoord getMinPos() const { return minPos; }
    // The handle's rectangle in parent coordinates for the current value.
    CRect getHandleRect() const;

protected:
    float normalizedValue() const;
    bool isHorizontal() const { return (style & kHorizontal) != 0; }
    bool isInverted() const {
        return isHorizontal() ? (style & kRight) != 0 : (style & kBottom) != 0;
    }

    CPoint offset;
    CPoint offsetHandle;
    CBitmap* pHandle = nullptr;
    int32_t style;
    CCoord widthOfSlider = 1;
    CCoord heightOfSlider = 1;
    CCoord rangeHandle = 0;
    CCoord minPos = 0;
    float zoomFactor = 10.0f;
    bool bFreeClick = true;
    bool bDrawTransparentEnabled = true;
    // The drag.
    bool dragging = false;
    CCoord delta = 0;
    float oldVal = 0;
    int32_t oldButton = 0;
};

class CVerticalSlider : public CSlider {
public:
    CVerticalSlider(const CRect& size, CControlListener* listener, int32_t tag, int32_t minPos,
                    int32_t maxPos, CBitmap* handle, CBitmap* background,
                    const CPoint& offset = CPoint(0, 0), int32_t style = kBottom);
    CVerticalSlider(const CRect& size, CControlListener* listener, int32_t tag,
                    const CPoint& offsetHandle, int32_t rangeHandle, CBitmap* handle,
                    CBitmap* background, const CPoint& offset = CPoint(0, 0),
                    int32_t style = kBottom);
};

class CHorizontalSlider : public CSlider {
public:
    CHorizontalSlider(const CRect& size, CControlListener* listener, int32_t tag, int32_t minPos,
                      int32_t maxPos, CBitmap* handle, CBitmap* background,
                      const CPoint& offset = CPoint(0, 0), int32_t style = kRight);
    CHorizontalSlider(const CRect& size, CControlListener* listener, int32_t tag,
                      const CPoint& offsetHandle, int32_t rangeHandle, CBitmap* handle,
                      CBitmap* background, const CPoint& offset = CPoint(0, 0),
                      int32_t style = kRight);
};

// What the push button and the two-state button share: two images (off above on) drawn from
// the offset, and the press tracking: while the left button is held the other state shows
// with the pointer inside and the state at the press with it outside. The release is each
// button's own.
class CPressButton : public CControl, public IMultiBitmapControl {
public:
    CPressButton(const CRect& size, CControlListener* listener, int32_t tag,
                 CCoord heightOfOneImage, CBitmap* background, const CPoint& offset);
    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(const CPoint& where, int32_t buttons) override;
    CMouseEventResult onMouseMoved(const CPoint& where, int32_t buttons) override;

protected:
    CPoint offset;
    float fEntryState = 0;  // the state at the press
};

// A push button: the second image while pressed. At the release inside the button the
// listener hears 1 and then 0; a release outside only restores the look.
class CKickButton : public CPressButton {
public:
    CKickButton(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
                const CPoint& offset = CPoint(0, 0));
    CKickButton(const CRect& size, CControlListener* listener, int32_t tag, CCoord heightOfOneImage,
                CBitmap* background, const CPoint& offset = CPoint(0, 0));
    CMouseEventResult onMouseUp(const CPoint& where, int32_t buttons) override;
    bool isTypeOf(const char* type) const override;
};

// A two-state button drawn from two images (off above on): a press shows the other state
// while the pointer is inside and the state at the press while outside; the release reports a
// change.
class CMovieButton : public CPressButton {
public:
    CMovieButton(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
                 const CPoint& offset = CPoint(0, 0));
    CMovieButton(const CRect& size, CControlListener* listener, int32_t tag,
                 CCoord heightOfOneImage, CBitmap* background, const CPoint& offset = CPoint(0, 0));
    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseUp(const CPoint& where, int32_t buttons) override;
    bool isTypeOf(const char* type) const override;

protected:
    float buttonState = 0;  // the state last drawn
};

// A two-state button that toggles at the press: the bitmap's upper half off, lower half on.
class COnOffButton : public CControl {
public:
    COnOffButton(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
                 int32_t style = kPreListenerUpdate);
    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(const CPoint& where, int32_t buttons) override;
    bool isTypeOf(const char* type) const override;
    int32_t getStyle() const { return style; }

protected:
    int32_t style;
};

// Shows image round(value x (images - 1)) of a film strip; takes no input.
class CMovieBitmap : public CControl, public IMultiBitmapControl {
public:
    CMovieBitmap(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
                 const CPoint& offset = CPoint(0, 0));
    CMovieBitmap(const CRect& size, CControlListener* listener, int32_t tag, int32_t subPixmaps,
                 CCoord heightOfOneImage, CBitmap* background, const CPoint& offset = CPoint(0, 0));
    void draw(CDrawContext* context) override;
    bool isTypeOf(const char* type) const override;

protected:
    CPoint offset;
};

// A film strip that keeps its value and draws image round(value x (images - 1)).
class CAutoAnimation : public CMovieBitmap {
public:
    using CMovieBitmap::CMovieBitmap;
    bool isTypeOf(const char* type) const override;
};

// Switches: keep their value and draw image round(value x (positions - 1)).
class CVerticalSwitch : public CMovieBitmap {
public:
    CVerticalSwitch(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
                    const CPoint& offset = CPoint(0, 0));
    CVerticalSwitch(const CRect& size, CControlListener* listener, int32_t tag, int32_t subPixmaps,
                    CCoord heightOfOneImage, int32_t maxPositions, CBitmap* background,
                    const CPoint& offset = CPoint(0, 0));
    bool isTypeOf(const char* type) const override;
    int32_t getMaxPositions() const { return maxPositions; }

protected:
    int32_t maxPositions = 0;
};

class CHorizontalSwitch : public CMovieBitmap {
public:
    // One image as wide as the view, side by side; positions = bitmap width / view width.
    CHorizontalSwitch(const CRect& size, CControlListener* listener, int32_t tag,
                      CBitmap* background, const CPoint& offset = CPoint(0, 0));
    CHorizontalSwitch(const CRect& size, CControlListener* listener, int32_t tag,
                      int32_t subPixmaps, CCoord heightOfOneImage, int32_t maxPositions,
                      CBitmap* background, const CPoint& offset = CPoint(0, 0));
    void draw(CDrawContext* context) override;
    bool isTypeOf(const char* type) const override;
    int32_t getMaxPositions() const { return maxPositions; }

protected:
    int32_t maxPositions = 0;
    bool sideBySide = false;
};

// Three positions (-1, 0, 1), three images.
class CRockerSwitch : public CControl, public IMultiBitmapControl {
public:
    CRockerSwitch(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
                  const CPoint& offset = CPoint(0, 0), int32_t style = kHorizontal);
    CRockerSwitch(const CRect& size, CControlListener* listener, int32_t tag,
                  CCoord heightOfOneImage, CBitmap* background, const CPoint& offset = CPoint(0, 0),
                  int32_t style = kHorizontal);
    void draw(CDrawContext* context) override;
    bool isTypeOf(const char* type) const override;

protected:
    CPoint offset;
    int32_t style;
};

// Shows its bitmap in the display rectangle while its value is on.
class CSplashScreen : public CControl {
public:
    CSplashScreen(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
                  const CRect& toDisplay, const CPoint& offset = CPoint(0, 0));
    void draw(CDrawContext* context) override;
    bool isTypeOf(const char* type) const override;
    const CRect& getDisplayRect() const { return toDisplay; }

protected:
    CRect toDisplay;
    CPoint offset;
};

// A level meter of nbLed LEDs: the lit bitmap for the part the value covers (from the
// bottom, or from the left with kHorizontal), the unlit one for the rest.
class CVuMeter : public CControl {
public:
    CVuMeter(const CRect& size, CBitmap* onBitmap, CBitmap* offBitmap, int32_t nbLed,
             int32_t style = kVertical);
    ~CVuMeter() override;
    void draw(CDrawContext* context) override;
    bool isTypeOf(const char* type) const override;
    int32_t getNbLed() const { return nbLed; }

protected:
    CBitmap* onBitmap;
    CBitmap* offBitmap;
    int32_t nbLed;
    int32_t style;
};
