// The product editor's value controls as a person meets them in the product's own window: the
// pointer comes over a control first, values sit where the effect keeps them (near the ends of
// their ranges), typing is cancelled with Escape or refused, and what the window shows
// afterwards is checked pixel by pixel against what it showed before.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/ParameterIds.h"
#include "editor/CEQSlider.h"
#include "editor/CEQText.h"
#include "editor/OptionMenus.h"
#include "editor/ProductWindow.h"
#include "platform/vstgui/Providers.h"
#include "support/ConfigHome.h"

namespace {

using producttest::shownInWindow;
using producttest::toWindow;
using producttest::windowRect;

const auto* const configHome =
        ::testing::AddGlobalTestEnvironment(new ConfigHome("controls_in_use"));

// The top bar's buttons, as a person finds them.
constexpr CPoint kPanelButton(622, 12), kPresetsButton(673, 12);
// The boxed label's frame colour.
constexpr uint32_t kBoxFrame = (92u << 16) | (136u << 8) | 161u;

CPoint centre(const CRect& r) { return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

using Picture = std::vector<uint8_t>;

class ControlsInUse : public producttest::ProductWindow {
protected:
    // Pixels whose colour differs between two pictures of the window, within a rectangle
    // (the whole window when empty).
    int differences(const Picture& a, const Picture& b, CRect area = CRect()) {
        const CDrawSurface& s = frame().getSurface();
        if (area.isEmpty()) area = CRect(0, 0, s.width, s.height);
        int n = 0;
        for (CCoord y = area.top; y < area.bottom; ++y)
            for (CCoord x = area.left; x < area.right; ++x) {
                const std::size_t i = static_cast<std::size_t>(y) * s.stride + x * 4;
                n += std::memcmp(&a[i], &b[i], 3) != 0;
            }
        return n;
    }
    // The first registered control of a tag of that class that the window shows.
    template <typename Control>
    Control* shown(int32_t tag) {
        for (int32_t i = editor_->findNextControl(tag, -1); i >= 0;
             i = editor_->findNextControl(tag, i))
            if (auto* c = dynamic_cast<Control*>(editor_->getControl(i)); c && shownInWindow(c))
                return c;
        return nullptr;
    }
    std::string programName() {
        char name[64] = {};
        plug_->getProgramName(name);
        return name;
    }
    std::string displayOf(int32_t tag, bool alternate = false) {
        char text[256] = {};
        editor_->getParameterDisplay(tag, text, alternate);
        return text;
    }

    ScriptedPopupMenu popup_;
    ScriptedTextEdit typing_;
    ScriptedFileSelector files_;
    ScopedProviders providers_{&popup_, &typing_, &files_};
};

// The top panel's sliders, from the value the effect starts with (Distortion 100 %) down: the
// pointer comes over the handle, the label shows beside it on a transparent field, and a
// sideways drag from the handle moves the value by the distance over the handle's travel.
TEST_F(ControlsInUse, ASliderIsDraggedByItsHandleWhateverItsValue) {
    click(kPanelButton);
    auto* slider = shown<CEQSlider>(kDistortion);
    ASSERT_NE(slider, nullptr);
    CEQText* label = slider->getLabel();
    EXPECT_FLOAT_EQ(plug_->getParameter(kDistortion), 1.0f);
    // The 15-pixel handle travels the slider's 148 pixels less its own width.
    const float travel = static_cast<float>(slider->getRangeHandle());
    EXPECT_EQ(travel, 148 - 15);
    for (const float start : {1.0f, 0.97f, 0.75f, 0.6f, 0.5f, 0.3f}) {
        SCOPED_TRACE(start);
        effectSets(kDistortion, start);
        leave();
        const Picture unhovered = snapshot();
        const CRect handle = toWindow(slider, slider->getHandleRect());
        moveTo(centre(handle));
        // The label shows beside the handle, never over it.
        const CRect box = windowRect(label);
        EXPECT_FALSE(box.rectOverlap(handle));
        EXPECT_EQ(rgb(box.left + 3, box.top), kBoxFrame);
        EXPECT_EQ(rgb(box.left, box.top + 5), kBoxFrame);
        // Inside the frame the slider shows through: each pixel is what the window showed
        // without the label, or the white number drawn over it.
        CRect inside(box);
        inside.inset(1, 1);
        int same = 0, darker = 0;
        for (CCoord y = inside.top; y < inside.bottom; ++y)
            for (CCoord x = inside.left; x < inside.right; ++x) {
                const uint8_t* now = pixel(x, y);
                const std::size_t i =
                        static_cast<std::size_t>(y) * frame().getSurface().stride + x * 4;
                same += std::memcmp(now, &unhovered[i], 3) == 0;
                for (int c = 0; c < 3; ++c) darker += now[c] < unhovered[i + c];
            }
        EXPECT_EQ(darker, 0);
        EXPECT_GT(same, inside.width() * inside.height() / 2);
        EXPECT_LT(same, inside.width() * inside.height());  // the number is there
        if (start == 0.75f) savePicture("in-use-slider-label");

        // A sideways drag of 30 pixels from the handle's middle.
        synthetic::drag(frame(), centre(handle), CPoint(centre(handle).x - 30, centre(handle).y),
                        6);
        settle();
        EXPECT_NEAR(plug_->getParameter(kDistortion), std::max(0.0f, start - 30 / travel),
                    1.0f / travel);
        // The release over the slider leaves the label shown, beside the handle's new place.
        const CRect moved = toWindow(slider, slider->getHandleRect());
        EXPECT_FALSE(windowRect(label).rectOverlap(moved));
        EXPECT_EQ(rgb(windowRect(label).left + 3, windowRect(label).top), kBoxFrame);

        // A press on the label is the slider's, and misses the handle: an upward drag there
        // changes nothing.
        const float before = plug_->getParameter(kDistortion);
        const CPoint onLabel = centre(windowRect(label));
        synthetic::drag(frame(), onLabel, CPoint(onLabel.x, onLabel.y - 40), 4);
        settle();
        EXPECT_FLOAT_EQ(plug_->getParameter(kDistortion), before);
    }
}

// Escape in a menu's typed entry, or an entry the menu refuses, leaves the window as it was
// before the right-click: the typing field's white box goes with it.
TEST_F(ControlsInUse, ACancelledOrRefusedEntryLeavesTheMenuAsItWas) {
    struct Case {
        const char* what;
        int32_t menuTag;
        const char* typed;
        bool withReturn;
    };
    const Case cases[] = {
            {"preset name, Escape", kGUIPresetMenu, "Renamed", false},
            {"delay time, Escape", kDelaySynchTime, "1/8", false},
            {"delay time, refused", kDelaySynchTime, "3/4", true},
            {"LFO 1 rate, Escape", kSync1, "1/4", false},
    };
    click(kPresetsButton);
    effectSets(kDelaySynch, 1.0f);  // the delay time menu shows in place of the knob
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        COptionMenu* menu = shown<COptionMenu>(c.menuTag);
        ASSERT_NE(menu, nullptr);
        const float value = plug_->getParameter(c.menuTag);
        const std::string name = programName();
        const CRect area = windowRect(menu);
        moveTo(centre(area));
        const Picture untouched = snapshot();
        const size_t opened = typing_.openedWith.size();
        typing_.type(c.typed, c.withReturn);
        click(centre(area), kRButton);
        ASSERT_EQ(typing_.openedWith.size(), opened + 1);  // the typing field did open
        EXPECT_EQ(differences(untouched, snapshot()), 0);
        EXPECT_EQ(plug_->getParameter(c.menuTag), value);
        EXPECT_EQ(programName(), name);
    }
}

// Typed values in the value texts as a person types them: text that is no number changes
// nothing and the field goes on showing the value it has; a decimal comma reads as a point.
TEST_F(ControlsInUse, TypedValuesInTheValueTexts) {
    const float twelveSemitones = plug_->plainToNormalized(kPitchShift, 100.0f);
    struct Case {
        const char* what;
        int32_t tag;
        bool note;          // the note-mode field of the shift (pitch lock on)
        float start;        // normalised
        const char* typed;  // then Return
        float plain;        // the plain value afterwards
    };
    const Case cases[] = {
            {"not a number", kFreq, false, 1.0f, "abc", 22000},
            {"nan", kFreq, false, 1.0f, "nan", 22000},
            {"empty", kFreq, false, 1.0f, "", 22000},
            {"decimal comma", kWetDry, false, 1.0f, "50,5", 50.5f},
            {"decimal comma, kilo", kFreq, false, 1.0f, "1,5k", 1500},
            {"point, kilo", kFreq, false, 1.0f, "2.5k", 2500},
            {"note, not a number", kPitchShift, true, twelveSemitones, "abc", 100},
            {"note, empty", kPitchShift, true, twelveSemitones, "", 100},
            {"note, nan", kPitchShift, true, twelveSemitones, "nan", 100},
            {"note, seven", kPitchShift, true, twelveSemitones, "7", 700.0f / 12.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        effectSets(kPitchLock, c.note ? 1.0f : 0.0f);
        effectSets(c.tag, c.start);
        CEQText* field = nullptr;
        for (int32_t i = editor_->findNextControl(c.tag, -1); i >= 0 && field == nullptr;
             i = editor_->findNextControl(c.tag, i))
            if (auto* t = dynamic_cast<CEQText*>(editor_->getControl(i));
                t != nullptr && shownInWindow(t) && t->getNoteMode() == c.note)
                field = t;
        ASSERT_NE(field, nullptr);
        const CRect area = windowRect(field);
        moveTo(centre(area));
        const Picture before = snapshot();
        const std::string shownBefore = field->getText();
        typing_.type(c.typed, true);
        synthetic::doubleClick(frame(), centre(area));
        settle();
        const float plain = plug_->getParameterPlain(c.tag);
        EXPECT_NEAR(plain, c.plain, std::fabs(c.plain) * 1e-4 + 1e-3);
        // The field shows the value the effect has, in its own form.
        if (c.note) {
            const int semitones = static_cast<int>(std::lround(plain * 12.0 / 100.0));
            EXPECT_EQ(field->getText(), (semitones >= 0 ? "+" : "") + std::to_string(semitones));
        } else {
            EXPECT_EQ(field->getText(), displayOf(c.tag));
        }
        if (plain == plug_->normalizedToPlain(c.tag, c.start)) {
            EXPECT_EQ(field->getText(), shownBefore);
            EXPECT_EQ(differences(before, snapshot(), area), 0);
        }
    }
}

// Note lengths typed into the name fields of the timing menus, as a person types them after a
// right-click on the menu. Text with no number where the length needs one changes nothing and
// leaves the window as it was; every length reads as the menu's entry it names, and the window
// then shows what it shows when the effect holds that entry.
TEST_F(ControlsInUse, TypedNoteLengthsInTheTimingMenus) {
    struct Case {
        const char* what;
        int32_t menuTag;    // an LFO's sync menu, or a set's delay time menu
        const char* typed;  // then Return
        const char* shown;  // the menu's text afterwards; null: refused, nothing changes
        float dots = 0;     // LFO: the triplet menu's value afterwards (0.5 dotted, 1 triplet)
    };
    const Case cases[] = {
            // LFO rates start at "1/4" dotted.
            {"LFO, letters", kSync1, "abc", nullptr},
            {"LFO, empty", kSync1, "", nullptr},
            {"LFO, space", kSync1, " ", nullptr},
            {"LFO, no bars", kSync1, "/4", nullptr},
            {"LFO, sign", kSync1, "-2", nullptr},
            {"LFO, suffix only", kSync1, "t", nullptr},
            {"LFO, no divisor", kSync1, "1/", nullptr},
            {"LFO, no divisor, suffix", kSync3, "1/t", nullptr},
            {"LFO, no bars, third", kSync3, "x", nullptr},
            {"LFO, triplet", kSync1, "1/4t", "1/4", 1.0f},
            {"LFO, bars", kSync1, "2", "2 bars"},
            {"LFO, most bars", kSync2, "16", "16 bars"},
            {"LFO, three quarters", kSync1, "3/4", "1/2"},
            {"LFO, shortest", kSync3, "1/64", "1/64"},
            {"LFO, dotted bar", kSync1, "1.", "1 bar", 0.5f},
            {"LFO, no length", kSync1, "0", "1/64"},
            {"LFO, divisor 0", kSync1, "1/0", "16 bars"},
            {"LFO, other suffix", kSync1, "1/8x", "1/8"},
            // Delay times start at "1/32t", the last entry.
            {"delay, letters", kDelaySynchTime, "abc", nullptr},
            {"delay, empty", kDelaySynchTime, "", nullptr},
            {"delay, no divisor", kDelaySynchTime, "1/", nullptr},
            {"delay, no divisor, suffix", kDelaySynchTime, "1/t", nullptr},
            {"delay, space", kDelaySynchTime, "1/ 4", nullptr},
            {"delay, not one over", kDelaySynchTime, "3/4", nullptr},
            {"delay B, empty", kDelaySynchTime_b, "", nullptr},
            {"delay B, no divisor", kDelaySynchTime_b, "1/", nullptr},
            {"delay, quarter", kDelaySynchTime, "1/4", "1/4"},
            {"delay, triplet", kDelaySynchTime, "1/8t", "1/8t"},
            {"delay, dotted", kDelaySynchTime, "1/4.", "1/4."},
            {"delay, divisor 0", kDelaySynchTime, "1/0", "1/2"},
            {"delay, whole", kDelaySynchTime, "1/1", "1/2"},
            {"delay, shorter than the list", kDelaySynchTime, "1/128", "1/32t"},
            {"delay, not a power of two", kDelaySynchTime, "1/6", "1/4"},
            {"delay B, triplet", kDelaySynchTime_b, "1/16t", "1/16t"},
    };
    // The values a case types into: the delay time, or an LFO's length, free toggle and
    // triplet menu (the tag after the length's).
    const auto tagsOf = [](const Case& c) {
        if (c.menuTag == kDelaySynchTime || c.menuTag == kDelaySynchTime_b)
            return std::vector<int32_t>{c.menuTag};
        const int32_t lfo = (c.menuTag - kSync1) / (kSync2 - kSync1);
        return std::vector<int32_t>{c.menuTag, kSynchFree1 + lfo * (kSynchFree2 - kSynchFree1),
                                    c.menuTag + 1};
    };
    // Where each case starts, set the way the effect keeps it.
    const auto start = [&](const Case& c) {
        const std::vector<int32_t> tags = tagsOf(c);
        const float values[] = {tags.size() == 1 ? 13.0f / 14.0f : 0.6f, 0.0f, 0.5f};
        for (std::size_t i = 0; i < tags.size(); ++i) effectSets(tags[i], values[i]);
    };
    effectSets(kDelaySynch, 1.0f);  // the delay time menus show in place of the knobs
    effectSets(kDelaySynch_b, 1.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<int32_t> tags = tagsOf(c);
        const bool delay = tags.size() == 1;
        plug_->setParameter(kGUIControls, c.menuTag == kDelaySynchTime_b ? 1.0f : 0.0f);
        if (!delay)
            plug_->setParameter(kGUIModShow,
                                static_cast<float>((c.menuTag - kSync1) / (kSync2 - kSync1)));
        start(c);
        auto* menu = shown<dMenu>(c.menuTag);
        ASSERT_NE(menu, nullptr);
        std::vector<float> values;
        for (int32_t t : tags) values.push_back(plug_->getParameter(t));
        const std::string shownBefore = menu->getCurrent()->getTitle();
        const CRect area = windowRect(menu);
        moveTo(centre(area));
        const Picture before = snapshot();
        typing_.type(c.typed, true);
        click(centre(area), kRButton);
        const std::string shownAfter = menu->getCurrent()->getTitle();
        if (c.shown == nullptr) {
            for (std::size_t i = 0; i < tags.size(); ++i)
                EXPECT_EQ(plug_->getParameter(tags[i]), values[i]) << tags[i];
            EXPECT_EQ(shownAfter, shownBefore);
            EXPECT_EQ(differences(before, snapshot()), 0);
            continue;
        }
        EXPECT_EQ(shownAfter, c.shown);
        if (!delay) {
            EXPECT_EQ(plug_->getParameter(tags[1]), 0.0f);  // synced
            EXPECT_EQ(plug_->getParameter(tags[2]), c.dots);
        }
        // The same values set by the effect draw the same window: the typing field is gone.
        const Picture typed = snapshot();
        std::vector<float> now;
        for (int32_t t : tags) now.push_back(plug_->getParameter(t));
        start(c);
        for (std::size_t i = 0; i < tags.size(); ++i) effectSets(tags[i], now[i]);
        EXPECT_EQ(differences(typed, snapshot()), 0);
    }
}

}  // namespace
