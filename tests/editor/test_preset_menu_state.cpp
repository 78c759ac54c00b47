// The product editor with the product's layout while the host loads a state: the preset menu's
// entries and the name it shows follow the programs the state brought, whichever thread the host
// loads on, and an entry chosen from the menu as it stood before the load selects nothing.
// A person's view: the preset menu is clicked where it shows, and its name field is compared
// pixel for pixel with an editor opened fresh on the same state.

#include "editor/ProductWindow.h"

#include "core/ParameterIds.h"
#include "editor/OptionMenus.h"
#include "platform/vstgui/Providers.h"
#include "support/ConfigHome.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

const auto* const configHome =
        ::testing::AddGlobalTestEnvironment(new ConfigHome("preset_menu_state"));

// The "PRESETS" button of the window's title bar (top panel hidden).
constexpr CPoint kPresetsButton(673, 12);

using Names = std::vector<std::pair<int32_t, std::string>>;  // program, name

class PresetMenuState : public producttest::ProductWindow {
protected:
    void SetUp() override {
        ProductWindow::SetUp();
        name(*plug_, {{0, "Old Zero"}, {1, "Old One"}, {2, "Old Two"}}, 1);
        editor_->close();
        openWithPresetBox();
    }
    // Names the given programs, every other one "-" (empty), and selects one.
    static void name(Plug& plug, const Names& names, int32_t current) {
        for (int32_t p = 0; p < kNumPrograms; ++p) plug.setProgramNameIndexed("-", p);
        for (const auto& [p, n] : names) plug.setProgramNameIndexed(n.c_str(), p);
        plug.setProgram(current);
    }
    // The host's state of another effect whose programs carry these names.
    static std::string stateOf(const Names& names, int32_t current) {
        Plug other(RecordingHost::callback);
        name(other, names, current);
        void* data = nullptr;
        const VstInt32 size = other.getChunk(&data, false);
        return std::string(static_cast<const char*>(data), static_cast<size_t>(size));
    }
    void loadState(std::string state, bool fromHostThread) {
        auto load = [this, &state] {
            plug_->setChunk(state.data(), static_cast<VstInt32>(state.size()), false);
        };
        if (fromHostThread)
            std::thread(load).join();
        else
            load();
    }
    CPresetMenu* menu() {
        return dynamic_cast<CPresetMenu*>(
                editor_->getControl(editor_->findNextControl(kGUIPresetMenu, -1)));
    }
    // The menu's rectangle in the window.
    CRect menuRect() { return producttest::windowRect(menu()); }
    // The titles of the top menu's entries before its separator: the named programs.
    std::vector<std::string> programEntries() {
        std::vector<std::string> out;
        for (int32_t i = 0; i < menu()->getNbEntries() && !menu()->getEntry(i)->isSeparator(); ++i)
            out.push_back(menu()->getEntry(i)->getTitle());
        return out;
    }
    // The pixels the window shows inside the menu's rectangle.
    std::vector<uint8_t> menuPixels() {
        const CDrawSurface& s = frame().getSurface();
        const CRect r = menuRect();
        std::vector<uint8_t> out;
        for (CCoord y = r.top; y < r.bottom; ++y) {
            const uint8_t* row = s.pixels + static_cast<std::size_t>(y) * s.stride + r.left * 4;
            out.insert(out.end(), row, row + r.width() * 4);
        }
        return out;
    }
    // Opens the editor and slides the preset box in with the "PRESETS" button, as a person does.
    void openWithPresetBox() {
        editor_->open(&window_);
        settle();
        if (!editor_->isPresetBoxShown()) click(kPresetsButton);
    }
    // What the menu's rectangle shows in an editor opened afresh on the effect as it is now.
    std::vector<uint8_t> freshMenuPixels() {
        editor_->close();
        openWithPresetBox();
        return menuPixels();
    }
    // A click on the menu where it shows, choosing the top entry.
    void chooseEntry(int32_t entry) {
        popup_.choose({entry});
        const CRect r = menuRect();
        synthetic::click(frame(), CPoint(r.left + 20, r.top + r.height() / 2));
    }

    ScriptedPopupMenu popup_;
    ScriptedTextEdit typing_;
    ScriptedFileSelector files_;
    ScopedProviders providers_{&popup_, &typing_, &files_};
};

TEST_F(PresetMenuState, AStateLoadRenamesEveryEntryAndTheShownName) {
    ASSERT_NE(menu(), nullptr);
    ASSERT_EQ(programEntries(), (std::vector<std::string>{"Old Zero", "Old One", "Old Two"}));
    const std::vector<uint8_t> before = menuPixels();
    struct Case {
        const char* what;
        bool fromHostThread;
        Names names;
        int32_t current;
        std::vector<std::string> entries;
    };
    const std::vector<Case> cases = {
            {"host thread", true, {{0, "Zero"}, {5, "Five"}}, 5, {"Zero", "Five"}},
            {"UI thread",
             false,
             {{3, "Three"}, {4, "Four"}, {9, "Nine"}},
             9,
             {"Three", "Four", "Nine"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        loadState(stateOf(c.names, c.current), c.fromHostThread);
        settle();
        EXPECT_EQ(programEntries(), c.entries);
        EXPECT_EQ(plug_->getProgram(), c.current);
        // The current program's entry carries the check mark.
        for (int32_t i = 0; i < static_cast<int32_t>(c.entries.size()); ++i)
            EXPECT_EQ(menu()->getEntry(i)->isChecked(),
                      i + 1 == static_cast<int32_t>(c.entries.size()))
                    << i;
        const std::vector<uint8_t> shown = menuPixels();
        savePicture(c.fromHostThread ? "preset-state-host-thread" : "preset-state-ui-thread");
        EXPECT_NE(shown, before);  // the name changed on screen
        EXPECT_EQ(shown, freshMenuPixels());
    }
}

TEST_F(PresetMenuState, AnEntryChosenFromTheMenuBeforeTheLoadSelectsNothing) {
    ASSERT_NE(menu(), nullptr);
    // The host loads on its own thread; the person picks "Old Two" from the menu before the
    // editor's next idle. Program 2 is empty in the new state.
    loadState(stateOf({{0, "Zero"}, {7, "Seven"}}, 7), true);
    chooseEntry(2);
    EXPECT_EQ(plug_->getProgram(), 7);
    settle();
    EXPECT_EQ(programEntries(), (std::vector<std::string>{"Zero", "Seven"}));
    // From the menu as it now stands the same gesture selects what it names.
    chooseEntry(0);
    settle();
    EXPECT_EQ(plug_->getProgram(), 0);
    EXPECT_TRUE(menu()->getEntry(0)->isChecked());
    const std::vector<uint8_t> shown = menuPixels();
    EXPECT_EQ(shown, freshMenuPixels());
}

}  // namespace
