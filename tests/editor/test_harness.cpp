// The shared harness does what the control tests rely on: a control's change reaches the
// effect as automation and comes back to every control of its tag, the edit gesture reaches
// the effect, and the frame's surface shows what was drawn.

#include "editor/EditorHarness.h"

#include "platform/vstgui/CControls.h"

#include <gtest/gtest.h>

namespace {

using editortest::Harness;
using editortest::HarnessEditor;

TEST(EditorHarness, AChangeIsEchoedToEveryControlOfItsTag) {
    COnOffButton* first = nullptr;
    COnOffButton* second = nullptr;
    Harness h([&](CGFrame& frame, HarnessEditor& editor) {
        first = new COnOffButton(CRect(0, 0, 20, 20), &editor, 7, nullptr);
        second = new COnOffButton(CRect(40, 0, 60, 20), &editor, 7, nullptr);
        frame.addView(first);
        frame.addView(second);
    });
    ASSERT_EQ(h.editor().getControlCount(), 2);
    h.click(CPoint(5, 5));
    ASSERT_FALSE(h.effect().automated().empty());
    EXPECT_EQ(h.effect().automated().back().first, 7);
    EXPECT_FLOAT_EQ(first->getValue(), 1.0f);
    EXPECT_FLOAT_EQ(second->getValue(), 1.0f);  // by the echo
    EXPECT_EQ(h.effect().countEdits("begin 7"), h.effect().countEdits("end 7"));

    h.effect().setEcho(false);
    h.click(CPoint(5, 5));
    EXPECT_FLOAT_EQ(first->getValue(), 0.0f);
    EXPECT_FLOAT_EQ(second->getValue(), 1.0f);
}

// A view that fills its rectangle with one colour.
class Fill : public CView {
public:
    Fill(const CRect& r, CColor c) : CView(r), colour_(c) {}
    void draw(CDrawContext* context) override {
        context->setFillColor(colour_);
        context->drawRect(size, kDrawFilled);
    }

private:
    CColor colour_;
};

TEST(EditorHarness, TheSurfaceShowsTheViews) {
    Harness h([](CGFrame& frame, HarnessEditor&) {
        frame.addView(new Fill(CRect(10, 10, 30, 30), CColor{255, 0, 0, 255}));
    });
    EXPECT_EQ(h.rgb(15, 15), 0xFF0000u);
    EXPECT_NE(h.rgb(5, 5), 0xFF0000u);
}

}  // namespace
