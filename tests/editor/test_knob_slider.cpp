// The knob and the labelled slider as a user drives them: which film-strip frame a value shows
// (read from a strip whose frames encode their own number), the modulation ring, the drags,
// resets and wheel, and where the slider's value label sits and when it shows.

#include "editor/CEQKnob.h"
#include "editor/CEQSlider.h"

#include "editor/EditorHarness.h"
#include "platform/win/Pointer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <tuple>

namespace {

using editortest::Fill;
using editortest::Harness;
using editortest::HarnessEditor;
using editortest::TestImages;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// ---- Knob ----

constexpr int32_t kKnobTag = 5;
constexpr int32_t kStripId = 9100;
constexpr CRect kKnob(100, 100, 145, 145);

// Frame k of the strip is filled with blue 10 + k % 200 and green 10 + k / 200. The image is
// decoded (c x 255) >> 8 and blended at alpha 255 once more, each step one less: on screen the
// frame number is (green - 8) x 200 + blue - 8.
void addNumberedStrip(TestImages& images) {
    images.add(kStripId, 45, 45 * kKnobFrameCount, [](int32_t, int32_t y) {
        const uint32_t k = static_cast<uint32_t>(y / 45);
        return ((10 + k / 200) << 8) | (10 + k % 200);
    });
}

int32_t frameShown(const Harness& h) {
    const uint32_t rgb = h.rgb(kKnob.left + 2, kKnob.top + 2);  // a corner, away from the ring
    return static_cast<int32_t>(((rgb >> 8) & 0xFF) - 8) * 200 + static_cast<int32_t>(rgb & 0xFF) -
           8;
}

// The strip must be registered before the editor opens.
struct KnobWithStrip {
    TestImages images;
    std::unique_ptr<Harness> h;
    CEQKnob* knob = nullptr;
    KnobWithStrip() {
        addNumberedStrip(images);
        h = std::make_unique<Harness>([&](CGFrame& frame, HarnessEditor& editor) {
            knob = new CEQKnob(&editor, kKnob, kKnobTag, getCachedBitmap(kStripId));
            frame.addView(knob);
        });
    }
    void set(float v) {
        h->effect().setParameterAutomated(kKnobTag, v);
        h->effect().clearRecord();
        h->idle();
    }
};

TEST(Knob, ValuesPickFramesOfTheStrip) {
    const std::pair<float, int32_t> cases[] = {
            {0.0f, 225}, {0.25f, 293}, {0.5f, 0},   {0.499f, 0},  {0.999f, 134},
            {1.0f, 135}, {0.75f, 67},  {kNaN, 225}, {-3.0f, 225}, {7.0f, 135},
    };
    KnobWithStrip k;
    for (const auto& [value, frame] : cases) {
        k.knob->setValue(value);
        k.knob->setDirty(true);
        k.h->idle();
        EXPECT_EQ(frameShown(*k.h), frame) << value;
        EXPECT_EQ(knobFrameOf(value), frame) << value;
    }
    k.knob->setValue(0.25f);
    k.knob->setDisabled(true);
    k.h->idle();
    EXPECT_EQ(frameShown(*k.h), 0);
}

// Pixels at three turns of the ring's middle radius: the left (turn 0.25), the top (0.5) and
// the right (0.75); whether each shows the ring's colour.
TEST(Knob, TheRingRunsFromTheValueToTheModulation) {
    constexpr uint32_t kRing = (135u << 16) | (167u << 8) | 191u;
    struct Case {
        float value, modulation;
        bool left, top, right;
    };
    const Case cases[] = {
            {0.0f, 0.0f, false, false, false}, {1.0f, 0.0f, true, true, true},
            {0.5f, 0.0f, true, false, false},  {0.5f, 0.5f, false, false, false},
            {0.0f, 1.0f, true, true, true},    {0.5f, 1.0f, false, false, true},
            {0.5f, kNaN, true, false, false},  {0.52f, 0.5f, false, false, false},
    };
    KnobWithStrip k;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " " << c.modulation);
        k.knob->setValue(c.value);
        k.knob->setModulationValue(c.modulation);
        k.knob->setDirty(true);
        k.h->idle();
        EXPECT_EQ(k.h->rgb(kKnob.left + 7, kKnob.top + 20) == kRing, c.left);
        EXPECT_EQ(k.h->rgb(kKnob.left + 22, kKnob.top + 6) == kRing, c.top);
        EXPECT_EQ(k.h->rgb(kKnob.left + 36, kKnob.top + 20) == kRing, c.right);
    }
    k.knob->setModulationValue(5.0f);
    EXPECT_FLOAT_EQ(k.knob->getModulationValue(), 1.0f);
}

TEST(Knob, DragsFollowTheLinearModeAndTheRightButtonIsFine) {
    struct Case {
        const char* name;
        CPoint move;
        int32_t buttons;
        float expected;
    };
    const Case cases[] = {
            {"100 up is half the range", CPoint(0, -100), kLButton, 1.0f},
            {"50 right and 50 up", CPoint(50, -50), kLButton, 1.0f},
            {"50 down", CPoint(0, 50), kLButton, 0.25f},
            {"Shift is 20 times finer", CPoint(0, -200), kLButton | kShift, 0.55f},
            {"the right button is the fine drag", CPoint(0, -200), kRButton, 0.55f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KnobWithStrip k;
        k.set(0.5f);
        const CPoint from(122, 122);
        k.h->drag(from, CPoint(from.x + c.move.x, from.y + c.move.y), c.buttons);
        EXPECT_NEAR(k.knob->getValue(), c.expected, 1e-4);
        EXPECT_NEAR(k.h->effect().getParameter(kKnobTag), c.expected, 1e-4);
        EXPECT_EQ(k.h->effect().countEdits("begin 5"), 1);
        EXPECT_EQ(k.h->effect().countEdits("end 5"), 1);
        EXPECT_TRUE(win::headlessPointer().visible());
    }
}

TEST(Knob, ResetsDisabledAndWheel) {
    KnobWithStrip k;
    k.knob->setDefaultValue(0.3f);
    k.knob->setWheelInc(10.0f);
    const std::pair<const char*, int32_t> resets[] = {{"double-click", kLButton | kDoubleClick},
                                                      {"Alt", kLButton | kAlt}};
    for (const auto& [name, buttons] : resets) {
        SCOPED_TRACE(name);
        k.set(0.9f);
        EXPECT_EQ(k.h->frame().dispatchMouseDown(CPoint(122, 122), buttons),
                  kMouseDownEventHandledButDontNeedMovedOrUpEvents);
        EXPECT_FLOAT_EQ(k.knob->getValue(), 0.3f);
        EXPECT_EQ(k.h->effect().countEdits("begin 5"), 1);
        EXPECT_EQ(k.h->effect().countEdits("end 5"), 1);
    }
    k.set(0.5f);
    EXPECT_TRUE(k.h->wheel(CPoint(122, 122), 1));
    EXPECT_NEAR(k.knob->getValue(), 0.6f, 1e-5);
    EXPECT_TRUE(k.h->wheel(CPoint(122, 122), 1, kShift));
    EXPECT_NEAR(k.knob->getValue(), 0.61f, 1e-5);

    k.knob->setDisabled(true);
    k.set(0.5f);
    k.h->drag(CPoint(122, 122), CPoint(122, 22));
    EXPECT_FLOAT_EQ(k.knob->getValue(), 0.5f);
    EXPECT_TRUE(k.h->effect().edits().empty());
    EXPECT_TRUE(k.h->wheel(CPoint(122, 122), 1));  // the wheel still turns it
    EXPECT_NEAR(k.knob->getValue(), 0.6f, 1e-5);
}

TEST(Knob, ARectangleChangedBeforeAttachingGetsBuffersOfItsSize) {
    CEQKnob* knob = nullptr;
    Harness h([&](CGFrame& frame, HarnessEditor& editor) {
        knob = new CEQKnob(&editor, CRect(0, 0, 10, 5), kKnobTag, nullptr);
        knob->setViewSize(kKnob, false);
        frame.addView(knob);
    });
    EXPECT_EQ(knob->getDrawBuffer()->getWidth(), 45);
    EXPECT_EQ(knob->getDrawBuffer()->getHeight(), 45);
}

// ---- Slider ----

constexpr int32_t kSliderTag = 6;
constexpr int32_t kHandleId = 9101;
constexpr int32_t kTrackId = 9102;
constexpr int32_t kSmallFont = 101;
constexpr CRect kSlider(50, 200, 200, 220);
constexpr int32_t kRange = 140;  // the handle, 10 wide, travels 130 pixels
constexpr uint32_t kTrackColour = 0x203040;
constexpr uint32_t kBehind = 0x402010;

struct OneSlider {
    TestImages images;
    std::unique_ptr<Harness> h;
    CEQSlider* slider = nullptr;
    explicit OneSlider(int32_t labelStyle = kLabelOnHover) {
        images.addSolid(kHandleId, 10, 16, 0xE0E0E0);
        images.addSolid(kTrackId, kSlider.width(), kSlider.height(), kTrackColour);
        h = std::make_unique<Harness>([&](CGFrame& frame, HarnessEditor& editor) {
            editor.display_ = [](int32_t, float v, bool) {
                char text[32];
                std::snprintf(text, sizeof text, "%.1f dB", v * 10);
                return std::string(text);
            };
            frame.addView(new Fill(CRect(0, 150, 300, 260), kBehind));
            slider =
                    new CEQHSlider(getCachedBitmap(kHandleId), kRange, getCachedBitmap(kTrackId),
                                   kSlider, &editor, kSliderTag, CPoint(0, 2),
                                   getCachedBitmap(kSmallFont), &editor, CPoint(0, 0), kHorizontal);
            slider->setLabelStyle(labelStyle);
            frame.addView(slider);
        });
    }
    void set(float v) {
        h->effect().setParameterAutomated(kSliderTag, v);
        h->effect().clearRecord();
        h->idle();
    }
    CRect label() const { return slider->getLabel()->getViewSize(); }
    // Pixels of the label's rectangle that lie outside the slider and show the label's frame.
    int labelPixelsShown() const {
        int n = 0;
        const CRect r = label();
        for (CCoord x = r.left; x < r.right; ++x)
            n += h->rgb(x, r.top) == ((92u << 16) | (136u << 8) | 161u);
        return n;
    }
};

TEST(Slider, TheLabelSitsBesideTheHandle) {
    // The 10-pixel handle travels 130 of the 140 pixels: its left edge is 50 + 130 x value.
    // The label starts 16 right of that edge up to 0.5 and 31 left of it above, so it never
    // covers the handle; one pixel above the slider for a 16-pixel handle.
    const std::tuple<float, CCoord, CCoord> cases[] = {
            {0.0f, 50, 66},   {0.25f, 82, 98}, {0.5f, 115, 131}, {0.51f, 116, 85},
            {1.0f, 180, 149}, {kNaN, 50, 66},  {3.0f, 180, 149},
    };
    OneSlider s;
    for (const auto& [value, handle, left] : cases) {
        s.h->editor().setParameter(kSliderTag, value);
        EXPECT_EQ(s.slider->getHandleRect().left, handle) << value;
        EXPECT_EQ(s.label(), CRect(left, 199, left + 30, 210)) << value;
        EXPECT_FALSE(s.label().rectOverlap(s.slider->getHandleRect())) << value;
    }
    // The label belongs to the slider's container, after the slider, and shows the tag's text.
    EXPECT_EQ(s.slider->getLabel()->getParentView(), &s.h->frame());
    s.set(0.5f);
    EXPECT_STREQ(s.slider->getLabel()->getText(), "5.0 dB");
}

TEST(Slider, TheLabelFollowsADragBeforeTheEffectAnswers) {
    OneSlider s;
    s.set(0.0f);
    s.h->effect().setEcho(false);
    // The handle is 50..60 at value 0; 65 pixels right is half its travel.
    s.h->drag(CPoint(55, 210), CPoint(120, 210));
    EXPECT_NEAR(s.slider->getValue(), 0.5f, 1e-4);
    EXPECT_EQ(s.label().left, 131);
    EXPECT_EQ(s.h->effect().countEdits("begin 6"), 1);
    EXPECT_EQ(s.h->effect().countEdits("end 6"), 1);
    // A press beside the handle does not move it.
    s.h->effect().clearRecord();
    s.h->click(CPoint(190, 210));
    EXPECT_NEAR(s.slider->getValue(), 0.5f, 1e-4);
    EXPECT_TRUE(s.h->effect().automated().empty());
}

TEST(Slider, DoubleClickResetsToTheDefault) {
    OneSlider s;
    s.slider->setDefaultValue(0.25f);
    s.set(0.9f);
    EXPECT_EQ(s.h->frame().dispatchMouseDown(CPoint(100, 210), kLButton | kDoubleClick),
              kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_FLOAT_EQ(s.slider->getValue(), 0.25f);
    EXPECT_EQ(s.label().left, 50 + 32 + 16);  // the handle 130 x 0.25 along
    EXPECT_EQ(s.h->effect().countEdits("begin 6"), 1);
}

TEST(Slider, AHoverLabelShowsOverTheSliderAndIsClearedWhenItHides) {
    OneSlider s;
    s.set(0.5f);  // label at 131..161 x 199..210, its top row above the slider
    EXPECT_EQ(s.labelPixelsShown(), 0);
    s.h->moveTo(CPoint(60, 215));
    EXPECT_EQ(s.labelPixelsShown(), 30);
    // From the slider onto the part of the label above it: it stays.
    s.h->moveTo(CPoint(150, 199));
    EXPECT_EQ(s.labelPixelsShown(), 30);
    // Away from both: hidden, and what lies behind it shows again.
    s.h->moveTo(CPoint(150, 100));
    EXPECT_EQ(s.labelPixelsShown(), 0);
    EXPECT_EQ(s.h->rgb(150, 199), kBehind);
    // Over the slider and straight out of it.
    s.h->moveTo(CPoint(60, 215));
    EXPECT_EQ(s.labelPixelsShown(), 30);
    s.h->moveTo(CPoint(60, 240));
    EXPECT_EQ(s.labelPixelsShown(), 0);
    EXPECT_EQ(s.h->rgb(150, 199), kBehind);
}

TEST(Slider, LabelStyles) {
    for (const auto& [style, shownOutside, shownOver] :
         {std::tuple{kLabelNever, false, false}, std::tuple{kLabelOnHover, false, true},
          std::tuple{kLabelAlways, true, true}}) {
        SCOPED_TRACE(style);
        OneSlider s(style);
        s.set(0.5f);
        s.h->moveTo(CPoint(10, 10));
        EXPECT_EQ(s.labelPixelsShown() == 30, shownOutside);
        s.h->moveTo(CPoint(60, 215));
        EXPECT_EQ(s.labelPixelsShown() == 30, shownOver);
    }
}

TEST(Slider, TheLabelMovesWithTheSliderToAnotherContainer) {
    OneSlider s;
    auto* other = new CViewContainer(CRect(0, 0, 300, 100), &s.h->frame());
    s.h->frame().addView(other);
    s.slider->remember();
    s.h->frame().removeView(s.slider);
    EXPECT_EQ(s.slider->getLabel()->getParentView(), nullptr);
    other->addView(s.slider);
    EXPECT_EQ(s.slider->getLabel()->getParentView(), other);
    EXPECT_EQ(other->getNbViews(), 2);
}

TEST(Slider, ASliderNeverAttachedFreesItsLabel) {
    auto* slider = new CEQSlider(nullptr, kRange, nullptr, kSlider, nullptr, kSliderTag,
                                 CPoint(0, 2), nullptr, nullptr, CPoint(0, 0), kHorizontal);
    CEQText* label = slider->getLabel();
    EXPECT_EQ(label->getNbReference(), 1);
    slider->forget();  // the leak check of the sanitizer build sees the label go
}

}  // namespace
