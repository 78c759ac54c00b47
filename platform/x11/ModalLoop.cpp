#include "platform/x11/ModalLoop.h"

#include "platform/vstgui/CFrame.h"
#include "platform/win/Timer.h"
#include "platform/x11/Connection.h"
#include "platform/x11/FrameWindow.h"

#include <X11/Xutil.h>

#include <algorithm>

namespace x11 {

void modalTurn(Connection& connection, int waitMs) {
    const int64_t untilTimer = win::millisecondsUntilNextTimer();
    const int wait =
            untilTimer < 0 ? waitMs : static_cast<int>(std::min<int64_t>(untilTimer, waitMs));
    connection.waitForEvent(wait);
    // The connection is this thread's event source: the pump drains it after the timers.
    win::pumpMessages();
}

bool modalPartMustEnd(const Connection& connection) {
    return connection.lost() || win::quitRequested();
}

void Canvas::resize(int32_t width, int32_t height) {
    width = std::max(1, width);
    height = std::max(1, height);
    pixels.assign(static_cast<size_t>(width) * height * 4, 0);
    surface = CDrawSurface{pixels.data(), width, height, width * 4};
}

void putSurface(Connection& connection, Window window, GC gc, const CDrawSurface& surface) {
    Display* d = connection.display();
    XImage* image = XCreateImage(d, connection.visual(), connection.depth(), ZPixmap, 0,
                                 reinterpret_cast<char*>(surface.pixels),
                                 static_cast<unsigned>(surface.width),
                                 static_cast<unsigned>(surface.height), 32, surface.stride);
    if (image == nullptr) return;
    image->byte_order = LSBFirst;
    XPutImage(d, window, gc, image, 0, 0, 0, 0, static_cast<unsigned>(surface.width),
              static_cast<unsigned>(surface.height));
    image->data = nullptr;
    XDestroyImage(image);
}

Window makeWindow(Connection& connection, Window parent, const CRect& rect, bool overrideRedirect,
                  long events) {
    XSetWindowAttributes a{};
    a.colormap = connection.colormap();
    a.border_pixel = 0;
    a.background_pixmap = None;
    a.override_redirect = overrideRedirect ? True : False;
    a.save_under = overrideRedirect ? True : False;
    a.event_mask = events;
    return XCreateWindow(connection.display(), parent, rect.left, rect.top,
                         static_cast<unsigned>(std::max<CCoord>(1, rect.width())),
                         static_cast<unsigned>(std::max<CCoord>(1, rect.height())), 0,
                         connection.depth(), InputOutput, connection.visual(),
                         CWColormap | CWBorderPixel | CWBackPixmap | CWOverrideRedirect |
                                 CWSaveUnder | CWEventMask,
                         &a);
}

FrameWindow* frameWindowOf(CView& view) {
    CFrame* frame = view.getFrame();
    return frame != nullptr ? dynamic_cast<FrameWindow*>(frame->getFrameWindow()) : nullptr;
}

}  // namespace x11
