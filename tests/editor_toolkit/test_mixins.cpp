/*
 * Checks the drawing buffers, highlight outlines and pointer hiding that the editor's controls are
 * built from. The highlight tests draw into a small 4-byte-per-pixel surface and turn it into rows
 * of characters, so that a whole outline can be compared at once. The pointer tests drive
 * nControlMouse against one shared headless pointer that logs its calls. That log outlives a test,
 * so the fixture resets it before each one.
 */
#include "editor/toolkit/nControl.h"

#include "platform/vstgui/CDrawContext.h"
#include "platform/win/Pointer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Call = win::HeadlessPointer::Call;

TEST(NControl, OwnsTwoBlankBuffersOfItsSize) {
    auto* control = new nControl(CRect(5, 6, 105, 46), nullptr, 12);
    EXPECT_EQ(control->width, 100);
    EXPECT_EQ(control->height, 40);
    // The stride is in bytes: 100 pixels of 4 bytes each give 400.
    EXPECT_EQ(control->stride, 400);
    EXPECT_EQ(control->getTag(), 12);
    EXPECT_EQ(control->rect, CRect(5, 6, 105, 46));
    for (CDIB* buffer : {control->drawBuffer, control->backgroundCopy}) {
        ASSERT_NE(buffer->pixels, nullptr);
        EXPECT_EQ(buffer->getWidth(), 100);
        EXPECT_EQ(buffer->getHeight(), 40);
        EXPECT_EQ(buffer->stride, 400);
    }
    EXPECT_NE(control->drawBuffer, control->backgroundCopy);
    for (int i = 0; i < 400 * 40; ++i) ASSERT_EQ(control->backgroundCopy->pixels[i], 0);
    control->forget();

    // A control of zero width can still be created and released, but its draw buffer has a null
    // pixel pointer.
    auto* empty = new nControl(CRect(0, 0, 0, 10), nullptr, 0);
    EXPECT_EQ(empty->drawBuffer->pixels, nullptr);
    empty->forget();
}

// Which pixels of a w x h surface differ from black, as rows of '#' and '.'.
std::vector<std::string> drawnOutline(bool outer, bool inner) {
    // The surface is 4 pixels wider and higher than the 20 x 10 rectangle drawn below, so an
    // outline that strays right or down shows up in the rows.
    const int w = 24, h = 14;
    std::vector<uint8_t> surface(w * h * 4, 0);
    CDrawContext context(CDrawSurface{surface.data(), w, h, w * 4});
    CHighlightControl highlight;
    if (outer) highlight.setHighlight(true, kRedCColor);
    if (inner) highlight.setInnerHighlight(true, kCyanCColor);
    highlight.drawHighlight(&context, 0, 0, 20, 10);
    std::vector<std::string> rows;
    for (int y = 0; y < h; ++y) {
        std::string row;
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = &surface[(y * w + x) * 4];
            // Bytes run blue, green, red, so cyan sets the first two and red the third. A pixel at
            // any partial intensity reads as '.'.
            row += p[0] == 255 && p[1] == 255 ? 'c' : (p[2] == 255 ? '#' : '.');
        }
        rows.push_back(row);
    }
    return rows;
}

TEST(CHighlightControl, OutlinesInsideTheLastColumnAndRow) {
    const std::vector<std::string> outer = drawnOutline(true, false);
    for (int y = 0; y < 14; ++y) {
        std::string expected(24, '.');
        // For right = 20 and bottom = 10 the outline ends at column 18 and row 8, two less than
        // each bound, which makes the row 19 characters long.
        if (y == 0 || y == 8) expected.replace(0, 19, 19, '#');
        if (y > 0 && y < 8) expected[0] = expected[18] = '#';
        EXPECT_EQ(outer[y], expected) << y;
    }
    const std::vector<std::string> inner = drawnOutline(false, true);
    for (int y = 0; y < 14; ++y) {
        std::string expected(24, '.');
        if (y == 0 || y == 8) expected.replace(0, 19, 19, 'c');
        // The inner highlight is two pixels thick: rows 0, 1, 7 and 8 are solid, and the rows
        // between have columns 0, 1, 17 and 18.
        if (y == 1 || y == 7) expected.replace(0, 19, "ccccccccccccccccccc");
        if (y > 1 && y < 7) expected[0] = expected[1] = expected[17] = expected[18] = 'c';
        EXPECT_EQ(inner[y], expected) << y;
    }
    EXPECT_EQ(drawnOutline(true, true), inner);  // the inner outline is drawn over the outer
    EXPECT_EQ(drawnOutline(false, false), std::vector<std::string>(14, std::string(24, '.')));
}

TEST(CHighlightControl, StartsOffInBlack) {
    CHighlightControl highlight;
    EXPECT_FALSE(highlight.highlightOn);
    EXPECT_FALSE(highlight.innerHighlightOn);
    EXPECT_EQ(highlight.highlightColour, kBlackCColor);
    EXPECT_EQ(highlight.innerHighlightColour, kBlackCColor);
}

class PointerMixin : public ::testing::Test {
protected:
    void SetUp() override {
        // Placing the pointer must not enter the log, since one test expects an empty log straight
        // after this setup.
        pointer().reset();
        pointer().place(300, 200);
    }
    static win::HeadlessPointer& pointer() { return win::headlessPointer(); }
    static int calls(Call c) { return pointer().count(c); }
};

TEST_F(PointerMixin, ADragHidesOnceAndRestoresWhereItBegan) {
    nControlMouse mouse;
    mouse.showPointer(false, true);
    pointer().place(350, 120);  // the drag moves the pointer
    // The repeated hide must not save the position again, or the pointer would return to (350,
    // 120) and not to (300, 200).
    mouse.showPointer(false, true);
    mouse.showPointer(true, true);
    EXPECT_EQ(calls(Call::kGetPosition), 1);
    EXPECT_EQ(calls(Call::kHide), 1);
    EXPECT_EQ(calls(Call::kSetPosition), 1);
    EXPECT_EQ(calls(Call::kShow), 1);
    EXPECT_EQ(pointer().current().x, 300);
    EXPECT_EQ(pointer().current().y, 200);
    EXPECT_TRUE(pointer().visible());
}

TEST_F(PointerMixin, UnmatchedOrDisabledRequestsTouchNothing) {
    nControlMouse mouse;
    mouse.showPointer(true, true);
    mouse.showPointer(true, false);
    EXPECT_TRUE(pointer().calls().empty());
    // With hiding off the hide request is dropped, so the show that follows has nothing to undo.
    mouse.setHideMouse(false);
    mouse.showPointer(false, true);
    mouse.showPointer(true, true);
    EXPECT_TRUE(pointer().calls().empty());
}

TEST_F(PointerMixin, AShowRequestShowsAHiddenPointerEvenWithHidingSwitchedOff) {
    nControlMouse mouse;
    mouse.showPointer(false, true);
    // Hiding is switched off while the pointer is already hidden. The later show must still work,
    // or the pointer would stay invisible.
    mouse.setHideMouse(false);
    mouse.showPointer(true, true);
    EXPECT_TRUE(pointer().visible());
    EXPECT_EQ(calls(Call::kShow), 1);
    EXPECT_FALSE(mouse.pointerHidden);
}

TEST_F(PointerMixin, AControlDestroyedMidDragRestoresThePointer) {
    {
        // The inner scope ends the object's life while the pointer is hidden, so the destructor
        // has to restore it.
        nControlMouse mouse;
        mouse.showPointer(false, true);
        pointer().place(10, 10);
        EXPECT_FALSE(pointer().visible());
    }
    EXPECT_TRUE(pointer().visible());
    EXPECT_EQ(pointer().current().x, 300);
    { nControlMouse untouched; }
    // The second object never hid the pointer, so the count stays at the one show made by the
    // first.
    EXPECT_EQ(calls(Call::kShow), 1);
}

}  // namespace
