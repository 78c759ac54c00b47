// The product editor with the product's layout and skins: what a person sees. The renders of
// every page are written into build/tests/editor_png/face-*.png for people to look at, and are
// checked by pixel properties (what shows where), not against stored pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/ParameterIds.h"
#include "editor/CEQText.h"
#include "editor/OptionMenus.h"
#include "editor/Pages.h"
#include "editor/ProductWindow.h"
#include "editor/SetupWindow.h"
#include "editor/toolkit/BitmapFont.h"
#include "editor/toolkit/CDIB.h"
#include "platform/vstgui/Providers.h"
#include "support/ConfigHome.h"

namespace {

using producttest::shownInWindow;
using producttest::windowRect;

const auto* const configHome = ::testing::AddGlobalTestEnvironment(new ConfigHome("editor_face"));

// Where a person finds things in the window with the top panel hidden (the default).
constexpr int kModTabX = 24;
constexpr int kModTabY[4] = {157, 182, 207, 232};
constexpr int kSetTabY[2] = {83, 104};
constexpr CPoint kPanelButton(622, 12), kPresetsButton(673, 12), kSetupButton(724, 12),
        kLogo(84, 12);

class EditorFace : public producttest::ProductWindow {
protected:
    // Mean of the three colour bytes over a box of the window.
    double brightness(int x, int y, int w, int h) {
        double sum = 0;
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i) {
                const uint8_t* p = pixel(i, j);
                sum += (p[0] + p[1] + p[2]) / 3.0;
            }
        return sum / (w * h);
    }
    void save(const std::string& name) { savePicture("face-" + name); }
};

TEST_F(EditorFace, EveryParameterIsBoundToAControl) {
    ERect* rect = nullptr;
    ASSERT_TRUE(editor_->getRect(&rect));
    EXPECT_EQ(rect->right - rect->left, 776);
    for (int32_t tag = 0; tag < 154; ++tag) {
        if (tag == kStereoMode) {
            EXPECT_TRUE(controlsOf(tag).empty());  // shown through kGUIStereoMode
            continue;
        }
        EXPECT_FALSE(controlsOf(tag).empty()) << "parameter " << tag;
    }
    EXPECT_FALSE(controlsOf(kGUIStereoMode).empty());
}

// For every page-switching tag and each of its values exactly one page of each stack shows.
TEST_F(EditorFace, EachValueShowsOnePageOfItsStack) {
    const struct {
        int32_t tag;
        int values;
    } tags[] = {{kGUIControls, 2},          {kGUIModShow, 4},      {kGUIStereoMode, 4},
                {kDelaySynch, 2},           {kDelaySynch_b, 2},    {kPitchLock, 2},
                {kPitchLock_b, 2},          {kSynchFree1, 2},      {kSynchFree2, 2},
                {kSynchFree3, 2},           {kGUIBankOrPreset, 2}, {kGUIShowSpliceScalar1, 2},
                {kGUIShowSpliceScalar2, 2}, {kGUIPanel, 2},        {kGUISetup, 2}};
    for (const auto& t : tags) {
        for (int v = 0; v < t.values; ++v) {
            // Parameters go through the effect (normalised), the editor's own tags to the editor.
            if (t.tag < 154)
                effectSets(t.tag, static_cast<float>(v) / static_cast<float>(t.values - 1));
            else
                editor_->setParameter(t.tag, static_cast<float>(v));
            settle(1);
            // Pages of a stack share their parent and their place.
            std::map<std::pair<CView*, std::pair<CCoord, CCoord>>, std::vector<nPage*>> stacks;
            for (nPage* p : pages())
                if (p->iControl::getTag() == t.tag)
                    stacks[{p->getParentView(), {p->getViewSize().left, p->getViewSize().top}}]
                            .push_back(p);
            ASSERT_FALSE(stacks.empty()) << t.tag;
            for (const auto& [where, stack] : stacks) {
                int shown = 0, numbered = 0;
                for (nPage* p : stack) {
                    shown += p->isVisible() ? 1 : 0;
                    numbered += p->getPageNumber() == v ? 1 : 0;
                    if (p->isVisible()) {
                        EXPECT_EQ(p->getPageNumber(), v) << t.tag;
                    }
                }
                EXPECT_EQ(shown, numbered) << "tag " << t.tag << " value " << v;
            }
        }
    }
}

// Every value text, each parameter at 101 points of its range (the shift in both of its
// forms), fits its field in the editor's font.
TEST_F(EditorFace, EveryValueTextFitsItsField) {
    // Value texts draw with glyph strip 102, the slider labels (boxed, the number alone) with
    // 101; both draw a space as the letter spacing only.
    BitmapFont large(getCachedBitmap(102)), small(getCachedBitmap(101));
    large.spaceWidth = small.spaceWidth = 0;
    int checked = 0;
    for (int32_t tag = 0; tag < 154; ++tag) {
        std::vector<CEQText*> texts;
        for (CControl* c : controlsOf(tag))
            if (auto* text = dynamic_cast<CEQText*>(c)) texts.push_back(text);
        for (int alternate = 0; alternate < 2; ++alternate) {
            if (alternate == 1 && tag != kPitchShift && tag != kPitchShift_b) continue;
            for (int i = 0; i <= 100; ++i) {
                plug_->setParameter(tag, i / 100.0f);
                char display[256] = {};
                editor_->getParameterDisplay(tag, display, alternate == 1);
                for (CEQText* text : texts) {
                    std::string shown = display;
                    const BitmapFont* font = &large;
                    if (text->getMode() == kTextBoxed) {
                        font = &small;
                        shown = shown.substr(0, shown.find_first_not_of("0123456789.-"));
                    }
                    EXPECT_LE(font->measureString(shown.c_str()),
                              static_cast<int>(text->getViewSize().width()))
                            << "parameter " << tag << " shows '" << shown << "'";
                    ++checked;
                }
            }
        }
    }
    EXPECT_GT(checked, 10000);
}

// A value the effect echoes changes pixels only inside the controls of its tag.
TEST_F(EditorFace, AValueRepaintsOnlyItsControls) {
    std::set<int32_t> skip = {kStereoMode,   kMode,       kMode_b,      kDelaySynch,
                              kDelaySynch_b, kPitchLock,  kPitchLock_b, kSynchFree1,
                              kSynchFree2,   kSynchFree3, kSync1,       kSync2,
                              kSync3,        kPhase1,     kPhase2,      kPhase3};
    for (int32_t tag = 0; tag < 154; ++tag) {
        if (skip.count(tag)) continue;
        std::vector<CRect> rects;
        for (CControl* c : controlsOf(tag))
            if (shownInWindow(c)) rects.push_back(windowRect(c));
        if (rects.empty()) continue;  // hidden now (the other set, another page)
        const float before = plug_->getParameter(tag);
        const std::vector<uint8_t> was = snapshot();
        effectSets(tag, before > 0.5f ? 0.1f : 0.9f);
        const std::vector<uint8_t> now = snapshot();
        const CDrawSurface& s = frame().getSurface();
        int outside = 0, inside = 0;
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width; ++x) {
                const std::size_t at = static_cast<std::size_t>(y) * s.stride + x * 4;
                if (std::memcmp(&was[at], &now[at], 3) == 0) continue;
                bool in = false;
                for (const CRect& r : rects) in = in || r.pointInside(CPoint(x, y));
                (in ? inside : outside) += 1;
            }
        EXPECT_EQ(outside, 0) << "parameter " << tag;
        effectSets(tag, before);
    }
}

// The pictures of every page, each with what marks it.
TEST_F(EditorFace, RendersOfEveryPage) {
    // The default window: no top panel, set A, LFO 1.
    EXPECT_EQ(frame().getSurface().height, 575);
    save("default");
    EXPECT_GT(accentPixels(3, 157 - 10, 41, 21), 40);  // the LFO 1 tab is marked
    EXPECT_GT(brightness(0, 0, 776, 25), 25.0);        // the top bar
    EXPECT_GT(brightness(18, 280, 436, 277), 10.0);    // the curve editor draws its curve

    // The modulation pages through their tabs: the chosen tab alone is marked.
    const char* const names[4] = {"lfo1", "lfo2", "lfo3", "envelope"};
    for (int page = 0; page < 4; ++page) {
        click(CPoint(kModTabX, kModTabY[page]));
        save(names[page]);
        for (int other = 0; other < 4; ++other) {
            const int marked = accentPixels(3, kModTabY[other] - 10, 41, 21);
            if (other == page) {
                EXPECT_GT(marked, 40) << names[page];
            } else {
                EXPECT_LT(marked, 10) << names[page];
            }
        }
    }
    click(CPoint(kModTabX, kModTabY[0]));

    // The four stereo modes; set B's tab exists beside the modes with two sets.
    const char* const modes[4] = {"stereo", "lr", "ms", "dual"};
    for (int mode = 0; mode < 4; ++mode) {
        effectSets(kStereoMode, mode / 3.0f);
        save(std::string("mode-") + modes[mode]);
        const int picture = accentPixels(3, 38, 41, 44);
        if (mode == 0) {
            EXPECT_LT(picture, 10);
        } else {
            EXPECT_GT(picture, 20) << modes[mode];
        }
    }
    click(CPoint(kModTabX, kSetTabY[1]));
    save("set-b");
    EXPECT_EQ(plug_->getParameter(kGUIControls), 1.0f);
    effectSets(kStereoMode, 0.0f);

    // Delay sync shows the note menu under a disabled knob; pitch lock the semitones.
    const std::vector<uint8_t> free = snapshot();
    effectSets(kDelaySynch, 1.0f);
    effectSets(kPitchLock, 1.0f);
    save("delay-sync-pitch-lock");
    EXPECT_NE(snapshot(), free);
    effectSets(kDelaySynch, 0.0f);
    effectSets(kPitchLock, 0.0f);

    // An Async mode shows the splice scalar beside the smoothing knob.
    const double before = brightness(216, 70, 19, 9);
    effectSets(kMode, 4.0f / 9.0f);
    save("async");
    EXPECT_NE(brightness(216, 70, 19, 9), before);
    effectSets(kMode, 0.0f);

    // The top panel: the window grows by 100 rows.
    click(kPanelButton);
    EXPECT_EQ(frame().getSurface().height, 675);
    save("panel");
    EXPECT_GT(accentPixels(12, 29, 250, 20), 10);  // the section headings
    click(kPanelButton);
    EXPECT_EQ(frame().getSurface().height, 575);

    // The preset box slides in below the top bar.
    const double tray = brightness(240, 27, 300, 20);
    click(kPresetsButton);
    save("presets");
    EXPECT_NE(brightness(240, 27, 300, 20), tray);
    click(kPresetsButton);

    // A strip menu lights up while the pointer is over it.
    const CRect modeMenu = windowRect(controlsOf(kMode).front());
    const int resting =
            accentPixels(static_cast<int>(modeMenu.left), static_cast<int>(modeMenu.top),
                         static_cast<int>(modeMenu.width()), static_cast<int>(modeMenu.height()));
    frame().dispatchMouseMoved(
            CPoint(static_cast<CCoord>(modeMenu.left + 20), static_cast<CCoord>(modeMenu.top + 5)),
            0);
    settle();
    save("hover");
    EXPECT_GT(accentPixels(static_cast<int>(modeMenu.left), static_cast<int>(modeMenu.top),
                           static_cast<int>(modeMenu.width()), static_cast<int>(modeMenu.height())),
              resting + 100);
    frame().dispatchMouseMoved(CPoint(400, 560), 0);
    settle();

    // The host's highlights outline the controls of a parameter in its colours.
    editor_->setHighlight(kFreq, true, 0);
    settle();
    save("highlight");
    const CRect knob = windowRect(controlsOf(kFreq).front());
    const uint8_t* corner = pixel(static_cast<int>(knob.left), static_cast<int>(knob.top));
    EXPECT_EQ(corner[2], 255);  // red
    EXPECT_EQ(corner[1], 0);
    editor_->setHighlight(kFreq, false, 0);
    settle();

    // The setup page and the credits cover the window with their shade.
    const double open = brightness(600, 300, 150, 100);
    click(kSetupButton);
    save("setup");
    EXPECT_LT(brightness(600, 300, 150, 100), open);
    editor_->setParameter(kGUISetup, 0);
    settle();
    click(kLogo);
    save("credits");
}

// A person saves where nothing can be written (a folder that is not there, the default bank's
// place taken by a folder): the editor says so where they look, instead of nothing.
TEST_F(EditorFace, ASaveThatFailsSaysSoInThePresetBoxAndOnTheCreditsPage) {
    ScriptedFileSelector files;
    ScopedProviders providers(nullptr, nullptr, &files);
    click(kPresetsButton);
    auto* menu = dynamic_cast<CPresetMenu*>(controlsOf(kGUIPresetMenu).front());
    ASSERT_NE(menu, nullptr);
    const CRect box = windowRect(menu);
    const auto boxPixels = [&] {
        std::vector<uint8_t> out;
        for (int y = static_cast<int>(box.top); y < static_cast<int>(box.bottom); ++y)
            out.insert(out.end(), pixel(static_cast<int>(box.left), y),
                       pixel(static_cast<int>(box.right), y));
        return out;
    };
    const std::vector<uint8_t> before = boxPixels();
    const std::string shownBefore = menu->nameField().getText();
    const CRect saveButton = windowRect(controlsOf(kGUISave).front());
    const CPoint saveAt(saveButton.left + saveButton.width() / 2,
                        saveButton.top + saveButton.height() / 2);

    const std::filesystem::path work = ConfigHome::root / "face-saves";
    std::filesystem::create_directories(work);
    files.answer((work / "Kept.qvb").string());
    click(saveAt);
    EXPECT_TRUE(std::filesystem::exists(work / "Kept.qvb"));
    EXPECT_EQ(menu->nameField().getText(), shownBefore) << "a save that works says nothing";

    files.answer((work / "no such folder" / "Pads.qvb").string());
    click(saveAt);
    save("save-failed");
    EXPECT_STREQ(menu->nameField().getText(), "Not saved: Pads.qvb");
    EXPECT_NE(boxPixels(), before) << "and the box shows it";

    // The credits page's "Save" of the default bank, whose place a folder has taken.
    click(kPresetsButton);
    std::filesystem::create_directories(plug_->getDefaultBankPath());
    click(kLogo);
    auto* setup = dynamic_cast<SetupWindow*>(controlsOf(kGUIPrefsChange).front());
    ASSERT_NE(setup, nullptr);
    const CRect page = windowRect(setup);
    const int s = static_cast<int>(page.height()) / 8;
    const auto warningPixels = [&] {
        int n = 0;
        for (int y = static_cast<int>(page.top) + s + 222; y < static_cast<int>(page.top) + s + 234;
             ++y)
            for (int x = static_cast<int>(page.left); x < static_cast<int>(page.right); ++x) {
                const uint8_t* p = pixel(x, y);
                if (p[2] > 200 && p[1] > 120 && p[1] < 220 && p[0] < 140) ++n;
            }
        return n;
    };
    EXPECT_EQ(warningPixels(), 0);
    click(CPoint(page.left + SetupWindow::kSaveLeft + 20,
                 page.top + s + SetupWindow::kSaveTop + 8));
    save("default-bank-failed");
    EXPECT_TRUE(setup->saveFailed());
    EXPECT_FALSE(setup->isSaved());
    EXPECT_GT(warningPixels(), 40) << "a line under the box says the bank was not saved";
    std::filesystem::remove(plug_->getDefaultBankPath());
}

}  // namespace
