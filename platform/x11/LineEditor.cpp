#include "platform/x11/LineEditor.h"

#include "platform/vstgui/CFrame.h"
#include "platform/x11/InputMap.h"

#include <algorithm>
#include <utility>

namespace x11 {

namespace {

bool typeable(unsigned char c) { return c >= 0x20 && c != 0x7f; }

}  // namespace

LineEditor::LineEditor(std::string text, size_t maxLength, PasteSource paste)
    : maxLength_(maxLength), pasteSource_(std::move(paste)) {
    setText(std::move(text));
}

void LineEditor::setText(std::string text) {
    text_ = std::move(text);
    if (text_.size() > maxLength_) text_.resize(maxLength_);
    caret_ = text_.size();
    selectedAll_ = true;
}

void LineEditor::replaceSelection() {
    if (!selectedAll()) return;
    text_.clear();
    caret_ = 0;
    selectedAll_ = false;
}

void LineEditor::paste(std::string_view text) {
    std::string line;
    for (const char c : text) {
        if (c == '\n' || c == '\r') break;
        if (typeable(static_cast<unsigned char>(c))) line += c;
    }
    if (line.empty()) return;
    replaceSelection();
    selectedAll_ = false;
    line.resize(std::min(line.size(), maxLength_ - std::min(maxLength_, text_.size())));
    text_.insert(caret_, line);
    caret_ += line.size();
}

LineEditor::Outcome LineEditor::key(const VstKeyCode& key) {
    const bool all = selectedAll();
    switch (key.virt) {
        case kVKeyReturn:
        case kVKeyEnter: return Outcome::kAccepted;
        case kVKeyEscape: return Outcome::kCancelled;
        case kVKeyBack:
            if (all)
                replaceSelection();
            else if (caret_ > 0)
                text_.erase(--caret_, 1);
            selectedAll_ = false;
            return Outcome::kEditing;
        case kVKeyDelete:
            if (all)
                replaceSelection();
            else if (caret_ < text_.size())
                text_.erase(caret_, 1);
            selectedAll_ = false;
            return Outcome::kEditing;
        case kVKeyLeft:
            caret_ = all ? 0 : caret_ - (caret_ > 0 ? 1 : 0);
            selectedAll_ = false;
            return Outcome::kEditing;
        case kVKeyRight:
            caret_ = all ? text_.size() : std::min(text_.size(), caret_ + 1);
            selectedAll_ = false;
            return Outcome::kEditing;
        case kVKeyHome:
            caret_ = 0;
            selectedAll_ = false;
            return Outcome::kEditing;
        case kVKeyEnd:
            caret_ = text_.size();
            selectedAll_ = false;
            return Outcome::kEditing;
        case 0: break;
        default: return Outcome::kEditing;  // Tab and others type nothing
    }
    if (key.modifier & kModifierControl) {
        // Shortcuts, not text.
        if (key.character == 'a') {
            selectedAll_ = true;
            caret_ = text_.size();
        } else if (key.character == 'v' && pasteSource_) {
            if (const std::optional<std::string> pasted = pasteSource_()) paste(*pasted);
        }
        return Outcome::kEditing;
    }
    if (key.character < 0x20 || key.character > 0xff || key.character == 0x7f)
        return Outcome::kEditing;
    replaceSelection();
    selectedAll_ = false;
    if (text_.size() >= maxLength_) return Outcome::kEditing;
    text_.insert(caret_++, 1, static_cast<char>(key.character));
    return Outcome::kEditing;
}

}  // namespace x11
