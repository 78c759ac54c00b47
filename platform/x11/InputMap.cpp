#include "platform/x11/InputMap.h"

#include "platform/vstgui/CFrame.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <cstdlib>

namespace x11 {

namespace {

unsigned long interruptions = 0;

int32_t bitOfButton(unsigned int button) {
    switch (button) {
        case Button1: return kLButton;
        case Button2: return kMButton;
        case Button3: return kRButton;
        default: return 0;
    }
}

}  // namespace

int32_t buttonsOfState(unsigned int state) {
    int32_t bits = 0;
    if (state & Button1Mask) bits |= kLButton;
    if (state & Button2Mask) bits |= kMButton;
    if (state & Button3Mask) bits |= kRButton;
    if (state & ShiftMask) bits |= kShift;
    if (state & ControlMask) bits |= kControl;
    if (state & Mod1Mask) bits |= kAlt;
    return bits;
}

std::optional<VstKeyCode> keyOf(KeySym symbol, const char* text, int textLength,
                                unsigned int state) {
    VstKeyCode key;
    if (state & ShiftMask) key.modifier |= kModifierShift;
    if (state & Mod1Mask) key.modifier |= kModifierAlternate;
    if (state & ControlMask) key.modifier |= kModifierControl;
    switch (symbol) {
        case XK_BackSpace: key.virt = kVKeyBack; return key;
        case XK_Tab:
        case XK_ISO_Left_Tab: key.virt = kVKeyTab; return key;
        case XK_Return: key.virt = kVKeyReturn; return key;
        case XK_Escape: key.virt = kVKeyEscape; return key;
        case XK_KP_Enter: key.virt = kVKeyEnter; return key;
        case XK_Left:
        case XK_KP_Left: key.virt = kVKeyLeft; return key;
        case XK_Right:
        case XK_KP_Right: key.virt = kVKeyRight; return key;
        case XK_Home:
        case XK_KP_Home: key.virt = kVKeyHome; return key;
        case XK_End:
        case XK_KP_End: key.virt = kVKeyEnd; return key;
        case XK_Delete:
        case XK_KP_Delete: key.virt = kVKeyDelete; return key;
        default: break;
    }
    // With Control a letter looks up as a control character: the key is the letter itself
    // (Control+A selects all, Control+V pastes).
    if ((state & ControlMask) &&
        ((symbol >= XK_a && symbol <= XK_z) || (symbol >= XK_A && symbol <= XK_Z))) {
        key.character = static_cast<unsigned char>('a' + (symbol | 0x20) - XK_a);
        return key;
    }
    // One typed byte; control characters are not text.
    if (text != nullptr && textLength == 1 && static_cast<unsigned char>(text[0]) >= 0x20 &&
        text[0] != 0x7f) {
        key.character = static_cast<unsigned char>(text[0]);
        return key;
    }
    return std::nullopt;
}

KeyText lookUpKey(const XEvent& event) {
    KeyText key;
    XKeyEvent copy = event.xkey;  // XLookupString takes a pointer to change nothing through
    key.length = XLookupString(&copy, key.text, sizeof key.text - 1, &key.symbol, nullptr);
    return key;
}

std::optional<VstKeyCode> keyOfEvent(const XEvent& event) {
    const KeyText key = lookUpKey(event);
    return keyOf(key.symbol, key.text, key.length, event.xkey.state);
}

void InputMapper::interrupt() { ++interruptions; }

std::optional<FrameInput> InputMapper::map(const XEvent& event, KeySym symbol, const char* text,
                                           int textLength) {
    FrameInput in;
    switch (event.type) {
        case ButtonPress: {
            const XButtonEvent& b = event.xbutton;
            in.where = CPoint(b.x, b.y);
            in.buttons = buttonsOfState(b.state);
            if (b.button == Button4 || b.button == Button5) {
                in.kind = FrameInput::Kind::kWheel;
                in.wheelDelta = b.button == Button4 ? 120 : -120;
                return in;
            }
            const int32_t bit = bitOfButton(b.button);
            if (bit == 0) return std::nullopt;
            in.kind = FrameInput::Kind::kMouseDown;
            in.buttons |= bit;
            // The server's clock is 32 bits of milliseconds and wraps after 49 days; the 32-bit
            // difference is right across the wrap.
            const bool doubleClick =
                    lastPress_ && lastPress_->interruptions == interruptions &&
                    lastPress_->button == b.button &&
                    static_cast<uint32_t>(b.time - lastPress_->time) <= kDoubleClickMs &&
                    std::abs(b.x - lastPress_->x) <= kDoubleClickPixels &&
                    std::abs(b.y - lastPress_->y) <= kDoubleClickPixels;
            if (doubleClick) {
                in.buttons |= kDoubleClick;
                lastPress_.reset();  // a third press starts a new pair
            } else {
                lastPress_ = Press{b.button, b.time, b.x, b.y, interruptions};
            }
            return in;
        }
        case ButtonRelease: {
            const XButtonEvent& b = event.xbutton;
            const int32_t bit = bitOfButton(b.button);
            if (bit == 0) return std::nullopt;
            in.kind = FrameInput::Kind::kMouseUp;
            in.where = CPoint(b.x, b.y);
            // The state is from before the release: the buttons still held are the others.
            in.buttons = buttonsOfState(b.state) & ~bit;
            return in;
        }
        case MotionNotify:
            in.kind = FrameInput::Kind::kMouseMoved;
            in.where = CPoint(event.xmotion.x, event.xmotion.y);
            in.buttons = buttonsOfState(event.xmotion.state);
            return in;
        case LeaveNotify:
            if (event.xcrossing.mode != NotifyNormal) return std::nullopt;  // grabs
            in.kind = FrameInput::Kind::kMouseLeft;
            in.where = CPoint(event.xcrossing.x, event.xcrossing.y);
            in.buttons = buttonsOfState(event.xcrossing.state);
            return in;
        case KeyPress:
        case KeyRelease: {
            const std::optional<VstKeyCode> key = keyOf(symbol, text, textLength, event.xkey.state);
            if (!key) return std::nullopt;
            in.kind =
                    event.type == KeyPress ? FrameInput::Kind::kKeyDown : FrameInput::Kind::kKeyUp;
            in.where = CPoint(event.xkey.x, event.xkey.y);
            in.buttons = buttonsOfState(event.xkey.state);
            in.key = *key;
            return in;
        }
        default: return std::nullopt;
    }
}

bool coalesces(const XEvent& motion, const XEvent& next) {
    return motion.type == MotionNotify && next.type == MotionNotify &&
           motion.xmotion.window == next.xmotion.window &&
           motion.xmotion.state == next.xmotion.state;
}

}  // namespace x11
