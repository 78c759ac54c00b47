// The preset box and the setup page on a real effect, headless: the presets folder scanned into
// the menu tree (order, names, what is not listed, hostile entries), choosing entries of the top
// menu and of bank and folder submenus through a scripted pop-up, the four file buttons through a
// scripted file dialog (loads, atomic saves byte-equal to the chunks, refusals), and the setup
// page's tabs, preference boxes and "Save" box. Everything lives in a temporary config and data
// home.

#include "core/ParameterIds.h"
#include "core/PreferenceStore.h"
#include "core/ZipChunk.h"
#include "dsp/Plug.h"
#include "editor/OptionMenus.h"
#include "editor/PlugEd.h"
#include "editor/PresetFolder.h"
#include "editor/SetupWindow.h"
#include "platform/vstgui/CControls.h"
#include "platform/vstgui/CDrawContext.h"
#include "platform/vstgui/PngCodec.h"
#include "platform/vstgui/Providers.h"
#include "platform/win/ModuleFolder.h"
#include "platform/x11/MenuLayout.h"
#include "support/ConfigHome.h"
#include "support/CountedJson.h"
#include "support/HostilePresets.h"
#include "support/RecordingHost.h"

#include <cJSON.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

const auto* const configHome = ::testing::AddGlobalTestEnvironment(new ConfigHome("presets"));

constexpr char kLayout[] = R"(<ui>
<CMovieBitmap x=0 y=0 width=776 height=675 tag=kGUIParams/>
<CPresetMenu x=10 y=10 width=200 height=14 tag=kGUIPresetMenu/>
<CKickButton x=0 y=0 width=4 height=4 tag=kGUISave/>
<CKickButton x=0 y=0 width=4 height=4 tag=kGUILoad/>
<CKickButton x=0 y=0 width=4 height=4 tag=kGUISavePreset/>
<CKickButton x=0 y=0 width=4 height=4 tag=kGUILoadPreset/>
<CHorizontalSlider x=0 y=40 width=40 height=10 tag=kWetDry/>
<SetupWindow x=11 y=300 width=475 height=268/>
</ui>)";

class TestPlugEd : public PlugEd {
public:
    using PlugEd::PlugEd;
    void loadUI(const char*) override {
        std::string copy = kLayout;
        buildFromText(copy.data(), copy.size());
    }
    using PlugEd::firstControl;
};

AEffEditor* makeTestEditor(Plug& effect) { return new TestPlugEd(&effect); }

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeAll(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// A bank document's text: programs by name, each with the stereo mode given as a normalised
// value, with or without the version mark.
std::string bankText(const std::vector<std::string>& names, double stereoMode, bool current) {
    cJSON* root = cJSON_CreateObject();
    cJSON* presets = cJSON_AddArrayToObject(root, "presets");
    for (const std::string& name : names) {
        cJSON* p = cJSON_CreateObject();
        cJSON* parameters = cJSON_AddObjectToObject(p, "parameters");
        cJSON_AddNumberToObject(parameters, "kStereoMode", stereoMode);
        cJSON_AddStringToObject(p, "name", name.c_str());
        cJSON_AddItemToArray(presets, p);
    }
    if (current) cJSON_AddTrueToObject(root, "v1.2");
    char* text = cJSON_Print(root);
    std::string out(text);
    cJSON_free(text);
    cJSON_Delete(root);
    const std::vector<uint8_t> chunk = encodeZipChunk(out);
    return std::string(chunk.begin(), chunk.end());
}

// A preset document's text with a wet/dry value and an optional name.
std::string presetText(double wetDry, const char* name) {
    std::string text = R"({"parameters": {"kWetDry": )" + std::to_string(wetDry) + "}";
    if (name != nullptr) text += std::string(R"(, "name": ")") + name + "\"";
    text += R"(, "v1.2": true})";
    const std::vector<uint8_t> chunk = encodeZipChunk(text);
    return std::string(chunk.begin(), chunk.end());
}

std::vector<std::string> sixtyFour(std::vector<std::string> names) {
    names.resize(kNumPrograms, "-");
    return names;
}

class PresetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(ConfigHome::root.empty());
        dataFolder_ = ConfigHome::root / "data" / "Brindlex" / "Quavorine";
        presets_ = dataFolder_ / "Presets";
        std::error_code ec;
        fs::remove_all(dataFolder_, ec);
        fs::create_directories(presets_);
        work_ = ConfigHome::root / "work";
        fs::remove_all(work_, ec);
        fs::create_directories(work_);
        setPlugEditorFactory(&makeTestEditor);
        plug_ = std::make_unique<Plug>(RecordingHost::callback);
        host_.attach(plug_->getAeffect());
        editor_ = dynamic_cast<TestPlugEd*>(plug_->getEditor());
        ASSERT_NE(editor_, nullptr);
    }
    void TearDown() override {
        plug_.reset();
        setPlugEditorFactory(nullptr);
    }

    void open() { editor_->open(&window_); }
    CPresetMenu* menu() {
        return dynamic_cast<CPresetMenu*>(editor_->firstControl(kGUIPresetMenu));
    }
    SetupWindow* setup() {
        return dynamic_cast<SetupWindow*>(editor_->firstControl(kGUIPrefsChange));
    }
    // Opens the preset menu's pop-up and chooses the entry at the path.
    void choose(std::vector<int32_t> path) {
        popup_.choose(std::move(path));
        CPresetMenu* m = menu();
        ASSERT_NE(m, nullptr);
        const CRect r = m->getViewSize();
        m->onMouseDown(CPoint(r.left + 2, r.top + 2), kLButton);
    }
    // Presses and releases a kick button of the tag.
    void press(int32_t tag) {
        auto* button = new CKickButton(CRect(0, 0, 1, 1), nullptr, tag, nullptr);
        button->setValue(1.0f);
        editor_->valueChanged(button);
        button->setValue(0.0f);
        editor_->valueChanged(button);
        button->forget();
    }
    std::vector<std::string> titles(COptionMenu* m) {
        std::vector<std::string> out;
        for (int32_t i = 0; i < m->getNbEntries(); ++i)
            out.push_back(m->getEntry(i)->isSeparator() ? "---" : m->getEntry(i)->getTitle());
        return out;
    }
    std::string programName(int32_t p) {
        char name[kProgramNameSize] = {};
        plug_->getProgramNameIndexed(0, p, name);
        return name;
    }
    // The entry of the top menu whose title is the text, -1 for none.
    int32_t entryOf(const std::string& title) {
        for (int32_t i = 0; i < menu()->getNbEntries(); ++i)
            if (title == menu()->getEntry(i)->getTitle()) return i;
        return -1;
    }
    std::string chunk(bool preset) {
        void* data = nullptr;
        const VstInt32 size = plug_->getChunk(&data, preset);
        return std::string(static_cast<const char*>(data), static_cast<size_t>(size));
    }

    fs::path dataFolder_, presets_, work_;
    RecordingHost host_;
    std::unique_ptr<Plug> plug_;
    TestPlugEd* editor_ = nullptr;
    int window_ = 0;
    ScriptedPopupMenu popup_;
    ScriptedTextEdit typing_;
    ScriptedFileSelector files_;
    ScopedProviders providers_{&popup_, &typing_, &files_};
};

// ---------------------------------------------------------------------------------------------
// Order and names

TEST(PresetOrder, ComparisonTable) {
    struct Case {
        PresetMenuEntry a, b;
        bool aFirst;
    };
    auto plain = [](const char* n) { return PresetMenuEntry{false, nullptr, n, nullptr}; };
    auto sub = [](const char* n) { return PresetMenuEntry{true, nullptr, n, nullptr}; };
    const std::vector<Case> cases = {
            {plain("Zeta"), sub("Alpha"), true},       // plain entries before submenus
            {sub("Alpha"), plain("Zeta"), false},      //
            {plain("2 Lead"), plain("10 Pad"), true},  // numbers, not bytes
            {plain("A"), plain("2 Lead"), true},       // no number counts as 0
            {plain("-"), plain("1 Init"), true},       // "-" before a positive number
            {plain("-3 x"), plain("A"), true},         // a sign counts
            {plain("  7 x"), plain("10"), true},       // leading white space skipped
            {plain("Alpha"), plain("Zeta"), true},     // bytes
            {plain("Ab"), plain("Abc"), true},         // a prefix first
            {plain("Z"), plain("\xC3\xA9"), true},     // bytes as unsigned values
            {plain("Same"), plain("Same"), false},     // equal: neither first
            {plain("99999999999 a"), plain("2147483647 b"), false},  // both saturate: bytes
    };
    for (const Case& c : cases)
        EXPECT_EQ(comparePresetEntries(c.a, c.b), c.aFirst) << c.a.name << " / " << c.b.name;
    EXPECT_EQ(presetLeadingNumber("99999999999"), INT32_MAX);
    EXPECT_EQ(presetLeadingNumber("-99999999999"), INT32_MIN);
    EXPECT_EQ(presetDisplayName("Vol.2"), "Vol");
    EXPECT_EQ(presetDisplayName("Lead.qvi.bak"), "Lead.qvi");
    EXPECT_EQ(presetDisplayName("Plain"), "Plain");
}

TEST_F(PresetsTest, MenuListsProgramsThenTheFolderInMenuOrder) {
    for (const char* name : {"B.qvi", "A.qvi", "10 Pad.qvi", "2 Lead.qvi"})
        writeAll(presets_ / name, presetText(0.5, nullptr));
    writeAll(presets_ / "Basses" / "Sub.qvi", presetText(0.5, nullptr));
    writeAll(presets_ / "Factory.qvb", bankText({"One", "Two"}, 0.0, true));
    fs::create_directories(presets_ / "Vol.2");
    for (const char* name : {"Lead.QVI", "Lead.qvi.bak", ".hidden.qvi", "notes.txt"})
        writeAll(presets_ / name, presetText(0.5, nullptr));
    writeAll(presets_ / "Broken.qvi", "ZIP garbage");
    plug_->setProgramNameIndexed("First", 0);
    plug_->setProgramNameIndexed("Third", 2);
    open();
    ASSERT_NE(menu(), nullptr);
    EXPECT_EQ(titles(menu()), (std::vector<std::string>{"First", "Third", "---", "A", "B", "2 Lead",
                                                        "10 Pad", "Basses", "Factory", "Vol"}));
    // The tree's members come in the same order.
    std::vector<std::string> members;
    for (const cJSON* m = menu()->getNode()->child; m; m = m->next) members.push_back(m->string);
    EXPECT_EQ(members,
              (std::vector<std::string>{"A", "B", "2 Lead", "10 Pad", "Basses", "Factory", "Vol"}));
    auto* basses = dynamic_cast<CJSONMenu*>(menu()->getEntry(7)->getSubmenu());
    ASSERT_NE(basses, nullptr);
    EXPECT_EQ(titles(basses), std::vector<std::string>{"Sub"});
}

TEST_F(PresetsTest, ALoopAFifoAndAHugeFileCannotHangTheScan) {
    writeAll(presets_ / "A.qvi", presetText(0.5, nullptr));
    fs::create_directory_symlink(presets_, presets_ / "Loop");
    fs::create_directories(presets_ / "Deep");
    fs::create_directory_symlink(presets_ / "Deep", presets_ / "Deep" / "Again");
    ASSERT_EQ(::mkfifo((presets_ / "Pipe.qvi").c_str(), 0600), 0);
    {
        std::ofstream((presets_ / "Huge.qvb").string()).close();
        fs::resize_file(presets_ / "Huge.qvb", kMaxDefaultBankBytes + 1);
    }
    // Folders nested deeper than the scan goes are cut off.
    fs::path deep = presets_ / "Nest";
    for (int i = 0; i < kMaxPresetDepth + 3; ++i) deep /= "n";
    writeAll(deep / "Bottom.qvi", presetText(0.5, nullptr));
    open();
    EXPECT_EQ(titles(menu()), (std::vector<std::string>{"---", "A", "Deep", "Huge", "Nest"}));
    int depth = 0;
    for (COptionMenu* m = menu()->getEntry(4)->getSubmenu(); m != nullptr;
         m = m->getNbEntries() > 0 ? m->getEntry(0)->getSubmenu() : nullptr)
        ++depth;
    EXPECT_EQ(depth, kMaxPresetDepth);
}

// ---------------------------------------------------------------------------------------------
// What the scan costs

TEST_F(PresetsTest, TheMenuKeepsNamesAndPathsNotTheDocuments) {
    // Files of a few hundred bytes whose documents are trees of a hundred thousand values.
    const std::string heavy = hostile::chunk(hostile::Cost::Values, false);
    ASSERT_LT(heavy.size(), 1024u);
    int64_t oneDocument = 0;
    {
        CountedJson counted;
        DocumentFault fault = DocumentFault::None;
        ASSERT_NE(parseStateDocument(heavy.data(), heavy.size(), &fault), nullptr);
        oneDocument = CountedJson::peak;
    }
    for (int i = 0; i < 6; ++i) writeAll(presets_ / ("Heavy " + std::to_string(i) + ".qvi"), heavy);
    writeAll(presets_ / "Heavy.qvb", hostile::chunk(hostile::Cost::Values, true));
    writeAll(presets_ / "Real.qvb", bankText({"Two", "One"}, 0.0, true));
    CountedJson counted;
    open();
    EXPECT_EQ(titles(menu()),
              (std::vector<std::string>{"---", "Heavy 0", "Heavy 1", "Heavy 2", "Heavy 3",
                                        "Heavy 4", "Heavy 5", "Heavy", "Real"}));
    EXPECT_EQ(titles(menu()->getEntry(7)->getSubmenu()), std::vector<std::string>{"P"});
    EXPECT_EQ(titles(menu()->getEntry(8)->getSubmenu()), (std::vector<std::string>{"One", "Two"}));
    // What the menu keeps is names and paths: bytes per entry, where the documents were megabytes
    // each; while scanning, one document at a time.
    EXPECT_LT(CountedJson::live, int64_t{16} << 10);
    EXPECT_LT(CountedJson::peak, oneDocument + oneDocument / 2);
}

TEST_F(PresetsTest, WhatTheScanInflatesAndParsesIsBounded) {
    // More hostile files than one scan may read, of values and of text; the last one listed is a
    // bank. All are listed; what the scan read stays within its allowance, and the files past it
    // are listed unread (the bank as an empty submenu).
    struct Case {
        const char* what;
        hostile::Cost cost;
        int32_t files;
    };
    const std::vector<Case> cases = {
            {"values", hostile::Cost::Values, 12},
            {"text", hostile::Cost::Text, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(presets_);
        const std::string preset = hostile::chunk(c.cost, false);
        for (int32_t i = 0; i + 1 < c.files; ++i)
            writeAll(presets_ / ("Heavy " + std::to_string(i) + ".qvi"), preset);
        writeAll(presets_ / "bank.qvb", hostile::chunk(c.cost, true));
        PresetScan scan;
        const JsonTree root(cJSON_CreateObject());
        buildPresetTree(root.get(), nullptr, nullptr, {presets_.string()}, scan);
        EXPECT_EQ(cJSON_GetArraySize(root.get()), c.files);
        EXPECT_LE(scan.cost.text, kMaxPresetScanText + 8192);  // inflated in 8 KB steps
        EXPECT_LE(scan.cost.values, kMaxPresetScanValues + 1);
        EXPECT_GT(scan.cost.text + scan.cost.values, 0u);
        const cJSON* bank = cJSON_GetObjectItem(root.get(), "bank");
        ASSERT_TRUE(cJSON_IsObject(bank));
        EXPECT_EQ(cJSON_GetArraySize(bank), 0);
    }
}

// ---------------------------------------------------------------------------------------------
// Choosing from the menu

TEST_F(PresetsTest, TopEntriesMapToTheirProgramsPastEmptyOnes) {
    plug_->setProgramNameIndexed("Zero", 0);
    plug_->setProgramNameIndexed("Five", 5);
    plug_->setProgramNameIndexed("Nine", 9);
    open();
    choose({1});  // the second named program
    EXPECT_EQ(plug_->getProgram(), 5);
    EXPECT_TRUE(menu()->getEntry(1)->isChecked());
    EXPECT_FALSE(menu()->getEntry(0)->isChecked());
    // Renaming goes through the same map: the renamed entry's title changes.
    auto* field = new CTextEdit(CRect(0, 0, 1, 1), nullptr, kGUIPresetName, "Fifth");
    editor_->valueChanged(field);
    field->forget();
    EXPECT_EQ(titles(menu()), (std::vector<std::string>{"Zero", "Fifth", "Nine", "---"}));
    EXPECT_TRUE(menu()->getEntry(1)->isChecked());
    // An empty current program has no entry and no mark.
    plug_->setProgram(7);
    for (int32_t i = 0; i < menu()->getNbEntries(); ++i)
        EXPECT_FALSE(menu()->getEntry(i)->isChecked());
}

TEST_F(PresetsTest, ATopLevelPresetLoadsIntoTheCurrentProgram) {
    writeAll(presets_ / "Wide.qvi", presetText(0.25, "Wide One"));
    plug_->setProgramNameIndexed("Zero", 0);
    plug_->setProgramNameIndexed("One", 1);
    plug_->setProgram(1);
    open();
    choose({entryOf("Wide")});
    EXPECT_EQ(plug_->getProgram(), 1);
    EXPECT_EQ(programName(1), "Wide One");
    EXPECT_FLOAT_EQ(plug_->getParameter(kWetDry), 0.25f);
    EXPECT_EQ(programName(0), "Zero");
}

TEST_F(PresetsTest, ChoosingFromABankCopiesItAndKeepsItsVersionMark) {
    // Programs 2 and 3 are set to "Dual" (1.0); a current bank keeps it, a legacy one turns it
    // into "M+S" (2/3).
    const std::vector<std::string> names = {"B", "-", "A", "3 C"};
    writeAll(presets_ / "Current.qvb", bankText(names, 1.0, true));
    writeAll(presets_ / "Legacy.qvb", bankText(names, 1.0, false));
    open();
    const int32_t current = entryOf("Current");
    ASSERT_GE(current, 0);
    auto* bank = dynamic_cast<CJSONMenu*>(menu()->getEntry(current)->getSubmenu());
    ASSERT_NE(bank, nullptr);
    EXPECT_EQ(titles(bank), (std::vector<std::string>{"---", "A", "B", "3 C"}));

    choose({current, 2});  // "B": the bank's order, separators counted
    EXPECT_EQ(plug_->getProgram(), 2);
    EXPECT_EQ(programName(0), "-");
    EXPECT_EQ(programName(1), "A");
    EXPECT_EQ(programName(2), "B");
    EXPECT_EQ(programName(3), "3 C");
    EXPECT_EQ(programName(4), "-");
    EXPECT_EQ(plug_->getParameterPlain(kStereoMode), 3.0f);  // "Dual"
    // The rebuild waited for the idle: the menu that chose is still whole.
    editor_->idle();
    EXPECT_EQ(titles(menu())[0], "A");

    // A second choice from the same bank only selects.
    plug_->setProgramNameIndexed("Renamed", 1);
    const int32_t again = entryOf("Current");
    choose({again, 1});
    EXPECT_EQ(plug_->getProgram(), 1);
    EXPECT_EQ(programName(1), "Renamed");

    editor_->idle();
    choose({entryOf("Legacy"), 3});
    EXPECT_EQ(plug_->getProgram(), 3);
    EXPECT_NEAR(plug_->getParameterPlain(kStereoMode), 2.0f, 1e-5f);  // "M+S"
    editor_->idle();
}

TEST_F(PresetsTest, ChoosingFromAFolderCopiesOnlyItsPresets) {
    writeAll(presets_ / "Leads" / "Solo.qvi", presetText(0.75, "Solo"));
    writeAll(presets_ / "Leads" / "Air.qvi", presetText(0.25, "Air"));
    writeAll(presets_ / "Leads" / "More" / "X.qvi", presetText(0.5, "X"));
    writeAll(presets_ / "Leads" / "Set.qvb", bankText({"Q"}, 0.0, true));
    open();
    auto* leads = dynamic_cast<CJSONMenu*>(menu()->getEntry(entryOf("Leads"))->getSubmenu());
    ASSERT_NE(leads, nullptr);
    EXPECT_EQ(titles(leads), (std::vector<std::string>{"Air", "Solo", "More", "Set"}));
    choose({entryOf("Leads"), 1});
    EXPECT_EQ(plug_->getProgram(), 1);
    EXPECT_EQ(programName(0), "Air");
    EXPECT_EQ(programName(1), "Solo");
    EXPECT_EQ(programName(2), "-");  // the sub-folder and the bank are no programs
    EXPECT_FLOAT_EQ(plug_->getParameter(kWetDry), 0.75f);
    editor_->idle();
}

TEST_F(PresetsTest, AChosenFileIsReadWhenChosenAndRefusedWhenItNoLongerReads) {
    const std::map<fs::path, std::string> good = {
            {presets_ / "Top.qvi", presetText(0.25, "Top")},
            {presets_ / "Leads" / "Air.qvi", presetText(0.25, "Air")},
            {presets_ / "Leads" / "Solo.qvi", presetText(0.75, "Solo")},
            {presets_ / "Set.qvb", bankText({"A", "B"}, 0.0, true)},
    };
    for (const auto& [path, bytes] : good) writeAll(path, bytes);
    plug_->setProgramNameIndexed("Kept", 0);
    plug_->setProgramNameIndexed("Also", 1);
    plug_->setParameter(kWetDry, 0.3f);
    open();
    const std::string before = chunk(false);
    // Each file changes after the menu was built; the same choice then changes nothing.
    struct Case {
        const char* what;
        fs::path file;
        std::optional<std::string> bytes;  // none: the file is gone
        std::string entry;
        int32_t inSubmenu;  // -1: the top entry itself
    };
    const std::vector<Case> cases = {
            {"a preset damaged", presets_ / "Top.qvi", "ZIP \x78\xDA garbage", "Top", -1},
            {"a preset gone", presets_ / "Top.qvi", std::nullopt, "Top", -1},
            {"another preset of the folder", presets_ / "Leads" / "Solo.qvi", "not json", "Leads",
             0},
            {"a bank damaged", presets_ / "Set.qvb", "ZIP garbage", "Set", 1},
            {"a bank now a preset", presets_ / "Set.qvb", presetText(0.9, "P"), "Set", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& [path, bytes] : good) writeAll(path, bytes);
        if (c.bytes)
            writeAll(c.file, *c.bytes);
        else
            fs::remove(c.file);
        const int32_t entry = entryOf(c.entry);
        ASSERT_GE(entry, 0);
        choose(c.inSubmenu < 0 ? std::vector<int32_t>{entry}
                               : std::vector<int32_t>{entry, c.inSubmenu});
        EXPECT_TRUE(chunk(false) == before);  // the whole state, unchanged
        EXPECT_EQ(plug_->getProgram(), 0);
        editor_->idle();
    }
    // Whole again, the folder's choice reads both presets.
    for (const auto& [path, bytes] : good) writeAll(path, bytes);
    choose({entryOf("Leads"), 1});
    EXPECT_EQ(programName(0), "Air");
    EXPECT_EQ(programName(1), "Solo");
    EXPECT_EQ(plug_->getProgram(), 1);
    editor_->idle();
}

// ---------------------------------------------------------------------------------------------
// The file buttons

TEST_F(PresetsTest, LoadBankDropsEmptyProgramsAndSortsTheRest) {
    const fs::path file = work_ / "In.qvb";
    writeAll(file, bankText(sixtyFour({"Zeta", "-", "1 Init", "Alpha"}), 0.0, true));
    plug_->setProgram(5);
    open();
    files_.answer(file.string());
    press(kGUILoad);
    ASSERT_EQ(files_.requests.size(), 1u);  // press and release: one dialog
    EXPECT_FALSE(files_.requests[0].save);
    EXPECT_EQ(files_.requests[0].title, "Select preset bank");
    EXPECT_EQ(files_.requests[0].extensions, std::vector<std::string>{"qvb"});
    EXPECT_EQ(programName(0), "Alpha");
    EXPECT_EQ(programName(1), "Zeta");
    EXPECT_EQ(programName(2), "1 Init");
    for (int p = 3; p < kNumPrograms; ++p) EXPECT_EQ(programName(p), "-") << p;
    EXPECT_EQ(plug_->getProgram(), 0);
    EXPECT_EQ(titles(menu()), (std::vector<std::string>{"Alpha", "Zeta", "1 Init", "---"}));
}

TEST_F(PresetsTest, RefusedLoadsChangeNothing) {
    plug_->setProgramNameIndexed("Kept", 0);
    plug_->setParameter(kWetDry, 0.3f);
    open();
    const std::string before = chunk(false);
    const std::vector<std::pair<std::string, std::string>> files = {
            {"Garbage.qvb", "ZIP \x78\xDA garbage"},
            {"NotABank.qvb", presetText(0.9, "P")},  // parses, but holds no programs
            {"Garbage.qvi", "not json"},
            {"Missing.qvi", ""},
    };
    for (const auto& [name, bytes] : files) {
        const fs::path path = work_ / name;
        if (!bytes.empty()) writeAll(path, bytes);
        files_.answer(path.string());
        press(name.find(".qvb") != std::string::npos ? kGUILoad : kGUILoadPreset);
        EXPECT_EQ(chunk(false), before) << name;
    }
    files_.answer(std::nullopt);  // cancelled
    press(kGUILoadPreset);
    EXPECT_EQ(chunk(false), before);
}

TEST_F(PresetsTest, LoadPresetNamesTheCurrentProgram) {
    plug_->setProgramNameIndexed("Old", 4);
    plug_->setProgram(4);
    open();
    const fs::path file = work_ / "Nameless.qvi";
    writeAll(file, presetText(0.125, nullptr));
    files_.answer(file.string());
    press(kGUILoadPreset);
    ASSERT_EQ(files_.requests.size(), 1u);
    EXPECT_EQ(files_.requests[0].title, "Select preset file");
    EXPECT_EQ(programName(4), "Imported");
    EXPECT_FLOAT_EQ(plug_->getParameter(kWetDry), 0.125f);
    EXPECT_EQ(titles(menu()), (std::vector<std::string>{"Imported", "---"}));
}

TEST_F(PresetsTest, SavesAreByteEqualToTheChunksAndAtomic) {
    const char* home = std::getenv("HOME");
    const std::string oldHome = home != nullptr ? home : "";
    ::setenv("HOME", work_.c_str(), 1);  // no Desktop there: the home itself
    plug_->setProgramNameIndexed("Saved", 0);
    open();
    struct Case {
        int32_t tag;
        bool preset;
        const char* initial;
        const char* extension;
    };
    const std::vector<Case> cases = {
            {kGUISave, false, "/Quavorine bank.qvb", "qvb"},
            {kGUISavePreset, true, "/Quavorine Preset.qvi", "qvi"},
    };
    for (const Case& c : cases) {
        files_.requests.clear();
        const fs::path target = work_ / (std::string("out.") + c.extension);
        writeAll(target, "old bytes");
        files_.answer(target.string());
        press(c.tag);
        ASSERT_EQ(files_.requests.size(), 1u);
        EXPECT_TRUE(files_.requests[0].save);
        EXPECT_EQ(files_.requests[0].title, "Choose destination filename");
        EXPECT_EQ(files_.requests[0].initialPath, work_.string() + c.initial);
        EXPECT_EQ(files_.requests[0].extensions, std::vector<std::string>{c.extension});
        EXPECT_EQ(readAll(target), chunk(c.preset));

        // A save that fails leaves the old file as it was and no temporary file behind.
        const fs::path link = work_ / (std::string("link.") + c.extension);
        writeAll(work_ / "old", "old bytes");
        fs::create_symlink(work_ / "old", link);
        files_.answer(link.string());
        press(c.tag);
        EXPECT_EQ(readAll(work_ / "old"), "old bytes");
        fs::remove(link);
        // A relative path would write into the working directory: refused.
        files_.answer(std::string("relative.") + c.extension);
        press(c.tag);
        EXPECT_FALSE(fs::exists(fs::current_path() / (std::string("relative.") + c.extension)));
    }
    // Nothing is ever written beside the module.
    const fs::path beside = fs::path(win::moduleFolder()) / "Quavorine test bank.qvb";
    files_.answer(beside.string());
    press(kGUISave);
    EXPECT_FALSE(fs::exists(beside));
    // No temporary file is left behind: only the two saves and the link's old file.
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(work_)) left.push_back(e.path().filename());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"old", "out.qvb", "out.qvi"}));
    // With a Desktop folder in the home, the dialogs start there.
    fs::create_directories(work_ / "Desktop");
    files_.requests.clear();
    files_.answer(std::nullopt);
    press(kGUILoadPreset);
    files_.answer(std::nullopt);
    press(kGUISave);
    ASSERT_EQ(files_.requests.size(), 2u);
    EXPECT_EQ(files_.requests[0].initialPath, (work_ / "Desktop").string());
    EXPECT_EQ(files_.requests[1].initialPath, (work_ / "Desktop" / "Quavorine bank.qvb").string());
    ::setenv("HOME", oldHome.c_str(), 1);
}

// ---------------------------------------------------------------------------------------------
// The setup page

TEST_F(PresetsTest, SetupPageGeometryTabsAndRows) {
    open();
    SetupWindow* page = setup();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->getTabCount(), 2);
    EXPECT_STREQ(page->tabTitle(0), "Preferences");
    EXPECT_STREQ(page->tabTitle(1), "Credits");
    const CRect r = page->getViewSize();
    auto click = [&](int32_t x, int32_t y, int32_t buttons = kLButton) {
        return page->onMouseDown(CPoint(r.left + x, r.top + y), buttons);
    };
    // Draw once so that the rows are known.
    editor_->idle();
    page->setDirty(true);
    CDrawSurface surface{nullptr, 0, 0, 0};
    std::vector<uint8_t> pixels(776 * 675 * 4);
    surface = {pixels.data(), 776, 675, 776 * 4};
    CDrawContext context(surface);
    page->draw(&context);
    EXPECT_EQ(page->getRowsShown(), 5);

    EXPECT_EQ(click(300, 10, kRButton), kMouseEventNotHandled);
    EXPECT_EQ(click(300, 10), kMouseEventHandled);
    EXPECT_EQ(page->getPage(), 1);
    EXPECT_EQ(click(10, 10), kMouseEventHandled);
    EXPECT_EQ(page->getPage(), 0);

    // Every row's boxes: the rows start at 43 (s = 33), 24 apart; boxes at 150, 220, 290.
    PreferenceStore& store = getPreferences();
    const std::vector<std::pair<std::string, int>> rows = {
            {kPrefMouseWheelSensitivity, 3}, {kPrefHideMouse, 2},     {kPrefStickyHover, 2},
            {kPrefSyncNewExtraRange, 2},     {kPrefPitchValuesIn, 2},
    };
    for (size_t row = 0; row < rows.size(); ++row) {
        const int32_t y = 43 + static_cast<int32_t>(row) * 24 + 10;
        for (int column = rows[row].second - 1; column >= 0; --column) {
            EXPECT_EQ(click(150 + 70 * column + 30, y), kMouseEventHandled);
            EXPECT_EQ(getPreference(rows[row].first, store), column) << rows[row].first;
        }
        click(150 + 70 * rows[row].second + 10, y);  // past the last box: nothing
        EXPECT_EQ(getPreference(rows[row].first, store), 0);
    }
    // A click between 81 and 149 selects the first box; up to 10 pixels above the first row
    // selects in the first row.
    click(220, 50);
    EXPECT_EQ(getPreference(kPrefMouseWheelSensitivity, store), 1);
    click(90, 35);
    EXPECT_EQ(getPreference(kPrefMouseWheelSensitivity, store), 0);
}

TEST_F(PresetsTest, APreferenceReachesASecondEditor) {
    open();
    auto second = std::make_unique<Plug>(RecordingHost::callback);
    auto* other = dynamic_cast<TestPlugEd*>(second->getEditor());
    ASSERT_NE(other, nullptr);
    int window = 0;
    other->open(&window);
    SetupWindow* page = setup();
    ASSERT_NE(page, nullptr);
    page->setDirty(true);
    std::vector<uint8_t> pixels(776 * 675 * 4);
    CDrawContext context(CDrawSurface{pixels.data(), 776, 675, 776 * 4});
    page->draw(&context);
    const CRect r = page->getViewSize();
    page->onMouseDown(CPoint(r.left + 220 + 5, r.top + 43 + 10), kLButton);  // "Med"
    EXPECT_EQ(getPreference(kPrefMouseWheelSensitivity, getPreferences()), 1);
    EXPECT_FLOAT_EQ(editor_->firstControl(kWetDry)->getWheelInc(), 0.01f);
    second->preferencesChanged();
    EXPECT_FLOAT_EQ(other->firstControl(kWetDry)->getWheelInc(), 0.01f);
    setPreference(kPrefMouseWheelSensitivity, getPreferences(), 0);
    other->close();
}

TEST_F(PresetsTest, SaveBoxWritesTheDefaultBankOnlyWhenComplete) {
    plug_->setProgramNameIndexed("Default One", 0);
    open();
    SetupWindow* page = setup();
    ASSERT_NE(page, nullptr);
    page->setPage(-1);
    EXPECT_EQ(page->getPage(), 1);
    const CRect r = page->getViewSize();
    const fs::path bank = plug_->getDefaultBankPath();
    EXPECT_EQ(bank, dataFolder_ / "Default Bank.qvb");
    // The box is 180 <= x < 240 and s + 194 <= y < s + 212.
    page->onMouseDown(CPoint(r.left + 179, r.top + 33 + 200), kLButton);
    page->onMouseDown(CPoint(r.left + 240, r.top + 33 + 200), kLButton);
    EXPECT_FALSE(fs::exists(bank));
    EXPECT_FALSE(page->isSaved());
    // A folder in the bank's place: the write is refused and the box stays unmarked.
    fs::create_directories(bank);
    page->onMouseDown(CPoint(r.left + 180, r.top + 33 + 194), kLButton);
    EXPECT_FALSE(page->isSaved());
    fs::remove(bank);
    fs::remove_all(dataFolder_);  // a fresh install: the folder is made
    page->onMouseDown(CPoint(r.left + 239, r.top + 33 + 211), kLButton);
    EXPECT_TRUE(page->isSaved());
    EXPECT_EQ(readAll(bank), chunk(false));
    // A new instance starts from it.
    Plug next(nullptr);
    char name[kProgramNameSize] = {};
    next.getProgramNameIndexed(0, 0, name);
    EXPECT_STREQ(name, "Default One");
}

TEST_F(PresetsTest, CreditsButtonOpensTheLastTab) {
    open();
    press(kGUIAbout);
    EXPECT_EQ(setup()->getPage(), setup()->getTabCount() - 1);
    EXPECT_TRUE(editor_->isSetupShown());
}

// ---------------------------------------------------------------------------------------------
// What a person sees

#ifdef QUAVORINE_EDITOR_PNG_DIR
// The preset menu with a folder's submenu open beside it, drawn as the window's pop-up draws it,
// written to a picture for people to look at.
TEST_F(PresetsTest, ThePresetMenuDrawnForPeopleToLookAt) {
    for (const char* name : {"Octave Up", "Octave Down", "Fifth Up Blend"})
        writeAll(presets_ / "Pitch" / (std::string(name) + ".qvi"), presetText(0.5, name));
    writeAll(presets_ / "Delay" / "Bit Delay.qvi", presetText(0.5, "Bit Delay"));
    writeAll(presets_ / "2 Lead.qvi", presetText(0.5, "2 Lead"));
    writeAll(presets_ / "MIDI and Side-chain.qvb",
             bankText({"MIDI Transpose", "MIDI Harmony", "-", "Side-chain Ducked Up"}, 0, true));
    plug_->setProgramNameIndexed("Octave Up", 0);
    plug_->setProgramNameIndexed("Shimmer", 1);
    plug_->setProgram(1);
    open();
    const int32_t pitch = entryOf("Pitch");
    ASSERT_GE(pitch, 0);
    const x11::MenuLayout top(*menu(), 675);
    const x11::MenuLayout sub(*menu()->getEntry(pitch)->getSubmenu(), 675);
    EXPECT_EQ(top.entries(), menu()->getNbEntries());
    const int32_t w = top.width() + sub.width();
    const int32_t h = std::max(top.height(), top.rowOf(pitch).top + sub.height());
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4, 0x30);
    std::vector<uint8_t> a(static_cast<size_t>(top.width()) * top.height() * 4);
    std::vector<uint8_t> b(static_cast<size_t>(sub.width()) * sub.height() * 4);
    top.draw(CDrawSurface{a.data(), top.width(), top.height(), top.width() * 4}, pitch);
    sub.draw(CDrawSurface{b.data(), sub.width(), sub.height(), sub.width() * 4}, 0);
    auto blit = [&](const std::vector<uint8_t>& from, int32_t fw, int32_t fh, int32_t x,
                    int32_t y) {
        for (int32_t row = 0; row < fh; ++row)
            std::copy_n(from.data() + static_cast<size_t>(row) * fw * 4, fw * 4,
                        pixels.data() + (static_cast<size_t>(y + row) * w + x) * 4);
    };
    blit(a, top.width(), top.height(), 0, 0);
    blit(b, sub.width(), sub.height(), top.width(), top.rowOf(pitch).top);
    fs::create_directories(QUAVORINE_EDITOR_PNG_DIR);
    EXPECT_TRUE(writePngBGRA(std::string(QUAVORINE_EDITOR_PNG_DIR) + "/preset-menu.png",
                             pixels.data(), w, h, w * 4, false));
}
#endif

}  // namespace
