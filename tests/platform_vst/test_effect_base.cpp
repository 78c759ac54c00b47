#include <gtest/gtest.h>

#include <cstring>

#include "platform/vst/AEffEditor.h"
#include "platform/vst/AudioEffectX.h"
#include "support/RecordingHost.h"

namespace {

class TestEffect : public AudioEffectX {
public:
    explicit TestEffect(audioMasterCallback master) : AudioEffectX(master, 4, 3) {}

    void processReplacing(float** inputs, float** outputs, VstInt32 frames) override {
        for (VstInt32 i = 0; i < frames; ++i) outputs[0][i] = 2.0f * inputs[0][i];
        ++floatBlocks;
    }
    void processDoubleReplacing(double**, double**, VstInt32) override { ++doubleBlocks; }
    void setParameter(VstInt32 index, float value) override {
        lastIndex = index;
        lastValue = value;
    }
    VstInt32 processEvents(VstEvents* events) override {
        received = events;
        return 1;
    }

    int floatBlocks = 0;
    int doubleBlocks = 0;
    VstInt32 lastIndex = -1;
    float lastValue = -1.0f;
    VstEvents* received = nullptr;
};

class CountingEditor : public AEffGUIEditor {
public:
    CountingEditor(AudioEffect* effect, int* deletions)
        : AEffGUIEditor(effect), deletions(deletions) {
        rect.right = 776;
        rect.bottom = 675;
    }
    ~CountingEditor() override { ++*deletions; }
    int* deletions;
};

struct EffectBase : ::testing::Test {
    EffectBase() { host.attach(effect.getAeffect()); }
    RecordingHost host;
    TestEffect effect{RecordingHost::callback};
};

TEST_F(EffectBase, RecordStartsWithTheStatedDefaults) {
    AEffect* e = effect.getAeffect();
    EXPECT_EQ(e->numPrograms, 4);
    EXPECT_EQ(e->numParams, 3);
    EXPECT_EQ(e->numInputs, 1);
    EXPECT_EQ(e->numOutputs, 2);
    EXPECT_EQ(e->object, &effect);
    EXPECT_EQ(effect.getSampleRate(), 44100.0f);
    EXPECT_EQ(effect.getBlockSize(), 1024);
    EXPECT_EQ(effect.getProgram(), 0);
    EXPECT_EQ(effect.getEditor(), nullptr);
    EXPECT_EQ(fourCharCode("QVBX"), 0x51564258);
}

TEST_F(EffectBase, HostRequestsCarryTheirOpcodes) {
    effect.setParameterAutomated(2, 0.25f);
    effect.ioChanged();
    effect.wantEvents();
    effect.beginEdit(1);
    effect.endEdit(1);
    effect.getTimeInfo(0x2600);
    const std::vector<HostCall> expected = {
            {0, 2, 0, 0.25f}, {13, 0, 0, 0.0f}, {6, 0, 1, 0.0f},
            {43, 1, 0, 0.0f}, {44, 1, 0, 0.0f}, {7, 0, 0x2600, 0.0f},
    };
    EXPECT_EQ(host.calls, expected);
    EXPECT_EQ(effect.lastIndex, 2);
    EXPECT_EQ(effect.lastValue, 0.25f);
}

TEST_F(EffectBase, AnswersComeFromTheHost) {
    VstTimeInfo info;
    info.tempo = 98.0;
    EXPECT_EQ(effect.getTimeInfo(0), nullptr);
    EXPECT_FALSE(effect.ioChanged());
    EXPECT_FALSE(effect.beginEdit(0));
    host.answerTime(&info);
    host.answer(audioMasterIOChanged, 1);
    host.answer(audioMasterBeginEdit, 1);
    EXPECT_EQ(effect.getTimeInfo(0), &info);
    EXPECT_TRUE(effect.ioChanged());
    EXPECT_TRUE(effect.beginEdit(0));
}

TEST(EffectBaseHost, NoCallbackOrNoTargetAnswersZero) {
    TestEffect lone(nullptr);
    EXPECT_EQ(lone.getTimeInfo(0), nullptr);
    lone.setParameterAutomated(1, 0.5f);
    EXPECT_EQ(lone.lastIndex, 1);

    RecordingHost host;  // not attached: the record's user field is empty
    TestEffect unattached(RecordingHost::callback);
    unattached.ioChanged();
    EXPECT_TRUE(host.calls.empty());
}

TEST_F(EffectBase, RecordEntriesReachTheEffect) {
    AEffect* e = effect.getAeffect();
    float in[3] = {1, 2, 3};
    float out[3] = {};
    float* ins[1] = {in};
    float* outs[1] = {out};
    e->processReplacing(e, ins, outs, 3);
    EXPECT_EQ(effect.floatBlocks, 1);
    EXPECT_EQ(out[2], 6.0f);
    e->processDoubleReplacing(e, nullptr, nullptr, 0);
    EXPECT_EQ(effect.doubleBlocks, 1);

    VstMidiEvent note;
    note.midiData[0] = 0x90;
    note.midiData[1] = 60;
    note.midiData[2] = 100;
    VstEvents list;
    list.numEvents = 1;
    list.events[0] = reinterpret_cast<VstEvent*>(&note);
    EXPECT_EQ(e->dispatcher(e, effProcessEvents, 0, 0, &list, 0.0f), 1);
    EXPECT_EQ(effect.received, &list);
    EXPECT_EQ(e->dispatcher(e, effProcessEvents, 0, 0, nullptr, 0.0f), 0);
    EXPECT_EQ(e->dispatcher(e, 12345, 0, 0, nullptr, 0.0f), 0);
}

TEST_F(EffectBase, ProgramNumberStaysInRange) {
    for (VstInt32 p : {3, 4, -1, 100}) effect.setProgram(p);
    EXPECT_EQ(effect.getProgram(), 3);
}

TEST(EffectBaseEditor, EditorRegistersAndTheEffectDeletesIt) {
    int deletions = 0;
    {
        TestEffect effect(nullptr);
        auto* editor = new CountingEditor(&effect, &deletions);
        EXPECT_EQ(effect.getEditor(), editor);
        EXPECT_TRUE(effect.getAeffect()->flags & effFlagsHasEditor);
        ERect* rect = nullptr;
        ASSERT_TRUE(editor->getRect(&rect));
        EXPECT_EQ(rect->right, 776);
        EXPECT_EQ(rect->bottom, 675);
        EXPECT_FALSE(editor->isOpen());
        int window = 0;
        editor->open(&window);
        EXPECT_TRUE(editor->isOpen());
        editor->close();
        EXPECT_FALSE(editor->isOpen());
    }
    EXPECT_EQ(deletions, 1);
}

TEST(EffectBaseEditor, DeletingTheEditorFirstDetachesIt) {
    int deletions = 0;
    TestEffect effect(nullptr);
    delete new CountingEditor(&effect, &deletions);
    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(effect.getEditor(), nullptr);
    EXPECT_FALSE(effect.getAeffect()->flags & effFlagsHasEditor);
}

TEST_F(EffectBase, GuiEditorGesturesReachTheEffect) {
    // The fixture's effect deletes the editor after this body returns: count into a static.
    static int deletions = 0;
    auto* editor = new CountingEditor(&effect, &deletions);
    editor->beginEdit(2);
    editor->endEdit(2);
    const std::vector<HostCall> expected = {{43, 2, 0, 0.0f}, {44, 2, 0, 0.0f}};
    EXPECT_EQ(host.calls, expected);
}

TEST(EffectBaseRecords, FlagValuesAndEventLayout) {
    EXPECT_EQ(kVstNanosValid | kVstPpqPosValid | kVstTempoValid | kVstCyclePosValid |
                      kVstTimeSigValid,
              0x3700);
    EXPECT_EQ(kVstPpqPosValid | kVstTempoValid | kVstTimeSigValid, 0x2600);
    EXPECT_EQ(kVstTransportPlaying, 2);
    EXPECT_EQ(kVstTransportCycleActive, 4);
    EXPECT_EQ(effFlagsProgramChunks, 0x20);
    VstMidiEvent e;
    EXPECT_EQ(e.type, kVstMidiType);
    EXPECT_EQ(e.byteSize, static_cast<VstInt32>(sizeof(VstMidiEvent)));
    EXPECT_EQ(offsetof(VstMidiEvent, deltaFrames), offsetof(VstEvent, deltaFrames));
    EXPECT_EQ(offsetof(VstMidiEvent, flags), offsetof(VstEvent, flags));
}

TEST_F(EffectBase, HostVendorStringIsAlwaysTerminated) {
    char text[64];
    std::memset(text, 'x', sizeof text);
    EXPECT_FALSE(effect.getHostVendorString(text));
    EXPECT_STREQ(text, "");
    ASSERT_EQ(host.calls.size(), 1u);
    EXPECT_EQ(host.calls[0].opcode, audioMasterGetVendorString);
}

}  // namespace
