#include "platform/x11/SelectionClipboard.h"

#include "platform/x11/Connection.h"

#include <X11/Xatom.h>

#include <algorithm>
#include <chrono>

namespace x11 {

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
