#pragma once
// What the modal parts on X11 share: the pop-up menus, the typing field and the file dialogs
// each run a loop of their own that keeps the thread's timers and our other windows' drawing
// going, as a system modal loop does, and draw into small windows of their own.

#include "platform/vstgui/CDrawContext.h"

#include <X11/Xlib.h>

#include <cstdint>
#include <vector>

class CView;

namespace x11 {

class Connection;
class FrameWindow;

// One turn of a modal loop: wait for X or the next timer (at most waitMs), then run the due
// timers and drain the connection, as the host's own loop would.
void modalTurn(Connection& connection, int waitMs);

// Whether a modal part must end now as its cancel does: the server is gone, or the host asked
// to quit (win::quitRequested), which no person can answer in the part.
bool modalPartMustEnd(const Connection& connection);

// An offscreen surface of its own for a small window.
struct Canvas {
    std::vector<uint8_t> pixels;
    CDrawSurface surface;
    void resize(int32_t width, int32_t height);
};

// Copies a surface to a window of ours (at its top left).
void putSurface(Connection& connection, Window window, GC gc, const CDrawSurface& surface);

// A window of our visual; override-redirect windows (pop-ups) also save what is under them.
Window makeWindow(Connection& connection, Window parent, const CRect& rect, bool overrideRedirect,
                  long events);

// The frame window of the frame a view belongs to, or null (offscreen).
FrameWindow* frameWindowOf(CView& view);

}  // namespace x11
