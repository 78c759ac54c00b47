#pragma once
// The text of a typing field and what keys do to it: characters insert at the caret, Backspace
// deletes before it, Return accepts and Escape cancels. Pure, so the field's rules are tested
// without a server; the window that shows it is TypingSession (TypingField.h).

#include "platform/vst/AEffEditor.h"

#include <cstddef>
#include <string>

namespace x11 {

class LineEditor {
public:
    enum class Outcome { kEditing, kAccepted, kCancelled };

    // maxLength: the longest text the field takes (bytes).
    explicit LineEditor(std::string text, size_t maxLength = 255);

    Outcome key(const VstKeyCode& key);
    const std::string& text() const { return text_; }
    size_t caret() const { return caret_; }
    // Until the first edit the whole text is selected: typing replaces it, Backspace clears it.
    bool selectedAll() const { return selectedAll_; }

private:
    std::string text_;
    size_t caret_;
    size_t maxLength_;
    bool selectedAll_ = true;
};

}  // namespace x11
