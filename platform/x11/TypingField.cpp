#include "platform/x11/TypingField.h"

#include "platform/vstgui/CParamDisplay.h"
#include "platform/x11/FrameWindow.h"
#include "platform/x11/InputMap.h"

#include <utility>

namespace x11 {

TypingSession::TypingSession(Connection& connection, Window parent, const CRect& rect,
                             std::string text, std::string prompt, bool topLevel)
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

TypingSession::~TypingSession() {
    if (connection_.lost()) return;
    connection_.removeWindow(window_);
    ErrorTrap trap(connection_.display());
    XFreeGC(connection_.display(), gc_);
    XDestroyWindow(connection_.display(), window_);
}

LineEditor::Outcome TypingSession::run() {
    EventTarget* previous = connection_.setModalTarget(this);
    draw();
    while (outcome_ == LineEditor::Outcome::kEditing && !connection_.lost())
        modalTurn(connection_, 50);
    connection_.setModalTarget(previous);
    return outcome_;
}

void TypingSession::handleEvent(const XEvent& event) {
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
            if (focused_ && event.xfocus.window == window_ && event.xfocus.mode == NotifyNormal &&
                event.xfocus.detail != NotifyInferior && event.xfocus.detail != NotifyPointer)
                outcome_ = LineEditor::Outcome::kCancelled;
            break;
        case ButtonPress:
            InputMapper::interrupt();
            if (event.xbutton.window != window_) outcome_ = LineEditor::Outcome::kCancelled;
            break;
        case KeyPress:
            if (std::optional<VstKeyCode> key = keyOfEvent(event)) {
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

void TypingSession::draw() {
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
    putSurface(connection_, window_, gc_, s);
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

}  // namespace x11
