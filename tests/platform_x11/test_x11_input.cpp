// The pure rules of the X11 desktop: X events to the frame's input, typed lines, and the
// pop-up menu's layout. No server needed.

// gtest first: Xlib's macros (None, Bool, Status) must not reach its templates.
#include <gtest/gtest.h>

#include "platform/vstgui/CFrame.h"
#include "platform/vstgui/COptionMenu.h"
#include "platform/x11/InputMap.h"
#include "platform/x11/LineEditor.h"
#include "platform/x11/MenuLayout.h"

#include <X11/keysym.h>

#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

using x11::FrameInput;
using Kind = FrameInput::Kind;

XEvent button(int type, unsigned int number, int x, int y, unsigned int state, Time time = 1000) {
    XEvent e{};
    e.type = type;
    e.xbutton.button = number;
    e.xbutton.x = x;
    e.xbutton.y = y;
    e.xbutton.state = state;
    e.xbutton.time = time;
    return e;
}

XEvent motion(int x, int y, unsigned int state, Window window = 7) {
    XEvent e{};
    e.type = MotionNotify;
    e.xmotion.window = window;
    e.xmotion.x = x;
    e.xmotion.y = y;
    e.xmotion.state = state;
    return e;
}

FrameInput input(Kind kind, int x, int y, int32_t buttons, int32_t delta = 0) {
    FrameInput in;
    in.kind = kind;
    in.where = CPoint(x, y);
    in.buttons = buttons;
    in.wheelDelta = delta;
    return in;
}

TEST(X11InputMap, ButtonsModifiersAndWheel) {
    struct Case {
        const char* what;
        XEvent event;
        std::optional<FrameInput> expected;
    };
    const Case cases[] = {
            {"left press", button(ButtonPress, 1, 10, 20, 0),
             input(Kind::kMouseDown, 10, 20, kLButton)},
            {"middle press", button(ButtonPress, 2, 1, 2, 0),
             input(Kind::kMouseDown, 1, 2, kMButton)},
            {"right press with shift", button(ButtonPress, 3, 5, 5, ShiftMask),
             input(Kind::kMouseDown, 5, 5, kRButton | kShift)},
            {"left press with control and alt",
             button(ButtonPress, 1, 0, 0, ControlMask | Mod1Mask),
             input(Kind::kMouseDown, 0, 0, kLButton | kControl | kAlt)},
            {"right press while left held", button(ButtonPress, 3, 0, 0, Button1Mask),
             input(Kind::kMouseDown, 0, 0, kLButton | kRButton)},
            // The state of a release is from before it: the released button is not held.
            {"left release", button(ButtonRelease, 1, 3, 4, Button1Mask),
             input(Kind::kMouseUp, 3, 4, 0)},
            {"left release, right still held",
             button(ButtonRelease, 1, 3, 4, Button1Mask | Button3Mask),
             input(Kind::kMouseUp, 3, 4, kRButton)},
            {"wheel up", button(ButtonPress, 4, 50, 60, 0), input(Kind::kWheel, 50, 60, 0, 120)},
            {"wheel down with control", button(ButtonPress, 5, 50, 60, ControlMask),
             input(Kind::kWheel, 50, 60, kControl, -120)},
            {"wheel release", button(ButtonRelease, 4, 50, 60, 0), std::nullopt},
            {"horizontal wheel", button(ButtonPress, 6, 50, 60, 0), std::nullopt},
            {"drag motion", motion(8, 9, Button1Mask | ShiftMask),
             input(Kind::kMouseMoved, 8, 9, kLButton | kShift)},
    };
    for (const Case& c : cases) {
        x11::InputMapper mapper;
        EXPECT_EQ(mapper.map(c.event), c.expected) << c.what;
    }
}

TEST(X11InputMap, ASecondPressSoonAndNearIsADoubleClick) {
    struct Case {
        const char* what;
        unsigned int secondButton;
        Time gap;
        int dx, dy;
        bool doubleClick;
    };
    const Case cases[] = {
            {"same place at once", 1, 0, 0, 0, true}, {"500 ms and 4 px", 1, 500, 4, -4, true},
            {"501 ms", 1, 501, 0, 0, false},          {"5 px right", 1, 100, 5, 0, false},
            {"5 px up", 1, 100, 0, -5, false},        {"the other button", 3, 100, 0, 0, false},
    };
    for (const Case& c : cases) {
        x11::InputMapper mapper;
        mapper.map(button(ButtonPress, 1, 100, 100, 0, 5000));
        mapper.map(button(ButtonRelease, 1, 100, 100, Button1Mask, 5050));
        const auto second = mapper.map(
                button(ButtonPress, c.secondButton, 100 + c.dx, 100 + c.dy, 0, 5000 + c.gap));
        ASSERT_TRUE(second) << c.what;
        EXPECT_EQ((second->buttons & kDoubleClick) != 0, c.doubleClick) << c.what;
    }
    // A press in a pop-up or typing field of ours between the two breaks the pair.
    {
        x11::InputMapper mapper;
        mapper.map(button(ButtonPress, 3, 100, 100, 0, 5000));
        x11::InputMapper::interrupt();
        EXPECT_FALSE(mapper.map(button(ButtonPress, 3, 100, 100, 0, 5300))->buttons & kDoubleClick);
    }
    // A third press starts a new pair, and the pair is measured across the wrap of X's clock.
    x11::InputMapper mapper;
    mapper.map(button(ButtonPress, 1, 0, 0, 0, 0xFFFFFF00u));
    EXPECT_TRUE(mapper.map(button(ButtonPress, 1, 0, 0, 0, 0x10))->buttons & kDoubleClick);
    EXPECT_FALSE(mapper.map(button(ButtonPress, 1, 0, 0, 0, 0x20))->buttons & kDoubleClick);
}

TEST(X11InputMap, KeysAndCrossings) {
    struct Case {
        const char* what;
        KeySym symbol;
        const char* text;
        unsigned int state;
        std::optional<VstKeyCode> expected;
    };
    const auto virt = [](unsigned char v, unsigned char modifier = 0) {
        VstKeyCode k;
        k.virt = v;
        k.modifier = modifier;
        return std::optional<VstKeyCode>(k);
    };
    const auto character = [](char c, unsigned char modifier = 0) {
        VstKeyCode k;
        k.character = c;
        k.modifier = modifier;
        return std::optional<VstKeyCode>(k);
    };
    const Case cases[] = {
            {"Backspace", XK_BackSpace, "\b", 0, virt(kVKeyBack)},
            {"Tab", XK_Tab, "\t", 0, virt(kVKeyTab)},
            {"Shift-Tab", XK_ISO_Left_Tab, "", ShiftMask, virt(kVKeyTab, x11::kModifierShift)},
            {"Return", XK_Return, "\r", 0, virt(kVKeyReturn)},
            {"Escape", XK_Escape, "\x1b", 0, virt(kVKeyEscape)},
            {"keypad Enter", XK_KP_Enter, "\r", 0, virt(kVKeyEnter)},
            {"a digit", XK_2, "2", 0, character('2')},
            {"a capital with shift", XK_K, "K", ShiftMask, character('K', x11::kModifierShift)},
            {"a point with control", XK_period, ".", ControlMask,
             character('.', x11::kModifierControl)},
            {"a modifier alone", XK_Shift_L, "", 0, std::nullopt},
            {"a function key", XK_F5, "", 0, std::nullopt},
            {"Delete", XK_Delete, "\x7f", 0, virt(kVKeyDelete)},
            {"Left", XK_Left, "", 0, virt(kVKeyLeft)},
            {"Right", XK_Right, "", 0, virt(kVKeyRight)},
            {"Home", XK_Home, "", 0, virt(kVKeyHome)},
            {"End", XK_End, "", 0, virt(kVKeyEnd)},
            {"keypad Home without Num Lock", XK_KP_Home, "", 0, virt(kVKeyHome)},
            {"Control+A", XK_a, "\x01", ControlMask, character('a', x11::kModifierControl)},
            {"Control+Shift+V", XK_V, "\x16", ControlMask | ShiftMask,
             character('v', x11::kModifierControl | x11::kModifierShift)},
    };
    for (const Case& c : cases) {
        const auto key =
                x11::keyOf(c.symbol, c.text, static_cast<int>(std::strlen(c.text)), c.state);
        ASSERT_EQ(key.has_value(), c.expected.has_value()) << c.what;
        if (!key) continue;
        EXPECT_EQ(key->character, c.expected->character) << c.what;
        EXPECT_EQ(key->virt, c.expected->virt) << c.what;
        EXPECT_EQ(key->modifier, c.expected->modifier) << c.what;
    }

    x11::InputMapper mapper;
    XEvent press{};
    press.type = KeyPress;
    press.xkey.state = ShiftMask;
    const auto down = mapper.map(press, XK_A, "A", 1);
    ASSERT_TRUE(down);
    EXPECT_EQ(down->kind, Kind::kKeyDown);
    EXPECT_EQ(down->key.character, 'A');
    press.type = KeyRelease;
    EXPECT_EQ(mapper.map(press, XK_A, "A", 1)->kind, Kind::kKeyUp);

    XEvent leave{};
    leave.type = LeaveNotify;
    leave.xcrossing.mode = NotifyNormal;
    EXPECT_EQ(mapper.map(leave)->kind, Kind::kMouseLeft);
    leave.xcrossing.mode = NotifyGrab;  // a pop-up took the pointer: not a real exit
    EXPECT_FALSE(mapper.map(leave));
}

TEST(X11InputMap, MotionsOfOneDragCoalesce) {
    EXPECT_TRUE(x11::coalesces(motion(1, 1, Button1Mask), motion(9, 9, Button1Mask)));
    EXPECT_FALSE(x11::coalesces(motion(1, 1, Button1Mask), motion(9, 9, 0)))
            << "a release in between changes the state";
    EXPECT_FALSE(x11::coalesces(motion(1, 1, 0, 7), motion(9, 9, 0, 8))) << "another window";
    EXPECT_FALSE(x11::coalesces(motion(1, 1, 0), button(ButtonPress, 1, 1, 1, 0)));
}

VstKeyCode typed(char c) {
    VstKeyCode k;
    k.character = static_cast<unsigned char>(c);
    return k;
}

VstKeyCode virtualKey(unsigned char v) {
    VstKeyCode k;
    k.virt = v;
    return k;
}

TEST(X11LineEditor, TypingReplacesTheSelectedTextThenEdits) {
    using Outcome = x11::LineEditor::Outcome;
    x11::LineEditor line("0.50");
    EXPECT_TRUE(line.selectedAll());
    for (char c : std::string("2.5k")) EXPECT_EQ(line.key(typed(c)), Outcome::kEditing);
    EXPECT_EQ(line.text(), "2.5k");
    line.key(virtualKey(kVKeyBack));
    EXPECT_EQ(line.text(), "2.5");
    EXPECT_EQ(line.key(virtualKey(kVKeyTab)), Outcome::kEditing);
    EXPECT_EQ(line.key(virtualKey(kVKeyReturn)), Outcome::kAccepted);
    EXPECT_EQ(line.key(virtualKey(kVKeyEnter)), Outcome::kAccepted);
    EXPECT_EQ(line.key(virtualKey(kVKeyEscape)), Outcome::kCancelled);

    x11::LineEditor cleared("Lead");
    cleared.key(virtualKey(kVKeyBack));
    EXPECT_EQ(cleared.text(), "") << "Backspace first clears the selected text";
    cleared.key(virtualKey(kVKeyBack));
    EXPECT_EQ(cleared.text(), "");

    x11::LineEditor capped("", 3);
    for (char c : std::string("Warmth")) capped.key(typed(c));
    EXPECT_EQ(capped.text(), "War");
    x11::LineEditor longStart(std::string(10, 'x'), 4);
    EXPECT_EQ(longStart.text(), "xxxx");
}

VstKeyCode control(char c) {
    VstKeyCode k = typed(c);
    k.modifier = x11::kModifierControl;
    return k;
}

// A person edits a pre-filled line as in any text field of the desktop: the caret moves, keys
// edit where it is, and only a first character replaces the whole selected text.
TEST(X11LineEditor, KeysEditAtTheCaretAndTheFirstCharacterReplacesOnlyTheSelectedText) {
    const VstKeyCode left = virtualKey(kVKeyLeft), right = virtualKey(kVKeyRight),
                     home = virtualKey(kVKeyHome), end = virtualKey(kVKeyEnd),
                     back = virtualKey(kVKeyBack), del = virtualKey(kVKeyDelete);
    struct Case {
        const char* what;
        const char* start;
        std::vector<VstKeyCode> keys;
        const char* text;
        size_t caret;
        bool selectedAll;
    };
    const auto keys = [](std::initializer_list<VstKeyCode> list) {
        return std::vector<VstKeyCode>(list);
    };
    const Case cases[] = {
            {"opens with the whole text selected",
             "/home/u/Quavorine bank.qvb",
             {},
             "/home/u/Quavorine bank.qvb",
             26,
             true},
            {"a character replaces the selected text", "0.50", keys({typed('2')}), "2", 1, false},
            {"End then Left keeps the text and moves into it", "/home/u/Quavorine bank.qvb",
             keys({end, left, left, left, left, back, back, back, back, typed('L'), typed('e'),
                   typed('a'), typed('d')}),
             "/home/u/Quavorine Lead.qvb", 22, false},
            {"Left first puts the caret at the start", "Lead", keys({left, typed('X')}), "XLead", 1,
             false},
            {"Right first puts the caret at the end", "Lead", keys({right, typed('s')}), "Leads", 5,
             false},
            {"Home and Delete delete after the caret", "Lead", keys({home, del, del}), "ad", 0,
             false},
            {"Delete at the end deletes nothing", "Lead", keys({end, del}), "Lead", 4, false},
            {"Backspace at the start deletes nothing", "Lead", keys({home, back}), "Lead", 0,
             false},
            {"the caret stops at both ends", "ab", keys({home, left, left, end, right, right}),
             "ab", 2, false},
            {"Delete first clears the selected text", "Lead", keys({del}), "", 0, false},
            {"Control+A selects again, then typing replaces", "Lead",
             keys({home, control('a'), typed('P')}), "P", 1, false},
            {"Control with a character types nothing", "Lead",
             keys({end, control('.'), control('x')}), "Lead", 4, false},
            {"Control+V pastes at the caret", "Lead", keys({home, right, control('v')}),
             "LPad 2ead", 6, false},
            {"Control+V replaces the selected text", "Lead", keys({control('v')}), "Pad 2", 5,
             false},
    };
    for (const Case& c : cases) {
        x11::LineEditor line(c.start, 255, [] { return std::optional<std::string>("Pad 2"); });
        for (const VstKeyCode& k : c.keys)
            EXPECT_EQ(line.key(k), x11::LineEditor::Outcome::kEditing) << c.what;
        EXPECT_EQ(line.text(), c.text) << c.what;
        EXPECT_EQ(line.caret(), c.caret) << c.what;
        EXPECT_EQ(line.selectedAll(), c.selectedAll) << c.what;
    }
}

TEST(X11LineEditor, APasteTakesTheFirstLineWithoutControlCharactersAsFarAsTheFieldTakes) {
    x11::LineEditor line("ab", 6, [] { return std::optional<std::string>("c\td\ne"); });
    line.key(virtualKey(kVKeyEnd));
    line.key(control('v'));
    EXPECT_EQ(line.text(), "abcd");
    line.key(control('v'));
    EXPECT_EQ(line.text(), "abcdcd");
    line.key(control('v'));
    EXPECT_EQ(line.text(), "abcdcd") << "full";
    x11::LineEditor empty("ab", 6, [] { return std::optional<std::string>(); });
    empty.key(control('v'));
    EXPECT_EQ(empty.text(), "ab") << "an empty clipboard leaves the selected text";
    EXPECT_TRUE(empty.selectedAll());
}

TEST(X11MenuLayout, RowsChecksSubmenusAndColumns) {
    COptionMenu sub(CRect(0, 0, 10, 10), nullptr, 0);
    sub.addEntry("Inner");
    COptionMenu menu(CRect(0, 0, 100, 20), nullptr, 0);
    menu.addEntry("Stereo");
    menu.addEntry("M+S", -1, CMenuItem::kChecked);
    menu.addSeparator();
    menu.addEntry("Off", -1, CMenuItem::kDisabled);
    menu.addEntry(&sub, "More");
    menu.addEntry("Title", -1, CMenuItem::kTitle);

    const x11::MenuLayout layout(menu, 1000);
    ASSERT_EQ(layout.entries(), 6);
    EXPECT_EQ(layout.height(), 5 * x11::MenuLayout::kRowHeight + x11::MenuLayout::kSeparatorHeight +
                                       2 * x11::MenuLayout::kBorder);
    const CRect row1 = layout.rowOf(1);
    EXPECT_EQ(layout.entryAt(CPoint(row1.left + 2, row1.top + 1)), 1);
    EXPECT_EQ(layout.entryAt(CPoint(row1.left + 2, row1.bottom)), 2);
    EXPECT_EQ(layout.entryAt(CPoint(-1, row1.top)), -1);
    EXPECT_EQ(layout.rowOf(6).isEmpty(), true);
    const bool selectable[] = {true, true, false, false, true, false};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(layout.selectable(i), selectable[i]) << i;
    EXPECT_EQ(layout.submenuOf(4), &sub);
    EXPECT_EQ(layout.submenuOf(0), nullptr);

    // A menu taller than the screen continues in a second column beside the first.
    COptionMenu tall(CRect(0, 0, 10, 10), nullptr, 0);
    for (int i = 0; i < 64; ++i) tall.addEntry(("Program " + std::to_string(i + 1)).c_str());
    const int32_t fortyRows = 40 * x11::MenuLayout::kRowHeight + 2 * x11::MenuLayout::kBorder;
    const x11::MenuLayout columns(tall, fortyRows);
    EXPECT_EQ(columns.height(), fortyRows);
    EXPECT_EQ(columns.rowOf(39).left, columns.rowOf(0).left);
    EXPECT_EQ(columns.rowOf(40).top, columns.rowOf(0).top);
    EXPECT_EQ(columns.rowOf(40).left, columns.rowOf(0).right);
    EXPECT_EQ(columns.width(), 2 * columns.rowOf(0).width() + 2 * x11::MenuLayout::kBorder);

    // Drawn: the hovered row in the accent colour, the rest on the dark base.
    std::vector<uint8_t> pixels(static_cast<size_t>(layout.width()) * layout.height() * 4);
    const CDrawSurface surface{pixels.data(), layout.width(), layout.height(), layout.width() * 4};
    layout.draw(surface, 0);
    const auto at = [&](int x, int y) {
        const uint8_t* p = &pixels[(static_cast<size_t>(y) * layout.width() + x) * 4];
        return std::array<int, 3>{p[2], p[1], p[0]};
    };
    const CRect row0 = layout.rowOf(0);
    EXPECT_EQ(at(row0.right - 3, row0.top + 1), (std::array<int, 3>{232, 160, 58}));
    EXPECT_EQ(at(row1.right - 3, row1.top + 1), (std::array<int, 3>{34, 36, 40}));
}

}  // namespace
