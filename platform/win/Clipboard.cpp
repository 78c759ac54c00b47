/*
 * Implements the clipboard calls over one replaceable source, falling back to the headless
 * clipboard while none is installed. The open flag is kept here rather than in the source, and it
 * decides whether text may be read, set or emptied, so a caller opens first and closes last. The
 * format query alone works without opening.
 */
#include "platform/win/Clipboard.h"

namespace win {
namespace {

ClipboardSource* current = nullptr;
bool isOpen = false;

void note(HeadlessClipboard::Call call) {
    // Runs before the checks of each call, so refused calls are recorded too.
    if (current == nullptr) headlessClipboard().record(call);
}

}  // namespace

bool HeadlessClipboard::open() { return !openFails_; }

bool HeadlessClipboard::setText(const std::optional<std::string>& text) {
    text_ = text;
    return true;
}

void HeadlessClipboard::reset() {
    text_.reset();
    openFails_ = false;
    calls_.clear();
}

HeadlessClipboard& headlessClipboard() {
    static HeadlessClipboard instance;
    return instance;
}

ClipboardSource& clipboard() { return current != nullptr ? *current : headlessClipboard(); }

void setClipboardSource(ClipboardSource* source) {
    // The old source must get its close before the pointer changes.
    if (isOpen) clipboard().close();
    isOpen = false;
    current = source;
}

bool OpenClipboard(void*) {
    note(HeadlessClipboard::Call::kOpen);
    if (isOpen || !clipboard().open()) return false;
    isOpen = true;
    return true;
}

bool CloseClipboard() {
    note(HeadlessClipboard::Call::kClose);
    if (!isOpen) return false;
    clipboard().close();
    isOpen = false;
    return true;
}

bool EmptyClipboard() {
    note(HeadlessClipboard::Call::kEmpty);
    if (!isOpen) return false;
    return clipboard().setText(std::nullopt);
}

bool IsClipboardFormatAvailable(unsigned format) {
    note(HeadlessClipboard::Call::kQuery);
    if (format != CF_TEXT && format != CF_OEMTEXT) return false;
    return clipboard().text().has_value();
}

bool SetClipboardText(std::string_view text) {
    note(HeadlessClipboard::Call::kSet);
    if (!isOpen) return false;
    // With no zero, find gives npos and substr keeps everything; "ab\0cd" is cut to "ab".
    const size_t end = text.find('\0');
    return clipboard().setText(std::string(text.substr(0, end)));
}

std::optional<std::string> GetClipboardText() {
    note(HeadlessClipboard::Call::kGet);
    if (!isOpen) return std::nullopt;
    return clipboard().text();
}

}  // namespace win
