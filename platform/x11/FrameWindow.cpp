#include "platform/x11/FrameWindow.h"

#include "platform/vstgui/CFrame.h"

#include <X11/Xutil.h>

namespace x11 {

namespace {

std::function<void(const XEvent&, const FrameInput&)>& inputObserver() {
    static std::function<void(const XEvent&, const FrameInput&)> observer;
    return observer;
}

constexpr long kEventMask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                            EnterWindowMask | LeaveWindowMask | KeyPressMask | KeyReleaseMask |
                            StructureNotifyMask | FocusChangeMask;

}  // namespace

void FrameWindow::setInputObserver(std::function<void(const XEvent&, const FrameInput&)> observer) {
    inputObserver() = std::move(observer);
}

std::unique_ptr<FrameWindow> FrameWindow::open(Connection& connection, CFrame& frame,
                                               Window parent) {
    if (connection.visual() == nullptr || parent == 0) return nullptr;
    Display* d = connection.display();
    CRect size;
    frame.getSize(size);
    ErrorTrap trap(d);
    XSetWindowAttributes attributes{};
    attributes.colormap = connection.colormap();
    attributes.border_pixel = 0;
    attributes.background_pixmap = None;  // nothing painted before our first present
    attributes.event_mask = kEventMask;
    const Window window =
            XCreateWindow(d, parent, 0, 0, static_cast<unsigned>(std::max<CCoord>(1, size.width())),
                          static_cast<unsigned>(std::max<CCoord>(1, size.height())), 0,
                          connection.depth(), InputOutput, connection.visual(),
                          CWColormap | CWBorderPixel | CWBackPixmap | CWEventMask, &attributes);
    if (trap.failed() || window == 0) return nullptr;
    std::unique_ptr<FrameWindow> w(new FrameWindow(connection, frame, window));
    XMapWindow(d, window);
    if (trap.failed()) return nullptr;
    return w;
}

FrameWindow::FrameWindow(Connection& connection, CFrame& frame, Window window)
    : connection_(&connection), frame_(frame), window_(window) {
    Display* d = connection.display();
    gc_ = XCreateGC(d, window_, 0, nullptr);
    // An all-transparent 1 x 1 cursor hides the pointer while a control drags.
    char none = 0;
    const Pixmap empty = XCreateBitmapFromData(d, window_, &none, 1, 1);
    XColor black{};
    blank_ = XCreatePixmapCursor(d, empty, empty, &black, &black, 0, 0);
    XFreePixmap(d, empty);
    connection.addWindow(window_, this);
}

FrameWindow::~FrameWindow() {
    if (destroyed_ != nullptr) *destroyed_ = true;
    // After a lost server nothing reaches it; this only frees Xlib's record of the context.
    if (deadDisplay_ != nullptr) XFreeGC(deadDisplay_, gc_);
    if (connection_ == nullptr) return;
    Display* d = connection_->display();
    connection_->removeWindow(window_);
    ErrorTrap trap(d);
    XFreeCursor(d, blank_);
    XFreeGC(d, gc_);
    XDestroyWindow(d, window_);
}

void FrameWindow::serverLost() {
    if (connection_ != nullptr) deadDisplay_ = connection_->display();
    connection_ = nullptr;
}

void FrameWindow::connectionClosing() {
    deadDisplay_ = nullptr;
    connection_ = nullptr;
}

void FrameWindow::present(const CDrawSurface& surface, const CRect& rect) {
    if (connection_ == nullptr || surface.pixels == nullptr) return;
    CRect area(rect);
    area.bound(CRect(0, 0, surface.width, surface.height));
    if (area.isEmpty()) return;
    Display* d = connection_->display();
    // The surface's bytes blue, green, red, unused are a 32-bit little-endian pixel of the
    // visual's masks; Xlib reorders them for a server of the other byte order.
    XImage* image = XCreateImage(d, connection_->visual(), connection_->depth(), ZPixmap, 0,
                                 reinterpret_cast<char*>(surface.pixels),
                                 static_cast<unsigned>(surface.width),
                                 static_cast<unsigned>(surface.height), 32, surface.stride);
    if (image == nullptr) return;
    image->byte_order = LSBFirst;
    ErrorTrap trap(d);
    XPutImage(d, window_, gc_, image, area.left, area.top, area.left, area.top,
              static_cast<unsigned>(area.width()), static_cast<unsigned>(area.height()));
    image->data = nullptr;  // the frame's memory
    XDestroyImage(image);
}

void FrameWindow::resize(int32_t width, int32_t height) {
    if (connection_ == nullptr) return;
    ErrorTrap trap(connection_->display());
    XResizeWindow(connection_->display(), window_, static_cast<unsigned>(std::max(1, width)),
                  static_cast<unsigned>(std::max(1, height)));
}

bool FrameWindow::toRoot(const CPoint& where, int& x, int& y) const {
    if (connection_ == nullptr) return false;
    Window child = 0;
    ErrorTrap trap(connection_->display());
    return XTranslateCoordinates(connection_->display(), window_, connection_->root(), where.x,
                                 where.y, &x, &y, &child) != 0;
}

void FrameWindow::showPointer(bool show) {
    if (connection_ == nullptr) return;
    ErrorTrap trap(connection_->display());
    if (show)
        XUndefineCursor(connection_->display(), window_);
    else
        XDefineCursor(connection_->display(), window_, blank_);
}

void FrameWindow::handleEvent(const XEvent& event) {
    if (event.type == Expose) {
        const XExposeEvent& e = event.xexpose;
        present(frame_.getSurface(), CRect(e.x, e.y, e.x + e.width, e.y + e.height));
        return;
    }
    KeyText typed;
    if (event.type == KeyPress || event.type == KeyRelease) typed = lookUpKey(event);
    const std::optional<FrameInput> in = mapper_.map(event, typed.symbol, typed.text, typed.length);
    if (!in) return;
    if (inputObserver()) inputObserver()(event, *in);
    if (in->kind == FrameInput::Kind::kMouseDown && connection_ != nullptr) {
        // A child window gets the keys only with the focus: a click gives it.
        ErrorTrap trap(connection_->display());
        XSetInputFocus(connection_->display(), window_, RevertToParent, event.xbutton.time);
    }
    bool destroyed = false;
    bool* const outer = destroyed_;
    destroyed_ = &destroyed;
    VstKeyCode key = in->key;
    switch (in->kind) {
        case FrameInput::Kind::kMouseDown: frame_.dispatchMouseDown(in->where, in->buttons); break;
        case FrameInput::Kind::kMouseUp: frame_.dispatchMouseUp(in->where, in->buttons); break;
        case FrameInput::Kind::kMouseMoved:
            frame_.dispatchMouseMoved(in->where, in->buttons);
            break;
        case FrameInput::Kind::kMouseLeft: frame_.dispatchMouseLeft(in->buttons); break;
        case FrameInput::Kind::kWheel:
            frame_.dispatchWheel(in->where, in->wheelDelta, in->buttons);
            break;
        case FrameInput::Kind::kKeyDown: frame_.dispatchKeyDown(key); break;
        case FrameInput::Kind::kKeyUp: frame_.dispatchKeyUp(key); break;
    }
    if (destroyed) {
        // The event closed the editor: this object and its frame are gone.
        if (outer != nullptr) *outer = true;
        return;
    }
    // What the input changed is shown now, not at the editor's next refresh.
    frame_.idle();
    destroyed_ = outer;
}

}  // namespace x11
