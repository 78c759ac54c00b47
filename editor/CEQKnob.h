#pragma once
// The rotary knob: one frame of a 360-frame film strip (a frame per degree, the pointer turned
// that far clockwise from straight up) over the image under the knob, and a ring segment
// between the value and the live modulated value that the editor feeds it, so that a knob
// shows how far the modulation matrix moves its parameter. The knob turns through 270 degrees.
//
// Drags are the toolkit knob's in the editor's linear mode (200 pixels for the range, 20 times
// finer with Shift); a right-button drag is the fine drag. A double-click, or Alt with the left
// button, resets to the default. A disabled knob ignores clicks and shows frame 0, but still
// takes the wheel.

#include "editor/toolkit/CDIB.h"
#include "editor/toolkit/nControl.h"
#include "platform/vstgui/CControls.h"

#include <cstdint>

inline constexpr int32_t kKnobFrameHeight = 45;
inline constexpr int32_t kKnobFrameCount = 360;
inline constexpr float kKnobZoomFactor = 20.0f;

// The frame of the strip that shows a value: (value - 0.5) x 270 degrees, truncated toward
// zero, taken modulo 360. The value is limited to 0..1 first (anything not a number is 0).
int32_t knobFrameOf(float value);

class CEQKnob : public CKnob, public CHighlightControl, public nControlMouse {
public:
    // filmStrip: the knob images (borrowed, may be null).
    CEQKnob(CControlListener* listener, const CRect& size, int32_t tag, CDIB* filmStrip);
    CEQKnob(const CEQKnob&) = delete;
    CEQKnob& operator=(const CEQKnob&) = delete;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(const CPoint& where, int32_t buttons) override;
    CMouseEventResult onMouseUp(const CPoint& where, int32_t buttons) override;
    CMouseEventResult onMouseMoved(const CPoint& where, int32_t buttons) override;
    CMouseEventResult onMouseEntered(const CPoint& where, int32_t buttons) override;
    CMouseEventResult onMouseExited(const CPoint& where, int32_t buttons) override;
    using CKnob::onWheel;
    // value += wheel increment x distance x 0.01 (a tenth of that with Shift), as one edit.
    bool onWheel(const CPoint& where, float distance, int32_t buttons) override;
    void looseFocus() override;
    bool attached(CView* parent) override;
    bool isTypeOf(const char* type) const override;

    virtual void setDisabled(bool disabled);
    bool isDisabled() const { return disabled_; }
    // Limited to 0..1 (anything not a number is 0); a change marks the knob dirty.
    virtual void setModulationValue(float value);
    float getModulationValue() const { return modulationValue_; }
    const CDIB* getDrawBuffer() const { return drawBuffer_; }

private:
    void fitBuffers();
    void drawRing();

    int32_t width_;
    int32_t height_;
    int32_t stride_ = 0;
    BitmapRef<CDIB> drawBuffer_;
    BitmapRef<CDIB> backgroundCopy_;
    float modulationValue_ = 0;
    bool disabled_ = false;
    CDIB* filmStrip_;
};
