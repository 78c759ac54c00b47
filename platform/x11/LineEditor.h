#pragma once
// The text of a typing field and what keys do to it, as in a text field of the desktop:
// characters insert at the caret; Left, Right, Home and End move it; Backspace and Delete
// delete before and after it; Control+A selects the whole text and Control+V pastes; Return
// accepts and Escape cancels. The field opens with its whole text selected, so a first
// character replaces it, while a first move of the caret keeps it for editing. Pure, so the
// field's rules are tested without a server; the window that shows it is TypingSession
// (TypingField.h).

#include "platform/vst/AEffEditor.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace x11 {

class LineEditor {
public:
    enum class Outcome { kEditing, kAccepted, kCancelled };
    // The text Control+V pastes (the clipboard's), or nothing.
    using PasteSource = std::function<std::optional<std::string>()>;

    // maxLength: the longest text the field takes (bytes).
    explicit LineEditor(std::string text, size_t maxLength = 255, PasteSource paste = {});

    Outcome key(const VstKeyCode& key);
    // Inserts text at the caret (in place of the selected text): its first line, without
    // control characters, as much as the field takes.
    void paste(std::string_view text);
    // Replaces the whole text, selected (a question's default answer, a corrected path).
    void setText(std::string text);

    const std::string& text() const { return text_; }
    size_t caret() const { return caret_; }
    // The whole text is selected (at opening and after Control+A): typing replaces it,
    // Backspace and Delete clear it, Left and Right leave it at its start and end.
    bool selectedAll() const { return selectedAll_ && !text_.empty(); }

private:
    // Drops the selected text when there is one.
    void replaceSelection();

    std::string text_;
    size_t caret_ = 0;
    size_t maxLength_;
    PasteSource pasteSource_;
    bool selectedAll_ = true;
};

}  // namespace x11
