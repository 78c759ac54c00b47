// Clipboard text for the curve editors and the frame window's wheel message.

#include "editor/toolkit/ClipboardText.h"

#include "platform/win/Clipboard.h"
#include "platform/win/KeyState.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class ClipboardText : public ::testing::Test {
protected:
    void SetUp() override { win::headlessClipboard().reset(); }
    void TearDown() override {
        win::setClipboardSource(nullptr);
        win::headlessClipboard().reset();
    }
    // A buffer filled with a mark, to see what a read leaves alone.
    static std::vector<char> marked() { return std::vector<char>(kClipboardTextSize, 'x'); }
};

TEST_F(ClipboardText, RoundTripsAndTheReadersCap) {
    const struct {
        std::string text;
        size_t readBack;
    } cases[] = {{"0,0.5;1,0.25", 12},
                 {"", 0},
                 {std::string(4095, 'a'), 4095},
                 {std::string(5000, 'b'), 4095}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.size());
        ASSERT_TRUE(setClipboardText(c.text.c_str()));
        std::vector<char> buffer = marked();
        ASSERT_TRUE(getClipboardText(buffer.data()));
        EXPECT_EQ(std::string(buffer.data()), c.text.substr(0, c.readBack));
        // Zeros from the text's end through the last byte.
        for (size_t i = c.readBack; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], 0) << i;
    }
    // Another application's text is read the same way.
    win::headlessClipboard().put("pasted");
    std::vector<char> buffer = marked();
    EXPECT_TRUE(getClipboardText(buffer.data()));
    EXPECT_STREQ(buffer.data(), "pasted");
}

TEST_F(ClipboardText, FailuresLeaveTheBufferAndTheUsersText) {
    // No text there: false, and the buffer as it was.
    std::vector<char> buffer = marked();
    EXPECT_FALSE(getClipboardText(buffer.data()));
    EXPECT_EQ(buffer, marked());

    // The clipboard cannot be opened: nothing read, nothing written, nothing emptied.
    win::headlessClipboard().put("the user's text");
    win::headlessClipboard().setOpenFails(true);
    EXPECT_FALSE(getClipboardText(buffer.data()));
    EXPECT_EQ(buffer, marked());
    EXPECT_FALSE(setClipboardText("new"));
    win::headlessClipboard().setOpenFails(false);
    EXPECT_EQ(win::headlessClipboard().text(), "the user's text");
    EXPECT_FALSE(setClipboardText(nullptr));
    EXPECT_FALSE(getClipboardText(nullptr));
    EXPECT_EQ(win::headlessClipboard().text(), "the user's text");

    // Every open is closed again: the next use can open it.
    using Call = win::HeadlessClipboard::Call;
    win::headlessClipboard().reset();
    ASSERT_TRUE(setClipboardText("one"));
    EXPECT_EQ(win::headlessClipboard().calls(),
              (std::vector<Call>{Call::kOpen, Call::kEmpty, Call::kSet, Call::kClose}));
}

// A clipboard that opens but refuses every text handed to it.
class RefusingClipboard : public win::ClipboardSource {
public:
    bool open() override { return true; }
    void close() override {}
    std::optional<std::string> text() override { return std::nullopt; }
    bool setText(const std::optional<std::string>& text) override { return !text.has_value(); }
};

TEST_F(ClipboardText, ARefusedHandOverIsReportedAsAFailure) {
    RefusingClipboard refusing;
    win::setClipboardSource(&refusing);
    EXPECT_FALSE(setClipboardText("curve"));
    win::setClipboardSource(nullptr);
    EXPECT_TRUE(setClipboardText("curve"));  // and the clipboard was closed after the failure
}

// Records the wheel events that reach it.
class WheelProbe : public CView {
public:
    explicit WheelProbe(const CRect& r) : CView(r) {}
    using CView::onWheel;
    bool onWheel(const CPoint& where, float distance, int32_t buttons) override {
        where_ = where;
        distance_ = distance;
        buttons_ = buttons;
        return true;
    }
    CPoint where_;
    float distance_ = 99;
    int32_t buttons_ = -1;
};

TEST(WheelMessage, DistanceByWholeNotchesAndModifiersFromTheKeys) {
    CFrame frame(CRect(0, 0, 200, 100), nullptr, nullptr);
    auto* probe = new WheelProbe(CRect(50, 20, 150, 80));
    frame.addView(probe);
    auto wParam = [](int32_t delta) {
        return static_cast<uint32_t>(static_cast<uint16_t>(static_cast<int16_t>(delta))) << 16;
    };
    const struct {
        int32_t delta;
        std::vector<int> keys;
        float distance;
        int32_t buttons;
    } cases[] = {
            {120, {}, 1, 0},
            {-120, {}, -1, 0},
            {240, {win::VK_SHIFT}, 2, kShift},
            {119, {}, 0, 0},  // less than a notch moves nothing
            {-119, {}, 0, 0},
            {250, {win::VK_CONTROL}, 2, kControl},
            {-250, {win::VK_MENU}, -2, kAlt},  // toward zero
            {-32768,
             {win::VK_SHIFT, win::VK_CONTROL, win::VK_MENU},
             -273,
             kShift | kControl | kAlt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.delta);
        win::headlessKeyState().releaseAll();
        for (int key : c.keys) win::headlessKeyState().setKeyDown(key, true);
        // The low word (the mouse buttons in a real message) is not read.
        EXPECT_TRUE(dispatchWheelMessage(frame, CPoint(60, 30), wParam(c.delta) | 0xFFFF));
        EXPECT_EQ(probe->distance_, c.distance);
        EXPECT_EQ(probe->buttons_, c.buttons);
        EXPECT_EQ(probe->where_, CPoint(60, 30));
    }
    win::headlessKeyState().releaseAll();
    EXPECT_FALSE(dispatchWheelMessage(frame, CPoint(10, 10), wParam(120)));  // over no view
}

}  // namespace
