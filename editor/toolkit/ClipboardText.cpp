#include "editor/toolkit/ClipboardText.h"

#include "platform/win/Clipboard.h"
#include "platform/win/KeyState.h"

#include <cstring>
#include <memory>
#include <new>

bool getClipboardText(char* buffer) {
    if (buffer == nullptr || !win::OpenClipboard(nullptr)) return false;
    if (!win::IsClipboardFormatAvailable(win::CF_TEXT) &&
        !win::IsClipboardFormatAvailable(win::CF_OEMTEXT)) {
        win::CloseClipboard();
        return false;
    }
    const std::optional<std::string> text = win::GetClipboardText();
    if (!text) {
        win::CloseClipboard();
        return false;
    }
    // As strncpy does: the text up to its zero, then zeros to the end of the buffer.
    constexpr size_t kLimit = kClipboardTextSize - 1;
    const size_t length = std::min(std::strlen(text->c_str()), kLimit);
    std::memcpy(buffer, text->data(), length);
    std::memset(buffer + length, 0, kClipboardTextSize - length);
    win::CloseClipboard();
    return true;
}

bool setClipboardText(const char* text) {
    if (text == nullptr || !win::OpenClipboard(nullptr)) return false;
    const size_t length = std::strlen(text);
    const std::unique_ptr<char[]> block(new (std::nothrow) char[length + 1]);
    if (block == nullptr) {
        win::CloseClipboard();
        return false;
    }
    std::memcpy(block.get(), text, length + 1);
    win::EmptyClipboard();
    const bool handedOver = win::SetClipboardText(std::string_view(block.get(), length));
    win::CloseClipboard();
    return handedOver;
}

int32_t wheelModifiers() {
    int32_t modifiers = 0;
    if (win::GetAsyncKeyState(win::VK_SHIFT) < 0) modifiers |= kShift;
    if (win::GetAsyncKeyState(win::VK_CONTROL) < 0) modifiers |= kControl;
    if (win::GetAsyncKeyState(win::VK_MENU) < 0) modifiers |= kAlt;
    return modifiers;
}

bool dispatchWheelMessage(CFrame& frame, const CPoint& where, uint32_t wParam) {
    return frame.dispatchWheelMessage(where, wParam, wheelModifiers());
}
