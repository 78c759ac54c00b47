// The value text as a user drives it, through the frame's own input: drags, the wheel, the
// reset, typed entry with its one edit gesture, the alternate and note displays, and what the
// field draws in each mode.

#include "editor/CEQText.h"

#include "editor/EditorHarness.h"
#include "editor/toolkit/BitmapFont.h"
#include "platform/win/Pointer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using editortest::Fill;
using editortest::Harness;
using editortest::HarnessEditor;

constexpr int32_t kTag = 3;
constexpr int32_t kLargeFont = 102;
constexpr int32_t kSmallFont = 101;
constexpr CRect kField(10, 10, 70, 21);
constexpr CPoint kInside(40, 15);

std::string decibels(float v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f dB", v * 48.0 - 24.0);
    return text;
}

// One value text of tag 3 with display texts in decibels.
struct OneField {
    CEQText* field = nullptr;
    Harness h;
    explicit OneField(
            int32_t mode = kTextValueUnit,
            std::function<std::string(int32_t, float, bool)> display =
                    [](int32_t, float v, bool) { return decibels(v); },
            int32_t font = kLargeFont)
        : h([&](CGFrame& frame, HarnessEditor& editor) {
              editor.display_ = display;
              field = new CEQText(kField, &editor, kTag, getCachedBitmap(font), &editor, mode,
                                  false);
              frame.addView(field);
          }) {}
    // The value as the effect would set it, then a clean record.
    void set(float v) {
        h.effect().setParameterAutomated(kTag, v);
        h.effect().clearRecord();
        h.idle();
    }
    std::string text() const { return field->getText(); }
};

void expectOneEdit(const editortest::EchoEffect& effect) {
    EXPECT_EQ(effect.countEdits("begin 3"), 1);
    EXPECT_EQ(effect.countEdits("end 3"), 1);
    EXPECT_EQ(effect.edits().size(), 2u);
}

// ---- Drag ----

struct DragCase {
    const char* name;
    float start;
    int32_t dy;  // pointer movement, negative upward
    int32_t buttons;
    float expected;
};

TEST(ValueText, DragCoversTheRangeInFourHundredPixels) {
    const DragCase cases[] = {
            {"400 up from 0 reaches 1", 0.0f, -400, kLButton, 1.0f},
            {"further up stays at 1", 0.0f, -600, kLButton, 1.0f},
            {"200 down from 0.5 reaches 0", 0.5f, 200, kLButton, 0.0f},
            {"100 up from 0.25", 0.25f, -100, kLButton, 0.5f},
            {"Shift moves a tenth", 0.0f, -400, kLButton | kShift, 0.1f},
            {"the right button moves a tenth", 0.5f, 400, kRButton, 0.4f},
    };
    for (const DragCase& c : cases) {
        SCOPED_TRACE(c.name);
        OneField f;
        f.set(c.start);
        f.h.drag(kInside, CPoint(kInside.x, kInside.y + c.dy), c.buttons);
        EXPECT_NEAR(f.field->getValue(), c.expected, 1e-4);
        ASSERT_FALSE(f.h.effect().automated().empty());
        EXPECT_NEAR(f.h.effect().getParameter(kTag), c.expected, 1e-4);
        expectOneEdit(f.h.effect());
        EXPECT_TRUE(win::headlessPointer().visible());  // hidden for the drag, shown after
        EXPECT_EQ(f.text(), decibels(f.field->getValue()));
    }
}

TEST(ValueText, ARightButtonPressTakesNoFirstStep) {
    OneField f;
    f.set(0.5f);
    f.h.effect().setEcho(false);
    f.field->setDirty(true);  // a first step would report this value at once
    EXPECT_EQ(f.h.frame().dispatchMouseDown(kInside, kRButton), kMouseEventHandled);
    EXPECT_TRUE(f.h.effect().automated().empty());
    f.h.frame().dispatchMouseUp(kInside, 0);
    f.h.effect().clearRecord();
    f.field->setDirty(true);
    EXPECT_EQ(f.h.frame().dispatchMouseDown(kInside, kLButton), kMouseEventHandled);
    EXPECT_EQ(f.h.effect().automated().size(), 1u);
    f.h.frame().dispatchMouseUp(kInside, 0);
}

// ---- Wheel and reset ----

TEST(ValueText, WheelStepsAreOneEditEach) {
    struct Case {
        const char* name;
        float start;
        int32_t notches;
        int32_t buttons;
        float expected;
    };
    const Case cases[] = {
            {"two notches up", 0.5f, 2, 0, 0.7f},
            {"Shift steps a tenth", 0.5f, 2, kShift, 0.52f},
            {"down past the end stops at 0", 0.1f, -3, 0, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OneField f;
        f.field->setWheelInc(10.0f);  // a tenth of the range per notch
        f.set(c.start);
        for (int i = 0; i < std::abs(c.notches); ++i)
            EXPECT_TRUE(f.h.wheel(kInside, c.notches > 0 ? 1 : -1, c.buttons));
        EXPECT_NEAR(f.field->getValue(), c.expected, 1e-4);
        EXPECT_EQ(f.h.effect().countEdits("begin 3"), f.h.effect().countEdits("end 3"));
        EXPECT_GE(f.h.effect().countEdits("begin 3"), 1);
    }
}

TEST(ValueText, ControlOrAltClickResetsToTheDefault) {
    for (const int32_t modifier : {kControl, kAlt}) {
        SCOPED_TRACE(modifier);
        OneField f;
        f.field->setDefaultValue(0.25f);
        f.set(0.8f);
        f.h.click(kInside, kLButton | modifier);
        EXPECT_FLOAT_EQ(f.field->getValue(), 0.25f);
        ASSERT_EQ(f.h.effect().automated().size(), 1u);
        EXPECT_FLOAT_EQ(f.h.effect().automated()[0].second, 0.25f);
        expectOneEdit(f.h.effect());
    }
}

TEST(ValueText, AHiddenFieldTakesNoInputAndDrawsNothing) {
    OneField f;
    f.set(0.5f);
    f.field->setDisplayFlags(kDisplayAlwaysHidden);
    f.h.idle();
    EXPECT_EQ(f.h.frame().dispatchMouseDown(kInside, kLButton), kMouseEventNotHandled);
    EXPECT_FALSE(f.h.wheel(kInside, 1));
    EXPECT_TRUE(f.h.effect().edits().empty());
    for (CCoord x = kField.left; x < kField.right; ++x)
        for (CCoord y = kField.top; y < kField.bottom; ++y)
            ASSERT_EQ(f.h.rgb(x, y), 0u) << x << "," << y;
}

// ---- Typed entry ----

TEST(ValueText, TypedEntryIsOneEditWhetherCommittedOrNot) {
    struct Case {
        const char* name;
        bool answered;
        const char* typed;
        bool withReturn;
        bool commits;
    };
    const Case cases[] = {
            {"Return commits", true, "0.75", true, true},
            {"Escape sends nothing", true, "0.75", false, false},
            {"a field that closes by itself sends nothing", false, "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OneField f;
        f.set(0.5f);
        if (c.answered) f.h.typing().type(c.typed, c.withReturn);
        EXPECT_EQ(f.h.frame().dispatchMouseDown(kInside, kLButton | kDoubleClick),
                  kMouseDownEventHandledButDontNeedMovedOrUpEvents);
        f.h.idle();
        ASSERT_EQ(f.h.typing().openedWith.size(), 1u);
        EXPECT_EQ(f.h.typing().openedWith[0], decibels(0.5f));
        expectOneEdit(f.h.effect());
        EXPECT_FALSE(f.field->isEditing());
        if (c.commits) {
            ASSERT_EQ(f.h.editor().typed_.size(), 1u);
            EXPECT_EQ(f.h.editor().typed_[0].text, c.typed);
            EXPECT_FLOAT_EQ(f.field->getValue(), 0.75f);
        } else {
            EXPECT_TRUE(f.h.editor().typed_.empty());
            EXPECT_TRUE(f.h.effect().automated().empty());
            EXPECT_FLOAT_EQ(f.field->getValue(), 0.5f);
        }
        EXPECT_EQ(f.text(), decibels(f.field->getValue()));
    }
}

TEST(ValueText, ATypingFieldOpenedByFocusIsOneEditToo) {
    OneField f;
    f.set(0.5f);
    f.h.typing().type("0.25", true);
    f.h.frame().setFocusView(f.field);  // focus given without a click
    expectOneEdit(f.h.effect());
    EXPECT_FLOAT_EQ(f.field->getValue(), 0.25f);
    EXPECT_EQ(f.h.frame().getFocusView(), nullptr);
}

TEST(ValueText, AFocusLossAfterACommitCommitsNothing) {
    OneField f;
    f.set(0.5f);
    f.h.typing().type("0.75", true);
    f.h.frame().dispatchMouseDown(kInside, kLButton | kDoubleClick);
    f.h.effect().clearRecord();
    f.h.editor().typed_.clear();
    f.field->looseFocus();  // the field was not typing: the last Return is not read again
    EXPECT_TRUE(f.h.editor().typed_.empty());
    EXPECT_TRUE(f.h.effect().edits().empty());
}

// ---- Displays ----

TEST(ValueText, ShiftControlClickTogglesTheAlternateDisplay) {
    OneField f(kTextValueUnit, [](int32_t, float v, bool alternate) {
        const double cents = v * 2400.0 - 1200.0;
        char text[32];
        if (alternate)
            std::snprintf(text, sizeof text, "%.0f ct", cents);
        else
            std::snprintf(text, sizeof text, "%.2f st", cents / 100);
        return std::string(text);
    });
    f.set(0.75f);
    EXPECT_EQ(f.text(), "6.00 st");
    f.h.click(kInside, kLButton | kShift | kControl);
    EXPECT_EQ(f.text(), "600 ct");
    EXPECT_TRUE(f.field->getAltDisplay());
    f.h.click(kInside, kLButton | kShift | kControl);
    EXPECT_EQ(f.text(), "6.00 st");
    EXPECT_FLOAT_EQ(f.field->getValue(), 0.75f);
    EXPECT_TRUE(f.h.effect().automated().empty());
}

TEST(ValueText, NoteModeShowsWholeSemitonesAndTypesThem) {
    std::string cents;
    OneField f(kTextValueUnit, [&](int32_t, float, bool alternate) {
        return alternate ? cents : std::string("wrong display");
    });
    f.field->setNoteMode(true);
    const std::pair<const char*, const char*> cases[] = {
            {"700", "+7"}, {"-50", "+0"}, {"-150", "-1"}, {"-1200", "-12"},
            {"49", "+0"},  {"50", "+1"},  {"junk", "+0"},
    };
    for (const auto& [display, shown] : cases) {
        cents = display;
        f.field->setValue(0.5f);
        EXPECT_EQ(f.text(), shown) << display;
    }
    f.h.typing().type("7", true);
    f.h.frame().dispatchMouseDown(kInside, kLButton | kDoubleClick);
    ASSERT_EQ(f.h.editor().typed_.size(), 1u);
    EXPECT_EQ(f.h.editor().typed_[0].text, "700");
    EXPECT_TRUE(f.h.editor().typed_[0].alternate);
}

TEST(ValueText, StripNumberPrefixRemovesOnlyALeadingProgramNumber) {
    const std::pair<const char*, const char*> cases[] = {
            {"003 - Lead", "Lead"},
            {"012 - Warm Pad", "Warm Pad"},
            {"Side-chain Ducked Up", "Side-chain Ducked Up"},
            {"007 - Side-chain Ducked Up", "Side-chain Ducked Up"},
            {"003-Lead", "Lead"},
            {"Lead", "Lead"},
            {"003 -", ""},
            {"- Lead", "- Lead"},
            {"3D Sweep", "3D Sweep"},
            {"", ""},
    };
    for (const auto& [name, expected] : cases) EXPECT_EQ(stripNumberPrefix(name), expected) << name;
}

// ---- What the field draws ----

bool isWhite(uint32_t rgb) {
    const uint32_t r = rgb >> 16, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    return r > 200 && r == g && g == b;
}

bool isUnitColour(uint32_t rgb) {
    const int r = static_cast<int>(rgb >> 16), g = static_cast<int>((rgb >> 8) & 0xFF),
              b = static_cast<int>(rgb & 0xFF);
    return r > 60 && std::abs(r * 133 - g * 87) < 87 * 3 && std::abs(r * 166 - b * 87) < 87 * 3;
}

struct Ink {
    int white = 0, unit = 0, other = 0;
    CCoord lastWhite = -1, firstUnit = 1 << 20;
};

Ink inkOf(const Harness& h, const CRect& r, uint32_t background = 0) {
    Ink ink;
    for (CCoord y = r.top; y < r.bottom; ++y)
        for (CCoord x = r.left; x < r.right; ++x) {
            const uint32_t p = h.rgb(x, y);
            if (p == background) continue;
            if (isWhite(p)) {
                ++ink.white;
                ink.lastWhite = std::max(ink.lastWhite, x);
            } else if (isUnitColour(p)) {
                ++ink.unit;
                ink.firstUnit = std::min(ink.firstUnit, x);
            } else {
                ++ink.other;
            }
        }
    return ink;
}

TEST(ValueText, ValueAndUnitColours) {
    OneField f(kTextValueUnit, [](int32_t, float, bool) { return std::string("-12.50 dB"); });
    f.set(0.5f);
    const Ink ink = inkOf(f.h, kField);
    EXPECT_GT(ink.white, 10);
    EXPECT_GT(ink.unit, 5);
    EXPECT_LT(ink.lastWhite, ink.firstUnit);  // the number first, the unit after it

    // A text that starts with "+" is all unit.
    f.h.editor().display_ = [](int32_t, float, bool) { return std::string("+7.00 st"); };
    f.set(0.6f);
    const Ink plus = inkOf(f.h, kField);
    EXPECT_EQ(plus.white, 0);
    EXPECT_GT(plus.unit, 10);
}

TEST(ValueText, BoxedShowsTheNumberInAOnePixelFrame) {
    // The slider label's use: the small font, over another view (the slider) that shows
    // through the field inside the frame.
    constexpr uint32_t kUnder = 0x305070;
    Harness h([&](CGFrame& frame, HarnessEditor& editor) {
        editor.display_ = [](int32_t, float, bool) { return std::string("-12.50 dB"); };
        frame.addView(new Fill(CRect(0, 0, 100, 40), kUnder));
        frame.addView(new CEQText(kField, &editor, kTag, getCachedBitmap(kSmallFont), &editor,
                                  kTextBoxed, false));
    });
    h.effect().setParameterAutomated(kTag, 0.5f);
    h.idle();
    constexpr uint32_t kFrameColour = (92u << 16) | (136u << 8) | 161u;
    for (CCoord x = kField.left; x < kField.right; ++x) {
        EXPECT_EQ(h.rgb(x, kField.top), kFrameColour) << x;
        EXPECT_EQ(h.rgb(x, kField.bottom - 1), kFrameColour) << x;
    }
    for (CCoord y = kField.top; y < kField.bottom; ++y) {
        EXPECT_EQ(h.rgb(kField.left, y), kFrameColour) << y;
        EXPECT_EQ(h.rgb(kField.right - 1, y), kFrameColour) << y;
    }
    const CRect inside = CRect(kField).inset(1, 1);
    const Ink ink = inkOf(h, inside, kUnder);
    EXPECT_GT(ink.white, 10);
    EXPECT_EQ(ink.unit, 0);  // no unit in a box
    // Inside the frame each pixel is what lies under, or the white number drawn over it:
    // never darker than what lies under, and mostly that itself.
    int under = 0, darker = 0;
    for (CCoord y = inside.top; y < inside.bottom; ++y)
        for (CCoord x = inside.left; x < inside.right; ++x) {
            const uint32_t c = h.rgb(x, y);
            under += c == kUnder;
            for (int shift = 0; shift <= 16; shift += 8)
                darker += ((c >> shift) & 0xFF) < ((kUnder >> shift) & 0xFF);
        }
    EXPECT_EQ(darker, 0);
    EXPECT_GT(under, inside.width() * inside.height() / 2);
}

TEST(ValueText, TruncateToFitDropsTrailingCharacters) {
    const std::string name = "A Very Long Preset Name Indeed";
    for (const bool truncate : {true, false}) {
        SCOPED_TRACE(truncate);
        OneField f(kTextPlain, nullptr);
        f.field->setTruncateToFit(truncate);
        f.field->setText(name.c_str());
        f.h.idle();
        const BitmapFont& font = f.field->getBitmapFont();
        ASSERT_GT(font.measureString(name.c_str()), kField.width());
        // What the field must show: the longest start of the name that fits, centred; without
        // truncation the whole name centred, its ends cut at the field's edges.
        std::string kept = name;
        while (truncate && font.measureString(kept.c_str()) > kField.width()) kept.pop_back();
        const int32_t w = kField.width(), ht = kField.height();
        std::vector<uint8_t> expected(static_cast<size_t>(w) * ht * 4, 0);
        const PixelBuffer reference{expected.data(), w, ht, w * 4};
        font.drawString(kTextWhite, kept.c_str(), reference,
                        (w - font.measureString(kept.c_str())) / 2, (ht - 7) / 2, 1.0f);
        int differing = 0, ink = 0;
        for (int32_t y = 0; y < ht; ++y)
            for (int32_t x = 0; x < w; ++x) {
                const uint8_t* p = reference.at(x, y);
                const uint32_t want = (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
                differing += f.h.rgb(kField.left + x, kField.top + y) != want;
                ink += want != 0;
            }
        EXPECT_EQ(differing, 0);
        EXPECT_GT(ink, 20);
        for (CCoord y = kField.top; y < kField.bottom; ++y) {
            EXPECT_EQ(f.h.rgb(kField.left - 1, y), 0u);  // nothing outside the field
            EXPECT_EQ(f.h.rgb(kField.right, y), 0u);
        }
    }
}

TEST(ValueText, ARectangleChangedBeforeAttachingGetsBuffersOfItsSize) {
    CEQText* field = nullptr;
    Harness h([&](CGFrame& frame, HarnessEditor& editor) {
        field = new CEQText(CRect(0, 0, 10, 5), &editor, kTag, getCachedBitmap(kLargeFont), &editor,
                            kTextPlain, false);
        field->setViewSize(CRect(20, 20, 120, 40), false);
        frame.addView(field);
    });
    ASSERT_NE(field->getDrawBuffer(), nullptr);
    EXPECT_EQ(field->getDrawBuffer()->getWidth(), 100);
    EXPECT_EQ(field->getDrawBuffer()->getHeight(), 20);
}

}  // namespace
