#include "platform/x11/Modal.h"

#include "platform/vstgui/CFrame.h"
#include "platform/vstgui/COptionMenu.h"
#include "platform/vstgui/CParamDisplay.h"
#include "platform/win/Timer.h"
#include "platform/x11/Connection.h"
#include "platform/x11/FrameWindow.h"
#include "platform/x11/LineEditor.h"
#include "platform/x11/MenuLayout.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>

extern char** environ;

namespace x11 {

namespace {

// One turn of a modal loop: wait for X or the next timer (at most waitMs), then run the due
// timers and drain the connection, as the host's own loop would.
void modalTurn(Connection& connection, int waitMs) {
    const int64_t untilTimer = win::millisecondsUntilNextTimer();
    const int wait =
            untilTimer < 0 ? waitMs : static_cast<int>(std::min<int64_t>(untilTimer, waitMs));
    connection.waitForEvent(wait);
    win::pumpMessages();
    connection.drain();  // also when the connection is not this thread's loop source
}

// An offscreen surface of its own for a small window.
struct Canvas {
    std::vector<uint8_t> pixels;
    CDrawSurface surface;
    void resize(int32_t width, int32_t height) {
        width = std::max(1, width);
        height = std::max(1, height);
        pixels.assign(static_cast<size_t>(width) * height * 4, 0);
        surface = CDrawSurface{pixels.data(), width, height, width * 4};
    }
};

void put(Connection& connection, Window window, GC gc, const CDrawSurface& surface) {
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

std::optional<VstKeyCode> lookupKey(const XEvent& event) {
    XKeyEvent key = event.xkey;
    char text[8] = {};
    KeySym symbol = NoSymbol;
    const int length = XLookupString(&key, text, sizeof text - 1, &symbol, nullptr);
    return keyOf(symbol, text, length, key.state);
}

KeySym symbolOf(const XEvent& event) {
    XKeyEvent key = event.xkey;
    char text[8];
    KeySym symbol = NoSymbol;
    XLookupString(&key, text, sizeof text, &symbol, nullptr);
    return symbol;
}

// ---- pop-up menus ----

class PopupSession : public EventTarget {
public:
    PopupSession(Connection& connection, COptionMenu& menu, int x, int y)
        : connection_(connection) {
        Display* d = connection.display();
        screenWidth_ = DisplayWidth(d, connection.screen());
        screenHeight_ = DisplayHeight(d, connection.screen());
        openLevel(menu, x, y, -1);
    }

    ~PopupSession() override {
        if (connection_.lost()) return;
        Display* d = connection_.display();
        ErrorTrap trap(d);
        XUngrabPointer(d, CurrentTime);
        XUngrabKeyboard(d, CurrentTime);
        while (!levels_.empty()) closeLevel();
    }

    bool run(COptionMenu*& chosenMenu, int32_t& chosenIndex) {
        if (levels_.empty()) return false;
        Display* d = connection_.display();
        {
            ErrorTrap trap(d);
            const Window w = levels_.front().window;
            // Everything goes to the first menu's window; we find the level from the root
            // position ourselves.
            XGrabPointer(d, w, False, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                         GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
            XGrabKeyboard(d, w, False, GrabModeAsync, GrabModeAsync, CurrentTime);
        }
        EventTarget* previous = connection_.setModalTarget(this);
        while (!done_ && !connection_.lost()) modalTurn(connection_, 50);
        connection_.setModalTarget(previous);
        if (!chosen_) return false;
        chosenMenu = chosen_->first;
        chosenIndex = chosen_->second;
        return true;
    }

    void handleEvent(const XEvent& event) override {
        switch (event.type) {
            case Expose:
                for (Level& level : levels_)
                    if (level.window == event.xexpose.window) draw(level);
                break;
            case MotionNotify:
                if (std::abs(event.xmotion.x_root - openX_) > 4 ||
                    std::abs(event.xmotion.y_root - openY_) > 4)
                    moved_ = true;
                hoverAt(event.xmotion.x_root, event.xmotion.y_root);
                break;
            case ButtonPress:
                if (event.xbutton.button > Button3) break;  // the wheel
                // As a system menu does, a press only points and the release chooses, so no
                // stray release reaches the window under the menu after it closes.
                pressed_ = true;
                InputMapper::interrupt();
                if (!pressAt(event.xbutton.x_root, event.xbutton.y_root)) cancelling_ = true;
                break;
            case ButtonRelease:
                if (event.xbutton.button > Button3) break;
                if (cancelling_)
                    done_ = true;  // a press outside closed the menu: its release is ours too
                else if (pressed_ || moved_)
                    chooseAt(event.xbutton.x_root, event.xbutton.y_root);
                // (The release of the click that opened the menu chooses nothing.)
                break;
            case KeyPress: key(symbolOf(event)); break;
            default: break;
        }
    }

    void serverLost() override { done_ = true; }

private:
    struct Level {
        COptionMenu* menu;
        MenuLayout layout;
        Window window = 0;
        GC gc = nullptr;
        Canvas canvas;
        CRect rect;  // root coordinates
        int32_t hover = -1;
        int32_t parentEntry = -1;  // the entry of the level before that opened this one
    };

    void openLevel(COptionMenu& menu, int x, int y, int32_t parentEntry) {
        Level level{&menu, MenuLayout(menu, screenHeight_), 0, nullptr, Canvas{}, CRect(), -1, -1};
        const int32_t w = level.layout.width(), h = level.layout.height();
        x = std::clamp(x, 0, std::max(0, screenWidth_ - w));
        y = std::clamp(y, 0, std::max(0, screenHeight_ - h));
        if (levels_.empty()) {
            openX_ = x;
            openY_ = y;
        }
        level.rect = CRect(x, y, x + w, y + h);
        level.parentEntry = parentEntry;
        level.canvas.resize(w, h);
        ErrorTrap trap(connection_.display());
        level.window = makeWindow(connection_, connection_.root(), level.rect, true,
                                  ExposureMask | StructureNotifyMask);
        level.gc = XCreateGC(connection_.display(), level.window, 0, nullptr);
        XMapRaised(connection_.display(), level.window);
        connection_.addWindow(level.window, this);
        levels_.push_back(std::move(level));
        draw(levels_.back());
    }

    void closeLevel() {
        Level& level = levels_.back();
        connection_.removeWindow(level.window);
        ErrorTrap trap(connection_.display());
        XFreeGC(connection_.display(), level.gc);
        XDestroyWindow(connection_.display(), level.window);
        levels_.pop_back();
    }

    void draw(Level& level) {
        level.layout.draw(level.canvas.surface, level.hover);
        ErrorTrap trap(connection_.display());
        put(connection_, level.window, level.gc, level.canvas.surface);
    }

    // The deepest level under a root point, and its entry there.
    int levelAt(int x, int y, int32_t& entry) const {
        for (size_t i = levels_.size(); i-- > 0;) {
            const Level& level = levels_[i];
            if (x >= level.rect.left && x < level.rect.right && y >= level.rect.top &&
                y < level.rect.bottom) {
                entry = level.layout.entryAt(CPoint(x - level.rect.left, y - level.rect.top));
                return static_cast<int>(i);
            }
        }
        entry = -1;
        return -1;
    }

    void setHover(size_t index, int32_t entry) {
        Level& level = levels_[index];
        if (level.hover == entry) return;
        level.hover = entry;
        draw(level);
    }

    void openSubmenu(size_t index, int32_t entry) {
        while (levels_.size() > index + 1) closeLevel();
        COptionMenu* sub = levels_[index].layout.submenuOf(entry);
        if (sub == nullptr || !levels_[index].layout.selectable(entry)) return;
        const Level& level = levels_[index];
        const CRect row = level.layout.rowOf(entry);
        int x = level.rect.left + row.right;
        const int y = level.rect.top + row.top - MenuLayout::kBorder;
        const MenuLayout probe(*sub, screenHeight_);
        if (x + probe.width() > screenWidth_) x = level.rect.left + row.left - probe.width();
        openLevel(*sub, x, y, entry);
    }

    void hoverAt(int x, int y) {
        int32_t entry = -1;
        const int index = levelAt(x, y, entry);
        if (index < 0) return;
        setHover(static_cast<size_t>(index), entry);
        const size_t i = static_cast<size_t>(index);
        const bool hasSub = levels_[i].layout.submenuOf(entry) != nullptr;
        const bool open = levels_.size() > i + 1 && levels_[i + 1].parentEntry == entry;
        if (hasSub && !open)
            openSubmenu(i, entry);
        else if (!hasSub && entry >= 0)
            while (levels_.size() > i + 1) closeLevel();
    }

    // False for a press outside every level.
    bool pressAt(int x, int y) {
        int32_t entry = -1;
        const int index = levelAt(x, y, entry);
        if (index < 0) return false;
        const size_t i = static_cast<size_t>(index);
        setHover(i, entry);
        const bool open = levels_.size() > i + 1 && levels_[i + 1].parentEntry == entry;
        if (levels_[i].layout.submenuOf(entry) != nullptr && !open) openSubmenu(i, entry);
        return true;
    }

    void chooseAt(int x, int y) {
        int32_t entry = -1;
        const int index = levelAt(x, y, entry);
        if (index < 0) return;
        choose(static_cast<size_t>(index), entry);
    }

    void choose(size_t index, int32_t entry) {
        const Level& level = levels_[index];
        if (!level.layout.selectable(entry) || level.layout.submenuOf(entry) != nullptr) return;
        chosen_ = std::make_pair(level.menu, entry);
        done_ = true;
    }

    void key(KeySym symbol) {
        const size_t deepest = levels_.size() - 1;
        Level& level = levels_[deepest];
        switch (symbol) {
            case XK_Escape:
                if (deepest == 0)
                    done_ = true;
                else
                    closeLevel();
                break;
            case XK_Left:
                if (deepest > 0) closeLevel();
                break;
            case XK_Return:
            case XK_KP_Enter:
            case XK_Right:
                if (level.layout.submenuOf(level.hover) != nullptr)
                    openSubmenu(deepest, level.hover);
                else if (symbol != XK_Right)
                    choose(deepest, level.hover);
                break;
            case XK_Up:
            case XK_Down: {
                const int32_t n = level.layout.entries(), step = symbol == XK_Down ? 1 : n - 1;
                int32_t entry = level.hover < 0 ? (symbol == XK_Down ? n - 1 : 0) : level.hover;
                for (int32_t tries = 0; tries < n; ++tries) {
                    entry = (entry + step) % n;
                    if (level.layout.selectable(entry)) break;
                }
                setHover(deepest, entry);
                break;
            }
            default: break;
        }
    }

    Connection& connection_;
    std::vector<Level> levels_;
    int screenWidth_ = 0;
    int screenHeight_ = 0;
    int openX_ = 0;
    int openY_ = 0;
    bool pressed_ = false;
    bool moved_ = false;
    bool cancelling_ = false;
    bool done_ = false;
    std::optional<std::pair<COptionMenu*, int32_t>> chosen_;
};

// ---- typed text ----

// A line of text typed into a window of ours: the typing field over a value, or the built-in
// file dialog's path field.
class TypingSession : public EventTarget {
public:
    TypingSession(Connection& connection, Window parent, const CRect& rect, std::string text,
                  std::string prompt, bool topLevel)
        : connection_(connection), editor_(std::move(text), 1023), prompt_(std::move(prompt)) {
        canvas_.resize(rect.width(), rect.height());
        Display* d = connection.display();
        ErrorTrap trap(d);
        window_ = makeWindow(connection, parent, rect, false,
                             ExposureMask | KeyPressMask | ButtonPressMask | FocusChangeMask |
                                     StructureNotifyMask);
        gc_ = XCreateGC(d, window_, 0, nullptr);
        if (topLevel) {
            XStoreName(d, window_, prompt_.c_str());
            Atom del = connection.atom("WM_DELETE_WINDOW");
            XSetWMProtocols(d, window_, &del, 1);
        }
        XMapRaised(d, window_);
        connection.addWindow(window_, this);
    }

    ~TypingSession() override {
        if (connection_.lost()) return;
        connection_.removeWindow(window_);
        ErrorTrap trap(connection_.display());
        XFreeGC(connection_.display(), gc_);
        XDestroyWindow(connection_.display(), window_);
    }

    LineEditor::Outcome run() {
        EventTarget* previous = connection_.setModalTarget(this);
        draw();
        while (outcome_ == LineEditor::Outcome::kEditing && !connection_.lost())
            modalTurn(connection_, 50);
        connection_.setModalTarget(previous);
        return outcome_;
    }

    const std::string& text() const { return editor_.text(); }

    void handleEvent(const XEvent& event) override {
        switch (event.type) {
            case Expose:
                if (event.xexpose.count == 0) draw();
                break;
            case MapNotify: {
                ErrorTrap trap(connection_.display());
                XSetInputFocus(connection_.display(), window_, RevertToParent, CurrentTime);
                break;
            }
            // The field closes when the keyboard focus it was given moves away; a grab's passing
            // change, the focus of the window under the pointer (NotifyPointer) and a child's
            // focus do not count.
            case FocusIn:
                if (event.xfocus.window == window_ && event.xfocus.detail != NotifyPointer)
                    focused_ = true;
                break;
            case FocusOut:
                if (focused_ && event.xfocus.window == window_ &&
                    event.xfocus.mode == NotifyNormal && event.xfocus.detail != NotifyInferior &&
                    event.xfocus.detail != NotifyPointer)
                    outcome_ = LineEditor::Outcome::kCancelled;
                break;
            case ButtonPress:
                InputMapper::interrupt();
                if (event.xbutton.window != window_) outcome_ = LineEditor::Outcome::kCancelled;
                break;
            case KeyPress:
                if (std::optional<VstKeyCode> key = lookupKey(event)) {
                    outcome_ = editor_.key(*key);
                    draw();
                }
                break;
            case ClientMessage:
                outcome_ = LineEditor::Outcome::kCancelled;  // the window manager's close
                break;
            default: break;
        }
    }

    void serverLost() override { outcome_ = LineEditor::Outcome::kCancelled; }

private:
    void draw() {
        const CDrawSurface& s = canvas_.surface;
        CDrawContext context(s);
        context.setFillColor(MakeCColor(16, 17, 19));
        context.fillRect(CRect(0, 0, s.width, s.height));
        context.setFrameColor(MakeCColor(232, 160, 58));
        context.drawRect(CRect(0, 0, s.width - 1, s.height - 1));
        context.setFont(kSystemFont, 12);
        CCoord x = 4;
        const CCoord top = prompt_.empty() || s.height < 30 ? 0 : s.height / 2;
        if (top > 0) {
            context.setFontColor(MakeCColor(150, 154, 162));
            context.drawString(prompt_.c_str(), CRect(4, 0, s.width - 4, top), false, kLeftText);
        }
        // The end of a long text stays in view.
        std::string shown = editor_.text();
        const CCoord room = s.width - 12;
        while (!shown.empty() && context.getStringWidth(shown.c_str()) > room) shown.erase(0, 1);
        const CRect line(x, top, s.width - 4, s.height);
        if (editor_.selectedAll() && !shown.empty()) {
            context.setFillColor(MakeCColor(70, 74, 82));
            context.fillRect(CRect(x - 1, top + (s.height - top) / 2 - 6,
                                   x + context.getStringWidth(shown.c_str()) + 1,
                                   top + (s.height - top) / 2 + 6));
        }
        context.setFontColor(MakeCColor(232, 234, 238));
        context.drawString(shown.c_str(), line, false, kLeftText);
        const CCoord caret = x + context.getStringWidth(shown.c_str()) + 1;
        context.setFillColor(MakeCColor(232, 160, 58));
        context.fillRect(CRect(caret, top + (s.height - top) / 2 - 6, caret + 1,
                               top + (s.height - top) / 2 + 6));
        ErrorTrap trap(connection_.display());
        put(connection_, window_, gc_, s);
    }

    Connection& connection_;
    LineEditor editor_;
    std::string prompt_;
    Canvas canvas_;
    Window window_ = 0;
    GC gc_ = nullptr;
    bool focused_ = false;
    LineEditor::Outcome outcome_ = LineEditor::Outcome::kEditing;
};

// Drops the input our windows get while an external dialog runs: the editor is modal to it.
class InputSink : public EventTarget {
public:
    void handleEvent(const XEvent&) override {}
    void serverLost() override {}
};

bool onPath(const char* program) {
    const char* path = std::getenv("PATH");
    if (path == nullptr) return false;
    std::string all(path);
    size_t start = 0;
    while (start <= all.size()) {
        const size_t end = std::min(all.find(':', start), all.size());
        const std::string dir = all.substr(start, end - start);
        if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

// Runs an external dialog (argv, no shell) and answers its first line of output when it exits
// with status 0; nothing for cancel. Keeps our windows drawn while it runs. Ok is false when
// the program could not be started.
std::optional<std::string> runDialog(Connection* connection, const std::vector<std::string>& argv,
                                     bool& ok) {
    ok = false;
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0) {
        ::close(out[0]);
        return std::nullopt;
    }
    ok = true;
    InputSink sink;
    EventTarget* previous = connection != nullptr ? connection->setModalTarget(&sink) : nullptr;
    std::string output;
    char buffer[512];
    for (;;) {
        pollfd fds[2] = {{out[0], POLLIN, 0}, {-1, POLLIN, 0}};
        if (connection != nullptr && !connection->lost())
            fds[1].fd = ConnectionNumber(connection->display());
        const int64_t untilTimer = win::millisecondsUntilNextTimer();
        poll(fds, 2, untilTimer < 0 ? 50 : static_cast<int>(std::min<int64_t>(untilTimer, 50)));
        win::pumpMessages();
        if (connection != nullptr && !connection->lost()) connection->drain();
        if (fds[0].revents == 0) continue;
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n <= 0) break;
        if (output.size() < 8192) output.append(buffer, static_cast<size_t>(n));
    }
    ::close(out[0]);
    if (connection != nullptr) connection->setModalTarget(previous);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    const size_t newline = output.find('\n');
    if (newline != std::string::npos) output.resize(newline);
    if (output.empty()) return std::nullopt;
    return output;
}

}  // namespace

FrameWindow* frameWindowOf(CView& view) {
    CFrame* frame = view.getFrame();
    return frame != nullptr ? dynamic_cast<FrameWindow*>(frame->getFrameWindow()) : nullptr;
}

bool PopupMenuProvider::popup(COptionMenu& menu, const CPoint& where, COptionMenu*& chosenMenu,
                              int32_t& chosenIndex) {
    Connection* connection = Connection::get();
    FrameWindow* window = frameWindowOf(menu);
    int x = 0, y = 0;
    if (connection == nullptr || window == nullptr || !window->toRoot(where, x, y)) return false;
    PopupSession session(*connection, menu, x, y);
    return session.run(chosenMenu, chosenIndex);
}

bool TextEditProvider::editText(CTextEdit& field, const CRect& rect, std::string& text) {
    Connection* connection = Connection::get();
    FrameWindow* window = frameWindowOf(field);
    if (connection == nullptr || window == nullptr) return false;
    TypingSession session(*connection, window->window(), rect, text, "", false);
    const LineEditor::Outcome outcome = session.run();
    if (outcome != LineEditor::Outcome::kAccepted) return false;
    text = session.text();
    return true;
}

std::string fileDialogKind() {
    const char* forced = std::getenv("QUAVORINE_FILE_DIALOG");
    if (forced != nullptr && *forced != '\0') {
        const std::string kind(forced);
        if (kind == "zenity" || kind == "kdialog" || kind == "builtin") return kind;
    }
    if (onPath("zenity")) return "zenity";
    if (onPath("kdialog")) return "kdialog";
    return "builtin";
}

std::vector<std::string> fileDialogCommand(const std::string& kind,
                                           const CFileSelectorRequest& request) {
    std::string patterns;
    for (const std::string& e : request.extensions) {
        if (e.empty()) continue;
        if (!patterns.empty()) patterns += ' ';
        patterns += "*." + e;
    }
    if (kind == "zenity") {
        std::vector<std::string> argv{"zenity", "--file-selection", "--title=" + request.title};
        if (request.save) {
            argv.push_back("--save");
            argv.push_back("--confirm-overwrite");
        }
        if (!request.initialPath.empty()) argv.push_back("--filename=" + request.initialPath);
        if (!patterns.empty()) argv.push_back("--file-filter=" + patterns);
        return argv;
    }
    if (kind == "kdialog") {
        std::vector<std::string> argv{"kdialog", "--title", request.title,
                                      request.save ? "--getsavefilename" : "--getopenfilename",
                                      request.initialPath.empty() ? "." : request.initialPath};
        if (!patterns.empty()) argv.push_back(patterns);
        return argv;
    }
    return {};
}

std::optional<std::string> FileSelectorProvider::selectFile(const CFileSelectorRequest& request) {
    Connection* connection = Connection::get();
    const std::string kind = fileDialogKind();
    if (kind != "builtin") {
        bool started = false;
        std::optional<std::string> path =
                runDialog(connection, fileDialogCommand(kind, request), started);
        if (started) return path;
    }
    if (connection == nullptr) return std::nullopt;
    // Our own dialog: a window with the title and a typed path, Return to accept.
    const Display* d = connection->display();
    const int w = 520, h = 44;
    const int x = std::max(0, (DisplayWidth(d, connection->screen()) - w) / 2);
    const int y = std::max(0, (DisplayHeight(d, connection->screen()) - h) / 3);
    TypingSession session(*connection, connection->root(), CRect(x, y, x + w, y + h),
                          request.initialPath, request.title, true);
    if (session.run() != LineEditor::Outcome::kAccepted || session.text().empty())
        return std::nullopt;
    return session.text();
}

// ---- the clipboard ----

class SelectionClipboard::Owner : public EventTarget {
public:
    explicit Owner(Connection& connection) : connection_(connection) {
        Display* d = connection.display();
        ErrorTrap trap(d);
        XSetWindowAttributes a{};
        a.event_mask = PropertyChangeMask;
        id_ = XCreateWindow(d, connection.root(), -10, -10, 1, 1, 0, CopyFromParent, InputOnly,
                            CopyFromParent, CWEventMask, &a);
        clipboard_ = connection.atom("CLIPBOARD");
        utf8_ = connection.atom("UTF8_STRING");
        targets_ = connection.atom("TARGETS");
        property_ = connection.atom("QUAVORINE_SELECTION");
        connection.addWindow(id_, this);
    }
    ~Owner() override {
        if (connection_.lost()) return;
        connection_.removeWindow(id_);
        ErrorTrap trap(connection_.display());
        XDestroyWindow(connection_.display(), id_);
    }

    bool set(const std::optional<std::string>& text) {
        Display* d = connection_.display();
        ErrorTrap trap(d);
        if (!text) {
            if (owned_) XSetSelectionOwner(d, clipboard_, None, connection_.lastTime());
            owned_ = false;
            text_.clear();
            return true;
        }
        text_ = text->substr(0, kMaxBytes);
        XSetSelectionOwner(d, clipboard_, id_, connection_.lastTime());
        owned_ = XGetSelectionOwner(d, clipboard_) == id_;
        return owned_;
    }

    std::optional<std::string> get() {
        Display* d = connection_.display();
        ::Window owner = None;
        {
            ErrorTrap trap(d);
            owner = XGetSelectionOwner(d, clipboard_);
        }
        // Asked of the server: a SelectionClear may still be on its way to us.
        if (owner == id_ && owned_) return text_;
        if (owner == None) return std::nullopt;
        for (Atom target : {utf8_, static_cast<Atom>(XA_STRING)}) {
            if (std::optional<std::string> text = convert(target)) return text;
        }
        return std::nullopt;
    }

    void handleEvent(const XEvent& event) override {
        if (event.type == SelectionClear && event.xselectionclear.selection == clipboard_) {
            owned_ = false;
            text_.clear();
        } else if (event.type == SelectionRequest) {
            answer(event.xselectionrequest);
        } else if (event.type == SelectionNotify) {
            notified_ = event.xselection;
            haveNotify_ = true;
        }
    }
    void serverLost() override {}

private:
    std::optional<std::string> convert(Atom target) {
        Display* d = connection_.display();
        haveNotify_ = false;
        {
            ErrorTrap trap(d);
            XDeleteProperty(d, id_, property_);
            XConvertSelection(d, clipboard_, target, property_, id_, connection_.lastTime());
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
        while (!haveNotify_ && !connection_.lost()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return std::nullopt;
            connection_.waitForEvent(static_cast<int>(left.count()));
            connection_.drain();
        }
        if (!haveNotify_ || notified_.property == None) return std::nullopt;
        ErrorTrap trap(d);
        Atom type = None;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;
        // Longs of 32 bits: a little more than the cap, so a longer text is seen to be longer.
        const int read =
                XGetWindowProperty(d, id_, property_, 0, kMaxBytes / 4 + 1, True, AnyPropertyType,
                                   &type, &format, &count, &remaining, &data);
        std::optional<std::string> text;
        if (read == Success && data != nullptr && format == 8 &&
            (type == utf8_ || type == XA_STRING))
            text = std::string(reinterpret_cast<char*>(data), std::min<size_t>(count, kMaxBytes));
        if (data != nullptr) XFree(data);
        return text;
    }

    void answer(const XSelectionRequestEvent& request) {
        Display* d = connection_.display();
        XSelectionEvent reply{};
        reply.type = SelectionNotify;
        reply.display = d;
        reply.requestor = request.requestor;
        reply.selection = request.selection;
        reply.target = request.target;
        reply.time = request.time;
        reply.property = None;
        const Atom property = request.property != None ? request.property : request.target;
        ErrorTrap trap(d);
        if (owned_ && request.selection == clipboard_) {
            if (request.target == targets_) {
                const Atom offered[3] = {targets_, utf8_, XA_STRING};
                XChangeProperty(d, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(offered), 3);
                reply.property = property;
            } else if (request.target == utf8_ || request.target == XA_STRING) {
                XChangeProperty(d, request.requestor, property, request.target, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(text_.data()),
                                static_cast<int>(text_.size()));
                reply.property = property;
            }
        }
        XSendEvent(d, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
    }

    Connection& connection_;
    ::Window id_ = 0;
    Atom clipboard_ = None, utf8_ = None, targets_ = None, property_ = None;
    bool owned_ = false;
    std::string text_;
    bool haveNotify_ = false;
    XSelectionEvent notified_{};
};

SelectionClipboard::SelectionClipboard(Connection& connection)
    : connection_(connection), owner_(std::make_unique<Owner>(connection)) {}

SelectionClipboard::~SelectionClipboard() = default;

bool SelectionClipboard::open() { return !connection_.lost(); }

std::optional<std::string> SelectionClipboard::text() {
    return connection_.lost() ? std::nullopt : owner_->get();
}

bool SelectionClipboard::setText(const std::optional<std::string>& text) {
    return !connection_.lost() && owner_->set(text);
}

}  // namespace x11
