#include "platform/x11/WindowSystem.h"

#include "platform/vstgui/CFrame.h"
#include "platform/vstgui/Providers.h"
#include "platform/vstgui/WindowSystem.h"
#include "platform/win/Clipboard.h"
#include "platform/win/KeyState.h"
#include "platform/win/Pointer.h"
#include "platform/x11/Connection.h"
#include "platform/x11/FrameWindow.h"
#include "platform/x11/FileDialog.h"
#include "platform/x11/PopupMenu.h"
#include "platform/x11/SelectionClipboard.h"
#include "platform/x11/TypingField.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace x11 {

namespace {

// The key and button state as our windows' events report it: X has no asynchronous query of
// the keyboard that a drag could use, and what the editor asks about is always a key or button
// of the event it is handling.
class EventKeyState : public win::KeyStateSource {
public:
    std::int16_t asyncKeyState(int virtualKey) override {
        if (virtualKey < 0 || virtualKey > 255) return 0;
        const bool down = down_[virtualKey];
        const bool pressed = pressedSinceQuery_[virtualKey];
        pressedSinceQuery_[virtualKey] = false;
        return static_cast<std::int16_t>((down ? 0x8000 : 0) | (pressed ? 1 : 0));
    }
    bool buttonsSwapped() override { return false; }  // X maps swapped buttons itself

    void follow(const FrameInput& in) {
        set(win::VK_LBUTTON, in.buttons & kLButton);
        set(win::VK_MBUTTON, in.buttons & kMButton);
        set(win::VK_RBUTTON, in.buttons & kRButton);
        set(win::VK_SHIFT, in.buttons & kShift);
        set(win::VK_CONTROL, in.buttons & kControl);
        set(win::VK_MENU, in.buttons & kAlt);
    }

private:
    void set(int key, bool down) {
        if (down && !down_[key]) pressedSinceQuery_[key] = true;
        down_[key] = down;
    }
    bool down_[256] = {};
    bool pressedSinceQuery_[256] = {};
};

// The pointer through X: its root position, warped, and hidden over our frame windows.
class XPointer : public win::PointerSource {
public:
    bool position(win::POINT& point) override {
        Connection* c = Connection::get();
        if (c == nullptr) return false;
        ::Window root = 0, child = 0;
        int rx = 0, ry = 0, wx = 0, wy = 0;
        unsigned int mask = 0;
        ErrorTrap trap(c->display());
        if (!XQueryPointer(c->display(), c->root(), &root, &child, &rx, &ry, &wx, &wy, &mask))
            return false;
        point = win::POINT{rx, ry};
        return true;
    }
    bool moveTo(int x, int y) override {
        Connection* c = Connection::get();
        if (c == nullptr) return false;
        ErrorTrap trap(c->display());
        XWarpPointer(c->display(), None, c->root(), 0, 0, 0, 0, x, y);
        return !trap.failed();
    }
    int show(bool show) override {
        const bool wasVisible = counter_ >= 0;
        counter_ += show ? 1 : -1;
        const bool visible = counter_ >= 0;
        if (visible != wasVisible)
            for (CFrame* frame : CFrame::liveFrames())
                if (auto* w = dynamic_cast<FrameWindow*>(frame->getFrameWindow()))
                    w->showPointer(visible);
        return counter_;
    }

private:
    int counter_ = 0;
};

struct Installed;

class XWindowSystem : public IWindowSystem {
public:
    std::unique_ptr<IFrameWindow> openFrameWindow(CFrame& frame, void* parent) override;
};

struct Installed {
    XWindowSystem system;
    IWindowSystem* previousSystem = nullptr;
    // The X parts, made when the connection first opens.
    bool live = false;
    PopupMenuProvider popup;
    TextEditProvider text;
    FileSelectorProvider files;
    EventKeyState keys;
    XPointer pointer;
    std::unique_ptr<SelectionClipboard> clipboard;
    IPopupMenuProvider* previousPopup = nullptr;
    ITextEditProvider* previousText = nullptr;
    IFileSelectorProvider* previousFiles = nullptr;
};

Installed* installed = nullptr;

void goLive(Connection& connection) {
    Installed& i = *installed;
    if (i.live) return;
    i.live = true;
    i.previousPopup = getPopupMenuProvider();
    i.previousText = getTextEditProvider();
    i.previousFiles = getFileSelectorProvider();
    setPopupMenuProvider(&i.popup);
    setTextEditProvider(&i.text);
    setFileSelectorProvider(&i.files);
    win::setKeyStateSource(&i.keys);
    win::setPointerSource(&i.pointer);
    i.clipboard = std::make_unique<SelectionClipboard>(connection);
    win::setClipboardSource(i.clipboard.get());
    FrameWindow::setInputObserver(
            [](const XEvent&, const FrameInput& in) { installed->keys.follow(in); });
}

std::unique_ptr<IFrameWindow> XWindowSystem::openFrameWindow(CFrame& frame, void* parent) {
    Connection* connection = Connection::get();
    if (connection == nullptr) return nullptr;
    if (connection->visual() == nullptr) {
        // Said once: the window stays empty, and the user should know why.
        static bool said = false;
        if (!said)
            std::fprintf(stderr, "quavorine: the display has no 24-bit TrueColor visual; the "
                                 "editor cannot be shown on it (quavorine editor --png draws "
                                 "it)\n");
        said = true;
        return nullptr;
    }
    std::unique_ptr<FrameWindow> window = FrameWindow::open(
            *connection, frame, static_cast<Window>(reinterpret_cast<uintptr_t>(parent)));
    if (window) goLive(*connection);
    return window;
}

}  // namespace

void installWindowSystem() {
    if (installed != nullptr) return;
    installed = new Installed;
    installed->previousSystem = getWindowSystem();
    setWindowSystem(&installed->system);
}

void uninstallWindowSystem() {
    if (installed == nullptr) return;
    Installed* i = installed;
    setWindowSystem(i->previousSystem);
    if (i->live) {
        FrameWindow::setInputObserver(nullptr);
        setPopupMenuProvider(i->previousPopup);
        setTextEditProvider(i->previousText);
        setFileSelectorProvider(i->previousFiles);
        win::setKeyStateSource(nullptr);
        win::setPointerSource(nullptr);
        win::setClipboardSource(nullptr);
    }
    i->clipboard.reset();
    installed = nullptr;
    delete i;
    Connection::close();
}

}  // namespace x11
