#pragma once
// The X window a frame is shown in: a child of the host's window, of the frame's size. It shows
// the frame's surface (the painted rectangle with XPutImage; an Expose shows the surface as it
// is, without repainting) and turns the window's input into the frame's synthetic events.

#include "platform/vstgui/WindowSystem.h"
#include "platform/x11/Connection.h"
#include "platform/x11/InputMap.h"

#include <functional>

namespace x11 {

class FrameWindow final : public IFrameWindow, public EventTarget {
public:
    // [ui-thread] A shown child window of parent for frame; null when the server refuses it (a
    // parent that is no window, no usable visual).
    static std::unique_ptr<FrameWindow> open(Connection& connection, CFrame& frame, Window parent);
    ~FrameWindow() override;

    void present(const CDrawSurface& surface, const CRect& rect) override;
    void resize(int32_t width, int32_t height) override;
    void handleEvent(const XEvent& event) override;
    void serverLost() override;
    void connectionClosing() override;

    Window window() const { return window_; }
    CFrame& frame() const { return frame_; }
    // Frame coordinates to the root window's; false when the server is gone.
    bool toRoot(const CPoint& where, int& x, int& y) const;
    // The pointer's shape: hidden (a blank cursor) or the parent's.
    void showPointer(bool show);

    // Called with every input event the window maps, before the frame sees it (the key state
    // and the pointer follow the events through this).
    static void setInputObserver(std::function<void(const XEvent&, const FrameInput&)> observer);

private:
    FrameWindow(Connection& connection, CFrame& frame, Window window);

    Connection* connection_;          // null once the server is gone
    Display* deadDisplay_ = nullptr;  // a lost server's connection, until it closes
    CFrame& frame_;
    Window window_;
    GC gc_ = nullptr;
    Cursor blank_ = 0;
    InputMapper mapper_;
    bool* destroyed_ = nullptr;  // set while an event is handled: the frame may close us
};

}  // namespace x11
