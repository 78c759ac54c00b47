#pragma once
// What passes between an editor and the host adapter that shows it, kept here so that the host
// adapter reaches the editor without including the editor's own code: the frame callback, by
// which the editor's frame offers mouse-downs to the host and reports size changes, and the few
// operations the host view asks of the editor beyond those of AEffEditor.

#include <cstdint>

class CFrame;

// Between the editor's frame and the host adapter.
class iVSTFrameCallbackInterface {
public:
    virtual ~iVSTFrameCallbackInterface() = default;
    // The tag of the control under the frame point (x, y); the interface's own body writes -1.
    virtual void getTagAt(int32_t x, int32_t y, int32_t* tag) {
        (void)x;
        (void)y;
        if (tag != nullptr) *tag = -1;
    }
    // Kind 0: a mouse-down on the control with this tag; non-zero when the receiver takes it.
    // Kind 1: the editor's size changed (the tag is ignored).
    virtual int32_t onFrameEvent(int32_t kind, int32_t tag) = 0;
};

inline constexpr int32_t kFrameEventMouseDown = 0;
inline constexpr int32_t kFrameEventSizeChanged = 1;

// Implemented by the effect's editor object (an AEffEditor) for the host view.
class EditorHostInterface {
public:
    virtual ~EditorHostInterface() = default;
    // [ui-thread] The host view's callback (null clears it); the editor never sets it itself.
    virtual void setFrameCallback(iVSTFrameCallbackInterface* callback) = 0;
    // [ui-thread] The host's highlight of every control of a parameter; remembered while closed.
    virtual void setHighlight(int32_t tag, bool on, int16_t colourIndex) = 0;
    // [ui-thread] The frame while the editor is open, else null: the host view draws it and
    // feeds it input.
    virtual CFrame* getHostFrame() = 0;
};
