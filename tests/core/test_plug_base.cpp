#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/ParameterIdTable.h"
#include "core/PlugBase.h"
#include "platform/vst/AEffEditor.h"
#include "support/RecordingHost.h"

void PrintTo(const UndoEntry& e, std::ostream* os) {
    *os << "{" << e.index << ", " << e.value << "}";
}

namespace {

class TestPlug : public PlugBase {
public:
    explicit TestPlug(audioMasterCallback master = RecordingHost::callback) : PlugBase(master) {}

    void processDouble(double**, double**, int frames, double accumulate) override {
        doubleCalls.push_back({frames, accumulate});
    }
    void processFloat(float**, float**, int frames, float accumulate) override {
        floatCalls.push_back({frames, accumulate});
    }
    void parametersChanged(int full) override { changes.push_back(full); }

    std::vector<std::pair<int, double>> doubleCalls;
    std::vector<std::pair<int, double>> floatCalls;
    std::vector<int> changes;
};

// The product's display override, as the effect class carries it.
class ProductDisplayPlug : public TestPlug {
public:
    void getParameterDisplayAt(int index, float value, char* text, bool alternate) override {
        if (const ParameterRecord* record = getWorkingRecord(index))
            formatProductParameterDisplay(index, *record, value, text, alternate);
    }
};

class RecordingEditor : public AEffGUIEditor {
public:
    explicit RecordingEditor(AudioEffect* effect) : AEffGUIEditor(effect) {}
    void setParameter(VstInt32 index, float value) override { echoes.push_back({index, value}); }
    std::vector<std::pair<int, float>> echoes;
};

template <class Plug>
struct WithHost : ::testing::Test {
    WithHost() {
        host.attach(plug.getAeffect());
        host.recordOnly({audioMasterAutomate, audioMasterBeginEdit, audioMasterEndEdit});
    }
    float normalizedOf(int index, float plain) { return plug.plainToNormalized(index, plain); }

    RecordingHost host;
    Plug plug;
};

using PlugBaseTest = WithHost<TestPlug>;
using PlugDisplayTest = WithHost<ProductDisplayPlug>;

TEST_F(PlugBaseTest, ConstructionSetsUpRecordProgramsAndSlots) {
    const AEffect* e = plug.getAeffect();
    EXPECT_EQ(e->numPrograms, 64);
    EXPECT_EQ(e->numParams, 154);
    EXPECT_EQ(e->numInputs, 2);
    EXPECT_EQ(e->numOutputs, 2);
    EXPECT_EQ(e->uniqueID, 0x51564258);  // "QVBX"
    EXPECT_EQ(e->flags & (effFlagsCanReplacing | effFlagsCanDoubleReplacing),
              effFlagsCanReplacing | effFlagsCanDoubleReplacing);
    EXPECT_EQ(plug.getSampleRate(), 44100.0f);
    EXPECT_EQ(plug.getBlockSize(), 1024);
    EXPECT_EQ(plug.getProgram(), 0);
    EXPECT_EQ(plug.getCurrentABSlot(), 0);
    EXPECT_EQ(plug.getABSlotCount(), 8);
    EXPECT_FLOAT_EQ(plug.getParameter(kPitchShift), 0.5f);
    EXPECT_FLOAT_EQ(plug.getParameterPlain(kEnvThresh), -48.0f);
    EXPECT_TRUE(plug.getUndoStack().empty());
    EXPECT_TRUE(plug.getRedoStack().empty());

    const ParameterTable& defaults = getConstantParameterTable();
    const auto holdsDefaults = [&](const ProgramRecord& r) {
        for (int i = 0; i < kNumParams; ++i)
            if (r.getValue(i) != defaults[static_cast<std::size_t>(i)].getNormalized())
                return false;
        return true;
    };
    for (int n = 0; n < kNumPrograms; ++n) {
        EXPECT_STREQ(plug.getProgramRecord(n)->getName().c_str(), "-");
        EXPECT_TRUE(holdsDefaults(*plug.getProgramRecord(n))) << "program " << n;
    }
    for (int n = 0; n < kNumABSlots; ++n)
        EXPECT_TRUE(holdsDefaults(*plug.getABSlot(n))) << "slot " << n;
    EXPECT_EQ(plug.getProgramRecord(64), nullptr);
    EXPECT_EQ(plug.getABSlot(8), nullptr);
    EXPECT_EQ(plug.getWorkingRecord(154), nullptr);
}

int vendorRequests = 0;
VstIntPtr countVendorRequests(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void* ptr, float) {
    if (opcode != audioMasterGetVendorString) return 0;
    ++vendorRequests;
    std::strcpy(static_cast<char*>(ptr), "Some Host");
    return 1;
}

TEST(PlugBaseConstruction, AsksTheHostForItsVendor) {
    vendorRequests = 0;
    TestPlug plug(countVendorRequests);
    EXPECT_EQ(vendorRequests, 1);
    EXPECT_STREQ(plug.getHostVendor(), "Some Host");
    char vendor[64];
    EXPECT_TRUE(plug.getVendorString(vendor));
    EXPECT_STREQ(vendor, "Brindlex");
}

TEST(PlugBaseConstruction, ConcurrentEffectsShareOneIdentifierTable) {
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) threads.emplace_back([] { TestPlug plug(nullptr); });
    for (std::thread& t : threads) t.join();
    TestPlug another(nullptr);
    EXPECT_EQ(getParameterIdTable().size(), 202u);
}

TEST_F(PlugBaseTest, SetParameterStoresEverywhereAndEchoes) {
    auto* editor = new RecordingEditor(&plug);
    plug.setCurrentProgram(5);
    plug.setParameter(kWetDry, 0.25f);
    EXPECT_FLOAT_EQ(plug.getParameter(kWetDry), 0.25f);
    EXPECT_FLOAT_EQ(plug.getParameterPlain(kWetDry), 25.0f);
    EXPECT_FLOAT_EQ(plug.getProgramRecord(5)->getValue(kWetDry), 0.25f);
    EXPECT_FLOAT_EQ(plug.getProgramRecord(0)->getValue(kWetDry), 1.0f);
    EXPECT_FLOAT_EQ(plug.getABSlot(0)->getValue(kWetDry), 0.25f);
    EXPECT_FLOAT_EQ(plug.getABSlot(1)->getValue(kWetDry), 1.0f);
    EXPECT_EQ(plug.changes, std::vector<int>{0});
    EXPECT_EQ(editor->echoes, (std::vector<std::pair<int, float>>{{kWetDry, 0.25f}}));
}

TEST_F(PlugBaseTest, SetParameterClampsRefusesAndPassesTags) {
    auto* editor = new RecordingEditor(&plug);
    struct Case {
        int index;
        float value;
        float stored;  // the working normalised value of the index afterwards (for parameters)
        bool echoed;
    };
    const Case cases[] = {
            {kPitchShift, 1.5f, 1.0f, true},
            {kPitchShift, -3.0f, 0.0f, true},
            {kPitchShift, NAN, 0.0f, false},  // refused: the value stays
            {kPitchShift, INFINITY, 0.0f, false},
            {kGUIPresetBox, 3.0f, 0.0f, true},  // editor tags reach the editor only
            {-1, 0.5f, 0.0f, true},
    };
    for (const Case& c : cases) {
        editor->echoes.clear();
        plug.changes.clear();
        plug.setParameter(c.index, c.value);
        const bool isParameter = c.index >= 0 && c.index < kNumParams;
        if (isParameter) {
            EXPECT_FLOAT_EQ(plug.getParameter(c.index), c.stored) << c.value;
        }
        EXPECT_EQ(plug.changes.size(), isParameter && c.echoed ? 1u : 0u)
                << c.index << " " << c.value;
        ASSERT_EQ(editor->echoes.size(), c.echoed ? 1u : 0u) << c.index << " " << c.value;
        if (c.echoed) {
            EXPECT_EQ(editor->echoes[0].second, isParameter ? c.stored : c.value);
        }
    }
    EXPECT_FLOAT_EQ(plug.getParameterPlain(kPitchShift), -200.0f);
    EXPECT_EQ(plug.getParameter(kGUIPresetBox), 0.0f);
}

TEST_F(PlugBaseTest, ProcessEntriesPassZeroAccumulate) {
    AEffect* e = plug.getAeffect();
    e->processReplacing(e, nullptr, nullptr, 64);
    e->processDoubleReplacing(e, nullptr, nullptr, 32);
    EXPECT_EQ(plug.floatCalls, (std::vector<std::pair<int, double>>{{64, 0.0}}));
    EXPECT_EQ(plug.doubleCalls, (std::vector<std::pair<int, double>>{{32, 0.0}}));
}

TEST_F(PlugBaseTest, SampleRateIsStoredWhenValid) {
    plug.setSampleRate(48000.0f);
    EXPECT_EQ(plug.getSampleRate(), 48000.0f);
    EXPECT_EQ(plug.changes, std::vector<int>{0});
    for (float bad : {0.0f, -44100.0f, NAN, INFINITY}) plug.setSampleRate(bad);
    EXPECT_EQ(plug.getSampleRate(), 48000.0f);
    EXPECT_EQ(plug.changes.size(), 1u);
}

// --- edit gestures, undo and redo

std::vector<HostCall> gesture(int index, float opt) {
    return {{audioMasterBeginEdit, index, 0, 0.0f},
            {audioMasterAutomate, index, 0, opt},
            {audioMasterEndEdit, index, 0, 0.0f}};
}

TEST_F(PlugBaseTest, EndEditKeepsOnlyGesturesThatChangedTheValue) {
    struct Step {
        enum { kBegin, kSet, kEnd } action;
        int index;
        float value;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        std::vector<UndoEntry> stack;
    };
    const float pitch = 0.5f;  // kPitchShift default
    const float wet = 1.0f;    // kWetDry default
    const Case cases[] = {
            {"changed",
             {{Step::kBegin, 1, 0}, {Step::kSet, 1, 0.7f}, {Step::kEnd, 1, 0}},
             {{1, pitch}}},
            {"unchanged", {{Step::kBegin, 1, 0}, {Step::kSet, 1, pitch}, {Step::kEnd, 1, 0}}, {}},
            {"second gesture unchanged",
             {{Step::kBegin, 1, 0},
              {Step::kSet, 1, 0.7f},
              {Step::kEnd, 1, 0},
              {Step::kBegin, 1, 0},
              {Step::kEnd, 1, 0}},
             {{1, pitch}}},
            {"only the newest entry of the index is examined",
             {{Step::kBegin, 2, 0},
              {Step::kBegin, 1, 0},
              {Step::kSet, 1, 0.7f},
              {Step::kEnd, 2, 0},
              {Step::kEnd, 1, 0}},
             {{1, pitch}}},
            {"changed back to the start value",
             {{Step::kBegin, 2, 0},
              {Step::kSet, 2, 0.2f},
              {Step::kSet, 2, wet},
              {Step::kEnd, 2, 0}},
             {}},
            {"editor tags push nothing",
             {{Step::kBegin, kGUIPresetBox, 0}, {Step::kEnd, kGUIPresetBox, 0}},
             {}},
    };
    for (const Case& c : cases) {
        TestPlug fresh;
        for (const Step& s : c.steps) {
            if (s.action == Step::kBegin) fresh.beginEdit(s.index);
            if (s.action == Step::kSet) fresh.setParameterAutomated(s.index, s.value);
            if (s.action == Step::kEnd) fresh.endEdit(s.index);
        }
        EXPECT_EQ(fresh.getUndoStack(), c.stack) << c.what;
        EXPECT_TRUE(fresh.getRedoStack().empty()) << c.what;
    }
}

TEST_F(PlugBaseTest, GesturesSendBeginAndEndForAnyIndex) {
    host.answer(audioMasterBeginEdit, 1);
    EXPECT_TRUE(plug.beginEdit(kGUIPresetBox));
    EXPECT_FALSE(plug.endEdit(kGUIPresetBox));
    plug.beginEdit(3);
    plug.endEdit(3);
    const std::vector<HostCall> expected = {{audioMasterBeginEdit, kGUIPresetBox, 0, 0.0f},
                                            {audioMasterEndEdit, kGUIPresetBox, 0, 0.0f},
                                            {audioMasterBeginEdit, 3, 0, 0.0f},
                                            {audioMasterEndEdit, 3, 0, 0.0f}};
    EXPECT_EQ(host.calls, expected);
    EXPECT_EQ(plug.changes, (std::vector<int>{1, 1}));
}

TEST_F(PlugBaseTest, UndoWithEmptyStackSendsNothing) {
    plug.undo();
    plug.redo();
    EXPECT_TRUE(host.calls.empty());
}

TEST_F(PlugBaseTest, UndoAndRedoReplayAsGestures) {
    plug.beginEdit(kPitchShift);
    plug.setParameterAutomated(kPitchShift, 0.7f);
    plug.endEdit(kPitchShift);
    host.clear();

    plug.undo();
    EXPECT_EQ(host.calls, gesture(kPitchShift, 0.5f));
    EXPECT_FLOAT_EQ(plug.getParameter(kPitchShift), 0.5f);
    EXPECT_TRUE(plug.getUndoStack().empty());
    EXPECT_EQ(plug.getRedoStack(), (std::vector<UndoEntry>{{kPitchShift, 0.7f}}));

    host.clear();
    plug.redo();
    EXPECT_EQ(host.calls, gesture(kPitchShift, 0.7f));
    EXPECT_FLOAT_EQ(plug.getParameter(kPitchShift), 0.7f);
    EXPECT_EQ(plug.getUndoStack(), (std::vector<UndoEntry>{{kPitchShift, 0.5f}}));
    EXPECT_TRUE(plug.getRedoStack().empty());
}

TEST_F(PlugBaseTest, NewEditsKeepTheRedoStack) {
    const auto edit = [&](int index, float value) {
        plug.beginEdit(index);
        plug.setParameterAutomated(index, value);
        plug.endEdit(index);
    };
    edit(kPitchShift, 0.7f);  // 0.5 -> 0.7
    edit(kWetDry, 0.3f);      // 1.0 -> 0.3
    plug.undo();              // kWetDry back to 1.0
    edit(kDelay, 0.4f);       // 0.0 -> 0.4
    plug.undo();              // kDelay back to 0.0
    EXPECT_EQ(plug.getRedoStack(), (std::vector<UndoEntry>{{kWetDry, 0.3f}, {kDelay, 0.4f}}));

    host.clear();
    plug.redo();
    plug.redo();
    plug.redo();  // nothing left
    std::vector<HostCall> expected = gesture(kDelay, 0.4f);
    const std::vector<HostCall> older = gesture(kWetDry, 0.3f);
    expected.insert(expected.end(), older.begin(), older.end());
    EXPECT_EQ(host.calls, expected);
    EXPECT_FLOAT_EQ(plug.getParameter(kDelay), 0.4f);
    EXPECT_FLOAT_EQ(plug.getParameter(kWetDry), 0.3f);
    EXPECT_EQ(plug.getUndoStack(),
              (std::vector<UndoEntry>{{kPitchShift, 0.5f}, {kDelay, 0.0f}, {kWetDry, 1.0f}}));
}

// --- program names

TEST_F(PlugBaseTest, ProgramNamesAreCutAt23Characters) {
    const std::pair<const char*, const char*> cases[] = {
            {"Short", "Short"},
            {"abcdefghijklmnopqrstuvw", "abcdefghijklmnopqrstuvw"},         // 23: kept whole
            {"abcdefghijklmnopqrstuvwxyz0123", "abcdefghijklmnopqrstuvw"},  // 30: the first 23
            {"", ""},
    };
    char text[64];
    for (auto [given, stored] : cases) {
        plug.setProgramName(given);
        plug.getProgramName(text);
        EXPECT_STREQ(text, stored);
        plug.setProgramNameIndexed(given, 63);
        ASSERT_TRUE(plug.getProgramNameIndexed(0, 63, text));
        EXPECT_STREQ(text, stored);
    }
}

TEST_F(PlugBaseTest, ProgramNumbersOutOfRangeAreIgnored) {
    char text[64] = "untouched";
    EXPECT_FALSE(plug.getProgramNameIndexed(0, 64, text));
    EXPECT_FALSE(plug.getProgramNameIndexed(0, -1, text));
    EXPECT_STREQ(text, "untouched");
    plug.setProgramNameIndexed("Lost", 64);
    plug.setProgramNameIndexed("Lost", -1);
    plug.setProgramName(nullptr);
    for (int n = 0; n < kNumPrograms; ++n)
        EXPECT_STREQ(plug.getProgramRecord(n)->getName().c_str(), "-");

    plug.setCurrentProgram(12);
    plug.setCurrentProgram(64);
    plug.setCurrentProgram(-1);
    EXPECT_EQ(plug.getProgram(), 12);
    plug.setProgramName("Twelve");
    EXPECT_STREQ(plug.getProgramRecord(12)->getName().c_str(), "Twelve");
    EXPECT_TRUE(plug.changes.empty()) << "setCurrentProgram sends no parameter";
}

// --- parameter texts and values through the effect

TEST_F(PlugBaseTest, NamesLabelsStepsAndDefaults) {
    char name[32] = "untouched";
    char label[32] = "untouched";
    plug.getParameterName(kSequenceRateDot, name);
    plug.getParameterLabel(kSequenceRateDot, label);
    EXPECT_STREQ(name, "Sequence Rate Tr");
    EXPECT_STREQ(label, "None/Dot/Triplet");
    plug.getParameterName(kNumParams, name);
    plug.getParameterLabel(-1, label);
    EXPECT_STREQ(name, "Sequence Rate Tr");
    EXPECT_STREQ(label, "None/Dot/Triplet");

    const std::pair<int, int> steps[] = {
            {kPitchShift, 401}, {kDelaySynchTime, 15}, {kQ, 0}, {kBypass, 1}, {154, 0}, {-1, 0}};
    for (auto [index, count] : steps) EXPECT_EQ(plug.getParameterStepCount(index), count) << index;

    EXPECT_FLOAT_EQ(plug.getParameterDefault(kEnvThresh), 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(plug.getParameterDefault(kMIDIEnable), 1.0f);
    EXPECT_EQ(plug.getParameterDefault(kNumParams), 0.0f);
    EXPECT_EQ(plug.getParameter(kNumParams), 0.0f);
    EXPECT_EQ(plug.getParameterPlain(-1), 0.0f);
    plug.setParameter(kPitchShift, 0.75f);
    EXPECT_FLOAT_EQ(plug.getParameterPlain(kPitchShift), 25.0f);
    EXPECT_FLOAT_EQ(plug.normalizedToPlain(kPitchShift, 0.0f), -200.0f);
    EXPECT_FLOAT_EQ(plug.plainToNormalized(kMode, 9.0f), 0.9f);
}

struct TextCase {
    int index;
    float plain;
    bool alternate;
    const char* base;
    const char* product;
};

const TextCase kTexts[] = {
        {kEnvThresh, -48, false, "-48.00 dB", "-48.00 dB"},
        {kWetDry, 0.5f, false, "0 %", "0.50 %"},
        {kWetDry, 3, false, "3 %", "3.0 %"},
        {kSynchFreeFreq1, 0.25f, false, "0 Hz", "0.250 Hz"},
        {kSynchFreeFreq3, 50, false, "50 Hz", "50.0 Hz"},
        {kFreq, 22000, false, "22.0 kHz", "22.0 kHz"},
        {kPitchShift, 100, true, "100 %", "+1200"},
        {kPitchShift_b, -100, true, "-100 %", "-1200"},
        {kPitchShift, 100, false, "100 %", "100 %"},
        {kGainPoint, 4, true, "4 1/2/3/4/5", "4 1/2/3/4/5"},
};

TEST_F(PlugBaseTest, BaseTextsOfTheWorkingValue) {
    for (const TextCase& c : kTexts) {
        plug.setParameter(c.index, normalizedOf(c.index, c.plain));
        char text[kDisplayTextSize];
        plug.getParameterText(c.index, text, c.alternate);
        EXPECT_STREQ(text, c.base) << c.index;
        if (!c.alternate) {
            plug.getParameterDisplay(c.index, text);
            EXPECT_STREQ(text, c.base) << c.index;
        }
    }
}

TEST_F(PlugDisplayTest, ProductTextsThroughTheOverride) {
    for (const TextCase& c : kTexts) {
        plug.setParameter(c.index, normalizedOf(c.index, c.plain));
        char text[kDisplayTextSize];
        plug.getParameterText(c.index, text, c.alternate);
        EXPECT_STREQ(text, c.product) << c.index;
        plug.getParameterDisplayAt(c.index, normalizedOf(c.index, c.plain), text, c.alternate);
        EXPECT_STREQ(text, c.product) << c.index;
    }
    char text[kDisplayTextSize] = "untouched";
    plug.getParameterDisplay(kNumParams, text);
    plug.getParameterText(-1, text, true);
    plug.getParameterDisplayAt(500, 0.5f, text, false);
    EXPECT_STREQ(text, "untouched");
}

TEST(PlugBaseLifetime, DeletingThroughEitherBaseDeletesTheEditor) {
    for (int through = 0; through < 2; ++through) {
        int deleted = 0;
        struct Editor : AEffEditor {
            Editor(AudioEffect* e, int* d) : AEffEditor(e), deleted(d) {}
            ~Editor() override { ++*deleted; }
            int* deleted;
        };
        auto* plug = new TestPlug(nullptr);
        new Editor(plug, &deleted);
        if (through == 0)
            delete static_cast<AudioEffect*>(plug);
        else
            delete static_cast<AuWrappableInterface*>(plug);
        EXPECT_EQ(deleted, 1);
    }
}

}  // namespace
