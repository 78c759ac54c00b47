#pragma once
// The typing field on X11: a child window over the value being typed (CTextEdit's platform
// entry field), or a top-level window with a prompt (the built-in file dialog's path field).
// What keys do to the text is LineEditor's; this is the window and its modal loop.

#include "platform/vstgui/Providers.h"
#include "platform/x11/Connection.h"
#include "platform/x11/LineEditor.h"
#include "platform/x11/ModalLoop.h"

#include <string>

namespace x11 {

class TextEditProvider : public ITextEditProvider {
public:
    bool editText(CTextEdit& field, const CRect& rect, std::string& text) override;
};

// A line of text typed into a window of ours, until Return, Escape, a click elsewhere or the
// focus moving away.
class TypingSession : public EventTarget {
public:
    // parent: the window it lies in (rect in its coordinates); topLevel: a window of its own
    // with the prompt as its title, which the window manager may close.
    TypingSession(Connection& connection, Window parent, const CRect& rect, std::string text,
                  std::string prompt, bool topLevel);
    ~TypingSession() override;
    TypingSession(const TypingSession&) = delete;
    TypingSession& operator=(const TypingSession&) = delete;

    // Runs the modal loop until the line is accepted or cancelled.
    LineEditor::Outcome run();
    const std::string& text() const { return editor_.text(); }

    void handleEvent(const XEvent& event) override;
    void serverLost() override { outcome_ = LineEditor::Outcome::kCancelled; }

private:
    void draw();

    Connection& connection_;
    LineEditor editor_;
    std::string prompt_;
    Canvas canvas_;
    Window window_ = 0;
    GC gc_ = nullptr;
    bool focused_ = false;
    LineEditor::Outcome outcome_ = LineEditor::Outcome::kEditing;
};

}  // namespace x11
