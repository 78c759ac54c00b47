#include "platform/win/Clipboard.h"
#include "platform/win/KeyState.h"
#include "platform/win/Pointer.h"

#include <gtest/gtest.h>

#include <string>

using win::HeadlessClipboard;
using win::HeadlessPointer;

// The show count starts at 0 and the cursor is visible while it is not negative: two hides give
// -2, and it takes two shows to get back to 0.
TEST(EditorPointer, ShowAndHideAreCountedAndRecorded) {
    HeadlessPointer& p = win::headlessPointer();
    p.reset();
    p.place(300, 200);
    win::POINT at;
    ASSERT_TRUE(win::GetCursorPos(&at));
    EXPECT_EQ(at.x, 300);
    EXPECT_EQ(at.y, 200);
    EXPECT_FALSE(win::GetCursorPos(nullptr));
    EXPECT_EQ(win::ShowCursor(false), -1);
    EXPECT_EQ(win::ShowCursor(false), -2);
    EXPECT_FALSE(p.visible());
    EXPECT_EQ(win::ShowCursor(true), -1);
    EXPECT_FALSE(p.visible());  // each hide needs its show
    EXPECT_EQ(win::ShowCursor(true), 0);
    EXPECT_TRUE(p.visible());
    ASSERT_TRUE(win::SetCursorPos(10, 20));
    EXPECT_EQ(p.current().x, 10);
    // Two position queries were made, but the one with a null pointer failed and left no record.
    EXPECT_EQ(p.count(HeadlessPointer::Call::kGetPosition), 1);
    EXPECT_EQ(p.count(HeadlessPointer::Call::kHide), 2);
    EXPECT_EQ(p.count(HeadlessPointer::Call::kShow), 2);
    EXPECT_EQ(p.count(HeadlessPointer::Call::kSetPosition), 1);
    ASSERT_EQ(p.calls().size(), 6u);
    EXPECT_EQ(p.calls().back().x, 10);
    EXPECT_EQ(p.calls().back().y, 20);
    p.reset();
}

TEST(EditorKeyState, AsyncStateAndSwappedButtons) {
    win::HeadlessKeyState& keys = win::headlessKeyState();
    keys.releaseAll();
    keys.clearRecord();
    EXPECT_EQ(win::GetAsyncKeyState(win::VK_SHIFT), 0);
    keys.setKeyDown(win::VK_SHIFT, true);
    EXPECT_EQ(win::GetAsyncKeyState(win::VK_SHIFT),
              static_cast<int16_t>(0x8001));  // down, pressed since
    EXPECT_LT(win::GetAsyncKeyState(win::VK_SHIFT), 0);
    EXPECT_EQ(win::GetAsyncKeyState(win::VK_SHIFT) & 1, 0);
    keys.setKeyDown(win::VK_SHIFT, false);
    EXPECT_EQ(win::GetAsyncKeyState(win::VK_SHIFT), 0);
    EXPECT_EQ(win::GetAsyncKeyState(999), 0);
    EXPECT_EQ(win::GetSystemMetrics(win::SM_SWAPBUTTON), 0);
    keys.setButtonsSwapped(true);
    EXPECT_NE(win::GetSystemMetrics(win::SM_SWAPBUTTON), 0);
    EXPECT_EQ(win::GetSystemMetrics(0), 0);
    EXPECT_EQ(keys.swapQueries(), 2);
    EXPECT_EQ(keys.queries().size(), 6u);
    keys.setButtonsSwapped(false);
    keys.clearRecord();
}

TEST(EditorClipboard, TextGoesThroughOpenSetAndClose) {
    HeadlessClipboard& board = win::headlessClipboard();
    board.reset();
    EXPECT_FALSE(win::SetClipboardText("closed"));  // not open
    ASSERT_TRUE(win::OpenClipboard(nullptr));
    EXPECT_FALSE(win::OpenClipboard(nullptr));  // open already
    EXPECT_FALSE(win::IsClipboardFormatAvailable(win::CF_TEXT));
    EXPECT_FALSE(win::GetClipboardText());
    EXPECT_TRUE(win::EmptyClipboard());
    // The explicit length of 10 carries the zero byte and the tail into the call. Reading back
    // stops at the zero and gives "curve".
    EXPECT_TRUE(win::SetClipboardText(std::string("curve\0tail", 10)));
    EXPECT_TRUE(win::CloseClipboard());
    EXPECT_FALSE(win::GetClipboardText());  // closed
    EXPECT_TRUE(win::IsClipboardFormatAvailable(win::CF_OEMTEXT));
    EXPECT_FALSE(win::IsClipboardFormatAvailable(2));
    ASSERT_TRUE(win::OpenClipboard(nullptr));
    EXPECT_EQ(win::GetClipboardText(), std::optional<std::string>("curve"));
    EXPECT_TRUE(win::CloseClipboard());
    EXPECT_FALSE(win::CloseClipboard());

    board.setOpenFails(true);  // another application holds it
    EXPECT_FALSE(win::OpenClipboard(nullptr));
    board.setOpenFails(false);
    EXPECT_EQ(board.calls().front(), HeadlessClipboard::Call::kSet);
    // Refused calls are recorded too: the set before opening is the first entry and the failed
    // open is the sixteenth.
    EXPECT_EQ(board.calls().size(), 16u);
    board.reset();
}
