#include "dsp/Plug.h"

#include <cJSON.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/InstanceTimer.h"
#include "core/ZipChunk.h"
#include "platform/vst/AEffEditor.h"
#include "core/PreferenceStore.h"
#include "platform/win/Registry.h"
#include "support/ConfigHome.h"
#include "support/RecordingHost.h"

namespace fs = std::filesystem;

namespace {

const auto* const configHome = ::testing::AddGlobalTestEnvironment(new ConfigHome("plug"));

void setDataPath(const fs::path& folder) {
    win::HKEY key = nullptr;
    ASSERT_EQ(0, win::RegCreateKeyEx(win::HKEY_CURRENT_USER, kPreferenceKeyPath,
                                     win::KEY_ALL_ACCESS, &key));
    const std::string text = folder.string();
    ASSERT_EQ(0, win::RegSetValueEx(key, "Path", win::REG_SZ,
                                    reinterpret_cast<const win::BYTE*>(text.c_str()),
                                    static_cast<win::DWORD>(text.size() + 1)));
    win::RegCloseKey(key);
}

// Exposes what the signal side writes.
class TestPlug : public Plug {
public:
    using Plug::Plug;
    void setSyncedDelayTime(int set, float seconds) {
        syncedDelayTimes_[static_cast<std::size_t>(set)].store(seconds);
    }
    void clearRetriggers() {
        for (auto& r : retriggerRequests_) r.store(false);
    }
};

// A product editor that keeps "settings" the way the real one does and records the calls.
class FakeEditor : public AEffEditor, public EffectEditorInterface {
public:
    explicit FakeEditor(Plug& plug) : AEffEditor(&plug), plug(plug) {}
    void setParameter(VstInt32 index, float value) override { echoes.push_back({index, value}); }
    void writeSettings(cJSON* root, bool preset) override {
        cJSON* settings = cJSON_CreateObject();
        if (!preset) {
            cJSON_AddItemToObject(settings, "editBoth", cJSON_CreateNumber(editBoth));
            cJSON_AddItemToObject(settings, "currentPreset", cJSON_CreateNumber(plug.getProgram()));
            cJSON_AddItemToObject(settings, "currentPage", cJSON_CreateNumber(page));
        }
        cJSON_AddItemToObject(root, "settings", settings);
    }
    void readSettings(const cJSON* root, bool preset) override {
        ++reads;
        if (!root || preset) return;
        const cJSON* settings = cJSON_GetObjectItem(root, "settings");
        // As the editor does: a member of the wrong kind leaves what it sets as it was.
        if (const cJSON* n = cJSON_GetObjectItem(settings, "currentPreset"); cJSON_IsNumber(n))
            if (n->valueint >= 0 && n->valueint < kNumPrograms) plug.setCurrentProgram(n->valueint);
        if (const cJSON* n = cJSON_GetObjectItem(settings, "currentPage"); cJSON_IsNumber(n))
            page = n->valueint;
    }
    void applyPreferences() override { ++preferenceCalls; }
    void refreshFromEffect(int program) override { refreshes.push_back(program); }

    Plug& plug;
    int editBoth = 0;
    int page = 1;
    int reads = 0;
    int preferenceCalls = 0;
    std::vector<int> refreshes;
    std::vector<std::pair<int, float>> echoes;
};

class PlugTest : public ::testing::Test {
protected:
    void SetUp() override {
        dataFolder_ =
                ConfigHome::root / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::create_directories(dataFolder_);
        setDataPath(dataFolder_);
    }
    void TearDown() override { setPlugEditorFactory(nullptr); }

    std::unique_ptr<TestPlug> make() {
        auto plug = std::make_unique<TestPlug>(RecordingHost::callback);
        host_.attach(plug->getAeffect());
        return plug;
    }

    static void withEditor() {
        setPlugEditorFactory([](Plug& p) -> AEffEditor* { return new FakeEditor(p); });
    }

    fs::path dataFolder_;
    RecordingHost host_;
};

float plainOf(Plug& p, int index) { return p.normalizedToPlain(index, p.getParameter(index)); }

std::vector<uint8_t> chunkOf(Plug& p, bool preset = false) {
    void* data = nullptr;
    const VstInt32 size = p.getChunk(&data, preset);
    const auto* bytes = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(bytes, bytes + size);
}

std::string textOf(const std::vector<uint8_t>& chunk) {
    const std::optional<std::string> text = decodeChunk(chunk.data(), chunk.size());
    return text ? *text : std::string();
}

VstInt32 load(Plug& p, std::vector<uint8_t> bytes, bool preset = false) {
    return p.setChunk(bytes.data(), static_cast<VstInt32>(bytes.size()), preset);
}

VstInt32 loadText(Plug& p, const std::string& text, bool preset = false) {
    std::vector<uint8_t> bytes(text.begin(), text.end());
    bytes.push_back(0);
    return load(p, bytes, preset);
}

using Json = std::unique_ptr<cJSON, decltype(&cJSON_Delete)>;

Json parse(const std::string& text) { return Json(cJSON_Parse(text.c_str()), cJSON_Delete); }

std::string print(const cJSON* tree) {
    char* s = cJSON_PrintUnformatted(tree);
    std::string out = s ? s : "";
    cJSON_free(s);
    return out;
}

std::vector<std::string> keysOf(const cJSON* object) {
    std::vector<std::string> keys;
    for (const cJSON* m = object ? object->child : nullptr; m; m = m->next)
        keys.push_back(m->string);
    return keys;
}

// Everything a chunk load may change.
struct State {
    std::vector<float> values;
    std::vector<std::string> texts;
    int program = 0;
    bool operator==(const State&) const = default;
};

State stateOf(Plug& p) {
    State s;
    s.program = p.getProgram();
    for (int n = 0; n < kNumPrograms; ++n) {
        s.texts.push_back(p.getProgramRecord(n)->getName().c_str());
        for (int i = 0; i < kNumParams; ++i) s.values.push_back(p.getProgramRecord(n)->getValue(i));
        for (int k = 0; k < kNumSavedGuiValues; ++k)
            s.values.push_back(p.getProgramExtras(n)->getSavedValue(k));
        for (int l = 0; l < kNumLfos; ++l)
            s.texts.emplace_back(p.getProgramExtras(n)->getCurveText(l));
    }
    for (int j = 0; j < kNumABSlots; ++j)
        for (int i = 0; i < kNumParams; ++i) s.values.push_back(p.getABSlot(j)->getValue(i));
    for (int i = 0; i < kNumParams; ++i) s.values.push_back(p.getParameter(i));
    for (int l = 0; l < kNumLfos; ++l) s.texts.push_back(p.getLfoCurve(l)->toText());
    return s;
}

// A state worth saving: named programs with their own values, editor values and curves.
void fillPrograms(Plug& p) {
    for (int n = 0; n < kNumPrograms; ++n) {
        ProgramRecord* program = p.getProgramRecord(n);
        program->setName(("Program " + std::to_string(n)).c_str());
        for (int i = 0; i < kNumProgramParams; ++i)
            program->setValue(i, static_cast<float>((n * 31 + i * 7) % 101) / 100.0f);
    }
    p.setProgram(5);
    p.setParameter(kGUISnap, 1.0f);
    p.setParameter(kGUISubdivideX, 8.0f);
    p.getLfoCurve(1)->fromText("0,0.1,0.25,0.9,0.1,0.2,0.2,0.8");
    p.setParameter(kGUILFOShape2, 3.0f);
    p.getABSlot(6)->setValue(kFreq, 0.125f);
}

// The sequencer on at rate 3 with dots and random order, MIDI off: none of them a default.
void setGlobalsAwayFromDefaults(Plug& p) {
    p.setParameter(kPresetSequence, 1.0f);
    p.setParameter(kSequenceRate, p.plainToNormalized(kSequenceRate, 3.0f));
    p.setParameter(kSequenceRateDot, p.plainToNormalized(kSequenceRateDot, 1.0f));
    p.setParameter(kSequenceRandom, 1.0f);
    p.setParameter(kMIDIEnable, 0.0f);
    for (int i = kNumProgramParams; i < kNumParams; ++i)
        ASSERT_NE(p.getParameter(i), p.getParameterDefault(i)) << documentKeyOf(i);
}

std::string sampleCurve(float y) { return "0," + std::to_string(y) + ",1,0.5,0.3,0,0.6,1"; }

// --- construction and the small answers --------------------------------------------------------

TEST_F(PlugTest, FreshEffect) {
    auto p = make();
    EXPECT_EQ(4, p->getAeffect()->numInputs);
    EXPECT_EQ(2, p->getAeffect()->numOutputs);
    EXPECT_TRUE(p->getAeffect()->flags & effFlagsProgramChunks);
    EXPECT_EQ(0, p->getProgram());
    EXPECT_EQ(4.0f, p->getParameter(kGUILFOShape1));
    EXPECT_EQ(4.0f, p->getParameter(1004));
    EXPECT_EQ(0.0f, p->getParameter(1008));
    EXPECT_EQ(0.0f, p->getParameter(kGUISnap));
    EXPECT_EQ(0.5f, p->getParameter(kPitchShift));
    EXPECT_STREQ("-", p->getProgramRecord(63)->getName().c_str());
    EXPECT_EQ(kDefaultCurveText, p->getProgramExtras(0)->getCurveText(2));
    BezierCurve expected;
    ASSERT_TRUE(expected.fromText(kDefaultCurveText));
    EXPECT_EQ(expected.toText(), p->getLfoCurve(0)->toText());
    EXPECT_EQ(nullptr, p->getLfoCurve(3));
    EXPECT_EQ(nullptr, p->getEditorInterface());
    EXPECT_EQ((dataFolder_ / "Default Bank.qvb").string(), p->getDefaultBankPath());
    char text[kProductTextSize] = {};
    EXPECT_TRUE(p->getProductString(text));
    EXPECT_STREQ("Quavorine", text);
    EXPECT_TRUE(p->getVendorString(text));
    EXPECT_STREQ("Brindlex", text);
    EXPECT_TRUE(p->getLastChunk().empty());
}

TEST_F(PlugTest, CreatedThroughTheFactoryAndResumed) {
    std::unique_ptr<Plug> p(createEffectInstance(RecordingHost::callback));
    ASSERT_NE(nullptr, p);
    host_.attach(p->getAeffect());
    void* data = nullptr;
    EXPECT_GT(p->getChunk(&data, false), 0);
    EXPECT_FALSE(p->getLastChunk().empty());
    p->setSampleRate(48000.0f);
    host_.clear();
    p->resume();
    EXPECT_TRUE(p->getLastChunk().empty());
    EXPECT_EQ(48000, p->getStrip(0)->sampleRate());
    EXPECT_EQ(48000, p->getStrip(1)->sampleRate());
    EXPECT_EQ(nullptr, p->getStrip(2));
    EXPECT_TRUE(p->takeCurveChanged());
    EXPECT_FALSE(p->takeCurveChanged());
    ASSERT_FALSE(host_.calls.empty());
    EXPECT_EQ(audioMasterWantMidi, host_.calls.front().opcode);
}

TEST_F(PlugTest, CanDo) {
    auto p = make();
    const std::pair<const char*, int> table[] = {
            {"bypass", 1},        {"receiveVstEvents", 1}, {"receiveVstMidiEvent", 1},
            {"sendVstEvents", 0}, {"Bypass", 0},           {"", 0}};
    for (const auto& [text, answer] : table) EXPECT_EQ(answer, p->canDo(text)) << text;
    EXPECT_EQ(0, p->canDo(nullptr));
}

TEST_F(PlugTest, JoinsAndLeavesTheInstanceList) {
    auto a = make();
    auto b = make();
    EXPECT_EQ((std::vector<PlugBase*>{a.get(), b.get()}), instanceList());
    EXPECT_NE(0u, instanceTimerId());
    a.reset();
    EXPECT_EQ((std::vector<PlugBase*>{b.get()}), instanceList());
    b.reset();
    EXPECT_TRUE(instanceList().empty());
    EXPECT_EQ(0u, instanceTimerId());
}

TEST_F(PlugTest, EditorIsMadeAndToldOfPreferences) {
    withEditor();
    auto p = make();
    auto* editor = dynamic_cast<FakeEditor*>(p->getEditor());
    ASSERT_NE(nullptr, editor);
    EXPECT_EQ(editor, p->getEditorInterface());
    EXPECT_EQ(2, editor->preferenceCalls);  // construction, then resume
    p->preferencesChanged();
    EXPECT_EQ(3, editor->preferenceCalls);
}

TEST_F(PlugTest, BypassAndDisplay) {
    auto p = make();
    EXPECT_TRUE(p->setBypass(true));
    EXPECT_EQ(1.0f, p->getParameter(kBypass));
    EXPECT_TRUE(p->setBypass(false));
    EXPECT_EQ(0.0f, p->getParameter(kBypass));
    char text[kDisplayTextSize] = "untouched";
    p->getParameterDisplayAt(kNumParams, 0.5f, text, false);
    EXPECT_STREQ("untouched", text);
    p->getParameterDisplayAt(kPitchShift, 0.5f, text, true);
    EXPECT_NE(std::string("untouched"), text);
}

// --- parameter rules -------------------------------------------------------------------------

TEST_F(PlugTest, PitchLockSnapsEditsToSemitones) {
    auto p = make();
    for (const auto& [shift, lockB] :
         {std::pair{kPitchShift, kPitchLock}, std::pair{kPitchShift_b, kPitchLock_b}}) {
        p->setParameter(shift, p->plainToNormalized(shift, 30.0f));
        EXPECT_NEAR(30.0f, plainOf(*p, shift), 1e-3);
        p->setParameter(lockB, 1.0f);
        EXPECT_NEAR(30.0f, plainOf(*p, shift), 1e-3);  // turning the lock on moves nothing
        // Setting the value it already holds is a set like any other.
        p->setParameter(shift, p->getParameter(shift));
        EXPECT_NEAR(100.0f / 3.0f, plainOf(*p, shift), 2e-3);
        const float snapped = p->getParameter(shift);
        p->setParameter(shift, snapped);  // a snapped value stays where it is
        EXPECT_EQ(snapped, p->getParameter(shift));
        p->setParameter(shift, p->plainToNormalized(shift, 31.0f));
        EXPECT_NEAR(100.0f / 3.0f, plainOf(*p, shift), 2e-3);
        EXPECT_EQ(p->getParameter(shift), p->getProgramRecord(0)->getValue(shift));
        p->setParameter(shift, p->plainToNormalized(shift, -13.0f));
        EXPECT_NEAR(-100.0f / 6.0f, plainOf(*p, shift), 2e-3);
    }
}

TEST_F(PlugTest, DelaySyncSwitchedOffHandsOverTheSyncedTime) {
    auto p = make();
    const std::pair<int, int> sets[] = {{kDelaySynch, kDelay}, {kDelaySynch_b, kDelay_b}};
    for (int set = 0; set < 2; ++set) {
        const auto [sync, delay] = sets[set];
        p->setSyncedDelayTime(set, 0.25f);
        p->setParameter(sync, 1.0f);
        host_.clear();
        p->setParameter(sync, 0.0f);
        EXPECT_NEAR(250.0f, plainOf(*p, delay), 0.05f);
        ASSERT_FALSE(host_.calls.empty());
        EXPECT_EQ(audioMasterAutomate, host_.calls[0].opcode);
        EXPECT_EQ(delay, host_.calls[0].index);
        EXPECT_EQ(p->getParameter(delay), host_.calls[0].opt);
        // Already off: nothing is handed over.
        p->setParameter(delay, p->plainToNormalized(delay, 40.0f));
        host_.clear();
        p->setParameter(sync, 0.0f);
        EXPECT_TRUE(host_.calls.empty());
        EXPECT_NEAR(40.0f, plainOf(*p, delay), 0.05f);
    }
}

TEST_F(PlugTest, GlobalsGoToEveryProgram) {
    auto p = make();
    p->setProgram(3);
    const float rate = p->plainToNormalized(kSequenceRate, 2.0f);
    p->setParameter(kSequenceRate, rate);
    for (int n = 0; n < kNumPrograms; ++n)
        ASSERT_EQ(rate, p->getProgramRecord(n)->getValue(kSequenceRate)) << n;
    p->getProgramRecord(9)->setValue(kSequenceRate, 0.0f);  // as if stored otherwise
    p->setProgram(9);
    EXPECT_EQ(rate, p->getParameter(kSequenceRate));
}

TEST_F(PlugTest, SavedEditorValuesAndShapeTexts) {
    auto p = make();
    p->setProgram(2);
    ASSERT_TRUE(p->getLfoCurve(1)->fromText(sampleCurve(0.2f)));
    p->setParameter(kGUILFOShape2, 3.0f);
    EXPECT_EQ(3.0f, p->getParameter(1005));
    EXPECT_EQ(3.0f, p->getProgramExtras(2)->getSavedValue(5));
    EXPECT_EQ(p->getLfoCurve(1)->toText(), p->getProgramExtras(2)->getCurveText(1));
    EXPECT_EQ(kDefaultCurveText, p->getProgramExtras(2)->getCurveText(0));
    EXPECT_EQ(kDefaultCurveText, p->getProgramExtras(0)->getCurveText(1));
    p->setParameter(kGUISnap, 1.0f);
    EXPECT_EQ(1.0f, p->getProgramExtras(2)->getSavedValue(3));
    EXPECT_EQ(0.0f, p->getProgramExtras(0)->getSavedValue(3));
    p->setParameter(kGUISnap, NAN);
    EXPECT_EQ(1.0f, p->getParameter(kGUISnap));
}

TEST_F(PlugTest, RetriggerWhateverTheValue) {
    auto p = make();
    const int triggers[] = {kRetrigger1, kRetrigger2, kRetrigger3};
    for (int lfo = 0; lfo < kNumLfos; ++lfo) {
        p->clearRetriggers();
        p->setParameter(triggers[lfo], p->getParameter(triggers[lfo]));
        for (int other = 0; other < kNumLfos; ++other)
            EXPECT_EQ(other == lfo, p->isRetriggerRequested(other));
    }
    p->clearRetriggers();
    p->setProgram(1);  // a program change restarts all three
    for (int lfo = 0; lfo < kNumLfos; ++lfo) EXPECT_TRUE(p->isRetriggerRequested(lfo));
}

// --- program changes -------------------------------------------------------------------------

TEST_F(PlugTest, SetProgramOutOfRangeChangesNothing) {
    auto p = make();
    p->setProgram(4);
    const State before = stateOf(*p);
    host_.clear();
    for (int n : {64, -1, 1000}) p->setProgram(n);
    EXPECT_EQ(before, stateOf(*p));
    EXPECT_TRUE(host_.calls.empty());
}

TEST_F(PlugTest, ProgramChangeAppliesEachProgramsStoredValuesExactly) {
    withEditor();
    auto p = make();
    auto* editor = dynamic_cast<FakeEditor*>(p->getEditor());
    const auto norm = [&](int i, float plain) { return p->plainToNormalized(i, plain); };
    // Program 0: lock and delay sync on. Program 1: lock and sync off, an off-semitone shift and
    // its own delay. Program 2: lock on over an off-semitone shift (the lock came after the shift).
    ProgramRecord* p0 = p->getProgramRecord(0);
    p0->setValue(kPitchLock, 1.0f);
    p0->setValue(kDelaySynch, 1.0f);
    p0->setValue(kPitchLock_b, 1.0f);
    p0->setValue(kDelaySynch_b, 1.0f);
    ProgramRecord* p1 = p->getProgramRecord(1);
    p1->setValue(kPitchShift, norm(kPitchShift, 30.0f));
    p1->setValue(kPitchShift_b, norm(kPitchShift_b, -7.0f));
    p1->setValue(kDelay, norm(kDelay, 40.0f));
    p1->setValue(kDelay_b, norm(kDelay_b, 70.0f));
    ProgramRecord* p2 = p->getProgramRecord(2);
    p2->setValue(kPitchShift, norm(kPitchShift, 30.0f));
    p2->setValue(kPitchLock, 1.0f);
    ASSERT_TRUE(p->getProgramExtras(1) != nullptr);
    p->getProgramExtras(1)->setCurveText(0, sampleCurve(0.4f));

    std::vector<ProgramRecord> stored(p->getProgramRecord(0), p->getProgramRecord(0) + 3);
    p->setSyncedDelayTime(0, 0.25f);
    p->setSyncedDelayTime(1, 0.5f);
    for (int n : {0, 1, 0, 2, 1}) {
        host_.clear();
        editor->refreshes.clear();
        p->setProgram(n);
        EXPECT_EQ(n, p->getProgram());
        for (int i = 0; i < kNumProgramParams; ++i) {
            ASSERT_EQ(stored[static_cast<size_t>(n)].getValue(i), p->getParameter(i))
                    << "program " << n << " index " << i;
            ASSERT_EQ(stored[static_cast<size_t>(n)].getValue(i),
                      p->getProgramRecord(n)->getValue(i));
        }
        // 149 automations, the program's own values, nothing else sent.
        ASSERT_EQ(static_cast<size_t>(kNumProgramParams), host_.calls.size());
        for (int i = 0; i < kNumProgramParams; ++i)
            ASSERT_EQ((HostCall{audioMasterAutomate, i, 0,
                                stored[static_cast<size_t>(n)].getValue(i)}),
                      host_.calls[static_cast<size_t>(i)]);
        EXPECT_EQ(std::vector<int>{n}, editor->refreshes);
        // The host echoes the automation: still no edit, except that a set under the pitch
        // lock snaps (program 2's shift of 30 % becomes four semitones).
        for (const HostCall& c : host_.calls) p->setParameter(c.index, c.opt);
        for (int i = 0; i < kNumProgramParams; ++i) {
            if (n == 2 && i == kPitchShift)
                ASSERT_NEAR(100.0f / 3.0f, plainOf(*p, i), 2e-3);
            else
                ASSERT_EQ(stored[static_cast<size_t>(n)].getValue(i), p->getParameter(i)) << i;
        }
    }
    EXPECT_EQ(sampleCurve(0.4f), p->getProgramExtras(1)->getCurveText(0));
    BezierCurve expected;
    ASSERT_TRUE(expected.fromText(sampleCurve(0.4f)));
    EXPECT_EQ(expected.toText(), p->getLfoCurve(0)->toText());
    p->setProgram(0);
    ASSERT_TRUE(expected.fromText(kDefaultCurveText));
    EXPECT_EQ(expected.toText(), p->getLfoCurve(0)->toText());
}

// --- chunks --------------------------------------------------------------------------------

TEST_F(PlugTest, ChunkBytesAndDocumentLayouts) {
    auto p = make();
    const std::vector<uint8_t> bank = chunkOf(*p);
    ASSERT_GT(bank.size(), 6u);
    EXPECT_EQ(0, std::memcmp(bank.data(), "ZIP ", 4));
    EXPECT_EQ(0x78, bank[4]);
    EXPECT_EQ(0xDA, bank[5]);
    std::vector<uint8_t> inflated(4 << 20);
    uLongf length = inflated.size();
    ASSERT_EQ(Z_OK, uncompress(inflated.data(), &length, bank.data() + 4, bank.size() - 4));
    ASSERT_GT(length, 0u);
    EXPECT_EQ(1, std::count(inflated.begin(), inflated.begin() + static_cast<long>(length), 0));
    EXPECT_EQ(0, inflated[length - 1]);

    const Json doc = parse(textOf(bank));
    EXPECT_EQ((std::vector<std::string>{"presets", "ab", "settings", "v1.2"}), keysOf(doc.get()));
    EXPECT_TRUE(cJSON_IsTrue(cJSON_GetObjectItem(doc.get(), "v1.2")));
    EXPECT_EQ(0, cJSON_GetArraySize(cJSON_GetObjectItem(doc.get(), "settings")));
    const cJSON* program = cJSON_GetArrayItem(cJSON_GetObjectItem(doc.get(), "presets"), 0);
    EXPECT_EQ((std::vector<std::string>{"parameters", "gui_parameters", "LFO0", "LFO1", "LFO2",
                                        "name"}),
              keysOf(program));
    EXPECT_EQ((std::vector<std::string>{"kGUISavedParams", "kGUISubdivideX", "kGUISubdivideY",
                                        "kGUISnap", "kGUILFOShape1", "kGUILFOShape2",
                                        "kGUILFOShape3", "kGUIControls"}),
              keysOf(cJSON_GetObjectItem(program, "gui_parameters")));
    EXPECT_EQ(kNumParams, cJSON_GetArraySize(cJSON_GetObjectItem(program, "parameters")));
    EXPECT_STREQ(kDefaultCurveText, cJSON_GetObjectItem(program, "LFO0")->valuestring);

    const Json preset = parse(textOf(chunkOf(*p, true)));
    EXPECT_EQ((std::vector<std::string>{"parameters", "gui_parameters", "LFO0", "LFO1", "LFO2",
                                        "name", "settings", "v1.2"}),
              keysOf(preset.get()));
}

TEST_F(PlugTest, BankRoundTripByteForByte) {
    withEditor();
    auto a = make();
    fillPrograms(*a);
    dynamic_cast<FakeEditor*>(a->getEditor())->page = 0;
    setGlobalsAwayFromDefaults(*a);
    const std::vector<uint8_t> chunk = chunkOf(*a);
    const Json doc = parse(textOf(chunk));
    EXPECT_EQ(5, cJSON_GetObjectItem(cJSON_GetObjectItem(doc.get(), "settings"), "currentPreset")
                         ->valueint);

    auto b = make();
    ASSERT_EQ(static_cast<VstInt32>(chunk.size()), load(*b, chunk));
    EXPECT_EQ(5, b->getProgram());
    EXPECT_EQ(0, dynamic_cast<FakeEditor*>(b->getEditor())->page);
    // All 154 values of every program, the global ones included, and the working values.
    for (int i = kNumProgramParams; i < kNumParams; ++i)
        EXPECT_EQ(a->getParameter(i), b->getParameter(i)) << documentKeyOf(i);
    EXPECT_EQ(stateOf(*a), stateOf(*b));
    EXPECT_EQ(chunk, chunkOf(*b));
}

// A bank or state load takes the global parameters from the program it makes current; a
// document without them, or without that program, leaves them as they are.
TEST_F(PlugTest, BankLoadsTakeTheGlobalsOfTheProgramTheyMakeCurrent) {
    withEditor();
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::pair<int, float>> expected;  // globals not listed keep what they held
    };
    const std::string presets =
            R"({"presets":[{"parameters":{"kMIDIEnable":1,"kSequenceRate":0.5}},)"
            R"({"parameters":{"kMIDIEnable":0,"kPresetSequence":0,"kSequenceRandom":0}},)"
            R"({"parameters":{"kmidienable":1,"kSequenceRateDot":"half","kSequenceRandom":-7}}])";
    const Case cases[] = {
            {"program 0 current",
             presets + R"(,"v1.2":true})",
             {{kMIDIEnable, 1.0f}, {kSequenceRate, 0.5f}}},
            {"program 1 made current by the settings",
             presets + R"(,"settings":{"currentPreset":1},"v1.2":true})",
             {{kMIDIEnable, 0.0f}, {kPresetSequence, 0.0f}, {kSequenceRandom, 0.0f}}},
            // Keys compare without regard to case; a value of the wrong kind is skipped and one
            // out of range is clamped.
            {"program 2 with damaged members",
             presets + R"(,"settings":{"currentPreset":2},"v1.2":true})",
             {{kMIDIEnable, 1.0f}, {kSequenceRandom, 0.0f}}},
            {"current program past the document's",
             presets + R"(,"settings":{"currentPreset":40},"v1.2":true})",
             {}},
            {"an old document without globals",
             R"({"presets":[{"parameters":{"kWetDry":0.25}}],"settings":{"currentPreset":0}})",
             {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto p = make();
        setGlobalsAwayFromDefaults(*p);
        std::vector<float> expected;
        for (int i = kNumProgramParams; i < kNumParams; ++i) expected.push_back(p->getParameter(i));
        for (const auto& [index, value] : c.expected)
            expected[static_cast<std::size_t>(index - kNumProgramParams)] = value;
        host_.clear();
        ASSERT_GT(loadText(*p, c.text), 0);
        for (int i = kNumProgramParams; i < kNumParams; ++i) {
            const float want = expected[static_cast<std::size_t>(i - kNumProgramParams)];
            EXPECT_EQ(want, p->getParameter(i)) << documentKeyOf(i);
            for (int n = 0; n < kNumPrograms; ++n)
                ASSERT_EQ(want, p->getProgramRecord(n)->getValue(i))
                        << documentKeyOf(i) << " " << n;
        }
        // The host is told of every global the document set.
        for (const auto& [index, value] : c.expected)
            EXPECT_NE(std::find(host_.calls.begin(), host_.calls.end(),
                                HostCall{audioMasterAutomate, index, 0, value}),
                      host_.calls.end())
                    << documentKeyOf(index);
    }
}

TEST_F(PlugTest, PresetRoundTripChangesOnlyTheCurrentProgram) {
    auto a = make();
    fillPrograms(*a);
    const float midi = a->getParameter(kMIDIEnable);
    a->setParameter(kMIDIEnable, 1.0f - midi);
    const std::vector<uint8_t> preset = chunkOf(*a, true);

    auto b = make();
    b->setProgram(7);
    const State before = stateOf(*b);
    ASSERT_GT(load(*b, preset, true), 0);
    EXPECT_STREQ("Program 5", b->getProgramRecord(7)->getName().c_str());
    for (int i = 0; i < kNumProgramParams; ++i)
        ASSERT_EQ(a->getProgramRecord(5)->getValue(i), b->getParameter(i)) << i;
    EXPECT_EQ(midi, b->getParameter(kMIDIEnable));
    EXPECT_EQ(a->getProgramExtras(5)->getCurveText(1), b->getProgramExtras(7)->getCurveText(1));
    EXPECT_EQ(3.0f, b->getParameter(kGUILFOShape2));
    EXPECT_EQ(a->getLfoCurve(1)->toText(), b->getLfoCurve(1)->toText());
    // Other programs untouched.
    for (int n = 0; n < kNumPrograms; ++n) {
        if (n == 7) continue;
        EXPECT_STREQ("-", b->getProgramRecord(n)->getName().c_str());
        EXPECT_EQ(before.values[static_cast<size_t>(n * (kNumParams + kNumSavedGuiValues))],
                  b->getProgramRecord(n)->getValue(0));
    }
}

// A bank document built in the test, then loaded into a fresh effect.
std::string bankWith(int programs, const std::function<void(cJSON* program, int n)>& edit,
                     const char* extra = "") {
    std::string text = "{\"presets\":[";
    for (int n = 0; n < programs; ++n) {
        if (n) text += ",";
        text += "{\"parameters\":{\"kWetDry\":0.25,\"kSpliceScalar\":1,\"kSpliceScalar_b\":0},"
                "\"name\":\"B" +
                std::to_string(n) + "\"}";
    }
    text += "]";
    text += extra;
    text += ",\"v1.2\":true}";
    Json doc = parse(text);
    if (edit) {
        int n = 0;
        for (cJSON* e = cJSON_GetObjectItem(doc.get(), "presets")->child; e; e = e->next)
            edit(e, n++);
    }
    return print(doc.get());
}

TEST_F(PlugTest, LoadTable) {
    struct Case {
        const char* what;
        std::string text;
        std::function<void(TestPlug&)> check;
    };
    const auto untouched = [](TestPlug& p, int from) {
        for (int n = from; n < kNumPrograms; ++n) {
            ASSERT_STREQ("-", p.getProgramRecord(n)->getName().c_str()) << n;
            ASSERT_EQ(p.getParameterDefault(kWetDry), p.getProgramRecord(n)->getValue(kWetDry))
                    << n;
        }
    };
    const Case cases[] = {
            {"10 presets", bankWith(10, nullptr),
             [&](TestPlug& p) {
                 EXPECT_STREQ("B9", p.getProgramRecord(9)->getName().c_str());
                 EXPECT_EQ(0.25f, p.getProgramRecord(9)->getValue(kWetDry));
                 untouched(p, 10);
             }},
            {"70 presets", bankWith(70, nullptr),
             [](TestPlug& p) {
                 EXPECT_STREQ("B63", p.getProgramRecord(63)->getName().c_str());
                 EXPECT_EQ(0.25f, p.getProgramRecord(63)->getValue(kWetDry));
             }},
            {"no ab", bankWith(2, nullptr),
             [](TestPlug& p) {
                 for (int j = 0; j < kNumABSlots; ++j)
                     for (int i = 0; i < kNumParams; ++i)
                         ASSERT_EQ(p.getParameter(i), p.getABSlot(j)->getValue(i));
                 EXPECT_EQ(0.25f, p.getABSlot(7)->getValue(kWetDry));
             }},
            {"3 slots",
             bankWith(
                     1, nullptr,
                     R"(,"AB":[{"parameters":{"kDelay":0.1}},{"parameters":{"kDelay":0.2}},{"parameters":{"kDelay":0.3}}])"),
             [](TestPlug& p) {
                 EXPECT_FLOAT_EQ(0.3f, p.getABSlot(2)->getValue(kDelay));
                 EXPECT_EQ(p.getParameterDefault(kDelay), p.getABSlot(3)->getValue(kDelay));
                 EXPECT_EQ(p.getParameterDefault(kWetDry), p.getABSlot(1)->getValue(kWetDry));
             }},
            {"legacy stereo mode",
             R"({"presets":[{"parameters":{"kStereoMode":1.0}},{"parameters":{"kStereoMode":0.5}}]})",
             [](TestPlug& p) {
                 EXPECT_TRUE(p.isLegacyDocument());
                 EXPECT_FLOAT_EQ(2.0f / 3.0f, p.getProgramRecord(0)->getValue(kStereoMode));
                 EXPECT_EQ(2.0f, plainOf(p, kStereoMode));
                 EXPECT_FLOAT_EQ(1.0f / 3.0f, p.getProgramRecord(1)->getValue(kStereoMode));
             }},
            {"current stereo mode",
             R"({"presets":[{"parameters":{"kStereoMode":1.0}}],"V1.2":false})",
             [](TestPlug& p) {
                 EXPECT_FALSE(p.isLegacyDocument());
                 EXPECT_EQ(1.0f, p.getProgramRecord(0)->getValue(kStereoMode));
                 EXPECT_EQ(3.0f, plainOf(p, kStereoMode));
             }},
            {"missing splice scalars",
             bankWith(2,
                      [](cJSON* program, int n) {
                          if (n == 1) {
                              cJSON* params = cJSON_GetObjectItem(program, "parameters");
                              cJSON_DeleteItemFromObject(params, "kSpliceScalar");
                              cJSON_DeleteItemFromObject(params, "kSpliceScalar_b");
                          }
                      }),
             [](TestPlug& p) {
                 EXPECT_EQ(1.0f, p.getProgramRecord(0)->getValue(kSpliceScalar));
                 EXPECT_EQ(0.0f, p.getProgramRecord(0)->getValue(kSpliceScalar_b));
                 EXPECT_EQ(0.5f, p.getProgramRecord(1)->getValue(kSpliceScalar));
                 EXPECT_EQ(0.5f, p.getProgramRecord(1)->getValue(kSpliceScalar_b));
                 EXPECT_EQ(3.0f, p.normalizedToPlain(kSpliceScalar, p.getProgramRecord(1)->getValue(
                                                                            kSpliceScalar)));
             }},
            {"empty curve text", R"({"presets":[{"LFO1":""}]})",
             [](TestPlug& p) {
                 EXPECT_EQ("", p.getProgramExtras(0)->getCurveText(1));
                 BezierCurve expected;
                 ASSERT_TRUE(expected.fromText(kDefaultCurveText));
                 EXPECT_EQ(expected.toText(), p.getLfoCurve(1)->toText());
             }},
            {"long names", R"({"presets":[{"name":"Thirty characters long, yes!!"}]})",
             [](TestPlug& p) {
                 EXPECT_STREQ("Thirty characters long,", p.getProgramRecord(0)->getName().c_str());
             }},
            {"partial gui values",
             R"({"presets":[{"gui_parameters":{"kGUIModShow":7,"kguisnap":2},"LFO2":"0,0.5,1,0.5,0.3,0,0.6,1"}]})",
             [](TestPlug& p) {
                 EXPECT_EQ(0.0f, p.getProgramExtras(0)->getSavedValue(0));
                 EXPECT_EQ(2.0f, p.getParameter(kGUISnap));
                 EXPECT_EQ(4.0f, p.getParameter(kGUILFOShape1));
                 EXPECT_EQ("0,0.5,1,0.5,0.3,0,0.6,1", p.getProgramExtras(0)->getCurveText(2));
                 EXPECT_EQ(kDefaultCurveText, p.getProgramExtras(0)->getCurveText(0));
             }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto p = make();
        ASSERT_GT(loadText(*p, c.text), 0);
        c.check(*p);
    }
}

TEST_F(PlugTest, PlainJsonWithoutZeroByteIsReadToTheEnd) {
    auto p = make();
    const std::string text = R"({"presets":[{"name":"Plain"}]})";
    std::vector<uint8_t> bytes(text.begin(), text.end());
    EXPECT_EQ(static_cast<VstInt32>(text.size()), load(*p, bytes));
    EXPECT_STREQ("Plain", p->getProgramRecord(0)->getName().c_str());
}

// Compressed bytes of a text, optionally far longer than any document (a bomb).
std::vector<uint8_t> compressed(const std::string& text, size_t paddingBytes = 0) {
    z_stream z{};
    EXPECT_EQ(Z_OK, deflateInit(&z, 1));
    std::vector<uint8_t> out(kZipChunkMarker, kZipChunkMarker + 4);
    std::vector<uint8_t> area(1 << 16);
    const auto feed = [&](const void* data, size_t size, int flush) {
        z.next_in = static_cast<Bytef*>(const_cast<void*>(data));
        z.avail_in = static_cast<uInt>(size);
        do {
            z.next_out = area.data();
            z.avail_out = static_cast<uInt>(area.size());
            deflate(&z, flush);
            out.insert(out.end(), area.data(), area.data() + (area.size() - z.avail_out));
        } while (z.avail_out == 0);
    };
    feed(text.data(), text.size(), Z_NO_FLUSH);
    const std::vector<uint8_t> spaces(1 << 20, ' ');
    for (size_t done = 0; done < paddingBytes; done += spaces.size())
        feed(spaces.data(), spaces.size(), Z_NO_FLUSH);
    feed("", 1, Z_FINISH);
    deflateEnd(&z);
    return out;
}

TEST_F(PlugTest, BadChunksLeaveTheStateUnchanged) {
    auto good = make();
    fillPrograms(*good);
    const std::vector<uint8_t> bank = chunkOf(*good);
    const std::string bankText = textOf(bank);

    std::vector<std::pair<std::string, std::vector<uint8_t>>> corpus;
    corpus.push_back(
            {"truncated", std::vector<uint8_t>(bank.begin(),
                                               bank.begin() + static_cast<long>(bank.size() / 2))});
    corpus.push_back({"marker only", {'Z', 'I', 'P', ' '}});
    corpus.push_back({"garbage after marker",
                      {'Z', 'I', 'P', ' ', 'g', 'a', 'r', 'b', 'a', 'g', 'e', 0, 1, 2}});
    corpus.push_back({"zip bomb", compressed("{\"presets\":[]", kZipChunkMaxInflated + (1 << 20))});
    corpus.push_back({"plain cut, no zero",
                      std::vector<uint8_t>(bankText.begin(), bankText.begin() + 5000)});
    corpus.push_back({"compressed cut", compressed(bankText.substr(0, bankText.size() - 10))});
    corpus.push_back({"trailing garbage", compressed(bankText + "}")});
    corpus.push_back({"three bytes", {'Z', 'I', 'P'}});

    // A document that is no object.
    corpus.push_back({"top level array", compressed("[" + bankText + "]")});

    withEditor();
    auto p = make();
    auto* editor = dynamic_cast<FakeEditor*>(p->getEditor());
    p->setProgram(2);
    p->setParameter(kGUISnap, 1.0f);
    const State before = stateOf(*p);
    const int reads = editor->reads;
    for (const auto& [what, bytes] : corpus) {
        host_.clear();
        EXPECT_EQ(0, load(*p, bytes)) << what;
        ASSERT_EQ(before, stateOf(*p)) << what;
        EXPECT_TRUE(host_.calls.empty()) << what;
        EXPECT_EQ(reads, editor->reads) << what;
    }
    // The same effect still takes the good bank.
    EXPECT_GT(load(*p, bank), 0);
    EXPECT_STREQ("Program 9", p->getProgramRecord(9)->getName().c_str());
}

// A member of the wrong kind costs only what it would fill: the bank or preset loads as the
// same document without that member would (or, for a program or slot that is no object, with
// an empty one in its place, which keeps what the program or slot had), and the rest of it
// loads. Each case names its damage and the member's neutral stand-in.
TEST_F(PlugTest, DamagedMembersAreSkippedAndTheRestLoads) {
    using Edit = std::function<void(cJSON*)>;
    const auto program = [](cJSON* d, int j) {
        return cJSON_GetArrayItem(cJSON_GetObjectItem(d, "presets"), j);
    };
    const auto parameters = [&](cJSON* d, int j) {
        return cJSON_GetObjectItem(program(d, j), "parameters");
    };
    const auto slot = [](cJSON* d, int j) {
        return cJSON_GetArrayItem(cJSON_GetObjectItem(d, "ab"), j);
    };
    const auto drop = [](cJSON* object, const char* key) {
        cJSON_DeleteItemFromObject(object, key);
    };
    struct Case {
        const char* what;
        Edit damage, neutral;
    };
    const Case bankCases[] = {
            {"presets",
             [](cJSON* d) { cJSON_ReplaceItemInObject(d, "presets", cJSON_CreateObject()); },
             [&](cJSON* d) { drop(d, "presets"); }},
            {"program",
             [](cJSON* d) {
                 cJSON_ReplaceItemInArray(cJSON_GetObjectItem(d, "presets"), 9,
                                          cJSON_CreateNumber(1));
             },
             [](cJSON* d) {
                 cJSON_ReplaceItemInArray(cJSON_GetObjectItem(d, "presets"), 9,
                                          cJSON_CreateObject());
             }},
            {"parameters",
             [&](cJSON* d) {
                 cJSON_ReplaceItemInObject(program(d, 9), "parameters", cJSON_CreateArray());
             },
             [&](cJSON* d) { drop(program(d, 9), "parameters"); }},
            {"parameter",
             [&](cJSON* d) {
                 cJSON_ReplaceItemInObject(parameters(d, 63), "kQ_b", cJSON_CreateString("0.5"));
             },
             [&](cJSON* d) { drop(parameters(d, 63), "kQ_b"); }},
            {"global parameter",
             [&](cJSON* d) {
                 cJSON_ReplaceItemInObject(parameters(d, 1), "kMIDIEnable", cJSON_CreateNull());
             },
             [&](cJSON* d) { drop(parameters(d, 1), "kMIDIEnable"); }},
            {"huge parameter",
             [&](cJSON* d) {
                 cJSON_ReplaceItemInObject(parameters(d, 2), "kGain", cJSON_CreateNumber(1e300));
             },
             [&](cJSON* d) { drop(parameters(d, 2), "kGain"); }},
            {"gui_parameters",
             [&](cJSON* d) {
                 cJSON_ReplaceItemInObject(program(d, 3), "gui_parameters", cJSON_CreateNumber(2));
             },
             [&](cJSON* d) { drop(program(d, 3), "gui_parameters"); }},
            {"gui value",
             [&](cJSON* d) {
                 cJSON_ReplaceItemInObject(cJSON_GetObjectItem(program(d, 5), "gui_parameters"),
                                           "kGUISnap", cJSON_CreateTrue());
             },
             [&](cJSON* d) {
                 drop(cJSON_GetObjectItem(program(d, 5), "gui_parameters"), "kGUISnap");
             }},
            {"LFO0",
             [&](cJSON* d) {
                 cJSON_ReplaceItemInObject(program(d, 4), "LFO0", cJSON_CreateNumber(0));
             },
             [&](cJSON* d) { drop(program(d, 4), "LFO0"); }},
            {"LFO1 text",
             [&](cJSON* d) {
                 cJSON_ReplaceItemInObject(program(d, 5), "LFO1",
                                           cJSON_CreateString("0,nan,1,0.5,0.3,0,0.6,1"));
             },
             [&](cJSON* d) { drop(program(d, 5), "LFO1"); }},
            {"name",
             [&](cJSON* d) {
                 cJSON_ReplaceItemInObject(program(d, 5), "name", cJSON_CreateArray());
             },
             [&](cJSON* d) { drop(program(d, 5), "name"); }},
            {"ab", [](cJSON* d) { cJSON_ReplaceItemInObject(d, "ab", cJSON_CreateString("ab")); },
             [](cJSON* d) { cJSON_ReplaceItemInObject(d, "ab", cJSON_CreateArray()); }},
            {"slot",
             [](cJSON* d) {
                 cJSON_ReplaceItemInArray(cJSON_GetObjectItem(d, "ab"), 6, cJSON_CreateFalse());
             },
             [](cJSON* d) {
                 cJSON_ReplaceItemInArray(cJSON_GetObjectItem(d, "ab"), 6, cJSON_CreateObject());
             }},
            {"slot parameters",
             [&](cJSON* d) {
                 cJSON_ReplaceItemInObject(slot(d, 6), "parameters", cJSON_CreateNumber(3));
             },
             [&](cJSON* d) { drop(slot(d, 6), "parameters"); }},
            {"slot parameter",
             [&](cJSON* d) {
                 cJSON_ReplaceItemInObject(cJSON_GetObjectItem(slot(d, 6), "parameters"), "kFreq",
                                           cJSON_CreateString("1"));
             },
             [&](cJSON* d) { drop(cJSON_GetObjectItem(slot(d, 6), "parameters"), "kFreq"); }},
            {"settings",
             [](cJSON* d) { cJSON_ReplaceItemInObject(d, "settings", cJSON_CreateArray()); },
             [&](cJSON* d) { drop(d, "settings"); }},
            {"currentPreset",
             [](cJSON* d) {
                 cJSON_ReplaceItemInObject(cJSON_GetObjectItem(d, "settings"), "currentPreset",
                                           cJSON_CreateString("3"));
             },
             [&](cJSON* d) { drop(cJSON_GetObjectItem(d, "settings"), "currentPreset"); }},
    };
    withEditor();
    auto good = make();
    fillPrograms(*good);
    const std::string bankText = textOf(chunkOf(*good));
    const std::string presetText = textOf(chunkOf(*good, true));
    const auto loaded = [&](const std::string& text, const Edit& edit, bool preset) {
        auto p = make();
        p->setProgram(2);
        p->getProgramRecord(5)->setValue(kFreq, 0.875f);
        Json doc = parse(text);
        edit(doc.get());
        EXPECT_GT(load(*p, compressed(print(doc.get())), preset), 0);
        return stateOf(*p);
    };
    const Edit nothing = [](cJSON*) {};
    for (const Case& c : bankCases) {
        SCOPED_TRACE(c.what);
        const State damaged = loaded(bankText, c.damage, false);
        EXPECT_EQ(loaded(bankText, c.neutral, false), damaged);
        EXPECT_NE(loaded(textOf(chunkOf(*make())), nothing, false), damaged);  // the rest loaded
    }
    // A preset: the program object's own members.
    for (const char* field : {"parameters", "gui_parameters", "LFO0", "LFO1", "LFO2", "name"}) {
        SCOPED_TRACE(field);
        const Edit damage = [field](cJSON* d) {
            cJSON_ReplaceItemInObject(d, field,
                                      std::string(field) == "name" ? cJSON_CreateNumber(1)
                                                                   : cJSON_CreateTrue());
        };
        const Edit neutral = [field](cJSON* d) { cJSON_DeleteItemFromObject(d, field); };
        EXPECT_EQ(loaded(presetText, neutral, true), loaded(presetText, damage, true));
    }
}

TEST_F(PlugTest, DefaultBankLoadsAtConstruction) {
    {
        auto source = make();
        fillPrograms(*source);
        const std::vector<uint8_t> bank = chunkOf(*source);
        std::ofstream(dataFolder_ / "Factory Bank.qvb", std::ios::binary)
                .write(reinterpret_cast<const char*>(bank.data()),
                       static_cast<std::streamsize>(bank.size()));
    }
    auto p = make();
    EXPECT_STREQ("Program 3", p->getProgramRecord(3)->getName().c_str());
    EXPECT_EQ((dataFolder_ / "Default Bank.qvb").string(), p->getDefaultBankPath());
    EXPECT_TRUE(p->getLastChunk().empty());  // resume released the chunk the load did not make
}

TEST_F(PlugTest, DocumentsIgnoreTheProcessLocale) {
    withEditor();
    auto a = make();
    fillPrograms(*a);
    const char* previous = std::setlocale(LC_ALL, nullptr);
    const std::string saved = previous ? previous : "C";
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8") && !std::setlocale(LC_ALL, "de_DE.utf8"))
        GTEST_SKIP() << "no German locale";
    const std::vector<uint8_t> chunk = chunkOf(*a);
    auto b = make();
    const VstInt32 loaded = load(*b, chunk);
    std::setlocale(LC_ALL, saved.c_str());
    ASSERT_GT(loaded, 0);
    EXPECT_EQ(std::string::npos, textOf(chunk).find("0,5"));
    EXPECT_EQ(stateOf(*a), stateOf(*b));
    EXPECT_EQ(chunk, chunkOf(*b));
}

}  // namespace
