#pragma once
// Plain text on the clipboard, as the curve editors copy and paste curve texts, and the wheel
// message of the editor's frame window.

#include "platform/vstgui/CFrame.h"

#include <cstdint>

// The reader's buffer: at most 4095 bytes of text and a terminating zero.
inline constexpr int32_t kClipboardTextSize = 4096;

// [ui-thread] Copies the clipboard's text into buffer (kClipboardTextSize bytes): at most 4095
// bytes, stopping at the text's end, the rest of the buffer zero. False, with the buffer as it
// was, when the clipboard cannot be opened or holds no text.
bool getClipboardText(char* buffer);

// [ui-thread] Puts a zero-terminated text on the clipboard in place of what is there. The copy
// is made before the clipboard is emptied, so a copy that cannot be made leaves the user's
// text as it was. False when the clipboard cannot be opened, the copy cannot be made or the
// clipboard refuses it.
bool setClipboardText(const char* text);

// [ui-thread] The Shift (kShift), Control (kControl) and Alt (kAlt) bits of the keys held now.
int32_t wheelModifiers();

// [ui-thread] A wheel message as the frame's window receives it: the signed high word of
// wParam is the wheel delta, 120 per notch of a standard wheel; the distance is the delta
// divided by 120 with the fraction dropped (toward zero), so a delta below one notch moves
// nothing. The modifiers come from the keys held now; where is in frame coordinates.
bool dispatchWheelMessage(CFrame& frame, const CPoint& where, uint32_t wParam);
