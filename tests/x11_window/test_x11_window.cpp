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
#include <filesystem>
#include <fstream>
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

// The typing field's colours (TypingField.cpp) and where its line lies: the caret is a column
// of the accent 12 pixels high around the line's middle; the selected text lies on a block of
// the selection colour.
constexpr unsigned long kAccent = 0xE8A03A;
constexpr unsigned long kSelection = 0x305C96;

// How wide the field draws a text (its font is the toolkit's system font at 12).
CCoord fieldTextWidth(const std::string& text) {
    uint8_t pixel[4] = {};
    CDrawContext context(CDrawSurface{pixel, 1, 1, 4});
    context.setFont(kSystemFont, 12);
    return context.getStringWidth(text.c_str());
}

// Where the caret is drawn in a shot of the field (its line's middle at mid), or -1.
int caretColumn(const xtest::User::Shot& shot, int mid) {
    for (int x = 2; x < shot.width - 2; ++x)
        if (shot.count(kAccent, x, mid - 6, x + 1, mid + 6) == 12) return x;
    return -1;
}

// The caret right after these characters (the text starts 4 pixels in).
int caretAfter(const std::string& text) {
    return text.empty() ? 3 : 4 + static_cast<int>(fieldTextWidth(text));
}

TEST_F(X11Window, TheTypingFieldEditsAtItsCaretAndPastesTheClipboardSelection) {
    makeFrame();
    Listener listener;
    auto* name = new CTextEdit(CRect(20, 200, 220, 220), &listener, 9, "Lead");
    frame_->addView(name);
    frame_->idle();
    const auto [nx, ny] = root(40, 210);
    const Window frameWindow = window().window();
    OtherClient other;
    std::thread owner([&] { other.serve("Pad 2\nsecond line"); });
    std::atomic<bool> selectedAtFirst{false}, caretAtEnd{false}, caretAfterL{false};
    std::thread person([&, nx = nx, ny = ny] {
        xtest::User hand;
        hand.click(nx, ny);
        const std::optional<Window> field = hand.waitForChild(frameWindow);
        if (!field) return;
        const int mid = 10;  // a field 20 high has no prompt line
        selectedAtFirst = hand.waitForShot(*field, [&](const xtest::User::Shot& shot) {
            return shot.count(kSelection, 0, 0, shot.width, shot.height) > 0 &&
                   caretColumn(shot, mid) == caretAfter("Lead");
        });
        hand.key(XK_End);
        caretAtEnd = hand.waitForShot(*field, [&](const xtest::User::Shot& shot) {
            return shot.count(kSelection, 0, 0, shot.width, shot.height) == 0 &&
                   caretColumn(shot, mid) == caretAfter("Lead");
        });
        hand.type(" ");
        hand.controlKey(XK_v);
        hand.key(XK_Home);
        hand.key(XK_Right);
        caretAfterL = hand.waitForShot(*field, [&](const xtest::User::Shot& shot) {
            return caretColumn(shot, mid) == caretAfter("L");
        });
        hand.key(XK_Delete);
        hand.key(XK_Return);
    });
    const bool typed = pumpUntil([&] { return listener.changes >= 1; });
    person.join();
    other.stop = true;
    owner.join();
    ASSERT_TRUE(typed);
    EXPECT_TRUE(selectedAtFirst) << "the pre-filled text is shown selected, the caret after it";
    EXPECT_TRUE(caretAtEnd) << "End keeps the text, unselected, with the caret at its end";
    EXPECT_TRUE(caretAfterL) << "Home and Right put the caret after the first character";
    EXPECT_STREQ(name->getText(), "Lad Pad 2") << "the first line of the selection, pasted";
    EXPECT_TRUE(name->wasReturnPressed());
}

class X11FileDialog : public X11Window {
protected:
    void SetUp() override {
        X11Window::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        char pattern[] = "/tmp/quavorine-home-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        home_ = pattern;
        std::filesystem::create_directories(home_ + "/Desktop");
        const char* home = std::getenv("HOME");
        oldHome_ = home != nullptr ? home : "";
        setenv("HOME", home_.c_str(), 1);
        setenv("QUAVORINE_FILE_DIALOG", "builtin", 1);
        makeFrame();
    }
    void TearDown() override {
        if (!home_.empty()) {
            setenv("HOME", oldHome_.c_str(), 1);
            std::error_code ec;
            std::filesystem::remove_all(home_, ec);
        }
        unsetenv("QUAVORINE_FILE_DIALOG");
        X11Window::TearDown();
    }
    std::optional<std::string> saveBank(const std::string& initial) {
        CFileSelectorRequest request;
        request.save = true;
        request.title = "Save Bank";
        request.initialPath = initial;
        request.extensions = {"qvb"};
        return getFileSelectorProvider()->selectFile(request);
    }

    std::string home_, oldHome_;
};

// A person changes a word of the offered path instead of typing it all again, and sees where.
TEST_F(X11FileDialog, TheOfferedPathIsEditedWhereTheCaretIs) {
    const std::string offered = home_ + "/Desktop/Quavorine bank.qvb";
    std::atomic<bool> selected{false}, caretMoved{false};
    std::thread person([&] {
        xtest::User hand;
        if (!hand.waitForFocusedTitled("Save Bank")) return;
        const Window dialog = *hand.titled("Save Bank");
        const int mid = 33;  // 44 high: the title above, the path below
        selected = hand.waitForShot(dialog, [&](const xtest::User::Shot& shot) {
            return shot.count(kSelection, 0, 22, shot.width, shot.height) > 0;
        });
        hand.key(XK_End);
        hand.times(4, XK_Left);
        caretMoved = hand.waitForShot(dialog, [&](const xtest::User::Shot& shot) {
            return shot.count(kSelection, 0, 0, shot.width, shot.height) == 0 &&
                   caretColumn(shot, mid) == caretAfter(offered.substr(0, offered.size() - 4));
        });
        hand.times(4, XK_BackSpace);
        hand.type("Lead");
        hand.key(XK_Return);
    });
    const std::optional<std::string> path = saveBank(offered);
    person.join();
    EXPECT_TRUE(selected) << "the offered path opens selected";
    EXPECT_TRUE(caretMoved) << "End and Left move the caret into the path, drawn there";
    EXPECT_EQ(path, home_ + "/Desktop/Quavorine Lead.qvb");
}

// A typed "~/" is the home; a missing folder is said in the field, and a file that exists is
// replaced only once the field's question is answered with Return.
TEST_F(X11FileDialog, ATypedPathIsCheckedAndAnExistingFileIsReplacedOnlyWhenTheQuestionSaysSo) {
    std::ofstream(home_ + "/Desktop/Pads.qvb") << "kept";
    const auto noticeShown = [](const xtest::User::Shot& shot) {
        return shot.count(kAccent, 4, 2, shot.width - 4, 20) > 10;  // text, not the outline
    };
    std::atomic<int> steps{0};
    std::thread person([&] {
        xtest::User hand;
        if (!hand.waitForFocusedTitled("Save Bank")) return;
        const Window dialog = *hand.titled("Save Bank");
        hand.type("~/Nowhere/x");
        hand.key(XK_Return);
        if (!hand.waitForShot(dialog, noticeShown)) return;  // there is no such folder
        ++steps;
        hand.controlKey(XK_a);
        hand.type("~/Desktop/Pads");
        hand.key(XK_Return);
        // The question: the whole path with its extension, selected, and the question above.
        if (!hand.waitForShot(dialog, [&](const xtest::User::Shot& shot) {
                return noticeShown(shot) && shot.count(kSelection, 0, 22, shot.width, 44) > 0;
            }))
            return;
        ++steps;
        hand.key(XK_Escape);  // back to the path
        if (!hand.waitForShot(dialog, [&](const xtest::User::Shot& s) { return !noticeShown(s); }))
            return;
        ++steps;
        hand.key(XK_End);
        hand.times(4, XK_Left);
        hand.type(" 2");
        hand.key(XK_Return);
    });
    const std::optional<std::string> renamed = saveBank(home_ + "/Desktop/Quavorine bank.qvb");
    person.join();
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(renamed, home_ + "/Desktop/Pads 2.qvb");

    std::thread again([&] {
        xtest::User hand;
        if (!hand.waitForFocusedTitled("Save Bank")) return;
        const Window dialog = *hand.titled("Save Bank");
        hand.type("~/Desktop/Pads");
        hand.key(XK_Return);
        if (hand.waitForShot(dialog, noticeShown)) hand.key(XK_Return);  // yes, replace it
    });
    const std::optional<std::string> replaced = saveBank(home_ + "/Desktop/Quavorine bank.qvb");
    again.join();
    EXPECT_EQ(replaced, home_ + "/Desktop/Pads.qvb");
}

// A quit the host asks for (its signal handler raises the flag it handed over) while a modal
// part is open ends the part as Escape does, whatever was done in it: the pop-up chooses
// nothing, the typing field keeps its text and the built-in file dialog chooses no file. Each
// one's window goes by itself.
TEST_F(X11FileDialog, AQuitTheHostAsksForEndsEveryModalPartAsItsCancelDoes) {
    Listener menuListener, nameListener;
    auto* menu = new COptionMenu(CRect(50, 60, 150, 80), &menuListener, 5);
    for (const char* entry : {"Stereo", "M+S", "Dual"}) menu->addEntry(entry);
    menu->setValue(0);
    frame_->addView(menu);
    auto* name = new CTextEdit(CRect(20, 200, 220, 220), &nameListener, 9, "Lead");
    frame_->addView(name);
    frame_->idle();
    const auto [mx, my] = root(60, 70);
    const auto [nx, ny] = root(40, 210);
    const Window frameWindow = window().window();
    std::atomic<int> quit{0};
    win::setQuitRequest(&quit);

    // A person opens the part and starts on it; then the flag is raised, as by a signal. A part
    // still open after a while is closed with Escape, and counted.
    std::atomic<int> opened{0}, stayed{0}, done{0};
    using Test = std::function<bool(xtest::User&)>;
    const auto person = [&](Test open, Test shown) {
        return std::thread([&, open, shown] {
            xtest::User hand;
            if (open(hand)) {
                ++opened;
                quit.store(SIGTERM);
                for (int i = 0; i < 300 && shown(hand); ++i) std::this_thread::sleep_for(10ms);
                if (shown(hand)) {
                    ++stayed;
                    hand.key(XK_Escape);
                }
            }
            ++done;
        });
    };
    std::thread menuUser = person(
            [mx = mx, my = my](xtest::User& hand) {
                hand.click(mx, my);
                if (!hand.waitForPopup()) return false;
                hand.key(XK_Down);
                return true;
            },
            [](xtest::User& hand) { return hand.popupShown(); });
    pumpUntil([&] { return done == 1 && !user_.popupShown(); });
    menuUser.join();
    quit.store(0);
    std::thread fieldUser = person(
            [&, nx = nx, ny = ny](xtest::User& hand) {
                hand.click(nx, ny);
                if (!hand.waitForChild(frameWindow)) return false;
                hand.type("Pad");
                return true;
            },
            [&](xtest::User& hand) { return hand.mappedChild(frameWindow).has_value(); });
    pumpUntil([&] { return done == 2 && !user_.mappedChild(frameWindow); });
    fieldUser.join();
    quit.store(0);
    std::thread dialogUser = person(
            [](xtest::User& hand) {
                if (!hand.waitForFocusedTitled("Save Bank")) return false;
                hand.type("~/Desktop/Pads");
                return true;
            },
            [](xtest::User& hand) { return hand.titled("Save Bank").has_value(); });
    const std::optional<std::string> path = saveBank(home_ + "/Desktop/Quavorine bank.qvb");
    dialogUser.join();
    win::setQuitRequest(nullptr);
    EXPECT_EQ(opened, 3);
    EXPECT_EQ(stayed, 0) << "a part waited for the person after the quit";
    EXPECT_EQ(menuListener.changes, 0);
    EXPECT_EQ(menu->getValue(), 0.0f);
    EXPECT_EQ(nameListener.changes, 1) << "the field closed";
    EXPECT_STREQ(name->getText(), "Lead");
    EXPECT_FALSE(name->wasReturnPressed());
    EXPECT_EQ(path, std::nullopt);
    EXPECT_FALSE(user_.titled("Save Bank"));
    EXPECT_FALSE(user_.popupShown());
}

}  // namespace
