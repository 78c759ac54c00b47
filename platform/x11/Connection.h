#pragma once
// The module's one connection to the X server. It is opened on first use, from $DISPLAY, on the
// UI thread, and only that thread talks to X through it. Living inside someone else's process,
// it changes nothing process-wide for good: protocol errors of our requests are caught by a trap
// that is installed only while our requests run (and passes other connections' errors on to the
// handler it replaced), and a lost server closes our windows instead of ending the process.

#include <X11/Xlib.h>

#include <cstdint>
#include <map>
#include <memory>

namespace x11 {

// What gets the events of one of our windows.
class EventTarget {
public:
    virtual ~EventTarget() = default;
    virtual void handleEvent(const XEvent& event) = 0;
    // The server is gone: forget the window without touching X (Xlib may be in the middle of
    // a call of ours; the connection's memory lives on until it closes).
    virtual void serverLost() = 0;
    // The connection closes while the window still exists: forget it altogether.
    virtual void connectionClosing() { serverLost(); }
};

class Connection {
public:
    // [ui-thread] The open connection, opened on first use; null when no server can be reached
    // (no $DISPLAY, refused, or lost earlier).
    static Connection* get();
    // [ui-thread] Closes the connection (after its windows are gone); the next get opens anew.
    static void close();

    Display* display() const { return display_; }
    int screen() const { return screen_; }
    Window root() const { return RootWindow(display_, screen_); }
    // A 24-bit TrueColor visual whose pixels are the frame's bytes blue, green, red; null when
    // the server has none (frames then stay offscreen).
    Visual* visual() const { return visual_; }
    Colormap colormap() const { return colormap_; }
    int depth() const { return 24; }

    // [ui-thread] Routes the events of window to target until removed.
    void addWindow(Window window, EventTarget* target);
    void removeWindow(Window window);
    EventTarget* targetOf(Window window) const;

    // [ui-thread] Handles every queued event (the message loop's drain); answers how many.
    int drain();
    // [ui-thread] Waits up to timeoutMs (negative: no limit) for an event to be queued, for modal
    // loops; false on timeout or a lost server.
    bool waitForEvent(int timeoutMs);
    // [ui-thread] Gives one event to the modal part (input) or to its window's target.
    void dispatch(const XEvent& event);

    // [ui-thread] While a modal part runs, every input event (buttons, motion, crossing, keys)
    // goes to it, whichever of our windows it is for; other events (drawing, selections) still
    // go to their windows. Null ends it; answers the one it replaced.
    EventTarget* setModalTarget(EventTarget* target);
    static bool isInput(const XEvent& event);

    bool lost() const { return lost_; }
    // A server timestamp for focus and selection requests.
    Time lastTime() const { return lastTime_; }
    Atom atom(const char* name);

    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

private:
    explicit Connection(Display* display);
    // The next queued event, motions of one drag folded into the last; false when none is
    // queued or the server was lost while asking.
    bool nextEvent(XEvent& event);
    void noteTime(const XEvent& event);
    static void onLost(Display* display, void* self);

    Display* display_ = nullptr;
    int screen_ = 0;
    Visual* visual_ = nullptr;
    Colormap colormap_ = 0;
    bool lost_ = false;
    Time lastTime_ = CurrentTime;
    int sourceId_ = 0;
    EventTarget* modal_ = nullptr;
    std::map<Window, EventTarget*> windows_;
};

// Catches protocol errors of our requests while it lives: on destruction it waits for the
// server to have answered them all (XSync), so none is reported later to another handler.
class ErrorTrap {
public:
    explicit ErrorTrap(Display* display);
    ~ErrorTrap();
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;
    // Syncs now; true when one of our requests failed since the trap was set.
    bool failed();

private:
    Display* display_;
    XErrorHandler previous_;
    unsigned long count_;
};

// How many protocol errors of our connection were caught, in all (for tests).
unsigned long trappedErrors();

}  // namespace x11
