#include "platform/x11/TypingField.h"

#include "platform/vstgui/CFrame.h"
#include "platform/vstgui/CParamDisplay.h"
#include "platform/x11/FrameWindow.h"
#include "platform/x11/InputMap.h"

#include "platform/win/Clipboard.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace x11 {

namespace {

std::optional<std::string> clipboardText() {
    if (!win::OpenClipboard(nullptr)) return std::nullopt;
    std::optional<std::string> text = win::GetClipboardText();
    win::CloseClipboard();
    return text;
}

// The field's colours.
const CColor kBackground = MakeCColor(16, 17, 19);
const CColor kAccent = MakeCColor(232, 160, 58);  // outline, caret, notices
const CColor kPromptText = MakeCColor(150, 154, 162);
const CColor kText = MakeCColor(232, 234, 238);
const CColor kSelection = MakeCColor(48, 92, 150);

}  // namespace

TypingSession::TypingSession(Connection& connection, Window parent, const CRect& rect,
                             std::string text, std::string prompt, bool topLevel)
    : connection_(connection), editor_(std::move(text), 1023, clipboardText),
      prompt_(std::move(prompt)) {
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
    outcome_ = LineEditor::Outcome::kEditing;
    EventTarget* previous = connection_.setModalTarget(this);
    draw();
    replayLaterKeys();
    while (outcome_ == LineEditor::Outcome::kEditing) {
        if (modalPartMustEnd(connection_)) {
            outcome_ = LineEditor::Outcome::kCancelled;
            break;
        }
        modalTurn(connection_, 50);
    }
    connection_.setModalTarget(previous);
    return outcome_;
}

void TypingSession::setText(std::string text) {
    editor_.setText(std::move(text));
    scroll_ = 0;
    draw();
}

void TypingSession::setNotice(std::string notice) {
    notice_ = std::move(notice);
    draw();
}

TypingSession::Answer TypingSession::ask(std::string question) {
    asking_ = true;
    answeredYes_ = false;
    notice_ = std::move(question);
    const LineEditor::Outcome outcome = run();
    const bool closed = asking_ && outcome == LineEditor::Outcome::kCancelled;
    asking_ = false;
    notice_.clear();
    draw();
    if (closed) return Answer::kClosed;
    return answeredYes_ ? Answer::kYes : Answer::kNo;
}

void TypingSession::replayLaterKeys() {
    std::vector<XEvent> later;
    later.swap(laterKeys_);
    for (const XEvent& e : later) keyPressed(e);
}

void TypingSession::keyPressed(const XEvent& event) {
    // Keys typed after Return (a path the dialog then questions) wait for the next run.
    if (inKey_ || outcome_ != LineEditor::Outcome::kEditing) {
        laterKeys_.push_back(event);
        return;
    }
    const std::optional<VstKeyCode> key = keyOfEvent(event);
    if (!key) return;
    if (asking_) {
        // The answer ends the question; a key that is not Return or Escape also edits.
        asking_ = false;
        answeredYes_ = key->virt == kVKeyReturn || key->virt == kVKeyEnter;
        outcome_ = LineEditor::Outcome::kAccepted;
        if (answeredYes_ || key->virt == kVKeyEscape) return;
    }
    notice_.clear();
    inKey_ = true;
    const LineEditor::Outcome outcome = editor_.key(*key);
    inKey_ = false;
    if (outcome_ == LineEditor::Outcome::kEditing) outcome_ = outcome;
    draw();
    replayLaterKeys();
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
        case KeyPress: keyPressed(event); break;
        case ClientMessage:
            outcome_ = LineEditor::Outcome::kCancelled;  // the window manager's close
            break;
        default: break;
    }
}

void TypingSession::draw() {
    const CDrawSurface& s = canvas_.surface;
    CDrawContext context(s);
    context.setFillColor(kBackground);
    context.fillRect(CRect(0, 0, s.width, s.height));
    context.setFrameColor(kAccent);
    context.drawRect(CRect(0, 0, s.width - 1, s.height - 1));
    context.setFont(kSystemFont, 12);
    const CCoord x = 4;
    const CCoord top = prompt_.empty() || s.height < 30 ? 0 : s.height / 2;
    if (top > 0) {
        context.setFontColor(notice_.empty() ? kPromptText : kAccent);
        const std::string& line = notice_.empty() ? prompt_ : notice_;
        context.drawString(line.c_str(), CRect(4, 0, s.width - 4, top), false, kLeftText);
    }
    // The caret stays in view: the view scrolls by whole characters, no further than it must.
    const std::string& text = editor_.text();
    const size_t caret = std::min(editor_.caret(), text.size());
    const auto width = [&](size_t from, size_t to) {
        return context.getStringWidth(text.substr(from, to - from).c_str());
    };
    const CCoord room = std::max<CCoord>(1, s.width - 2 * x - 2);
    scroll_ = std::min(scroll_, caret);
    while (scroll_ < caret && width(scroll_, caret) > room) ++scroll_;
    while (scroll_ > 0 && width(scroll_ - 1, text.size()) <= room) --scroll_;
    size_t end = text.size();
    while (end > caret && width(scroll_, end) > room) --end;
    const std::string shown = text.substr(scroll_, end - scroll_);
    const CCoord mid = top + (s.height - top) / 2;
    if (editor_.selectedAll() && !shown.empty()) {
        context.setFillColor(kSelection);
        context.fillRect(
                CRect(x - 1, mid - 6, x + context.getStringWidth(shown.c_str()) + 1, mid + 6));
    }
    context.setFontColor(kText);
    context.drawString(shown.c_str(), CRect(x, top, s.width - x, s.height), false, kLeftText);
    // Between two characters, in the letter spacing before the next.
    const CCoord caretX = caret > scroll_ ? x + width(scroll_, caret) : x - 1;
    context.setFillColor(kAccent);
    context.fillRect(CRect(caretX, mid - 6, caretX + 1, mid + 6));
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
