#pragma once
// The typing field on X11: a child window over the value being typed (CTextEdit's platform
// entry field), or a top-level window with a prompt (the built-in file dialog's path field).
// What keys do to the text is LineEditor's; this is the window, its drawing (the text, the
// caret and the selection) and its modal loop. Control+V pastes the CLIPBOARD selection.

#include "platform/vstgui/Providers.h"
#include "platform/x11/Connection.h"
#include "platform/x11/LineEditor.h"
#include "platform/x11/ModalLoop.h"

#include <string>
#include <vector>

namespace x11 {

class TextEditProvider : public ITextEditProvider {
public:
    bool editText(CTextEdit& field, const CRect& rect, std::string& text) override;
};

// A line of text typed into a window of ours, until Return, Escape, a click elsewhere or the
// focus moving away.
class TypingSession : public EventTarget {
public:
    enum class Answer { kYes, kNo, kClosed };

    // parent: the window it lies in (rect in its coordinates); topLevel: a window of its own
    // with the prompt as its title, which the window manager may close.
    TypingSession(Connection& connection, Window parent, const CRect& rect, std::string text,
                  std::string prompt, bool topLevel);
    ~TypingSession() override;
    TypingSession(const TypingSession&) = delete;
    TypingSession& operator=(const TypingSession&) = delete;

    // Runs the modal loop until the line is accepted or cancelled. A field with a prompt may
    // run again after an accepted line (with a notice saying what was wrong with it).
    LineEditor::Outcome run();
    const std::string& text() const { return editor_.text(); }
    void setText(std::string text);
    // Shows a line in the prompt's place (a field with a prompt) until the next key.
    void setNotice(std::string notice);
    // Asks a question in the prompt's place: Return answers yes, Escape no; any other key
    // answers no and edits the line. kClosed when the field was closed instead.
    Answer ask(std::string question);

    void handleEvent(const XEvent& event) override;
    void serverLost() override { outcome_ = LineEditor::Outcome::kCancelled; }

private:
    void keyPressed(const XEvent& event);
    void replayLaterKeys();
    void draw();

    Connection& connection_;
    LineEditor editor_;
    std::string prompt_;
    std::string notice_;
    bool asking_ = false;
    bool answeredYes_ = false;
    Canvas canvas_;
    Window window_ = 0;
    GC gc_ = nullptr;
    bool focused_ = false;
    size_t scroll_ = 0;  // the first byte of the text in view
    // Keys that come while one is handled (a paste waits for the selection's owner) or after
    // the line was accepted follow in order, the latter when the field runs again.
    bool inKey_ = false;
    std::vector<XEvent> laterKeys_;
    LineEditor::Outcome outcome_ = LineEditor::Outcome::kEditing;
};

}  // namespace x11
