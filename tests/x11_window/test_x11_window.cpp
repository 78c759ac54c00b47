// The editor's desktop in a real X server: what the window shows, input sent through the
// server (XTest, as a user's mouse and keyboard), pop-up menus, typing, the clipboard and the
// file dialog. Needs a server with a 24-bit TrueColor screen: scripts/test runs these under
// xvfb-run; without $DISPLAY they are skipped.

// gtest first: Xlib's macros (None, Bool, Status) must not reach its templates.
#include <gtest/gtest.h>

#include "platform/vstgui/VSTGUI.h"
#include "platform/win/Clipboard.h"
#include "platform/win/Timer.h"
#include "platform/x11/Connection.h"
#include "platform/x11/FrameWindow.h"
#include "platform/x11/MenuLayout.h"
#include "platform/x11/SelectionClipboard.h"
#include "platform/x11/WindowSystem.h"
#include "tests/x11_window/XUser.h"
#include "tests/x11_window/WindowPass.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Runs the module side's loop (timers and our connection) until done, a bounded time.
bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 5000ms) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        win::pumpMessages();
        if (done()) return true;
        std::this_thread::sleep_for(2ms);
    }
    return done();
}

void pumpFor(std::chrono::milliseconds time) {
    pumpUntil([] { return false; }, time);
}

struct Listener : CControlListener {
    int changes = 0;
    float last = -1;
    void valueChanged(CControl* control) override {
        ++changes;
        last = control->getValue();
    }
};

class X11Window : public ::testing::Test {
protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (display == nullptr || *display == '\0') {
            WINDOW_TEST_SKIP("needs an X server");
        }
        ASSERT_NE(user_.display(), nullptr);
        x11::installWindowSystem();
        ASSERT_NE(x11::Connection::get(), nullptr);
        if (x11::Connection::get()->visual() == nullptr) {
            WINDOW_TEST_SKIP("the server has no 24-bit TrueColor visual");
        }
        host_ = user_.topLevel(400, 300);
    }
    void TearDown() override {
        delete frame_;
        x11::uninstallWindowSystem();
    }

    void makeFrame() {
        frame_ = new CFrame(CRect(0, 0, 400, 300), reinterpret_cast<void*>(host_), nullptr);
        frame_->setBackgroundColor(MakeCColor(30, 32, 36));
        ASSERT_NE(frame_->getFrameWindow(), nullptr);
    }
    x11::FrameWindow& window() const {
        return *static_cast<x11::FrameWindow*>(frame_->getFrameWindow());
    }

    // The root position of a frame point.
    std::pair<int, int> root(CCoord x, CCoord y) {
        int rx = 0, ry = 0;
        EXPECT_TRUE(window().toRoot(CPoint(x, y), rx, ry));
        return {rx, ry};
    }

    // What the server shows in our window, as the frame's BGRA bytes (alpha from the frame).
    std::vector<uint8_t> screenBytes() {
        XSync(x11::Connection::get()->display(), False);
        XImage* image =
                XGetImage(user_.display(), window().window(), 0, 0, 400, 300, AllPlanes, ZPixmap);
        std::vector<uint8_t> bytes;
        if (image == nullptr) return bytes;
        const CDrawSurface& s = frame_->getSurface();
        bytes.resize(static_cast<size_t>(s.width) * s.height * 4);
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width; ++x) {
                const unsigned long p = XGetPixel(image, x, y);
                uint8_t* out = &bytes[(static_cast<size_t>(y) * s.width + x) * 4];
                out[0] = p & 0xff;
                out[1] = (p >> 8) & 0xff;
                out[2] = (p >> 16) & 0xff;
                out[3] = s.pixels[static_cast<size_t>(y) * s.stride + x * 4 + 3];
            }
        XDestroyImage(image);
        return bytes;
    }
    std::vector<uint8_t> surfaceBytes() const {
        const CDrawSurface& s = frame_->getSurface();
        std::vector<uint8_t> bytes;
        for (int y = 0; y < s.height; ++y)
            bytes.insert(bytes.end(), s.pixels + static_cast<size_t>(y) * s.stride,
                         s.pixels + static_cast<size_t>(y) * s.stride + s.width * 4);
        return bytes;
    }

    xtest::User user_;
    Window host_ = 0;
    CFrame* frame_ = nullptr;
};

TEST_F(X11Window, ShowsTheSurfaceByteForByteAndAnExposeDoesNotRepaint) {
    makeFrame();
    auto* box = new CViewContainer(CRect(20, 30, 220, 130), frame_);
    box->setBackgroundColor(MakeCColor(232, 160, 58));
    frame_->addView(box);
    auto* label = new CTextLabel(CRect(40, 160, 300, 190), "Quavorine 2.5k");
    label->setFontColor(MakeCColor(220, 222, 228));
    label->setBackColor(MakeCColor(16, 17, 19));
    frame_->addView(label);
    frame_->idle();
    EXPECT_EQ(screenBytes(), surfaceBytes());

    // The server loses the window's contents; the Expose shows the surface again, unpainted.
    const int paints = frame_->getPaintCount();
    XClearArea(user_.display(), window().window(), 0, 0, 400, 300, True);
    XFlush(user_.display());
    pumpFor(100ms);
    EXPECT_EQ(frame_->getPaintCount(), paints);
    EXPECT_EQ(screenBytes(), surfaceBytes());

    // A new size: the window follows and shows the repainted surface.
    frame_->setSize(300, 200);
    frame_->idle();
    XSync(x11::Connection::get()->display(), False);
    XWindowAttributes a;
    XGetWindowAttributes(user_.display(), window().window(), &a);
    EXPECT_EQ(a.width, 300);
    EXPECT_EQ(a.height, 200);
}

TEST_F(X11Window, ClicksAndTheWheelReachTheControlsUnderThePointer) {
    makeFrame();
    Listener listener;
    CBitmap* strip = new CBitmap(40, 80);
    auto* button = new COnOffButton(CRect(10, 10, 50, 50), &listener, 0, strip);
    frame_->addView(button);
    auto* knob = new CKnob(CRect(100, 10, 160, 70), &listener, 1, strip, nullptr);
    frame_->addView(knob);
    strip->forget();
    frame_->idle();
    pumpFor(50ms);

    const auto [bx, by] = root(30, 30);
    user_.click(bx, by);
    ASSERT_TRUE(pumpUntil([&] { return listener.changes >= 1; }));
    EXPECT_EQ(button->getValue(), 1.0f);
    EXPECT_EQ(listener.changes, 1);

    knob->setValue(0.5f);
    const auto [kx, ky] = root(130, 40);
    user_.moveTo(kx, ky);
    user_.button(4, true);
    user_.button(4, false);
    ASSERT_TRUE(pumpUntil([&] { return listener.changes >= 2; }));
    EXPECT_NEAR(knob->getValue(), 0.6f, 1e-6);
    user_.button(5, true);
    user_.button(5, false);
    ASSERT_TRUE(pumpUntil([&] { return listener.changes >= 3; }));
    EXPECT_NEAR(knob->getValue(), 0.5f, 1e-6);
}

TEST_F(X11Window, APopupMenuChoosesTheEntryClickedAndEscapeChoosesNothing) {
    makeFrame();
    Listener listener;
    auto* menu = new COptionMenu(CRect(50, 60, 150, 80), &listener, 5);
    for (const char* entry : {"Stereo", "M+S", "Dual"}) menu->addEntry(entry);
    menu->setValue(0);
    frame_->addView(menu);
    frame_->idle();
    const x11::MenuLayout layout(*menu, 1024);
    const auto [mx, my] = root(60, 70);
    const auto [px, py] = root(50, 60);  // the pop-up opens at the menu's top-left
    const CRect row = layout.rowOf(1);

    std::thread person([&, mx = mx, my = my, px = px, py = py] {
        xtest::User hand;
        hand.click(mx, my);
        if (!hand.waitForPopup()) return;
        hand.click(px + row.left + 10, py + row.top + row.height() / 2);
    });
    const bool chosen = pumpUntil([&] { return listener.changes >= 1; });
    person.join();
    ASSERT_TRUE(chosen);
    EXPECT_EQ(menu->getValue(), 1.0f);

    std::atomic<bool> pressed{false};
    std::thread escape([&, mx = mx, my = my] {
        xtest::User hand;
        hand.click(mx, my);
        if (hand.waitForPopup()) hand.key(XK_Escape);
        pressed = true;
    });
    pumpUntil([&] { return pressed && !user_.popupShown(); });
    escape.join();
    EXPECT_EQ(listener.changes, 1);
    EXPECT_EQ(menu->getValue(), 1.0f);
    EXPECT_FALSE(user_.popupShown());
}

TEST_F(X11Window, ASubmenuOpensBesideItsEntryAndAMenuStaysOnTheScreen) {
    XWindowAttributes screen;
    XGetWindowAttributes(user_.display(), DefaultRootWindow(user_.display()), &screen);
    // The host's window at the screen's bottom right corner.
    XMoveWindow(user_.display(), host_, screen.width - 400, screen.height - 300);
    XSync(user_.display(), False);
    makeFrame();
    Listener listener;
    auto* sub = new COptionMenu(CRect(0, 0, 10, 10), nullptr, 0);
    for (const char* entry : {"Lead", "Pad"}) sub->addEntry(entry);
    // At the frame's bottom right: the pop-up would run off the screen's bottom, its submenu
    // off the right; both are kept on it.
    auto* menu = new COptionMenu(CRect(300, 270, 400, 290), &listener, 6);
    menu->addEntry("Init");
    menu->addEntry(sub, "Factory");
    sub->forget();
    frame_->addView(menu);
    frame_->idle();
    const auto [mx, my] = root(310, 280);
    std::optional<std::vector<int>> first, second;
    std::atomic<bool> done{false};
    std::thread person([&, mx = mx, my = my] {
        xtest::User hand;
        hand.click(mx, my);
        if (!hand.waitForPopup()) return;
        first = hand.popupGeometry();
        const std::vector<int>& g = *first;
        // Point at "Factory": its submenu opens beside it.
        hand.moveTo(g[0] + 20, g[1] + 1 + 16 + 8);
        for (int i = 0; i < 200; ++i) {
            Window root = 0, parent = 0, *children = nullptr;
            unsigned int count = 0;
            XQueryTree(hand.display(), DefaultRootWindow(hand.display()), &root, &parent, &children,
                       &count);
            int popups = 0;
            for (unsigned int c = 0; c < count; ++c) {
                XWindowAttributes a;
                if (XGetWindowAttributes(hand.display(), children[c], &a) && a.override_redirect &&
                    a.map_state == IsViewable) {
                    if (++popups == 2) second = std::vector<int>{a.x, a.y, a.width, a.height};
                }
            }
            if (children != nullptr) XFree(children);
            if (second) break;
            std::this_thread::sleep_for(10ms);
        }
        if (second) hand.click((*second)[0] + 20, (*second)[1] + 1 + 16 + 8);  // "Pad"
        done = true;
    });
    pumpUntil([&] { return done.load() && listener.changes >= 1; });
    person.join();
    ASSERT_TRUE(first);
    ASSERT_TRUE(second) << "no submenu opened";
    // Beside its entry, on either side, at the entry's height.
    EXPECT_TRUE((*second)[0] >= (*first)[0] + (*first)[2] - 1 ||
                (*second)[0] + (*second)[2] <= (*first)[0] + 1);
    EXPECT_LE((*second)[1], (*first)[1] + 1 + 16 + 8);
    for (const auto& g : {*first, *second}) {
        EXPECT_GE(g[0], 0);
        EXPECT_GE(g[1], 0);
        EXPECT_LE(g[0] + g[2], screen.width);
        EXPECT_LE(g[1] + g[3], screen.height);
    }
    EXPECT_EQ(sub->getValue(), 1.0f) << "the submenu holds the choice";
}

TEST_F(X11Window, TheTypingFieldTakesTypedTextAndReturn) {
    makeFrame();
    Listener listener;
    auto* name = new CTextEdit(CRect(20, 200, 220, 220), &listener, 9, "Init");
    frame_->addView(name);
    frame_->idle();
    const auto [nx, ny] = root(40, 210);
    const Window frameWindow = window().window();
    std::thread person([&, nx = nx, ny = ny] {
        xtest::User hand;
        hand.click(nx, ny);
        if (!hand.waitForChild(frameWindow)) return;
        hand.type("Warm");
        hand.key(XK_Return);
    });
    const bool typed = pumpUntil([&] { return listener.changes >= 1; });
    person.join();
    ASSERT_TRUE(typed);
    EXPECT_STREQ(name->getText(), "Warm");
    EXPECT_TRUE(name->wasReturnPressed());
}

// Another client's side of the CLIPBOARD selection.
struct OtherClient {
    xtest::User user;
    Window window = 0;
    std::string offered;
    std::string received;
    std::atomic<bool> stop{false};

    OtherClient() {
        window = XCreateSimpleWindow(user.display(), DefaultRootWindow(user.display()), 0, 0, 1, 1,
                                     0, 0, 0);
    }
    Atom atom(const char* name) { return XInternAtom(user.display(), name, False); }

    // Owns the selection with text and answers requests until stopped.
    void serve(const std::string& text) {
        Display* d = user.display();
        offered = text;
        XSetSelectionOwner(d, atom("CLIPBOARD"), window, CurrentTime);
        XFlush(d);
        while (!stop) {
            while (XPending(d) > 0) {
                XEvent e;
                XNextEvent(d, &e);
                if (e.type != SelectionRequest) continue;
                XSelectionRequestEvent& r = e.xselectionrequest;
                XSelectionEvent reply{};
                reply.type = SelectionNotify;
                reply.requestor = r.requestor;
                reply.selection = r.selection;
                reply.target = r.target;
                reply.time = r.time;
                reply.property = None;
                if (r.target == atom("UTF8_STRING")) {
                    XChangeProperty(d, r.requestor, r.property, r.target, 8, PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(offered.data()),
                                    static_cast<int>(offered.size()));
                    reply.property = r.property;
                }
                XSendEvent(d, r.requestor, False, 0, reinterpret_cast<XEvent*>(&reply));
                XFlush(d);
            }
            std::this_thread::sleep_for(2ms);
        }
    }

    // Asks the owner for UTF8_STRING and waits for the answer.
    void request() {
        Display* d = user.display();
        const Atom property = atom("TEST_PASTE");
        XConvertSelection(d, atom("CLIPBOARD"), atom("UTF8_STRING"), property, window, CurrentTime);
        XFlush(d);
        for (int i = 0; i < 500 && !stop; ++i) {
            XEvent e;
            if (XCheckTypedWindowEvent(d, window, SelectionNotify, &e)) {
                if (e.xselection.property == None) return;
                Atom type;
                int format;
                unsigned long count, remaining;
                unsigned char* data = nullptr;
                XGetWindowProperty(d, window, property, 0, 1 << 16, True, AnyPropertyType, &type,
                                   &format, &count, &remaining, &data);
                if (data != nullptr) {
                    received.assign(reinterpret_cast<char*>(data), count);
                    XFree(data);
                }
                return;
            }
            std::this_thread::sleep_for(10ms);
        }
    }
};

TEST_F(X11Window, TheClipboardIsTheClipboardSelection) {
    makeFrame();  // the window system goes live with the first frame window
    // Ours to another client.
    ASSERT_TRUE(win::OpenClipboard(nullptr));
    ASSERT_TRUE(win::EmptyClipboard());
    ASSERT_TRUE(win::SetClipboardText("0.0 0.5 0.25 0.75 1.0 0.5"));
    win::CloseClipboard();
    {
        OtherClient other;
        std::thread reader([&] { other.request(); });
        pumpUntil([&] { return !other.received.empty(); });
        other.stop = true;
        reader.join();
        EXPECT_EQ(other.received, "0.0 0.5 0.25 0.75 1.0 0.5");
    }
    // Another client's text to us, capped.
    for (const std::string& text : {std::string("pasted curve"), std::string(5000, 'c')}) {
        OtherClient other;
        std::thread owner([&] { other.serve(text); });
        std::this_thread::sleep_for(50ms);
        ASSERT_TRUE(win::OpenClipboard(nullptr));
        EXPECT_TRUE(win::IsClipboardFormatAvailable(win::CF_TEXT));
        const std::optional<std::string> got = win::GetClipboardText();
        win::CloseClipboard();
        other.stop = true;
        owner.join();
        ASSERT_TRUE(got);
        EXPECT_EQ(*got, text.substr(0, x11::SelectionClipboard::kMaxBytes));
    }
}

int foreignErrors = 0;
int countForeign(Display*, XErrorEvent*) {
    ++foreignErrors;
    return 0;
}

TEST_F(X11Window, OurErrorsNeverReachTheHostsHandler) {
    XErrorHandler before = XSetErrorHandler(countForeign);
    foreignErrors = 0;
    const unsigned long trapped = x11::trappedErrors();
    // A parent that is no window: the frame stays offscreen, the error stays ours.
    CFrame offscreen(CRect(0, 0, 50, 50), reinterpret_cast<void*>(uintptr_t{0x3fffff0}), nullptr);
    EXPECT_EQ(offscreen.getFrameWindow(), nullptr);
    EXPECT_GT(x11::trappedErrors(), trapped);
    EXPECT_EQ(foreignErrors, 0);
    // The host's own errors still reach its handler.
    XDestroyWindow(user_.display(), 0x3fffff0);
    XSync(user_.display(), False);
    EXPECT_EQ(foreignErrors, 1);
    XSetErrorHandler(before);
}

TEST_F(X11Window, TheBuiltInFileDialogTakesATypedPath) {
    setenv("QUAVORINE_FILE_DIALOG", "builtin", 1);
    makeFrame();
    CFileSelectorRequest request;
    request.save = true;
    request.title = "Save Bank";
    request.initialPath = "x";
    std::thread person([&] {
        xtest::User hand;
        if (!hand.waitForFocusedTitled("Save Bank")) return;
        hand.key(XK_BackSpace);
        hand.type("/tmp/my.qvb");
        hand.key(XK_Return);
    });
    const std::optional<std::string> path = getFileSelectorProvider()->selectFile(request);
    person.join();
    unsetenv("QUAVORINE_FILE_DIALOG");
    ASSERT_TRUE(path);
    EXPECT_EQ(*path, "/tmp/my.qvb");
}

}  // namespace
