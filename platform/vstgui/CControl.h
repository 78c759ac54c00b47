#pragma once
// Controls: views with a float value, a tag and a listener that hears every change the user
// makes. Edits are bracketed by beginEdit and endEdit, which reach the frame's editor.

#include "platform/vstgui/CView.h"

class CControl;

class CControlListener {
public:
    virtual ~CControlListener() = default;
    virtual void valueChanged(CControl* control) = 0;
    virtual int32_t controlModifierClicked(CControl* control, int32_t buttons) {
        (void)control;
        (void)buttons;
        return 0;
    }
    virtual void controlBeginEdit(CControl* control) { (void)control; }
    virtual void controlEndEdit(CControl* control) { (void)control; }
};

class CControl : public CView {
public:
    CControl(const CRect& size, CControlListener* listener = nullptr, int32_t tag = 0,
             CBitmap* background = nullptr);
    ~CControl() override;

    // The draw of the base: the background bitmap at the view from the offset point.
    void draw(CDrawContext* context) override;

    virtual void setValue(float value) { this->value = value; }
    virtual float getValue() const { return value; }
    virtual void setMin(float v) { vmin = v; }
    virtual float getMin() const { return vmin; }
    virtual void setMax(float v) { vmax = v; }
    virtual float getMax() const { return vmax; }
    virtual void setOldValue(float v) { oldValue = v; }
    virtual float getOldValue() const { return oldValue; }
    virtual void setDefaultValue(float v) { defaultValue = v; }
    virtual float getDefaultValue() const { return defaultValue; }
    virtual void setTag(int32_t t) { tag = t; }
    virtual int32_t getTag() const { return tag; }
    virtual void setListener(CControlListener* l) { listener = l; }
    virtual CControlListener* getListener() const { return listener; }
    virtual void setWheelInc(float v) { wheelInc = v; }
    virtual float getWheelInc() const { return wheelInc; }

    // Begin and end of an edit gesture: the frame's editor (beginEdit / endEdit with the
    // tag) and the listener hear them.
    virtual void beginEdit();
    virtual void endEdit();
    // Whether an edit gesture begun with beginEdit is still open.
    bool isEditGestureOpen() const { return editing > 0; }
    // Tells the listener (getListener) that the value changed.
    virtual void valueChanged();
    // Keeps the value within minimum and maximum.
    virtual void bounceValue();
    // The left button with Control (exactly 0x22) sets the default value between a begin and
    // an end of edit and tells the listener; true when it did.
    virtual bool checkDefaultValue(int32_t buttons);

    // Dirty while the value differs from the one last drawn, or when marked.
    void setDirty(bool state = true) override;
    bool isDirty() const override;

    void setBackOffset(const CPoint& offset) { backOffset = offset; }
    const CPoint& getBackOffset() const { return backOffset; }

    bool isTypeOf(const char* type) const override;

protected:
    CControl(const CControl& other);

    // A wheel turn of distance steps of wheelInc (a tenth of it with Shift) as one edit; true
    // whether or not the value moved, false when the mouse is off.
    bool stepByWheel(float distance, int32_t buttons);

    CControlListener* listener;
    int32_t tag;
    float oldValue = 1.0f;
    float defaultValue = 0.5f;
    float value = 0.0f;
    float vmin = 0.0f;
    float vmax = 1.0f;
    float wheelInc = 0.1f;
    CPoint backOffset;
    int32_t editing = 0;
};

// A control whose bitmap holds one image per state, one under the other.
class IMultiBitmapControl {
public:
    virtual ~IMultiBitmapControl() = default;
    virtual void setHeightOfOneImage(const CCoord& height) { heightOfOneImage = height; }
    virtual CCoord getHeightOfOneImage() const { return heightOfOneImage; }
    virtual void setNumSubPixmaps(int32_t count) { subPixmaps = count; }
    virtual int32_t getNumSubPixmaps() const { return subPixmaps; }
    // Image height = bitmap height / number of images (when both are known).
    void autoComputeHeightOfOneImage(const CBitmap* bitmap);

protected:
    CCoord heightOfOneImage = 0;
    int32_t subPixmaps = 0;
};
