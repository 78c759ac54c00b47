#pragma once
// Gestures made of the frame's synthetic events, for tests and scripted hosts: what a user's
// mouse does, step by step, through the frame's own dispatch.

#include "platform/vstgui/CFrame.h"

namespace synthetic {

// Press and release at one point; the release carries no buttons.
inline CMouseEventResult click(CFrame& frame, const CPoint& where, int32_t buttons = kLButton) {
    frame.dispatchMouseMoved(where, 0);
    const CMouseEventResult result = frame.dispatchMouseDown(where, buttons);
    frame.dispatchMouseUp(where, 0);
    return result;
}

inline CMouseEventResult doubleClick(CFrame& frame, const CPoint& where,
                                     int32_t buttons = kLButton) {
    click(frame, where, buttons);
    return click(frame, where, buttons | kDoubleClick);
}

// Press at from, move to to in steps equal moves (at least 1), release there.
inline CMouseEventResult drag(CFrame& frame, const CPoint& from, const CPoint& to,
                              int32_t steps = 8, int32_t buttons = kLButton) {
    if (steps < 1) steps = 1;
    frame.dispatchMouseMoved(from, 0);
    const CMouseEventResult result = frame.dispatchMouseDown(from, buttons);
    for (int32_t i = 1; i <= steps; ++i) {
        const CPoint p(from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps);
        frame.dispatchMouseMoved(p, buttons);
    }
    frame.dispatchMouseUp(to, 0);
    return result;
}

// Wheel notches (positive away from the user).
inline bool wheel(CFrame& frame, const CPoint& where, int32_t notches, int32_t buttons = 0) {
    return frame.dispatchWheel(where, notches * 120, buttons);
}

}  // namespace synthetic
