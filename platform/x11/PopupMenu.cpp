#include "platform/x11/PopupMenu.h"

#include "platform/vstgui/COptionMenu.h"
#include "platform/x11/Connection.h"
#include "platform/x11/FrameWindow.h"
#include "platform/x11/InputMap.h"
#include "platform/x11/MenuLayout.h"
#include "platform/x11/ModalLoop.h"

#include <X11/keysym.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

namespace x11 {

namespace {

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
        while (!done_ && !modalPartMustEnd(connection_)) modalTurn(connection_, 50);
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
            case KeyPress: key(lookUpKey(event).symbol); break;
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
        putSurface(connection_, level.window, level.gc, level.canvas.surface);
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

}  // namespace

bool PopupMenuProvider::popup(COptionMenu& menu, const CPoint& where, COptionMenu*& chosenMenu,
                              int32_t& chosenIndex) {
    Connection* connection = Connection::get();
    FrameWindow* window = frameWindowOf(menu);
    int x = 0, y = 0;
    if (connection == nullptr || window == nullptr || !window->toRoot(where, x, y)) return false;
    PopupSession session(*connection, menu, x, y);
    return session.run(chosenMenu, chosenIndex);
}

}  // namespace x11
