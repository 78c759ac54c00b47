#pragma once
// A second X client for the window tests: the host's top-level window, and the user's mouse and
// keyboard through XTest, with ways to wait (a bounded time) for what the module shows.
//
// Include after gtest: Xlib's macros (None, Bool, Status) must not reach its templates.

#include <X11/Xlib.h>
#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace xtest {

using namespace std::chrono_literals;

class User {
public:
    User() : display_(XOpenDisplay(nullptr)) {}
    ~User() {
        if (display_ != nullptr) XCloseDisplay(display_);
    }
    Display* display() const { return display_; }

    Window topLevel(int width, int height) {
        const int s = DefaultScreen(display_);
        const Window w = XCreateSimpleWindow(display_, RootWindow(display_, s), 0, 0,
                                             static_cast<unsigned>(width),
                                             static_cast<unsigned>(height), 0, 0, 0);
        XSelectInput(display_, w, StructureNotifyMask);
        XMapWindow(display_, w);
        XEvent e;
        do XWindowEvent(display_, w, StructureNotifyMask, &e);
        while (e.type != MapNotify);
        return w;
    }

    void moveTo(int x, int y) {
        XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
        XFlush(display_);
    }
    void button(unsigned int number, bool down) {
        XTestFakeButtonEvent(display_, number, down ? True : False, CurrentTime);
        XFlush(display_);
    }
    void click(int x, int y, unsigned int number = 1) {
        moveTo(x, y);
        button(number, true);
        button(number, false);
    }
    void key(KeySym symbol, bool shift = false, bool control = false) {
        const KeyCode shiftCode = XKeysymToKeycode(display_, XK_Shift_L);
        const KeyCode controlCode = XKeysymToKeycode(display_, XK_Control_L);
        const KeyCode code = XKeysymToKeycode(display_, symbol);
        if (control) XTestFakeKeyEvent(display_, controlCode, True, CurrentTime);
        if (shift) XTestFakeKeyEvent(display_, shiftCode, True, CurrentTime);
        XTestFakeKeyEvent(display_, code, True, CurrentTime);
        XTestFakeKeyEvent(display_, code, False, CurrentTime);
        if (shift) XTestFakeKeyEvent(display_, shiftCode, False, CurrentTime);
        if (control) XTestFakeKeyEvent(display_, controlCode, False, CurrentTime);
        XFlush(display_);
    }
    void controlKey(KeySym symbol) { key(symbol, false, true); }
    void times(int count, KeySym symbol) {
        for (int i = 0; i < count; ++i) key(symbol);
    }
    // Printable ASCII, with Shift where the keyboard's key gives the character shifted.
    void type(const std::string& text) {
        for (char c : text) {
            const KeySym symbol = static_cast<KeySym>(static_cast<unsigned char>(c));
            const KeyCode code = XKeysymToKeycode(display_, symbol);
            key(symbol, XkbKeycodeToKeysym(display_, code, 0, 0) != symbol);
        }
    }

    // Waits (a bounded time) until a mapped override-redirect window (a pop-up) is on screen.
    bool waitForPopup() {
        for (int i = 0; i < 500; ++i) {
            if (popupShown()) return true;
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }
    bool popupShown() {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        bool found = false;
        XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count);
        for (unsigned int i = 0; i < count && !found; ++i) {
            XWindowAttributes a;
            if (XGetWindowAttributes(display_, children[i], &a) && a.override_redirect &&
                a.map_state == IsViewable)
                found = true;
        }
        if (children != nullptr) XFree(children);
        return found;
    }
    // A mapped top-level window with this title (our own file dialog), if any.
    std::optional<Window> titled(const char* title) {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count);
        std::optional<Window> found;
        for (unsigned int c = 0; c < count && !found; ++c) {
            char* name = nullptr;
            XWindowAttributes a;
            if (XFetchName(display_, children[c], &name) && name != nullptr) {
                if (std::strcmp(name, title) == 0 &&
                    XGetWindowAttributes(display_, children[c], &a) && a.map_state == IsViewable)
                    found = children[c];
                XFree(name);
            }
        }
        if (children != nullptr) XFree(children);
        return found;
    }
    // Waits until a mapped top-level window has this title and the keyboard focus.
    bool waitForFocusedTitled(const char* title) {
        for (int i = 0; i < 500; ++i) {
            Window focus = 0;
            int revert = 0;
            XGetInputFocus(display_, &focus, &revert);
            const std::optional<Window> window = titled(title);
            if (window && *window == focus) return true;
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }

    // What the server shows in a window, as 0xRRGGBB values.
    struct Shot {
        int width = 0, height = 0;
        std::vector<unsigned long> rgb;
        unsigned long at(int x, int y) const {
            return rgb[static_cast<size_t>(y) * static_cast<size_t>(width) + x];
        }
        // The pixels of this colour in a rectangle (right and bottom excluded).
        int count(unsigned long colour, int left, int top, int right, int bottom) const {
            int n = 0;
            for (int y = std::max(0, top); y < std::min(height, bottom); ++y)
                for (int x = std::max(0, left); x < std::min(width, right); ++x)
                    if (at(x, y) == colour) ++n;
            return n;
        }
    };
    Shot shoot(Window window) {
        Shot shot;
        XWindowAttributes a;
        if (!XGetWindowAttributes(display_, window, &a)) return shot;
        XImage* image = XGetImage(display_, window, 0, 0, static_cast<unsigned>(a.width),
                                  static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
        if (image == nullptr) return shot;
        shot.width = a.width;
        shot.height = a.height;
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x) shot.rgb.push_back(XGetPixel(image, x, y) & 0xffffff);
        XDestroyImage(image);
        return shot;
    }
    // Waits (a bounded time) until what a window shows passes a test.
    template <typename Test>
    bool waitForShot(Window window, Test test) {
        for (int i = 0; i < 300; ++i) {
            if (test(shoot(window))) return true;
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }
    // The root rectangle (x, y, width, height) of the first pop-up on screen, if any.
    std::optional<std::vector<int>> popupGeometry() {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        std::optional<std::vector<int>> found;
        XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count);
        for (unsigned int i = 0; i < count && !found; ++i) {
            XWindowAttributes a;
            if (XGetWindowAttributes(display_, children[i], &a) && a.override_redirect &&
                a.map_state == IsViewable)
                found = std::vector<int>{a.x, a.y, a.width, a.height};
        }
        if (children != nullptr) XFree(children);
        return found;
    }
    // Waits for a pop-up and clicks its entry (rows of 16 pixels under a 1-pixel border; no
    // separators before it). False when no pop-up came.
    bool choosePopupEntry(int entry) {
        if (!waitForPopup()) return false;
        const std::optional<std::vector<int>> g = popupGeometry();
        if (!g) return false;
        click((*g)[0] + 24, (*g)[1] + 1 + 16 * entry + 8);
        return true;
    }
    // Takes the CLIPBOARD selection with a window of ours, so a later owner is seen to be new.
    Window takeClipboard() {
        const Window w =
                XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
        XSetSelectionOwner(display_, XInternAtom(display_, "CLIPBOARD", False), w, CurrentTime);
        XSync(display_, False);
        return w;
    }
    // Waits until another client than window owns the CLIPBOARD selection.
    bool waitForClipboardOwnerOtherThan(Window window) {
        for (int i = 0; i < 300; ++i) {
            const Window owner =
                    XGetSelectionOwner(display_, XInternAtom(display_, "CLIPBOARD", False));
            if (owner != None && owner != window) return true;
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }
    // The CLIPBOARD selection's text as its owner answers (UTF8_STRING), waiting a bounded time.
    std::optional<std::string> readClipboard() {
        const Window w =
                XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
        const Atom property = XInternAtom(display_, "TEST_PASTE", False);
        XConvertSelection(display_, XInternAtom(display_, "CLIPBOARD", False),
                          XInternAtom(display_, "UTF8_STRING", False), property, w, CurrentTime);
        XFlush(display_);
        std::optional<std::string> text;
        for (int i = 0; i < 300; ++i) {
            XEvent e;
            if (XCheckTypedWindowEvent(display_, w, SelectionNotify, &e)) {
                if (e.xselection.property != None) {
                    Atom type;
                    int format;
                    unsigned long count, remaining;
                    unsigned char* data = nullptr;
                    XGetWindowProperty(display_, w, property, 0, 1 << 16, True, AnyPropertyType,
                                       &type, &format, &count, &remaining, &data);
                    if (data != nullptr) {
                        text = std::string(reinterpret_cast<char*>(data), count);
                        XFree(data);
                    }
                }
                break;
            }
            std::this_thread::sleep_for(10ms);
        }
        XDestroyWindow(display_, w);
        return text;
    }
    // A mapped child of window (the typing field over a value), if any.
    std::optional<Window> mappedChild(Window window) {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        XQueryTree(display_, window, &root, &parent, &children, &count);
        std::optional<Window> mapped;
        for (unsigned int c = 0; c < count; ++c) {
            XWindowAttributes a;
            if (XGetWindowAttributes(display_, children[c], &a) && a.map_state == IsViewable)
                mapped = children[c];
        }
        if (children != nullptr) XFree(children);
        return mapped;
    }
    // Waits until window has a mapped child, and answers it.
    std::optional<Window> waitForChild(Window window) {
        for (int i = 0; i < 500; ++i) {
            if (std::optional<Window> mapped = mappedChild(window)) return mapped;
            std::this_thread::sleep_for(10ms);
        }
        return std::nullopt;
    }

private:
    Display* display_;
};

}  // namespace xtest
