#include "platform/x11/LineEditor.h"

#include "platform/vstgui/CFrame.h"

namespace x11 {

LineEditor::LineEditor(std::string text, size_t maxLength)
    : text_(std::move(text)), caret_(0), maxLength_(maxLength) {
    if (text_.size() > maxLength_) text_.resize(maxLength_);
    caret_ = text_.size();
}

LineEditor::Outcome LineEditor::key(const VstKeyCode& key) {
    switch (key.virt) {
        case kVKeyReturn:
        case kVKeyEnter: return Outcome::kAccepted;
        case kVKeyEscape: return Outcome::kCancelled;
        case kVKeyBack:
            if (selectedAll_) {
                text_.clear();
                caret_ = 0;
            } else if (caret_ > 0) {
                text_.erase(--caret_, 1);
            }
            selectedAll_ = false;
            return Outcome::kEditing;
        case 0: break;
        default: return Outcome::kEditing;  // Tab and others type nothing
    }
    if (key.character < 0x20 || key.character > 0xff || key.character == 0x7f)
        return Outcome::kEditing;
    if (selectedAll_) {
        text_.clear();
        caret_ = 0;
        selectedAll_ = false;
    }
    if (text_.size() >= maxLength_) return Outcome::kEditing;
    text_.insert(caret_++, 1, static_cast<char>(key.character));
    return Outcome::kEditing;
}

}  // namespace x11
