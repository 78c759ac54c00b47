#include "platform/x11/Connection.h"

#include "platform/win/Timer.h"
#include "platform/x11/InputMap.h"

#include <X11/Xutil.h>

#include <poll.h>

#include <cstdlib>

namespace x11 {

namespace {

std::unique_ptr<Connection>& instance() {
    static std::unique_ptr<Connection> connection;
    return connection;
}

bool everLost = false;

// ---- the error trap ----

int trapDepth = 0;
XErrorHandler foreignHandler = nullptr;  // the handler the outermost trap replaced
Display* trappedDisplay = nullptr;
unsigned long trapCount = 0;

int trapHandler(Display* display, XErrorEvent* error) {
    if (display == trappedDisplay) {
        ++trapCount;
        return 0;
    }
    // Another connection of the process: its owner's handler decides.
    return foreignHandler != nullptr ? foreignHandler(display, error) : 0;
}

int drainSource(void* context) { return static_cast<Connection*>(context)->drain(); }

// Xlib's own handler of a broken connection prints and ends the process before the
// connection's exit handler is asked. Ours answers for our connection only (the exit handler
// then closes our windows) and leaves every other connection to the handler it replaced.
XIOErrorHandler foreignIOHandler = nullptr;
Display* ourDisplay = nullptr;

int ioHandler(Display* display) {
    if (display == ourDisplay) return 0;
    return foreignIOHandler != nullptr ? foreignIOHandler(display) : 0;
}

}  // namespace

unsigned long trappedErrors() { return trapCount; }

ErrorTrap::ErrorTrap(Display* display) : display_(display), previous_(nullptr), count_(0) {
    XSync(display_, False);  // earlier requests' errors belong to earlier traps
    if (trapDepth++ == 0) {
        trappedDisplay = display_;
        foreignHandler = XSetErrorHandler(trapHandler);
    }
    count_ = trapCount;
}

ErrorTrap::~ErrorTrap() {
    XSync(display_, False);
    if (--trapDepth == 0) {
        XSetErrorHandler(foreignHandler);
        foreignHandler = nullptr;
        trappedDisplay = nullptr;
    }
}

bool ErrorTrap::failed() {
    XSync(display_, False);
    return trapCount != count_;
}

// ---- the connection ----

Connection* Connection::get() {
    std::unique_ptr<Connection>& c = instance();
    if (c) return c->lost_ ? nullptr : c.get();
    if (everLost) return nullptr;
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || *name == '\0') return nullptr;
    Display* display = XOpenDisplay(name);
    if (display == nullptr) return nullptr;
    c.reset(new Connection(display));
    return c.get();
}

void Connection::close() { instance().reset(); }

Connection::Connection(Display* display) : display_(display), screen_(DefaultScreen(display)) {
    // Without these a lost server ends the whole process from inside any X call.
    ourDisplay = display_;
    foreignIOHandler = XSetIOErrorHandler(ioHandler);
    XSetIOErrorExitHandler(display_, &Connection::onLost, this);
    XVisualInfo info;
    if (XMatchVisualInfo(display_, screen_, 24, TrueColor, &info) && info.red_mask == 0xff0000 &&
        info.green_mask == 0x00ff00 && info.blue_mask == 0x0000ff) {
        visual_ = info.visual;
        colormap_ = visual_ == DefaultVisual(display_, screen_)
                            ? DefaultColormap(display_, screen_)
                            : XCreateColormap(display_, root(), visual_, AllocNone);
    }
    sourceId_ = win::addEventSource(ConnectionNumber(display_), drainSource, this);
}

Connection::~Connection() {
    win::removeEventSource(sourceId_);
    const std::map<Window, EventTarget*> windows = windows_;
    windows_.clear();
    for (const auto& [window, target] : windows) target->connectionClosing();
    // Someone who installed a handler after ours keeps it (ours then passes everything on).
    if (const XIOErrorHandler current = XSetIOErrorHandler(foreignIOHandler); current != ioHandler)
        XSetIOErrorHandler(current);
    ourDisplay = nullptr;
    if (lost_) {
        // A dead connection sends nothing more: closing it only frees Xlib's side.
        XCloseDisplay(display_);
        return;
    }
    if (visual_ != nullptr && colormap_ != DefaultColormap(display_, screen_))
        XFreeColormap(display_, colormap_);
    XCloseDisplay(display_);
}

void Connection::onLost(Display*, void* self) {
    Connection* c = static_cast<Connection*>(self);
    c->lost_ = true;
    everLost = true;
    win::removeEventSource(c->sourceId_);
    c->sourceId_ = 0;
    const std::map<Window, EventTarget*> windows = c->windows_;
    c->windows_.clear();
    for (const auto& [window, target] : windows) target->serverLost();
}

void Connection::addWindow(Window window, EventTarget* target) { windows_[window] = target; }

void Connection::removeWindow(Window window) { windows_.erase(window); }

EventTarget* Connection::targetOf(Window window) const {
    auto found = windows_.find(window);
    return found == windows_.end() ? nullptr : found->second;
}

Atom Connection::atom(const char* name) { return XInternAtom(display_, name, False); }

void Connection::noteTime(const XEvent& event) {
    switch (event.type) {
        case ButtonPress:
        case ButtonRelease: lastTime_ = event.xbutton.time; break;
        case MotionNotify: lastTime_ = event.xmotion.time; break;
        case KeyPress:
        case KeyRelease: lastTime_ = event.xkey.time; break;
        case EnterNotify:
        case LeaveNotify: lastTime_ = event.xcrossing.time; break;
        case PropertyNotify: lastTime_ = event.xproperty.time; break;
        default: break;
    }
}

bool Connection::nextEvent(XEvent& event) {
    // XPending reads from the server: a lost server is found out there.
    if (lost_ || XPending(display_) == 0 || lost_) return false;
    XNextEvent(display_, &event);
    // A motion followed by another of the same drag is dropped for it.
    while (event.type == MotionNotify && !lost_ && XPending(display_) > 0) {
        XEvent next;
        XPeekEvent(display_, &next);
        if (!coalesces(event, next)) break;
        XNextEvent(display_, &event);
    }
    noteTime(event);
    return !lost_;
}

EventTarget* Connection::setModalTarget(EventTarget* target) {
    EventTarget* old = modal_;
    modal_ = target;
    return old;
}

bool Connection::isInput(const XEvent& event) {
    switch (event.type) {
        case ButtonPress:
        case ButtonRelease:
        case MotionNotify:
        case EnterNotify:
        case LeaveNotify:
        case KeyPress:
        case KeyRelease: return true;
        default: return false;
    }
}

void Connection::dispatch(const XEvent& event) {
    if (modal_ != nullptr && isInput(event)) {
        modal_->handleEvent(event);
        return;
    }
    if (EventTarget* target = targetOf(event.xany.window)) target->handleEvent(event);
}

int Connection::drain() {
    int handled = 0;
    XEvent event;
    while (nextEvent(event)) {
        dispatch(event);
        ++handled;
        if (lost_) break;  // the handler met a dead server: this object's windows are gone
    }
    if (!lost_) XFlush(display_);
    return handled;
}

bool Connection::waitForEvent(int timeoutMs) {
    if (lost_) return false;
    XFlush(display_);
    if (XPending(display_) > 0) return true;
    pollfd fd{ConnectionNumber(display_), POLLIN, 0};
    if (poll(&fd, 1, timeoutMs) <= 0) return false;
    return !lost_ && XPending(display_) > 0;
}

}  // namespace x11
