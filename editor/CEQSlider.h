#pragma once
// The horizontal slider with a floating value label: a boxed value text (CEQText) 30 x 11
// pixels that follows the handle, to its right while the value is at most 0.5 and to its left
// above. The label is shown never, only while the pointer is over the slider or the label, or
// always; it is a read-out that takes no mouse input, so a press on it reaches the slider. A
// press that misses the handle does not move it; a double-click (or Control with the left
// button) resets to the default.
//
// The label joins the slider's container as a sibling placed after it when the slider is
// attached and leaves it when the slider is removed; the slider keeps a reference of its own,
// so the label goes with whichever of the two is released last, and a slider that was never
// attached still frees it.

#include "editor/CEQText.h"
#include "editor/toolkit/BitmapRef.h"
#include "platform/vstgui/CControls.h"

#include <cstdint>

class VGEditor;

// CEQSlider::setLabelStyle
enum CEQSliderLabel : int32_t {
    kLabelNever = 0,
    kLabelOnHover = 1,
    kLabelAlways = 2,
};

inline constexpr CCoord kSliderLabelWidth = 30;
inline constexpr CCoord kSliderLabelHeight = 11;
// Where the label starts from the handle's left edge: right of it up to the middle of the
// range, left of it above.
inline constexpr CCoord kSliderLabelRight = 16;
inline constexpr CCoord kSliderLabelLeft = -31;

class CEQSlider : public CSlider {
public:
    // The toolkit slider from (size, listener, tag, handleOffset, rangeHandle, handle,
    // background, offset, style); the label in the font with the editor's display texts.
    CEQSlider(CBitmap* handle, int32_t rangeHandle, CBitmap* background, const CRect& size,
              CControlListener* listener, int32_t tag, const CPoint& handleOffset, CDIB* font,
              VGEditor* editor, const CPoint& offset, int32_t style);
    CEQSlider(const CEQSlider&) = delete;
    CEQSlider& operator=(const CEQSlider&) = delete;

    // The slider's own area and, while the label shows, the label's: a press, the wheel or
    // the pointer over the label is the slider's.
    bool hitTest(const CPoint& where, int32_t buttons = -1) override;
    // Also while the label needs drawing, so the area under it is drawn with it.
    bool isDirty() const override;
    CMouseEventResult onMouseDown(const CPoint& where, int32_t buttons) override;
    CMouseEventResult onMouseUp(const CPoint& where, int32_t buttons) override;
    // The toolkit's drag; the label follows at once.
    CMouseEventResult onMouseMoved(const CPoint& where, int32_t buttons) override;
    CMouseEventResult onMouseEntered(const CPoint& where, int32_t buttons) override;
    CMouseEventResult onMouseExited(const CPoint& where, int32_t buttons) override;
    using CSlider::onWheel;
    bool onWheel(const CPoint& where, float distance, int32_t buttons) override;
    bool attached(CView* parent) override;
    // The label leaves the container with the slider.
    bool removed(CView* parent) override;
    // Stores the value, limited to 0..1, and moves the label beside the handle.
    void setValue(float value) override;
    bool isTypeOf(const char* type) const override;

    // CEQSliderLabel; any other style only stores the number.
    virtual void setLabelStyle(int32_t style);
    int32_t getLabelStyle() const { return labelStyle_; }
    CEQText* getLabel() const { return label_; }

private:
    void placeLabel();

    BitmapRef<CEQText> label_;
    int32_t labelStyle_ = kLabelOnHover;
};

// The element "CEQHSlider": all behaviour is the slider's.
class CEQHSlider : public CEQSlider {
public:
    using CEQSlider::CEQSlider;
    bool isTypeOf(const char* type) const override;
};
