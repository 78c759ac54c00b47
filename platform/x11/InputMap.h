#pragma once
// From X events to the frame's synthetic input: a pure mapping, so every rule is tested by
// table without a server. X has no double-click and no wheel message: a second press of the
// same button soon and near the first counts as a double-click, and the wheel buttons 4 and 5
// become wheel deltas of one notch (120) up and down, delivered where the pointer is, which is
// how the wheel reaches the frame under the pointer.

#include "platform/vst/AEffEditor.h"
#include "platform/vstgui/VSTGUIBase.h"

#include <X11/Xlib.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace x11 {

// One event for a frame's dispatch.
struct FrameInput {
    enum class Kind { kMouseDown, kMouseUp, kMouseMoved, kMouseLeft, kWheel, kKeyDown, kKeyUp };
    Kind kind = Kind::kMouseMoved;
    CPoint where;
    int32_t buttons = 0;     // button and modifier bits (kLButton ... kDoubleClick)
    int32_t wheelDelta = 0;  // kWheel: 120 per notch, positive away from the user
    VstKeyCode key;          // kKeyDown, kKeyUp

    bool operator==(const FrameInput& o) const {
        return kind == o.kind && where == o.where && buttons == o.buttons &&
               wheelDelta == o.wheelDelta && key.character == o.key.character &&
               key.virt == o.key.virt && key.modifier == o.key.modifier;
    }
};

// VstKeyCode::modifier bits.
inline constexpr unsigned char kModifierShift = 1;
inline constexpr unsigned char kModifierAlternate = 2;
inline constexpr unsigned char kModifierControl = 8;

// A second press within this time and distance of the first is a double-click.
inline constexpr Time kDoubleClickMs = 500;
inline constexpr int kDoubleClickPixels = 4;

// The toolkit's bits of an X state mask: buttons 1, 2, 3 as left, middle, right; Shift,
// Control and Alt (Mod1).
int32_t buttonsOfState(unsigned int state);

// The toolkit's key of an X key: Backspace, Tab, Return, Escape, keypad Enter, Left, Right,
// Home, End and Delete as virtual keys, a letter with Control as that (lower-case) letter,
// anything else that types a character (text, already looked up) as that character; no key
// for the rest (modifiers alone, function keys).
std::optional<VstKeyCode> keyOf(KeySym symbol, const char* text, int textLength,
                                unsigned int state);

// What a key event types: its symbol and text, looked up (XLookupString) in the keyboard map
// of the event's display.
struct KeyText {
    KeySym symbol = NoSymbol;
    char text[8] = {};
    int length = 0;
};
KeyText lookUpKey(const XEvent& event);
// keyOf of a key event's looked-up symbol and text.
std::optional<VstKeyCode> keyOfEvent(const XEvent& event);

// Whether a pointer motion may be dropped for the one queued after it: both motions of one
// window with the same buttons and modifiers (a drag redraws once per batch, not per pixel).
bool coalesces(const XEvent& motion, const XEvent& next);

// Maps one window's events, remembering what a double-click needs.
class InputMapper {
public:
    // The frame input of a button, motion, crossing or key event of the window; nothing for
    // events that carry no input (releases of wheel buttons, entering, others). Key events are
    // given with their symbol and text looked up (lookUpKey) by the caller.
    std::optional<FrameInput> map(const XEvent& event, KeySym symbol = NoSymbol,
                                  const char* text = nullptr, int textLength = 0);
    // A press somewhere else of ours (a pop-up menu's, a typing field's) came between: the
    // next press of any window pairs with nothing before it.
    static void interrupt();

private:
    struct Press {
        unsigned int button = 0;
        Time time = 0;
        int x = 0;
        int y = 0;
        unsigned long interruptions = 0;
    };
    std::optional<Press> lastPress_;
};

}  // namespace x11
