// The product editor on a real effect: the settings in the state with and without a window, the
// echo table, twins, typed values, shapes, preferences, the window's layout and its 30 Hz tick,
// and the control handler's tables and commands. The window is built from a small layout text
// of stock controls and the product's curve editors, driven headless.

#include "editor/PlugEd.h"

#include "core/ParameterIds.h"
#include "core/PreferenceStore.h"
#include "dsp/Plug.h"
#include "editor/BezierGraph.h"
#include "editor/Buttons.h"
#include "editor/CEQKnob.h"
#include "editor/CEQSlider.h"
#include "editor/CEQText.h"
#include "editor/OptionMenus.h"
#include "editor/Pages.h"
#include "editor/Tabs.h"
#include "platform/vstgui/CControls.h"
#include "platform/vstgui/COptionMenu.h"
#include "platform/vstgui/CParamDisplay.h"
#include "platform/vstgui/Providers.h"
#include "platform/vstgui/SyntheticInput.h"
#include "platform/win/TickCount.h"
#include "support/ConfigHome.h"
#include "support/RecordingHost.h"

#include <cJSON.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

const auto* const configHome = ::testing::AddGlobalTestEnvironment(new ConfigHome("pluged"));

// The window of the tests: a root control first (what the layout lays out), the sections, the
// preset box, a control for each tag the tests watch, two curve editors and the envelope plot.
constexpr char kLayout[] = R"(<ui>
<CMovieBitmap x=0 y=0 width=776 height=675 tag=kGUIParams/>
<COnOffButton x=0 y=140 width=776 height=200 tag=kGUIMainSection/>
<COnOffButton x=0 y=360 width=776 height=200 tag=kGUIModSection/>
<COnOffButton x=10 y=-5 width=300 height=100 tag=kGUIPresetBox/>
<COnOffButton x=0 y=0 width=4 height=4 tag=kFXMixPoint/>
<COnOffButton x=0 y=0 width=4 height=4 tag=kPitchLock/>
<COnOffButton x=0 y=0 width=4 height=4 tag=kSync1/>
<COnOffButton x=0 y=0 width=4 height=4 tag=kMode/>
<COnOffButton x=0 y=0 width=4 height=4 tag=kGUIShowSpliceScalar1/>
<COnOffButton x=0 y=0 width=4 height=4 tag=kGUIStereoMode/>
<COnOffButton x=0 y=0 width=4 height=4 tag=kGUIControls/>
<COnOffButton x=0 y=0 width=4 height=4 tag=kGUIPanel/>
<COnOffButton x=0 y=0 width=4 height=4 tag=kGUIEditBoth/>
<COnOffButton x=0 y=0 width=4 height=4 tag=kGUISetup/>
<COnOffButton x=0 y=0 width=4 height=4 tag=kFreq/>
<COnOffButton x=0 y=0 width=4 height=4 tag=kPitchShift/>
<COnOffButton x=0 y=0 width=4 height=4 tag=kSync2/>
<CHorizontalSlider x=0 y=0 width=40 height=10 tag=kWetDry/>
<BGraph x=0 y=390 width=436 height=277 tag=kGUILFOGraph1/>
<BGraph x=340 y=390 width=436 height=277 tag=kGUILFOGraph2/>
<BGraph x=0 y=0 width=436 height=277 tag=kGUIPresetBox/>
<EnvGraph x=0 y=0 width=100 height=40 tag=kGUIEnvFollowerGraph/>
</ui>)";

// Every product element kind, inside a root page as the product's layout has it.
constexpr char kProductKinds[] = R"(<ui>
<nPage x=0 y=0 width=776 height=675 tag=kGUIParams pagenumber=0>
<nCGViewContainer x=0 y=0 width=50 height=50 hide=true/>
<TextLabel x=0 y=0 width=50 height=12 txt="Label"/>
<CEQKnob x=0 y=0 width=45 height=45 tag=kFreq/>
<CEQKnobD x=50 y=0 width=45 height=45 tag=kQ/>
<CEQText x=0 y=50 width=40 height=12 tag=kPitchShift/>
<CEQTextNote x=0 y=70 width=40 height=12 tag=kDelay/>
<CEQTextL x=0 y=90 width=40 height=12 tag=kPitchShift_b/>
<nGroup x=100 y=0 width=50 height=50 tag=kGUIModShow pagenumber=2/>
<nDraggablePage x=200 y=0 width=50 height=50 tag=kGUIPresetBox pagenumber=1/>
<nPageSelect x=300 y=0 width=20 height=20 tag=kGUIControls val=1/>
<CEQHSlider x=0 y=200 width=100 height=10 tag=kWetDry rangehandle=90 style=0/>
<SOptionMenu x=0 y=220 width=60 height=12 tag=kMode alttag=kMode_b txt="A\nB\nC"/>
<SOptionMenuH x=0 y=240 width=60 height=12 tag=kFiltType alttag=kNothing txt="A\nB"/>
<nHoverButton x=0 y=260 width=20 height=20 tag=kGUIFlat/>
<CPresetMenu x=0 y=280 width=100 height=12 tag=kGUIPresetMenu/>
<nMenu x=0 y=300 width=60 height=12 tag=kTopology text="1\n2\n3\n4"/>
<dMenu x=0 y=320 width=60 height=12 tag=kDelaySynchTime nametag=kGUIEditDelay1 text="1/2\n1/4"/>
<dMenuC x=0 y=340 width=60 height=12 tag=kSync1 nametag=kGUIEditSync1 text="Free\n-\n16"/>
<CMovieButton3 x=0 y=360 width=20 height=20 tag=kGUIUndo/>
<CMovieButton4 x=30 y=360 width=20 height=20 tag=kGUIRedo/>
<nTiled x=0 y=380 width=100 height=10 tag=kGUIEnvFollowerGraph/>
<nHover x=0 y=400 width=20 height=20 tag=kGUIModShow val=3/>
<BGraph x=340 y=390 width=436 height=277 tag=kGUILFOGraph3/>
<EnvGraph x=0 y=420 width=100 height=40 tag=kGUIEnvFollowerGraph/>
<SomethingElse x=0 y=0 width=1 height=1/>
</nPage>
</ui>)";

const char* layoutText = kLayout;

class TestPlugEd : public PlugEd {
public:
    using PlugEd::PlugEd;
    void loadUI(const char*) override {
        std::string copy = layoutText;
        buildFromText(copy.data(), copy.size());
    }
    using PlugEd::firstControl;
};

AEffEditor* makeTestEditor(Plug& effect) { return new TestPlugEd(&effect); }

// A controllable clock for the 30 Hz tick.
std::uint64_t clockMs = 0;
std::uint64_t fakeClock() { return clockMs; }

class PlugEdTest : public ::testing::Test {
protected:
    void SetUp() override {
        setPlugEditorFactory(&makeTestEditor);
        plug_ = std::make_unique<Plug>(RecordingHost::callback);
        host_.attach(plug_->getAeffect());
        host_.recordOnly({audioMasterAutomate});
        editor_ = dynamic_cast<TestPlugEd*>(plug_->getEditor());
        ASSERT_NE(editor_, nullptr);
    }
    void TearDown() override {
        plug_.reset();
        setPlugEditorFactory(nullptr);
        layoutText = kLayout;
    }

    void open() {
        editor_->open(&window_);
        tick();
    }
    // One 30 Hz tick of the editor's clock, and an idle.
    void tick() {
        clockMs += 34;
        editor_->idle();
    }
    CControl* control(int32_t tag) { return editor_->firstControl(tag); }
    float shown(int32_t tag) {
        CControl* c = control(tag);
        return c != nullptr ? c->getValue() : -99.0f;
    }
    // The automation the effect sent since the last clear, as (tag, value).
    std::vector<std::pair<int32_t, float>> sent() {
        std::vector<std::pair<int32_t, float>> out;
        for (const HostCall& c : host_.calls) out.push_back({c.index, c.opt});
        return out;
    }
    // A control of the given class and tag reports the value to the editor.
    template <typename Control>
    void report(int32_t tag, float value) {
        auto* c = new Control(CRect(0, 0, 1, 1), nullptr, tag, nullptr);
        c->setValue(value);
        editor_->valueChanged(c);
        c->forget();
    }
    void reportValue(int32_t tag, float value) {
        // A control that keeps any value as it is given (menus carry entry numbers).
        struct Plain : CControl {
            Plain(int32_t tag, float v) : CControl(CRect(0, 0, 1, 1), nullptr, tag) { value = v; }
        };
        auto* c = new Plain(tag, value);
        editor_->valueChanged(c);
        c->forget();
    }
    void typeInto(int32_t tag, const char* text) {
        auto* field = new CTextEdit(CRect(0, 0, 1, 1), nullptr, tag, text);
        editor_->valueChanged(field);
        field->forget();
    }

    win::ScopedTickSource clock_{&fakeClock};
    RecordingHost host_;
    std::unique_ptr<Plug> plug_;
    TestPlugEd* editor_ = nullptr;
    int window_ = 0;
};

// ---------------------------------------------------------------------------------------------
// Settings

TEST_F(PlugEdTest, SettingsOfABankInOrderAndAnEmptyOneForAPreset) {
    plug_->setProgram(5);
    editor_->setParameter(kGUIPanel, 1);
    reportValue(kGUIEditBoth, 1);
    cJSON* bank = cJSON_CreateObject();
    editor_->writeSettings(bank, false);
    const cJSON* settings = cJSON_GetObjectItem(bank, "settings");
    ASSERT_NE(settings, nullptr);
    std::vector<std::pair<std::string, double>> members;
    for (const cJSON* m = settings->child; m != nullptr; m = m->next)
        members.push_back({m->string, m->valuedouble});
    const std::vector<std::pair<std::string, double>> want = {
            {"editBoth", 1}, {"currentPreset", 5}, {"currentPage", 1}};
    EXPECT_EQ(members, want);
    cJSON_Delete(bank);

    cJSON* preset = cJSON_CreateObject();
    editor_->writeSettings(preset, true);
    settings = cJSON_GetObjectItem(preset, "settings");
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(cJSON_IsObject(settings));
    EXPECT_EQ(settings->child, nullptr);
    cJSON_Delete(preset);
}

TEST_F(PlugEdTest, ReadSettingsTableAndRefusals) {
    struct Case {
        const char* json;
        bool preset;
        bool editBoth;
        int program;
        int panel;
    };
    // Starting from edit-both off, program 2, panel hidden.
    const Case cases[] = {
            {R"({"settings": {"editBoth": 1, "currentPreset": 7, "currentPage": 1}})", false, true,
             7, 1},
            {R"({"SETTINGS": {"EditBoth": 2.9, "currentpreset": 0.5, "currentPage": 0.4}})", false,
             true, 0, 0},
            {R"({"settings": {"editBoth": 1, "currentPreset": 7, "currentPage": 1}})", true, false,
             2, 0},  // a preset's settings apply nothing
            {R"({"settings": {"currentPreset": 64}})", false, false, 2, 0},  // out of range
            {R"({"settings": {"currentPreset": -1}})", false, false, 2, 0},
            {R"({"settings": {"editBoth": "1", "currentPage": [1]}})", false, false, 2, 0},
            {R"({"nothing": 1})", false, false, 2, 0},
    };
    for (const Case& c : cases) {
        plug_->setProgram(2);
        reportValue(kGUIEditBoth, 0);
        editor_->setParameter(kGUIPanel, 0);
        cJSON* root = cJSON_Parse(c.json);
        ASSERT_NE(root, nullptr) << c.json;
        editor_->readSettings(root, c.preset);
        cJSON_Delete(root);
        EXPECT_EQ(editor_->isEditBoth(), c.editBoth) << c.json;
        EXPECT_EQ(plug_->getProgram(), c.program) << c.json;
        EXPECT_EQ(editor_->getPanelShown(), c.panel) << c.json;
    }
    editor_->readSettings(nullptr, false);  // nothing, no failure
}

TEST_F(PlugEdTest, StateReopensOnTheSavedProgramWithoutAWindow) {
    plug_->setProgram(5);
    editor_->setParameter(kGUIPanel, 1);
    reportValue(kGUIEditBoth, 1);
    void* data = nullptr;
    const VstInt32 size = plug_->getChunk(&data, false);
    ASSERT_GT(size, 0);
    const std::vector<char> chunk(static_cast<char*>(data), static_cast<char*>(data) + size);

    // A second instance (a host session reopened) comes back on program 5.
    auto again = std::make_unique<Plug>(RecordingHost::callback);
    auto* editor = dynamic_cast<PlugEd*>(again->getEditor());
    ASSERT_NE(editor, nullptr);
    std::vector<char> copy = chunk;
    EXPECT_GT(again->setChunk(copy.data(), static_cast<VstInt32>(copy.size()), false), 0);
    EXPECT_EQ(again->getProgram(), 5);
    EXPECT_TRUE(editor->isEditBoth());
    EXPECT_EQ(editor->getPanelShown(), 1);
}

// ---------------------------------------------------------------------------------------------
// Tables of the editor

TEST(PlugEdTables, ModDisplayTagsAndShapes) {
    const int32_t want[kNumModDisplayTags] = {2,  1,  3,  4,  6,  7,  5,  11, 12,
                                              51, 50, 52, 53, 55, 56, 54, 60, 61};
    for (int32_t i = 0; i < kNumModDisplayTags; ++i) EXPECT_EQ(kModDisplayTags[i], want[i]) << i;
    EXPECT_STREQ(kDefaultCurveShapes[2], "0,0,1,1,0.3,0.3,0.7,0.7");
}

TEST(PlugEdTables, MenuEntriesSplitAtBackslashN) {
    auto* menu = new COptionMenu(CRect(0, 0, 10, 10), nullptr, 0);
    PlugEd::splitMenuEntries("One\\nTwo\\n\\nFour\\n", menu);
    std::vector<std::string> titles;
    for (int32_t i = 0; i < menu->getNbEntries(); ++i)
        titles.push_back(menu->getEntry(i)->getTitle());
    EXPECT_EQ(titles, (std::vector<std::string>{"One", "Two", "", "Four", ""}));
    menu->removeAllEntry();
    PlugEd::splitMenuEntries(std::string(300, 'x').c_str(), menu);
    ASSERT_EQ(menu->getNbEntries(), 1);
    EXPECT_EQ(std::strlen(menu->getEntry(0)->getTitle()), 255u);
    PlugEd::splitMenuEntries(nullptr, menu);
    EXPECT_EQ(menu->getNbEntries(), 1);
    menu->forget();
}

TEST_F(PlugEdTest, TwinTagsFollowTheStoredSet) {
    struct Case {
        float set;
        int32_t tag, twin;
    };
    const Case cases[] = {
            {0, kPitchShift, kPitchShift_b},
            {0, kPitchLock, kPitchLock_b},
            {0, kDelaySynch, kDelaySynch_b},
            {0, kSpliceScalar, kSpliceScalar_b},
            {0, kFreq_b, -1},
            {0, kSync1, -1},
            {0, kBypass, -1},
            {0, kGUIControls, -1},
            {1, kFreq_b, kFreq},
            {1, kPitchLock_b, kPitchLock},
            {1, kDelaySynchTime_b, kDelaySynchTime},
            {1, kFreq, -1},
            {2, kFreq, -1},
            {2, kFreq_b, -1},
    };
    for (const Case& c : cases) {
        plug_->setParameter(kGUIControls, c.set);
        EXPECT_EQ(editor_->twinTag(c.tag), c.twin) << c.set << " " << c.tag;
    }
}

TEST_F(PlugEdTest, TypedValues) {
    struct Case {
        int32_t tag;
        const char* text;
        bool alternate;
        float plain;  // the plain value stored, NaN: nothing sent
    };
    const float none = std::nanf("");
    const Case cases[] = {
            {kFreq, "2.5k", false, 2500},
            {kFreq, "1k5", false, 1500},
            {kFreq, " 800", false, 800},
            {kDelay, "2.5K", false, 2.5f},
            {kFreq, "abc", false, none},
            {kFreq, "nan", false, none},
            {kFreq, "inf", false, none},
            {kFreq, "1e300", false, none},
            {kPitchShift, "1200", true, 100},  // cents: 100 percent
            {kPitchShift, "-600", true, -50},
            {kPitchShift, "x", true, none},
            // A decimal comma is read as the point.
            {kWetDry, "50,5", false, 50.5f},
            {kFreq, "1,5k", false, 1500},
            {kFreq, "0,8k", false, 800},
    };
    for (const Case& c : cases) {
        host_.clear();
        editor_->setParameterFromText(c.tag, c.text, c.alternate);
        if (std::isnan(c.plain)) {
            EXPECT_TRUE(host_.calls.empty()) << c.text;
            continue;
        }
        ASSERT_EQ(host_.calls.size(), 1u) << c.text;
        EXPECT_NEAR(plug_->getParameterPlain(c.tag), c.plain, std::fabs(c.plain) * 1e-3 + 1e-3)
                << c.text;
    }
}

TEST_F(PlugEdTest, TypedValueWithEditBothSetsTheTwinOfTheShownSet) {
    reportValue(kGUIEditBoth, 1);
    plug_->setParameter(kGUIControls, 1);
    host_.clear();
    editor_->setParameterFromText(kFreq_b, "1k", false);
    auto s = sent();
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0].first, kFreq_b);
    EXPECT_EQ(s[1].first, kFreq);
    host_.clear();
    editor_->setParameterFromText(kFreq, "2k", false);  // set A hidden: no twin
    ASSERT_EQ(sent().size(), 1u);
    // The cents of the shifts go to the other shift whichever set is shown.
    host_.clear();
    editor_->setParameterFromText(kPitchShift, "100", true);
    s = sent();
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[1].first, kPitchShift_b);
}

// ---------------------------------------------------------------------------------------------
// The window

TEST_F(PlugEdTest, LayoutInBothPanelStates) {
    struct Case {
        int32_t panel;
        CCoord height;
        int32_t background, main, mod;
    };
    const Case cases[] = {{1, 675, 300, 132, 355}, {0, 575, 310, 32, 255}, {1, 675, 300, 132, 355}};
    open();
    for (const Case& c : cases) {
        editor_->setParameter(kGUIPanel, static_cast<float>(c.panel));
        tick();
        ERect* r = nullptr;
        ASSERT_TRUE(editor_->getRect(&r));
        EXPECT_EQ(r->bottom, c.height) << c.panel;
        EXPECT_EQ(editor_->getFrame()->getViewSize().height(), c.height) << c.panel;
        EXPECT_EQ(editor_->getFrame()->getViewSize().width(), 776) << c.panel;
        EXPECT_EQ(control(kGUIParams)->getViewSize().height(), c.height);
        EXPECT_EQ(control(kGUIParams)->getBackground(), getCachedBitmap(c.background));
        EXPECT_EQ(control(kGUIMainSection)->getViewSize().top, c.main);
        EXPECT_EQ(control(kGUIMainSection)->getViewSize().height(), 200);
        EXPECT_EQ(control(kGUIModSection)->getViewSize().top, c.mod);
        EXPECT_FLOAT_EQ(shown(kGUIPanel), static_cast<float>(c.panel));
    }
    // Values that are not 0 or 1 count as on or off.
    editor_->setParameter(kGUIPanel, 0.4f);
    EXPECT_EQ(editor_->getPanelShown(), 1);
    editor_->setParameter(kGUIPanel, std::nanf(""));
    EXPECT_EQ(editor_->getPanelShown(), 0);
}

TEST_F(PlugEdTest, PresetBoxSlidesInThreeTicksAndTicksGateTheWork) {
    open();
    report<CKickButton>(kGUIPresetPage, 1);
    report<CKickButton>(kGUIPresetPage, 0);  // the release does nothing
    EXPECT_TRUE(editor_->isPresetBoxShown());
    EXPECT_EQ(editor_->getPresetBoxTargetY(), 25);
    std::vector<int32_t> tops;
    for (int i = 0; i < 4; ++i) {
        tick();
        tops.push_back(static_cast<int32_t>(control(kGUIPresetBox)->getViewSize().top));
    }
    EXPECT_EQ(tops, (std::vector<int32_t>{5, 15, 25, 25}));
    EXPECT_EQ(control(kGUIPresetBox)->getViewSize().left, (776 - 300) / 2);
    EXPECT_EQ(control(kGUIPresetBox)->getViewSize().width(), 300);

    // Idle calls within one tick do no animation work.
    report<CKickButton>(kGUIPresetPage, 1);
    clockMs += 34;
    editor_->idle();
    EXPECT_EQ(editor_->getPresetBoxY(), 15);
    editor_->idle();
    editor_->idle();
    EXPECT_EQ(editor_->getPresetBoxY(), 15);
    tick();
    tick();
    EXPECT_EQ(editor_->getPresetBoxY(), -5);
    tick();
    EXPECT_EQ(editor_->getPresetBoxY(), -5);
}

TEST_F(PlugEdTest, FlagsShowAfterACloseAndReopen) {
    open();
    report<CKickButton>(kGUISetup, 1);
    report<CKickButton>(kGUISetup, 0);
    reportValue(kGUIEditBoth, 1);
    EXPECT_TRUE(editor_->isSetupShown());
    editor_->close();
    open();
    EXPECT_FLOAT_EQ(shown(kGUISetup), 1.0f);
    EXPECT_FLOAT_EQ(shown(kGUIEditBoth), 1.0f);
}

TEST_F(PlugEdTest, EchoShowsPlainValuesOfMenusAndSwitches) {
    open();
    struct Case {
        int32_t tag;
        float value;
        int32_t watched;
        float want;
    };
    const Case cases[] = {
            {kFXMixPoint, 0.5f, kFXMixPoint, 1},  // "Filter"
            {kFXMixPoint, 0.0f, kFXMixPoint, 0},
            {kPitchLock, 0.7f, kPitchLock, 0},  // a switch is on only at 1
            {kPitchLock, 1.0f, kPitchLock, 1},
            {kMode, 4.0f / 9, kMode, 4},
            {kMode, 4.0f / 9, kGUIShowSpliceScalar1, 1},  // an "Async" mode
            {kMode, 3.0f / 9, kGUIShowSpliceScalar1, 0},
            {kMode, 8.0f / 9, kGUIShowSpliceScalar1, 0},
            {kFreq, 0.25f, kFreq, 0.25f},            // continuous values as they are
            {kPitchShift, 0.5f, kPitchShift, 0.5f},  // a taper of many steps is a knob
            {kPitchShift, 0.75f, kPitchShift, 0.75f},
            {kSync2, 0.3f, kSync2, 5},  // a menu of steps shows its entry
            {kStereoMode, 2.0f / 3, kGUIStereoMode, 2},
    };
    for (const Case& c : cases) {
        plug_->setParameterAutomated(c.tag, c.value);
        EXPECT_FLOAT_EQ(shown(c.watched), c.want) << c.tag << " " << c.value;
    }
}

TEST_F(PlugEdTest, SyncMenuShowsFreeOrTheEntry) {
    open();
    plug_->setParameterAutomated(kSync1, 0.6f);  // plain 6: entry 8 ("1/4")
    EXPECT_FLOAT_EQ(shown(kSync1), 8);
    plug_->setParameterAutomated(kSynchFree1, 1.0f);
    EXPECT_FLOAT_EQ(shown(kSync1), 0);
    plug_->setParameterAutomated(kSync1, 0.3f);
    EXPECT_FLOAT_EQ(shown(kSync1), 0);
    plug_->setParameterAutomated(kSynchFree1, 0.0f);
    EXPECT_FLOAT_EQ(shown(kSync1), 5);
}

TEST_F(PlugEdTest, StereoModeForcesSetAOnTheControls) {
    open();
    plug_->setParameterAutomated(kStereoMode, 1.0f / 3);
    reportValue(kGUIControls, 1);
    EXPECT_FLOAT_EQ(shown(kGUIControls), 1);
    plug_->setParameterAutomated(kStereoMode, 0.0f);
    EXPECT_FLOAT_EQ(shown(kGUIControls), 0);
    EXPECT_FLOAT_EQ(plug_->getParameter(kGUIControls), 1);  // the stored set stays
}

TEST_F(PlugEdTest, ValuesFromAnotherThreadReachTheControlsAtTheNextIdle) {
    open();
    std::thread host([this] {
        plug_->setParameter(kFreq, 0.125f);
        editor_->refreshFromEffect(3);
        editor_->applyPreferences();
    });
    host.join();
    EXPECT_NE(shown(kFreq), 0.125f);
    editor_->idle();
    EXPECT_FLOAT_EQ(shown(kFreq), 0.125f);
}

TEST_F(PlugEdTest, WheelIncrementsFromThePreference) {
    open();
    struct Case {
        int32_t preference;
        float knob, slider;
    };
    const Case cases[] = {{0, 4.0f, 0.04f}, {1, 1.0f, 0.01f}, {2, 0.1f, 0.001f}};
    for (const Case& c : cases) {
        setPreference("MouseWheel Sensitivity", getPreferences(), c.preference);
        plug_->preferencesChanged();
        EXPECT_FLOAT_EQ(control(kFreq)->getWheelInc(), c.knob) << c.preference;
        EXPECT_FLOAT_EQ(control(kWetDry)->getWheelInc(), c.slider) << c.preference;
    }
    setPreference("MouseWheel Sensitivity", getPreferences(), 0);
}

TEST_F(PlugEdTest, ShapesGiveTheCurveEditorItsCurve) {
    open();
    BezierCurve saw;
    saw.fromText("0,0,1,1,0.3,0.3,0.7,0.7");
    reportValue(kGUILFOShape1, 2);
    EXPECT_EQ(plug_->getLfoCurve(0)->toText(), saw.toText());
    EXPECT_FLOAT_EQ(plug_->getParameter(kGUILFOShape1), 2);
    const ProgramExtras* x = plug_->getProgramExtras(plug_->getProgram());
    EXPECT_EQ(x->getCurveText(0), saw.toText());
    // "Custom" and values outside the menu leave the curve.
    for (float shape : {8.0f, 9.0f, -1.0f, std::nanf("")}) {
        reportValue(kGUILFOShape1, shape);
        EXPECT_EQ(plug_->getLfoCurve(0)->toText(), saw.toText()) << shape;
    }
    // A random shape is a new curve.
    reportValue(kGUILFOShape1, 5);
    EXPECT_NE(plug_->getLfoCurve(0)->toText(), saw.toText());
    // A layout graph whose tag names no curve is not built (the one on kGUIPresetBox).
    EXPECT_EQ(dynamic_cast<BezierGraph*>(control(kGUIPresetBox)), nullptr);
}

TEST_F(PlugEdTest, CurveEditsMarkTheShapeCustom) {
    open();
    reportValue(kGUILFOShape2, 1);
    auto* graph = dynamic_cast<BezierGraph*>(control(kGUILFOGraph2));
    ASSERT_NE(graph, nullptr);
    // Drag the middle point of the triangle (218, 1) down.
    editor_->getFrame()->dispatchMouseDown(CPoint(340 + 218, 390 + 1), kLButton);
    editor_->getFrame()->dispatchMouseMoved(CPoint(340 + 218, 390 + 100), kLButton);
    editor_->getFrame()->dispatchMouseUp(CPoint(340 + 218, 390 + 100), 0);
    EXPECT_FLOAT_EQ(plug_->getParameter(kGUILFOShape2), 8);
    const ProgramExtras* x = plug_->getProgramExtras(plug_->getProgram());
    EXPECT_EQ(x->getCurveText(1), plug_->getLfoCurve(1)->toText());
    EXPECT_EQ(plug_->getLfoCurve(1)->segments[0].end.y, 100.0f);
}

TEST_F(PlugEdTest, EveryProductElementKind) {
    layoutText = kProductKinds;
    open();
    struct Case {
        int32_t tag;
        const char* kind;
        CRect rect;
    };
    const Case cases[] = {
            {kFreq, "CEQKnob", CRect(0, 0, 45, 45)},
            {kQ, "CEQKnob", CRect(50, 0, 95, 45)},
            {kPitchShift, "CEQText", CRect(0, 50, 40, 62)},
            {kDelay, "CEQText", CRect(0, 70, 40, 82)},
            {kGUIControls, "nPageSelect", CRect(300, 0, 320, 20)},
            {kWetDry, "CEQHSlider", CRect(0, 200, 100, 210)},
            {kMode, "SOptionMenu", CRect(0, 220, 60, 232)},
            {kFiltType, "SOptionMenuHover", CRect(0, 240, 60, 252)},
            {kGUIFlat, "nHoverButton", CRect(0, 260, 20, 280)},
            {kGUIPresetMenu, "CPresetMenu", CRect(0, 280, 100, 292)},
            {kTopology, "nMenu", CRect(0, 300, 60, 312)},
            {kDelaySynchTime, "dMenu", CRect(0, 320, 60, 332)},
            {kGUIUndo, "CMovieButton3", CRect(0, 360, 20, 380)},
            {kGUIRedo, "CMovieButton4", CRect(30, 360, 50, 380)},
            // The element gives the curve's box; the view reaches its handle margin beyond it.
            {kGUILFOGraph3, "BezierGraph", CRect(334, 384, 782, 673)},
    };
    for (const Case& c : cases) {
        CControl* v = control(c.tag);
        ASSERT_NE(v, nullptr) << c.kind;
        EXPECT_TRUE(v->isTypeOf(c.kind)) << c.kind;
        EXPECT_EQ(v->getViewSize(), c.rect) << c.kind;
        EXPECT_EQ(v->getListener(), editor_) << c.kind;
    }
    EXPECT_EQ(dynamic_cast<BezierGraph*>(control(kGUILFOGraph3))->getCurveBox(),
              CRect(340, 390, 776, 667));
    EXPECT_TRUE(dynamic_cast<CEQKnob*>(control(kQ))->isDisabled());
    EXPECT_FALSE(dynamic_cast<CEQKnob*>(control(kFreq))->isDisabled());
    EXPECT_TRUE(dynamic_cast<CEQText*>(control(kDelay))->getNoteMode());
    EXPECT_EQ(dynamic_cast<nPageSelect*>(control(kGUIControls))->getSelectValue(), 1);
    auto* strip = dynamic_cast<SOptionMenu*>(control(kMode));
    EXPECT_EQ(strip->getAltTag(), kMode_b);
    EXPECT_EQ(strip->getNbEntries(), 3);
    EXPECT_EQ(dynamic_cast<SOptionMenu*>(control(kFiltType))->getAltTag(), 0);  // unknown: none
    EXPECT_EQ(dynamic_cast<nMenu*>(control(kTopology))->getNbEntries(), 4);
    EXPECT_TRUE(dynamic_cast<dMenu*>(control(kDelaySynchTime))->isTypable());
    auto* centred = dynamic_cast<dMenu*>(control(kSync1));
    ASSERT_NE(centred, nullptr);
    EXPECT_TRUE(centred->isCentered());
    EXPECT_EQ(centred->getNbEntries(), 3);
    // The pages: the root first in the registry, a group and a draggable page of their numbers.
    EXPECT_EQ(editor_->getControlTag(0), kGUIParams);
    EXPECT_EQ(editor_->getPanelShown(), 0);  // a new editor starts with the panel hidden
    EXPECT_EQ(editor_->getFrame()->getViewSize().height(), 575);
    auto* root = dynamic_cast<iControlWrapper*>(editor_->getControl(0));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->control->getViewRect()->height(), 575);
    int pages = 0;
    for (int32_t i = 0; i < editor_->getControlCount(); ++i)
        if (auto* w = dynamic_cast<iControlWrapper*>(editor_->getControl(i)))
            pages += dynamic_cast<nPage*>(w->control) != nullptr;
    EXPECT_EQ(pages, 3);
    // The envelope plot is the first control of its tag that is one: the tiled strip before it
    // is not marked.
    EXPECT_TRUE(control(kGUIEnvFollowerGraph)->isTypeOf("nTiled"));
    // The preset menu was found and shows the program's name with no entry chosen.
    EXPECT_FLOAT_EQ(control(kGUIPresetMenu)->getValue(), -1.0f);
#ifdef QUAVORINE_EDITOR_PNG_DIR
    std::filesystem::create_directories(QUAVORINE_EDITOR_PNG_DIR);
    EXPECT_TRUE(editor_->getFrame()->writePng(std::string(QUAVORINE_EDITOR_PNG_DIR) +
                                              "/plug_ed_kinds.png"));
#endif
}

// A delay menu's "nametag" through the product's element factory: only a tag the name table
// knows gives a name field; an unknown or absent name gives none, so the right button opens
// the pop-up like the left and nothing is ever typed into tag 0, the bypass.
TEST_F(PlugEdTest, ADelayMenuWithoutAKnownNameTagHasNoNameField) {
    layoutText = R"(<ui>
<nPage x=0 y=0 width=776 height=675 tag=kGUIParams pagenumber=0>
<dMenu x=0 y=100 width=60 height=12 tag=kDelaySynchTime nametag=kGUIEditDelay1 text="1/2\n1/4"/>
<dMenu x=0 y=120 width=60 height=12 tag=kDelaySynchTime_b nametag=kNoSuchTag text="1/2\n1/4"/>
<dMenuC x=0 y=140 width=60 height=12 tag=kSync1 text="Free\n-\n16"/>
</nPage>
</ui>)";
    ScriptedPopupMenu popup;
    ScriptedTextEdit typing;
    ScriptedFileSelector files;
    ScopedProviders providers(&popup, &typing, &files);
    open();
    struct Case {
        int32_t tag;
        CPoint where;
        bool typable;
    };
    for (const Case& c :
         {Case{kDelaySynchTime, CPoint(30, 106), true},
          Case{kDelaySynchTime_b, CPoint(30, 126), false}, Case{kSync1, CPoint(30, 146), false}}) {
        auto* menu = dynamic_cast<dMenu*>(control(c.tag));
        ASSERT_NE(menu, nullptr) << c.tag;
        EXPECT_EQ(menu->isTypable(), c.typable) << c.tag;
        const size_t opened = typing.openedWith.size();
        const size_t shown = popup.shown.size();
        typing.type("1/8");
        host_.clear();
        CFrame& frame = *editor_->getFrame();
        frame.dispatchMouseMoved(c.where, 0);
        synthetic::click(frame, c.where, kRButton);
        tick();
        EXPECT_EQ(typing.openedWith.size(), opened + (c.typable ? 1 : 0)) << c.tag;
        EXPECT_EQ(popup.shown.size(), shown + (c.typable ? 0 : 1)) << c.tag;
        for (const auto& [tag, value] : sent()) EXPECT_NE(tag, kBypass) << c.tag;
        typing.answers.clear();
    }
    EXPECT_FLOAT_EQ(plug_->getParameter(kBypass), 0.0f);
    EXPECT_FLOAT_EQ(plug_->getParameter(kDelaySynchTime), 6.0f / 14.0f);  // 1/8 typed
}

TEST_F(PlugEdTest, PreferencesReachTheControls) {
    layoutText = kProductKinds;
    open();
    struct Case {
        int32_t hide, sticky, pitch;
    };
    for (const Case& c : {Case{0, 0, 0}, Case{1, 1, 1}}) {
        setPreference("Hide Mouse", getPreferences(), c.hide);
        setPreference("Sticky Hover", getPreferences(), c.sticky);
        setPreference("Pitch values in", getPreferences(), c.pitch);
        plug_->preferencesChanged();
        EXPECT_EQ(dynamic_cast<CEQKnob*>(control(kFreq))->hideMouse, c.hide != 0);
        auto* hover = dynamic_cast<nHover*>(editor_->getControl(
                editor_->findNextControl(kGUIModShow, editor_->findNextControl(kGUIModShow, -1))));
        ASSERT_NE(hover, nullptr);
        EXPECT_EQ(hover->isSticky(), c.sticky != 0);
        // "Cents" (0) shows the shifts in cents: the alternate display.
        EXPECT_EQ(dynamic_cast<CEQText*>(control(kPitchShift))->getAltDisplay(), c.pitch == 0);
        EXPECT_EQ(dynamic_cast<CEQText*>(control(kPitchShift_b))->getAltDisplay(), c.pitch == 0);
        EXPECT_FALSE(dynamic_cast<CEQText*>(control(kDelay))->getAltDisplay());
    }
    for (const char* name : {"Hide Mouse", "Sticky Hover", "Pitch values in"})
        setPreference(name, getPreferences(), 0);
}

// The effect's modulation display values as the signal side writes them.
class DisplayPlug : public Plug {
public:
    using Plug::Plug;
    float getModDisplayValue(int i) override { return i == 4 ? 0.75f : (i == 13 ? 0.25f : 0.0f); }
    float getLfoDisplayPosition(int lfo) override { return lfo == 2 ? 0.5f : 0.0f; }
};

TEST_F(PlugEdTest, TickFeedsTheModulationRingsAndPlayHeads) {
    layoutText = kProductKinds;
    plug_ = std::make_unique<DisplayPlug>(RecordingHost::callback);
    editor_ = dynamic_cast<TestPlugEd*>(plug_->getEditor());
    ASSERT_NE(editor_, nullptr);
    open();
    tick();
    EXPECT_FLOAT_EQ(dynamic_cast<CEQKnob*>(control(kFreq))->getModulationValue(), 0.75f);
    EXPECT_FLOAT_EQ(dynamic_cast<CEQKnob*>(control(kQ))->getModulationValue(), 0.0f);
    EXPECT_FLOAT_EQ(dynamic_cast<BezierGraph*>(control(kGUILFOGraph3))->getPlayPosition(), 0.5f);
}

// ---------------------------------------------------------------------------------------------
// The handler

TEST_F(PlugEdTest, MenuEntriesBecomeNormalisedValues) {
    struct Case {
        int32_t tag;
        float entry, sent;
    };
    const Case cases[] = {
            {kMode, 3, 3.0f / 9},       {kMode_b, 9, 1},
            {kDelayMode, 2, 1},         {kFiltType_b, 4, 0.5f},
            {kTrip2, 1, 0.5f},          {kEnvSource, 2, 1},
            {kDelaySynch, 1, 1},        {kDelaySynchTime, 7, 0.5f},
            {kSpliceScalar_b, 3, 0.6f}, {kPolarity3, 1, 0.5f},
            {kRetriggerType1, 3, 0.5f}, {kTopology, 2, 2.0f / 3},
            {kFXMixPoint, 1, 0.5f},     {kGainPoint, 3, 0.75f},
            {kSequenceRate, 6, 1},      {kSequenceRateDot, 2, 1},
            {kFreq, 0.3f, 0.3f},  // not a menu: as it is
    };
    for (const Case& c : cases) {
        host_.clear();
        reportValue(c.tag, c.entry);
        const auto s = sent();
        ASSERT_FALSE(s.empty()) << c.tag;
        EXPECT_EQ(s.back().first, c.tag);
        EXPECT_FLOAT_EQ(s.back().second, c.sent) << c.tag;
    }
}

TEST_F(PlugEdTest, SyncMenuEntries) {
    open();
    host_.clear();
    reportValue(kSync1, 8);  // "1/4": free off, then 0.6
    auto s = sent();
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0], (std::pair<int32_t, float>{kSynchFree1, 0.0f}));
    EXPECT_EQ(s[1].first, kSync1);
    EXPECT_FLOAT_EQ(s[1].second, 0.6f);
    EXPECT_FLOAT_EQ(shown(kSync1), 8);
    host_.clear();
    reportValue(kSync1, 0);  // "Free": only the toggle
    s = sent();
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0], (std::pair<int32_t, float>{kSynchFree1, 1.0f}));
    EXPECT_FLOAT_EQ(plug_->getParameter(kSync1), 0.6f);
}

TEST_F(PlugEdTest, TypedDelayTexts) {
    struct Case {
        const char* text;
        int entry;  // -1: nothing sent
    };
    const Case cases[] = {
            {"1/4", 3},  {"1/8t", 7}, {"1/128", 13}, {"1/0", 0},  {"1/", -1},
            {"1/t", -1}, {"", -1},    {"1/2", 0},    {"1/4.", 2}, {"1/32t", 13},
            {"1/6", 3},  {"1/1", 0},  {"3/4", -1},   {"x", -1},   {"1/99999999999999999999", -1}};
    for (const Case& c : cases) {
        host_.clear();
        typeInto(kGUIEditDelay2, c.text);
        const auto s = sent();
        if (c.entry < 0) {
            EXPECT_TRUE(s.empty()) << c.text;
            continue;
        }
        ASSERT_EQ(s.size(), 1u) << c.text;
        EXPECT_EQ(s[0].first, kDelaySynchTime_b);
        EXPECT_FLOAT_EQ(s[0].second, c.entry / 14.0f) << c.text;
    }
    // Another control class on the tag does nothing.
    host_.clear();
    reportValue(kGUIEditDelay1, 1);
    EXPECT_TRUE(sent().empty());
}

TEST_F(PlugEdTest, TypedSyncTexts) {
    struct Case {
        const char* text;
        float sync, trip;  // sync NaN: nothing sent
    };
    const float none = std::nanf("");
    const Case cases[] = {{"1/4t", 0.6f, 1.0f}, {"2", 0.3f, 0.0f},         {"1/0", 0.0f, 0.0f},
                          {"16", 0.0f, 0.0f},   {"1/64", 1.0f, 0.0f},      {"3/4", 0.5f, 0.0f},
                          {"1.", 0.4f, 0.5f},   {"0", 1.0f, 0.0f},         {"0/0", none, 0},
                          {"1/", none, 0},      {"/4", none, 0},           {"", none, 0},
                          {"abc", none, 0},     {"99999999999/4", none, 0}};
    for (const Case& c : cases) {
        host_.clear();
        typeInto(kGUIEditSync3, c.text);
        const auto s = sent();
        if (std::isnan(c.sync)) {
            EXPECT_TRUE(s.empty()) << c.text;
            continue;
        }
        ASSERT_EQ(s.size(), 3u) << c.text;
        EXPECT_EQ(s[0], (std::pair<int32_t, float>{kSynchFree3, 0.0f})) << c.text;
        EXPECT_EQ(s[1].first, kSync3);
        EXPECT_FLOAT_EQ(s[1].second, c.sync) << c.text;
        EXPECT_EQ(s[2].first, kTrip3);
        EXPECT_FLOAT_EQ(s[2].second, c.trip) << c.text;
    }
}

TEST_F(PlugEdTest, EditBothSendsTheTwinFirst) {
    reportValue(kGUIEditBoth, 1);
    plug_->setParameter(kGUIControls, 0);
    host_.clear();
    reportValue(kFreq, 0.4f);
    auto s = sent();
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0].first, kFreq_b);
    EXPECT_EQ(s[1].first, kFreq);
    host_.clear();
    reportValue(kMode, 3);
    s = sent();
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0], (std::pair<int32_t, float>{kMode_b, 3.0f / 9}));
    EXPECT_EQ(s[1], (std::pair<int32_t, float>{kMode, 3.0f / 9}));
    host_.clear();
    reportValue(kFreq_b, 0.4f);  // a control of the hidden set mirrors nothing
    EXPECT_EQ(sent().size(), 1u);
}

TEST_F(PlugEdTest, EditBothGesturesCoverTheTwin) {
    reportValue(kGUIEditBoth, 1);
    plug_->setParameter(kGUIControls, 0);
    host_.recordOnly({audioMasterBeginEdit, audioMasterEndEdit});
    host_.clear();
    editor_->beginEdit(kFreq);
    editor_->endEdit(kFreq);
    std::vector<std::pair<VstInt32, VstInt32>> calls;
    for (const HostCall& c : host_.calls) calls.push_back({c.opcode, c.index});
    const std::vector<std::pair<VstInt32, VstInt32>> want = {{audioMasterBeginEdit, kFreq_b},
                                                             {audioMasterBeginEdit, kFreq},
                                                             {audioMasterEndEdit, kFreq},
                                                             {audioMasterEndEdit, kFreq_b}};
    EXPECT_EQ(calls, want);
}

TEST_F(PlugEdTest, AKnobDraggedWithEditBothMovesBothSetsInOneGesture) {
    layoutText = kProductKinds;
    open();
    reportValue(kGUIEditBoth, 1);
    plug_->setParameter(kGUIControls, 0);
    host_.recordOnly({audioMasterBeginEdit, audioMasterEndEdit, audioMasterAutomate});
    host_.clear();
    // The kFreq knob at (0, 0, 45, 45), at its top value: dragged down from its centre.
    CFrame& frame = *editor_->getFrame();
    frame.dispatchMouseDown(CPoint(22, 22), kLButton);
    frame.dispatchMouseMoved(CPoint(22, 42), kLButton);
    frame.dispatchMouseUp(CPoint(22, 42), 0);
    ASSERT_GE(host_.calls.size(), 6u);
    EXPECT_EQ(host_.calls[0], (HostCall{audioMasterBeginEdit, kFreq_b, 0, 0}));
    EXPECT_EQ(host_.calls[1], (HostCall{audioMasterBeginEdit, kFreq, 0, 0}));
    const size_t n = host_.calls.size();
    EXPECT_EQ(host_.calls[n - 2], (HostCall{audioMasterEndEdit, kFreq, 0, 0}));
    EXPECT_EQ(host_.calls[n - 1], (HostCall{audioMasterEndEdit, kFreq_b, 0, 0}));
    EXPECT_FLOAT_EQ(plug_->getParameter(kFreq_b), plug_->getParameter(kFreq));
}

TEST_F(PlugEdTest, FlatResetsTheShownSetOnly) {
    open();
    // Set B shown, its lock and delay sync on; set A moved away from flat.
    reportValue(kGUIControls, 1);
    plug_->setParameterAutomated(kPitchLock_b, 1);
    plug_->setParameterAutomated(kDelaySynch_b, 1);
    plug_->setParameterAutomated(kFreq, 0.2f);
    host_.clear();
    report<CKickButton>(kGUIFlat, 1);
    report<CKickButton>(kGUIFlat, 0);
    std::vector<int32_t> tags;
    for (const auto& [tag, value] : sent()) tags.push_back(tag);
    // The delay sync's hand-over tells the host of kDelay_b as the switch goes off.
    std::vector<int32_t> want = {kPitchLock_b, kDelay_b, kDelaySynch_b};
    for (int32_t t = kPitchShift_b; t < kPitchLock_b; ++t) want.push_back(t);
    want.push_back(kSpliceScalar_b);
    EXPECT_EQ(tags, want);
    // Every value as flat gives it: the hand-over of the delay sync did not rewrite kDelay_b.
    EXPECT_FLOAT_EQ(plug_->getParameter(kDelay_b), 0.0f);
    EXPECT_FLOAT_EQ(plug_->getParameter(kPitchShift_b), 0.5f);
    EXPECT_FLOAT_EQ(plug_->getParameter(kFreq_b), 1.0f);
    EXPECT_FLOAT_EQ(plug_->getParameter(kMod49_b), 0.5f);
    EXPECT_FLOAT_EQ(plug_->getParameter(kFreq), 0.2f);  // set A untouched
}

TEST_F(PlugEdTest, CopyBetweenTheSetsInBothDirections) {
    for (bool toSecond : {true, false}) {
        const int32_t from = toSecond ? 0 : 49;
        const int32_t to = toSecond ? 49 : 0;
        const int32_t syncFrom = toSecond ? kDelaySynch : kDelaySynch_b;
        const int32_t syncTo = toSecond ? kDelaySynch_b : kDelaySynch;
        // Source: an off-semitone shift, lock off, delay sync off with a delay; target: lock and
        // delay sync on.
        plug_->setParameterAutomated(from + kPitchLock, 0);
        plug_->setParameterAutomated(from + kPitchShift, 0.53f);
        plug_->setParameterAutomated(syncFrom, 0);
        plug_->setParameterAutomated(from + kDelay, 0.3f);
        plug_->setParameterAutomated(syncFrom + 1, 5.0f / 14);
        plug_->setParameterAutomated(to + kPitchLock, 1);
        plug_->setParameterAutomated(syncTo, 1);
        report<CKickButton>(toSecond ? kGUICopyToSecond : kGUICopyToFirst, 1);
        report<CKickButton>(toSecond ? kGUICopyToSecond : kGUICopyToFirst, 0);
        for (int32_t i = kPitchShift; i <= kPitchLock; ++i)
            EXPECT_FLOAT_EQ(plug_->getParameter(to + i), plug_->getParameter(from + i))
                    << toSecond << " " << i;
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(plug_->getParameter(syncTo + i), plug_->getParameter(syncFrom + i))
                    << toSecond << " " << i;
    }
}

TEST_F(PlugEdTest, UndoOncePerKickAndSetupTogglesOnce) {
    open();
    plug_->beginEdit(kFreq);
    plug_->setParameterAutomated(kFreq, 0.1f);
    plug_->endEdit(kFreq);
    plug_->beginEdit(kFreq);
    plug_->setParameterAutomated(kFreq, 0.2f);
    plug_->endEdit(kFreq);
    report<CKickButton>(kGUIUndo, 1);
    report<CKickButton>(kGUIUndo, 0);
    EXPECT_FLOAT_EQ(plug_->getParameter(kFreq), 0.1f);
    report<CKickButton>(kGUIRedo, 1);
    report<CKickButton>(kGUIRedo, 0);
    EXPECT_FLOAT_EQ(plug_->getParameter(kFreq), 0.2f);

    report<CKickButton>(kGUISetup, 1);
    report<CKickButton>(kGUISetup, 0);
    EXPECT_TRUE(editor_->isSetupShown());
    EXPECT_FLOAT_EQ(shown(kGUISetup), 1);
    // Another sender sets the page from its value.
    reportValue(kGUISetup, 0);
    EXPECT_FALSE(editor_->isSetupShown());
    reportValue(kGUISetup, 0);
    EXPECT_FALSE(editor_->isSetupShown());
}

TEST_F(PlugEdTest, ProgramSteppingStopsAtTheEnds) {
    plug_->setProgram(0);
    report<CKickButton>(kGUIPresetPrev, 1);
    EXPECT_EQ(plug_->getProgram(), 0);
    report<CKickButton>(kGUIPresetNext, 1);
    report<CKickButton>(kGUIPresetNext, 0);
    EXPECT_EQ(plug_->getProgram(), 1);
    plug_->setProgram(63);
    report<CKickButton>(kGUIPresetNext, 1);
    EXPECT_EQ(plug_->getProgram(), 63);
}

TEST_F(PlugEdTest, NegativeTagsAreIgnored) {
    host_.clear();
    reportValue(-1, 1);
    reportValue(-500, 1);
    EXPECT_TRUE(sent().empty());
}

TEST_F(PlugEdTest, StereoModeMenuAndRename) {
    host_.clear();
    reportValue(kGUIStereoMode, 3);
    ASSERT_FALSE(sent().empty());
    EXPECT_EQ(sent().back(), (std::pair<int32_t, float>{kStereoMode, 1.0f}));
    typeInto(kGUIPresetName, "A new name that is far too long");
    char name[64] = {};
    plug_->getProgramName(name);
    EXPECT_STREQ(name, "A new name that is far ");
}

}  // namespace

namespace {

// The product's own layout ("ui") in both panel states, with its curve editors on the effect's
// curves.
TEST(PlugEdProductLayout, OpensAndLaysOutInBothPanelStates) {
    setPlugEditorFactory(&makePlugEditor);
    auto plug = std::make_unique<Plug>(RecordingHost::callback);
    auto* editor = dynamic_cast<PlugEd*>(plug->getEditor());
    ASSERT_NE(editor, nullptr);
    int window = 0;
    editor->open(&window);
    ASSERT_NE(editor->getFrame(), nullptr);
    EXPECT_GT(editor->getControlCount(), 100);
    auto rectOf = [&](int32_t tag) {
        CControl* c = editor->getControl(editor->findNextControl(tag, -1));
        auto* w = dynamic_cast<iControlWrapper*>(c);
        return w != nullptr ? *w->control->getViewRect() : c->getViewSize();
    };
    struct Case {
        int32_t panel;
        CCoord height, main, mod;
    };
    for (const Case& c : {Case{0, 575, 32, 255}, Case{1, 675, 132, 355}, Case{0, 575, 32, 255}}) {
        editor->setParameter(kGUIPanel, static_cast<float>(c.panel));
        clockMs += 34;
        editor->idle();
        EXPECT_EQ(editor->getFrame()->getViewSize().height(), c.height);
        EXPECT_EQ(rectOf(kGUIMainSection).top, c.main) << c.panel;
        EXPECT_EQ(rectOf(kGUIModSection).top, c.mod) << c.panel;
        EXPECT_EQ(rectOf(kGUIMainSection).height(), 223);
    }
    for (int32_t lfo = 0; lfo < kNumLfos; ++lfo) {
        auto* graph = dynamic_cast<BezierGraph*>(
                editor->getControl(editor->findNextControl(kGUILFOGraph1 + lfo, -1)));
        ASSERT_NE(graph, nullptr) << lfo;
        EXPECT_EQ(graph->getCurve(), plug->getLfoCurve(lfo));
    }
    EXPECT_NE(dynamic_cast<EnvPlot*>(
                      editor->getControl(editor->findNextControl(kGUIEnvFollowerGraph, -1))),
              nullptr);
    // The preset box is centred in the window, slid out.
    EXPECT_EQ(rectOf(kGUIPresetBox).left, (776 - 325) / 2);
    EXPECT_EQ(rectOf(kGUIPresetBox).top, -5);
    editor->close();
    plug.reset();
    setPlugEditorFactory(nullptr);
}

}  // namespace
