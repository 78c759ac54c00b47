#pragma once
// The window a frame is shown in. A frame made with a system window asks the installed window
// system for a child window of it; the window shows what the frame paints and feeds the
// window's input back through the frame's dispatch. Without a window system (a headless host,
// the tests) a frame stays offscreen and nothing else changes.

#include "platform/vstgui/CDrawContext.h"

#include <memory>

class CFrame;

class IFrameWindow {
public:
    virtual ~IFrameWindow() = default;
    // [ui-thread] The frame painted rect (frame coordinates, inside the surface) into surface.
    virtual void present(const CDrawSurface& surface, const CRect& rect) = 0;
    // [ui-thread] The frame's size changed; its surface was reallocated and will be repainted.
    virtual void resize(int32_t width, int32_t height) = 0;
};

class IWindowSystem {
public:
    virtual ~IWindowSystem() = default;
    // [ui-thread] A child window of parent (the system window the frame was made with) of the
    // frame's size, shown; null when none can be opened (the frame then stays offscreen).
    virtual std::unique_ptr<IFrameWindow> openFrameWindow(CFrame& frame, void* parent) = 0;
};

// [ui-thread] The process's window system; null (the default) for none.
void setWindowSystem(IWindowSystem* system);
IWindowSystem* getWindowSystem();
