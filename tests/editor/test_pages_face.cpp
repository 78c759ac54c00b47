// The setup page, the curve editors and the pictures of the product's editor as a person meets
// them: pointer first, then clicks and drags on the real layout, checked on values and pixels.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/ParameterIds.h"
#include "editor/BezierGraph.h"
#include "platform/vstgui/CControls.h"
#include "editor/OptionMenus.h"
#include "editor/Pages.h"
#include "editor/ProductWindow.h"
#include "editor/SetupWindow.h"
#include "support/ConfigHome.h"

namespace {

const auto* const configHome = ::testing::AddGlobalTestEnvironment(new ConfigHome("pages_face"));

// Where a person finds things with the top panel hidden (the default).
constexpr CPoint kLogo(84, 12), kSetupButton(724, 12), kPanelButton(622, 12),
        kPresetsButton(673, 12);
const CRect kSetupKey(700, 0, 749, 25);
constexpr CPoint kDialogClose(540, 97);  // the cross at the setup dialog's top right corner

using producttest::shownInWindow;
using producttest::windowRect;

class PagesFace : public producttest::ProductWindow {
protected:
    // The pixels of a box of the window, row by row, as 0xRRGGBB.
    std::vector<uint32_t> area(const CRect& r) {
        std::vector<uint32_t> out;
        for (auto y = r.top; y < r.bottom; ++y)
            for (auto x = r.left; x < r.right; ++x)
                out.push_back(rgb(static_cast<int>(x), static_cast<int>(y)));
        return out;
    }
    void drag(CPoint from, CPoint to, int32_t buttons = kLButton) {
        synthetic::drag(frame(), from, to, 8, buttons);
        settle();
    }
    bool setupPageShows() {
        auto* setup = firstOf<SetupWindow>(kGUIPrefsChange);
        return setup != nullptr && shownInWindow(setup);
    }
    // The setup key is lit (its label in the accent colour) or plain.
    bool setupKeyLit() {
        return accentPixels(static_cast<int>(kSetupKey.left), static_cast<int>(kSetupKey.top),
                            static_cast<int>(kSetupKey.width()),
                            static_cast<int>(kSetupKey.height())) > 20;
    }
};

// However the page was opened, one click on SETUP toggles it, and the key is lit exactly while
// the page shows.
TEST_F(PagesFace, OneClickOnSetupAlwaysTogglesThePage) {
    ASSERT_FALSE(setupPageShows());
    EXPECT_FALSE(setupKeyLit());
    const struct {
        const char* how;
        CPoint opener;
    } openers[] = {{"the logo", kLogo}, {"the key", kSetupButton}};
    for (const auto& o : openers) {
        SCOPED_TRACE(o.how);
        moveTo(o.opener);
        click(o.opener);
        ASSERT_TRUE(setupPageShows());
        EXPECT_TRUE(setupKeyLit());
        moveTo(kSetupButton);
        click(kSetupButton);
        EXPECT_FALSE(setupPageShows());
        EXPECT_FALSE(setupKeyLit());
        click(kSetupButton);
        EXPECT_TRUE(setupPageShows());
        EXPECT_TRUE(setupKeyLit());
        // Closed by the dialog's own cross, the key goes out with it.
        moveTo(kDialogClose);
        click(kDialogClose);
        EXPECT_FALSE(setupPageShows());
        EXPECT_FALSE(setupKeyLit());
    }
}

// While the setup page shows, nothing outside the dialog reaches the editor behind the shade.
TEST_F(PagesFace, TheShadeBehindTheSetupDialogTakesAllInput) {
    CControl* knob = firstOf<CControl>(kWetDry);
    ASSERT_NE(knob, nullptr);
    const CRect k = windowRect(knob);
    const CPoint onKnob((k.left + k.right) / 2, (k.top + k.bottom) / 2);
    const CRect valueText = windowRect(controlsOf(kFreq).back());
    const CPoint onText((valueText.left + valueText.right) / 2,
                        (valueText.top + valueText.bottom) / 2);
    const float wet = plug_->getParameter(kWetDry);
    const float freq = plug_->getParameter(kFreq);
    ASSERT_FLOAT_EQ(wet, 1.0f);  // WET/DRY at the end of its range, 100 %

    click(kSetupButton);
    ASSERT_TRUE(setupPageShows());
    // Right of the dialog (the knob's column) and below it.
    const CRect right(560, 26, 776, 575), below(0, 410, 560, 575);
    const std::vector<uint32_t> rightBefore = area(right), belowBefore = area(below);
    const auto nothingChanged = [&](const char* gesture) {
        settle();
        EXPECT_FLOAT_EQ(plug_->getParameter(kWetDry), wet) << gesture;
        EXPECT_FLOAT_EQ(plug_->getParameter(kFreq), freq) << gesture;
        EXPECT_TRUE(setupPageShows()) << gesture;
        EXPECT_TRUE(area(right) == rightBefore && area(below) == belowBefore)
                << gesture << ": the shaded editor does not change";
    };
    moveTo(onKnob);
    nothingChanged("hovering a knob");
    drag(onKnob, CPoint(onKnob.x, onKnob.y + 60));
    nothingChanged("dragging a knob");
    drag(onText, CPoint(onText.x, onText.y - 60));
    nothingChanged("dragging a value text");
    drag(onKnob, CPoint(onKnob.x, onKnob.y + 60), kRButton);
    nothingChanged("a right-button drag");
    click(onText, kLButton | kControl);
    nothingChanged("a Control+click");
    for (int notch : {-3, 3}) {
        EXPECT_TRUE(synthetic::wheel(frame(), onKnob, notch)) << "the wheel is taken";
        synthetic::wheel(frame(), onText, notch);
        nothingChanged("the wheel");
    }
    for (unsigned char key : {kVKeyReturn, kVKeyEscape, kVKeyBack}) {
        VstKeyCode code{0, key, 0};
        frame().dispatchKeyDown(code);
        frame().dispatchKeyUp(code);
    }
    nothingChanged("keys");

    // With the page closed the same drag turns the knob.
    click(kSetupButton);
    drag(onKnob, CPoint(onKnob.x, onKnob.y + 60));
    EXPECT_LT(plug_->getParameter(kWetDry), wet);
}

// A gesture on a curve editor that changes no point leaves the shape as it was; on "C Random"
// that keeps the LFO renewing its curve. A real edit marks the shape "Custom".
TEST_F(PagesFace, OnlyARealCurveEditMarksTheShapeCustom) {
    constexpr float kCRandom = 6, kCustom = 8;
    auto* shapeMenu = firstOf<nMenu>(kGUILFOShape1);
    auto* graph = firstOf<BezierGraph>(kGUILFOGraph1);
    ASSERT_NE(shapeMenu, nullptr);
    ASSERT_NE(graph, nullptr);
    // The shape is chosen in its menu.
    shapeMenu->setValue(kCRandom);
    editor_->valueChanged(shapeMenu);
    settle();
    ASSERT_FLOAT_EQ(plug_->getParameter(kGUILFOShape1), kCRandom);
    CRect g = windowRect(graph);  // the curve's box: the view less its handle margin
    g.inset(BezierGraph::kHandleMargin, BezierGraph::kHandleMargin);
    // A point of the graph far from every curve point.
    const BezierCurve curve = *graph->getCurve();
    CPoint empty(-1, -1);
    for (int y = 20; y < 260 && empty.x < 0; y += 10)
        for (int x = 20; x < 420 && empty.x < 0; x += 10) {
            float d2 = 0;
            curve.hitTest(static_cast<float>(x), static_cast<float>(y), &d2);
            if (d2 > 40 * 40) empty = CPoint(g.left + x, g.top + y);
        }
    ASSERT_GE(empty.x, 0);
    const std::string text = graph->getCurve()->toText();

    const struct {
        const char* gesture;
        std::function<void()> make;
    } misses[] = {
            {"a short drag in empty space", [&] { drag(empty, CPoint(empty.x + 6, empty.y + 4)); }},
            {"a long drag in empty space",
             [&] { drag(empty, CPoint(empty.x + 120, empty.y - 80)); }},
            {"Shift+click far from every point", [&] { click(empty, kLButton | kShift); }},
            {"a click on a point, which it does not drag",
             [&] {
                 const BezierPoint p = curve.segments[0].end;
                 click(CPoint(g.left + static_cast<CCoord>(p.x), g.top + static_cast<CCoord>(p.y)));
             }},
    };
    for (const auto& m : misses) {
        SCOPED_TRACE(m.gesture);
        moveTo(empty);
        m.make();
        EXPECT_FLOAT_EQ(plug_->getParameter(kGUILFOShape1), kCRandom);
        EXPECT_FLOAT_EQ(shapeMenu->getValue(), kCRandom);
        EXPECT_EQ(graph->getCurve()->toText(), text);
    }

    // Dragging the curve's first point down is an edit.
    const BezierPoint first = curve.segments[0].start;
    const CPoint on(g.left + static_cast<CCoord>(first.x), g.top + static_cast<CCoord>(first.y));
    moveTo(on);
    drag(on, CPoint(on.x, on.y + 40));
    EXPECT_FLOAT_EQ(plug_->getParameter(kGUILFOShape1), kCustom);
    EXPECT_NE(graph->getCurve()->toText(), text);
}

// Each entry of the topology menu draws its feedback loop round the stage its name marks
// "(FB)", with the stages in the order of the signal: the closed menu shows only this picture.
TEST_F(PagesFace, TopologyPicturesLoopRoundTheStageWithFeedback) {
    click(kPanelButton);
    auto* menu = firstOf<CControl>(kTopology);
    ASSERT_NE(menu, nullptr);
    const CRect m = windowRect(menu);
    // The series pictures: first stage at x 14 to 38 of the picture, second at 51 to 75; the
    // loop runs above the stage, 4 pixels beyond each side of it.
    const auto loopOver = [&](int left) {
        int n = 0;
        for (uint32_t c : area(CRect(m.left + left - 4, m.top + 6, m.left + left + 28, m.top + 10)))
            n += static_cast<int>(c & 0xFF) - static_cast<int>(c >> 16) > 30;  // bluish
        return n;
    };
    // Bright text pixels of a stage's name, as a pattern to compare between entries.
    const auto name = [&](int left) {
        std::vector<bool> ink;
        for (uint32_t c :
             area(CRect(m.left + left + 2, m.top + 12, m.left + left + 22, m.top + 19)))
            ink.push_back(((c >> 16) & 0xFF) > 180 && ((c >> 8) & 0xFF) > 180);
        return ink;
    };
    const struct {
        const char* entry;
        bool delayFirst;
        bool loopOnFirst;
    } series[] = {{"Delay (FB), Filter", true, true},
                  {"Delay, Filter (FB)", true, false},
                  {"Filter, Delay (FB)", false, false}};
    std::vector<bool> delayName;
    for (int e = 0; e < 3; ++e) {
        SCOPED_TRACE(series[e].entry);
        plug_->setParameterAutomated(kTopology, static_cast<float>(e) / 3.0f);
        settle();
        const int first = loopOver(14), second = loopOver(51);
        if (series[e].loopOnFirst) {
            EXPECT_GT(first, 8);
            EXPECT_EQ(second, 0);
        } else {
            EXPECT_EQ(first, 0);
            EXPECT_GT(second, 8);
        }
        const std::vector<bool> d = name(series[e].delayFirst ? 14 : 51);
        if (delayName.empty()) delayName = d;
        EXPECT_EQ(d, delayName) << "the delay stands where the entry names it";
        EXPECT_NE(name(series[e].delayFirst ? 51 : 14), delayName);
    }
}

// The LFO row below Sync says "Timing" while synced (a menu: its box has the drop mark the other
// menus have) and "Rate" while free (a value: no mark); neither caption shows any part of the
// other.
TEST_F(PagesFace, TimingAndRateCaptionsAndTheTimingMenusDropMark) {
    auto* caption = firstOf<CMovieBitmap>(kSynchFree1);
    auto* timing = firstOf<nMenu>(kTrip1);
    auto* sync = firstOf<COptionMenu>(kSync1);
    ASSERT_NE(caption, nullptr);
    ASSERT_NE(timing, nullptr);
    ASSERT_NE(sync, nullptr);
    const CRect c = windowRect(caption);
    // Caption ink is far brighter than the panel under it.
    const auto inkRows = [&] {
        std::vector<int> rows;
        for (auto y = c.top - 2; y < c.bottom + 2; ++y)
            for (auto x = c.left; x < c.right; ++x)
                if (((rgb(static_cast<int>(x), static_cast<int>(y)) >> 8) & 0xFF) > 90) {
                    rows.push_back(static_cast<int>(y - c.top));
                    break;
                }
        return rows;
    };
    // The mark's place at the right end of a menu's box, 2 pixels outside the menu's text area.
    const auto markArea = [&](CControl* menu, int shift = 0) {
        const CRect m = windowRect(menu);
        return area(CRect(m.right - 7 - shift, m.top + 5, m.right + 1 - shift, m.top + 10));
    };
    // The small face's capitals take rows 1 to 7 of the caption, descenders rows 8 and 9.
    const std::vector<int> capitals = {1, 2, 3, 4, 5, 6, 7};
    std::vector<int> withDescender = capitals;
    withDescender.insert(withDescender.end(), {8, 9});

    moveTo(CPoint(c.left + 4, c.top + 4));
    EXPECT_EQ(inkRows(), withDescender) << "\"Timing\" with the whole of its g";
    EXPECT_EQ(markArea(timing), markArea(sync)) << "the timing menu's box has its drop mark";

    plug_->setParameterAutomated(kSynchFree1, 1.0f);
    settle();
    ASSERT_FLOAT_EQ(caption->getValue(), 1.0f);
    EXPECT_EQ(inkRows(), capitals) << "\"Rate\" and nothing of the g above it";
    CControl* rate = firstOf<CControl>(kSynchFreeFreq1);
    ASSERT_NE(rate, nullptr);
    EXPECT_EQ(markArea(rate), markArea(rate, 20)) << "the rate's box is plain";
}

// The slid-in preset box covers the strip menus under the top bar and no caption in part, with
// the top panel hidden or shown.
TEST_F(PagesFace, TheSlidInPresetBoxCutsNoCaption) {
    for (bool panel : {false, true}) {
        SCOPED_TRACE(panel ? "with the top panel" : "without the top panel");
        if (panel) click(kPanelButton);
        const int height = panel ? 675 : 575;
        ASSERT_EQ(frame().getSurface().height, height);
        // Below the box's lowest row, and beside it.
        const CRect below(0, 50, 776, height), left(0, 25, 225, 50), right(551, 25, 776, 50);
        const std::vector<uint32_t> belowOut = area(below), leftOut = area(left),
                                    rightOut = area(right);
        moveTo(kPresetsButton);
        click(kPresetsButton);
        nPage* box = nullptr;
        for (nPage* page : pages())
            if (page->iControl::getTag() == kGUIPresetBox) box = page;
        ASSERT_NE(box, nullptr);
        const CRect b = windowRect(box);
        EXPECT_EQ(b.top, 25);
        EXPECT_LE(b.bottom, 50);
        EXPECT_TRUE(area(below) == belowOut) << "nothing below the box changes";
        EXPECT_TRUE(area(left) == leftOut && area(right) == rightOut);
        click(kPresetsButton);
    }
}

// The handles of the points on the curve's box edges are drawn whole: about as much of an edge
// point's square shows outside the box as inside it.
TEST_F(PagesFace, HandlesOnTheEdgesOfACurveAreDrawnWhole) {
    auto* shapeMenu = firstOf<nMenu>(kGUILFOShape1);
    auto* graph = firstOf<BezierGraph>(kGUILFOGraph1);
    ASSERT_NE(shapeMenu, nullptr);
    ASSERT_NE(graph, nullptr);
    CRect box = windowRect(graph);
    box.inset(BezierGraph::kHandleMargin, BezierGraph::kHandleMargin);
    ASSERT_EQ(box.width(), 436);
    ASSERT_EQ(box.height(), 277);
    // The end points' square handles are light blue, also where their half-opaque fill lies over
    // the dark well; the wave is too dark, the curve and the control handles too yellow.
    const auto handlePixels = [&](const CRect& r) {
        int n = 0;
        for (uint32_t p : area(r)) {
            const int red = static_cast<int>(p >> 16), blue = static_cast<int>(p & 0xFF);
            n += red > 40 && blue > 60 && blue > red + 25;
        }
        return n;
    };
    constexpr int kHalf = 6;  // the square's half size with its soft edge
    const struct {
        const char* shape;
        float entry;
        int x, y;           // the point, window coordinates relative to the box
        int outX, outY;     // the strip outside the box beside it (left or top corner)
        int inX, inY;       // the strip inside
        int width, height;  // of the strips
    } edges[] = {
            {"Sine, first point", 4, 0, 138, -kHalf, 138 - kHalf, 0, 138 - kHalf, kHalf, 2 * kHalf},
            {"Sine, last point", 4, 436, 138, 436, 138 - kHalf, 436 - kHalf, 138 - kHalf, kHalf,
             2 * kHalf},
            {"Square, first point (top edge)", 0, 0, 0, -kHalf, -kHalf, -kHalf, 0, 2 * kHalf,
             kHalf},
    };
    for (const auto& e : edges) {
        SCOPED_TRACE(e.shape);
        shapeMenu->setValue(e.entry);
        editor_->valueChanged(shapeMenu);
        settle();
        const auto strip = [&](int x, int y) {
            return CRect(box.left + x, box.top + y, box.left + x + e.width, box.top + y + e.height);
        };
        const int outside = handlePixels(strip(e.outX, e.outY));
        const int inside = handlePixels(strip(e.inX, e.inY));
        EXPECT_GT(inside, 10);
        // The square is symmetric about the point; its soft edges fall on pixels a little
        // differently on the two sides.
        EXPECT_GE(outside, inside * 4 / 5) << "outside " << outside << ", inside " << inside;
    }
}

}  // namespace
