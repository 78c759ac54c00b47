// Pages, tabs and the product's buttons, driven through the frame as a user's mouse drives
// them, with the effect echoing every change back to the editor.

#include "editor/EditorHarness.h"

#include "editor/Buttons.h"
#include "editor/Pages.h"
#include "editor/Tabs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using editortest::Harness;
using editortest::HarnessEditor;
using editortest::TestImages;

constexpr int32_t kPageTag = 510;
constexpr int32_t kButtonTag = 520;

// A view that fills its rectangle with one colour.
class Fill : public CView {
public:
    Fill(const CRect& r, uint32_t rgb) : CView(r), rgb_(rgb) {}
    void draw(CDrawContext* context) override {
        context->setFillColor(CColor{static_cast<uint8_t>(rgb_ >> 16),
                                     static_cast<uint8_t>(rgb_ >> 8), static_cast<uint8_t>(rgb_),
                                     255});
        context->drawRect(size, kDrawFilled);
    }

private:
    uint32_t rgb_;
};

TEST(Pages, OnePageOfATagShows) {
    nPage* pages[4] = {};
    nGroup* group = nullptr;
    Harness h([&](CGFrame& frame, HarnessEditor&) {
        for (int32_t n = 0; n < 4; ++n) {
            pages[n] = new nPage(&frame, nullptr, CRect(0, 0, 100, 100), kPageTag, n);
            frame.addView(pages[n]);
        }
        group = new nGroup(&frame, nullptr, CRect(0, 0, 50, 50), kPageTag, 2);
        frame.addView(group);
    });
    auto shown = [&] {
        std::string s;
        for (nPage* p : pages) s += p->isVisible() && !p->isHidden() ? '1' : '0';
        return s + (group->isVisible() ? "+" : "-");
    };
    EXPECT_EQ(shown(), "1000-");  // before any value only the pages numbered 0 show
    const struct {
        float value;
        const char* shown;
    } cases[] = {
            {2, "0010+"},  {0, "1000-"},
            {3, "0001-"},  {2.5f, "0000-"},  // between page numbers: every page of the stack hides
            {-1, "0000-"}, {std::numeric_limits<float>::quiet_NaN(), "0000-"},
            {1, "0100-"}};
    for (const auto& c : cases) {
        h.editor().setParameter(kPageTag, c.value);
        EXPECT_EQ(shown(), c.shown) << c.value;
    }
    // The registry drives them through their iControl part.
    ASSERT_EQ(h.editor().getControlCount(), 5);
    EXPECT_EQ(h.editor().getControlTag(4), kPageTag);
    EXPECT_FLOAT_EQ(h.editor().getValueOfTag(kPageTag), 1.0f);
}

TEST(Pages, AGroupDrawsNoBackgroundAndTakesNone) {
    TestImages images;
    images.addSolid(9001, 40, 40, 0x0000C0);
    nPage* page = nullptr;
    nGroup* group = nullptr;
    Harness h([&](CGFrame& frame, HarnessEditor&) {
        frame.addView(new Fill(CRect(0, 0, 200, 100), 0x804020));
        CBitmap* blue = getCachedBitmap(9001);
        page = new nPage(&frame, blue, CRect(0, 0, 40, 40), kPageTag, 0);
        frame.addView(page);
        group = new nGroup(&frame, blue, CRect(100, 0, 140, 40), kPageTag, 0);
        group->addView(new Fill(CRect(10, 10, 20, 20), 0x00FF00));
        frame.addView(group);
    });
    EXPECT_EQ(h.rgb(20, 20), TestImages::asDrawn(0x0000C0));  // the page's background
    EXPECT_EQ(group->getBackground(), nullptr);
    EXPECT_EQ(h.rgb(105, 5), 0x804020u);   // what lies behind the group
    EXPECT_EQ(h.rgb(115, 15), 0x00FF00u);  // the group's child
    group->setBackground(getCachedBitmap(9001));
    EXPECT_EQ(group->getBackground(), nullptr);
}

TEST(Pages, ADraggablePageFollowsADragOnItsBackgroundAndStaysInTheWindow) {
    nDraggablePage* page = nullptr;
    CMovieButton3* button = nullptr;
    Harness h([&](CGFrame& frame, HarnessEditor& editor) {
        page = new nDraggablePage(0, kPageTag, CRect(100, 100, 300, 200), nullptr, &frame);
        button = new CMovieButton3(kButtonTag, CRect(0, 0, 20, 20), &editor, nullptr);
        page->addView(button);
        frame.addView(page);
    });
    const CRect* seen = h.editor().getControl(0) != nullptr
                                ? dynamic_cast<iControlWrapper*>(h.editor().getControl(0))
                                          ->control->getViewRect()
                                : nullptr;
    ASSERT_NE(seen, nullptr);

    // Pressed on its control, the page stays.
    h.drag(CPoint(105, 105), CPoint(155, 135));
    EXPECT_EQ(page->getViewSize(), CRect(100, 100, 300, 200));

    // Pressed on its background, it follows the pointer.
    h.drag(CPoint(150, 150), CPoint(200, 180));
    EXPECT_EQ(page->getViewSize(), CRect(150, 130, 350, 230));
    EXPECT_EQ(page->getMouseableArea(), CRect(150, 130, 350, 230));
    EXPECT_EQ(*seen, CRect(150, 130, 350, 230));  // the registry's view of it follows
    EXPECT_FALSE(page->isDragging());

    // Held at each edge of the 776 x 675 window.
    const struct {
        CPoint to;
        CRect at;
    } edges[] = {{CPoint(-500, 180), CRect(0, 130, 200, 230)},
                 {CPoint(2000, 180), CRect(576, 130, 776, 230)},
                 {CPoint(676, -900), CRect(576, 0, 776, 100)},
                 {CPoint(676, 2000), CRect(576, 575, 776, 675)}};
    for (const auto& e : edges) {
        const CRect before = page->getViewSize();
        const CPoint from(before.left + 100, before.top + 50);
        h.drag(from, e.to, kLButton, 1);
        EXPECT_EQ(page->getViewSize(), e.at) << e.to.x << "," << e.to.y;
    }

    // Hidden, it takes nothing.
    h.editor().setParameter(kPageTag, 1);
    EXPECT_EQ(page->onMouseDown(CPoint(600, 600), kLButton), kMouseEventNotHandled);
}

TEST(Tabs, APageSelectSendsOnlyWhenReleasedInside) {
    nPageSelect* select = nullptr;
    Harness h([&](CGFrame& frame, HarnessEditor& editor) {
        select = new nPageSelect(CRect(10, 10, 50, 30), &editor, kPageTag, 3);
        frame.addView(select);
    });
    h.click(CPoint(20, 20));
    ASSERT_EQ(h.effect().automated().size(), 1u);
    EXPECT_EQ(h.effect().automated()[0], (std::pair<int32_t, float>{kPageTag, 3.0f}));

    // Pressed, taken back by moving away: nothing is sent and the value is the one before.
    h.editor().setParameter(kPageTag, 1);
    h.effect().clearRecord();
    h.drag(CPoint(20, 20), CPoint(80, 80));
    EXPECT_TRUE(h.effect().automated().empty());
    EXPECT_FLOAT_EQ(select->getValue(), 1.0f);
    // The right and bottom edges are outside; the press on them is taken all the same.
    h.click(CPoint(50, 20));
    h.click(CPoint(20, 30));
    EXPECT_TRUE(h.effect().automated().empty());
    h.click(CPoint(10, 10));
    EXPECT_EQ(h.effect().automated().size(), 1u);
    // Without the left button nothing happens.
    h.effect().clearRecord();
    EXPECT_EQ(select->onMouseDown(CPoint(20, 20), kRButton), kMouseEventNotHandled);
    EXPECT_TRUE(h.effect().automated().empty());
    EXPECT_TRUE(select->isTypeOf("nPageSelect"));
    CView* copy = select->newCopy();
    EXPECT_EQ(dynamic_cast<nPageSelect*>(copy)->getSelectValue(), 3);
    copy->forget();
}

TEST(Tabs, HoverTabsSelectOnClickOrWithStickyHoverOnArrival) {
    TestImages images;
    images.addSolid(9002, 40, 20, 0xC08040);
    nHover* tab = nullptr;
    Harness h([&](CGFrame& frame, HarnessEditor& editor) {
        frame.addView(new Fill(CRect(0, 0, 200, 100), 0x102030));
        tab = new nHover(CRect(10, 10, 50, 30), &editor, kPageTag, getCachedBitmap(9002), 2);
        frame.addView(tab);
    });
    EXPECT_EQ(h.rgb(20, 20), 0x102030u);  // drawn only while hovered
    h.moveTo(CPoint(20, 20));
    EXPECT_TRUE(tab->isHovered());
    EXPECT_EQ(h.rgb(20, 20), TestImages::asDrawn(0xC08040));
    EXPECT_TRUE(h.effect().automated().empty());  // not sticky: arrival selects nothing

    // A right click is taken and does nothing; a left click selects as one edit.
    EXPECT_EQ(h.click(CPoint(20, 20), kRButton), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_TRUE(h.effect().automated().empty());
    h.click(CPoint(20, 20));
    ASSERT_EQ(h.effect().automated().size(), 1u);
    EXPECT_EQ(h.effect().automated()[0], (std::pair<int32_t, float>{kPageTag, 2.0f}));
    EXPECT_EQ(h.effect().edits(), (std::vector<std::string>{"begin " + std::to_string(kPageTag),
                                                            "end " + std::to_string(kPageTag)}));

    // Leaving hides it again.
    h.moveTo(CPoint(150, 80));
    EXPECT_FALSE(tab->isHovered());
    EXPECT_EQ(h.rgb(20, 20), 0x102030u);

    // Sticky: the pointer's arrival alone selects.
    h.effect().clearRecord();
    tab->setStickyHover(1);
    h.moveTo(CPoint(30, 25));
    ASSERT_EQ(h.effect().automated().size(), 1u);
    EXPECT_FLOAT_EQ(h.effect().automated()[0].second, 2.0f);
    h.leave();
    EXPECT_FALSE(tab->isHovered());
}

TEST(Tabs, ATiledStripRepeatsItsBitmapAndSwallowsClicks) {
    TestImages images;
    images.addSolid(9003, 1, 8, 0x20A0E0);
    nTiled* strip = nullptr;
    nTiled* bare = nullptr;
    Harness h([&](CGFrame& frame, HarnessEditor&) {
        frame.addView(new Fill(CRect(0, 0, 400, 100), 0x000000));
        strip = new nTiled(CRect(10, 10, 264, 18), 0, getCachedBitmap(9003));
        frame.addView(strip);
        bare = new nTiled(CRect(10, 40, 264, 48), 0, nullptr);  // draws nothing, and ends
        frame.addView(bare);
        // A bitmap that failed to load has no width: nothing either.
        frame.addView(new nTiled(CRect(10, 60, 264, 68), 0, getCachedBitmap(9099)));
    });
    int32_t tiles = 0;
    for (int32_t x = 0; x < 300; ++x) tiles += h.rgb(x, 14) == TestImages::asDrawn(0x20A0E0);
    EXPECT_EQ(tiles, 254);
    EXPECT_EQ(h.rgb(9, 14), 0u);
    EXPECT_EQ(h.rgb(264, 14), 0u);
    EXPECT_EQ(h.rgb(100, 44), 0u);
    EXPECT_EQ(h.rgb(100, 64), 0u);
    EXPECT_EQ(h.click(CPoint(50, 14)), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_EQ(h.click(CPoint(50, 14), kRButton), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_TRUE(h.effect().automated().empty());
}

// A 2 x 2 sheet of 20 x 10 images: column by hover, row by state.
constexpr uint32_t kSheet[2][2] = {{0x400000, 0x004000}, {0x000040, 0x404040}};

TEST(Buttons, HoverButtonShowsTheQuadrantOfItsStateAndHover) {
    TestImages images;
    images.add(9004, 40, 20, [](int32_t x, int32_t y) { return kSheet[y / 10][x / 20]; });
    nHoverButton* button = nullptr;
    Harness h([&](CGFrame& frame, HarnessEditor& editor) {
        frame.addView(new Fill(CRect(0, 0, 200, 100), 0x000000));
        button =
                new nHoverButton(kButtonTag, CRect(10, 10, 30, 20), &editor, getCachedBitmap(9004));
        frame.addView(button);
    });
    auto colour = [&] { return h.rgb(20, 15); };
    EXPECT_EQ(colour(), TestImages::asDrawn(kSheet[0][0]));
    h.moveTo(CPoint(20, 15));
    EXPECT_EQ(colour(), TestImages::asDrawn(kSheet[0][1]));
    h.click(CPoint(20, 15));  // toggles at the release inside: one change, one edit
    EXPECT_FLOAT_EQ(button->getValue(), 1.0f);
    EXPECT_EQ(h.effect().automated().size(), 1u);
    EXPECT_EQ(h.effect().countEdits("begin 520"), 1);
    EXPECT_EQ(h.effect().countEdits("end 520"), 1);
    EXPECT_EQ(colour(), TestImages::asDrawn(kSheet[1][1]));
    h.moveTo(CPoint(150, 80));
    EXPECT_EQ(colour(), TestImages::asDrawn(kSheet[1][0]));
    EXPECT_EQ(button->onMouseDown(CPoint(20, 15), kRButton), kMouseEventNotHandled);
    // Whatever the tag's value, a row of the sheet: no number shows as off, beyond 1 as on.
    h.editor().setParameter(kButtonTag, std::numeric_limits<float>::quiet_NaN());
    h.idle();
    EXPECT_EQ(colour(), TestImages::asDrawn(kSheet[0][0]));
    h.editor().setParameter(kButtonTag, 7.0f);
    h.idle();
    EXPECT_EQ(colour(), TestImages::asDrawn(kSheet[1][0]));
}

TEST(Buttons, MovieButtonsToggleAtTheReleaseOrAtThePress) {
    CMovieButton3* three = nullptr;
    CMovieButton4* four = nullptr;
    Harness h([&](CGFrame& frame, HarnessEditor& editor) {
        three = new CMovieButton3(kButtonTag, CRect(0, 0, 20, 20), &editor, nullptr);
        four = new CMovieButton4(kButtonTag + 1, CRect(40, 0, 60, 20), &editor, nullptr);
        frame.addView(three);
        frame.addView(four);
    });
    // CMovieButton3: the left button; a press taken back outside changes nothing.
    h.drag(CPoint(5, 5), CPoint(100, 100));
    EXPECT_FLOAT_EQ(three->getValue(), 0.0f);
    EXPECT_TRUE(h.effect().automated().empty());
    EXPECT_EQ(h.click(CPoint(5, 5), kRButton), kMouseEventNotHandled);
    h.click(CPoint(5, 5));
    EXPECT_FLOAT_EQ(three->getValue(), 1.0f);
    h.click(CPoint(5, 5));
    EXPECT_FLOAT_EQ(three->getValue(), 0.0f);
    EXPECT_EQ(h.effect().automated().size(), 2u);

    // CMovieButton4: toggles at the press as one edit; the move and release do nothing.
    h.effect().clearRecord();
    EXPECT_EQ(h.frame().dispatchMouseDown(CPoint(45, 5), kLButton),
              kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_FLOAT_EQ(four->getValue(), 1.0f);
    EXPECT_EQ(h.effect().automated().size(), 1u);
    EXPECT_EQ(h.effect().edits(), (std::vector<std::string>{"begin 521", "end 521"}));
    EXPECT_EQ(four->onMouseMoved(CPoint(100, 100), kLButton), kMouseEventHandled);
    EXPECT_EQ(four->onMouseUp(CPoint(100, 100), 0), kMouseEventHandled);
    EXPECT_FLOAT_EQ(four->getValue(), 1.0f);
    h.frame().dispatchMouseUp(CPoint(45, 5), 0);
    h.click(CPoint(45, 5));
    EXPECT_FLOAT_EQ(four->getValue(), 0.0f);
    EXPECT_EQ(h.click(CPoint(45, 5), kRButton), kMouseEventNotHandled);
}

}  // namespace
