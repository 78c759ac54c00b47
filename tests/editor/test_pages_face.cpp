// The setup page, the curve editors and the pictures of the product's editor as a person meets
// them: pointer first, then clicks and drags on the real layout, checked on values and pixels.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/ParameterIds.h"
#include "editor/BezierGraph.h"
#include "editor/OptionMenus.h"
#include "editor/Pages.h"
#include "editor/ProductEditor.h"
#include "editor/SetupWindow.h"
#include "support/ConfigHome.h"

namespace {

const auto* const configHome = ::testing::AddGlobalTestEnvironment(new ConfigHome("pages_face"));

// Where a person finds things with the top panel hidden (the default).
constexpr CPoint kLogo(84, 12), kSetupButton(724, 12), kPanelButton(622, 12),
        kPresetsButton(673, 12);
const CRect kSetupKey(700, 0, 749, 25);
constexpr CPoint kDialogClose(540, 97);  // the cross at the setup dialog's top right corner

class PagesFace : public editortest::ProductEditorTest {
protected:
    bool setupPageShows() {
        for (CControl* c : controlsOf(kGUIPrefsChange))
            if (dynamic_cast<SetupWindow*>(c) != nullptr) {
                for (CView* v = c; v != nullptr; v = v->getParentView())
                    if (!v->isVisible()) return false;
                return true;
            }
        return false;
    }
    // The setup key is lit (its label in the accent colour) or plain.
    bool setupKeyLit() { return accentPixels(kSetupKey) > 20; }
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
        hover(o.opener);
        click(o.opener);
        ASSERT_TRUE(setupPageShows());
        EXPECT_TRUE(setupKeyLit());
        hover(kSetupButton);
        click(kSetupButton);
        EXPECT_FALSE(setupPageShows());
        EXPECT_FALSE(setupKeyLit());
        click(kSetupButton);
        EXPECT_TRUE(setupPageShows());
        EXPECT_TRUE(setupKeyLit());
        // Closed by the dialog's own cross, the key goes out with it.
        hover(kDialogClose);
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
    hover(onKnob);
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

}  // namespace
