// The render callback on a recording effect (channel arrays, MIDI events) and on the real
// instance (private data, skipping).
#include <gtest/gtest.h>

#include <vector>

#include "aax/AAXWrap_Parameters.h"
#include "aax/AAXWrap_RenderAudio.h"
#include "platform/vst/AudioEffectX.h"

namespace {

// Four inputs (main pair, side-chain pair) and two outputs, like the product; records what it gets.
class RecordingEffect : public AudioEffectX {
public:
    RecordingEffect() : AudioEffectX(nullptr, 1, 1) {
        setNumInputs(4);
        setNumOutputs(2);
    }
    VstInt32 processEvents(VstEvents* events) override {
        eventCounts.push_back(events->numEvents);
        midi.push_back(*reinterpret_cast<VstMidiEvent*>(events->events[0]));
        return 1;
    }
    void processReplacing(float** inputs, float** outputs, VstInt32 frames) override {
        in.assign(inputs, inputs + 4);
        out.assign(outputs, outputs + 2);
        processedFrames = frames;
    }

    std::vector<VstInt32> eventCounts;
    std::vector<VstMidiEvent> midi;
    std::vector<float*> in, out;
    VstInt32 processedFrames = -1;
};

class FakeTransport : public AAX_ITransport {
public:
    AAX_Result GetCurrentTempo(double* bpm) const override { return *bpm = tempo, AAX_SUCCESS; }
    AAX_Result GetCurrentMeter(int32_t* n, int32_t* d) const override {
        *n = 7;
        *d = 8;
        return AAX_SUCCESS;
    }
    AAX_Result IsTransportPlaying(bool* p) const override { return *p = playing, AAX_SUCCESS; }
    AAX_Result GetCurrentTickPosition(int64_t* t) const override { return *t = ticks, AAX_SUCCESS; }
    AAX_Result GetCurrentLoopPosition(bool* l, int64_t* s, int64_t* e) const override {
        *l = looping;
        *s = 960000;
        *e = 4 * 960000;
        return AAX_SUCCESS;
    }
    AAX_Result GetCurrentNativeSampleLocation(int64_t* s) const override {
        return *s = 44100, AAX_SUCCESS;
    }

    double tempo = 128.0;
    bool playing = false;
    bool looping = false;
    int64_t ticks = 0;
};

class Node : public AAX_IMIDINode {
public:
    AAX_CMidiStream* GetNodeBuffer() override { return &stream; }
    AAX_ITransport* GetTransport() override { return transport; }
    AAX_CMidiStream stream;
    AAX_ITransport* transport = nullptr;
};

class AAXWrapRenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        context_.mInputs = inputs_;
        context_.mOutputs = outputs_;
        context_.mBufferLength = &frames_;
        context_.mSampleRate = &rate_;
        context_.mClock = &clock_;
        context_.mSideChainChannel = &sideChain_;
    }
    void render(int32_t stemChannels = 2, bool events = true) {
        AAXWrap_RenderInstance(context_, info_, effect_, events, stemChannels);
    }

    float channels_[4][8] = {};
    float* inputs_[3] = {channels_[0], channels_[1], channels_[2]};
    float* outputs_[2] = {channels_[2], channels_[3]};
    int32_t frames_ = 8;
    AAX_CSampleRate rate_ = 44100.0f;
    AAX_CTimestamp clock_ = 123456;
    int32_t sideChain_ = 0;
    RenderContext context_;
    VstTimeInfo info_{};
    RecordingEffect effect_;
};

TEST_F(AAXWrapRenderTest, TransportFlagsAndPositions) {
    FakeTransport transport;
    Node node;
    node.transport = &transport;
    context_.mTransport = &node;
    const struct {
        bool playing, looping;
        VstInt32 flags;
    } cases[] = {{false, false, 0x3700},
                 {true, false, 0x3702},
                 {false, true, 0x3704},
                 {true, true, 0x3706}};
    for (const auto& c : cases) {
        transport.playing = c.playing;
        transport.looping = c.looping;
        transport.ticks = 2 * 960000;
        render();
        EXPECT_EQ(info_.flags, c.flags);
    }
    EXPECT_DOUBLE_EQ(info_.ppqPos, 2.0);
    EXPECT_DOUBLE_EQ(info_.tempo, 128.0);
    EXPECT_EQ(info_.timeSigNumerator, 7);
    EXPECT_EQ(info_.timeSigDenominator, 8);
    EXPECT_DOUBLE_EQ(info_.cycleStartPos, 1.0);
    EXPECT_DOUBLE_EQ(info_.cycleEndPos, 4.0);
    EXPECT_DOUBLE_EQ(info_.samplePos, 44100.0);
    EXPECT_DOUBLE_EQ(info_.sampleRate, 44100.0);
    EXPECT_DOUBLE_EQ(info_.nanoSeconds, 123456.0);
    EXPECT_DOUBLE_EQ(info_.barStartPos, 0.0);

    // Without a transport the transport fields keep what they held.
    node.transport = nullptr;
    rate_ = 48000.0f;
    transport.tempo = 60.0;
    render();
    EXPECT_DOUBLE_EQ(info_.tempo, 128.0);
    EXPECT_EQ(info_.flags, 0x3706);
    EXPECT_DOUBLE_EQ(info_.sampleRate, 48000.0);
}

TEST_F(AAXWrapRenderTest, EachMidiPacketIsOneEventInOrder) {
    AAX_CMidiPacket packets[3];
    packets[0] = {0, 3, {0x90, 60, 100, 0x55}, 0, 0};
    packets[1] = {5, 7, {0xE0, 1, 2, 3}, 1, 0};
    packets[2] = {7, 2, {0xC0, 9, 9, 9}, 0, 0};
    Node node;
    node.stream = {3, packets};
    context_.mMIDIIn = &node;
    render();
    ASSERT_EQ(effect_.midi.size(), 3u);
    EXPECT_EQ(effect_.eventCounts, (std::vector<VstInt32>{1, 1, 1}));
    const VstMidiEvent& a = effect_.midi[0];
    EXPECT_EQ(a.type, 1);
    EXPECT_EQ(a.byteSize, 32);
    EXPECT_EQ(a.deltaFrames, 0);
    EXPECT_EQ(a.flags, 0);
    EXPECT_EQ(std::vector<int>(a.midiData, a.midiData + 4), (std::vector<int>{0x90, 60, 100, 0}));
    const VstMidiEvent& b = effect_.midi[1];
    EXPECT_EQ(b.deltaFrames, 5);
    EXPECT_EQ(b.flags, 1);
    EXPECT_EQ(std::vector<int>(b.midiData, b.midiData + 4), (std::vector<int>{0xE0, 1, 2, 3}));
    EXPECT_EQ(effect_.midi[2].deltaFrames, 7);
    EXPECT_EQ(std::vector<int>(effect_.midi[2].midiData, effect_.midi[2].midiData + 4),
              (std::vector<int>{0xC0, 9, 0, 0}));

    effect_.midi.clear();
    render(2, false);  // the effect did not ask for events
    EXPECT_TRUE(effect_.midi.empty());
}

TEST_F(AAXWrapRenderTest, ChannelArraysFollowTheStemAndSideChain) {
    const struct {
        int32_t stem, sideChain;
        std::vector<float*> in, out;
    } cases[] = {
            {2, 0, {inputs_[0], inputs_[1], nullptr, nullptr}, {outputs_[0], outputs_[1]}},
            {2, 2, {inputs_[0], inputs_[1], inputs_[2], inputs_[2]}, {outputs_[0], outputs_[1]}},
            {2,
             3,
             {inputs_[0], inputs_[1], nullptr, nullptr},
             {outputs_[0], outputs_[1]}},  // past the host's inputs
            {2, -1, {inputs_[0], inputs_[1], nullptr, nullptr}, {outputs_[0], outputs_[1]}},
            {1, 0, {inputs_[0], nullptr, nullptr, nullptr}, {outputs_[0], nullptr}},
            {1,
             1,
             {inputs_[0], inputs_[1], nullptr, nullptr},
             {outputs_[0], nullptr}},  // mono: side-chain second
            {1, 2, {inputs_[0], nullptr, nullptr, nullptr}, {outputs_[0], nullptr}},
    };
    for (const auto& c : cases) {
        sideChain_ = c.sideChain;
        render(c.stem);
        EXPECT_EQ(effect_.in, c.in) << c.stem << " " << c.sideChain;
        EXPECT_EQ(effect_.out, c.out) << c.stem << " " << c.sideChain;
        EXPECT_EQ(effect_.processedFrames, 8);
    }
    context_.mSideChainChannel = nullptr;
    render(2);
    EXPECT_EQ(effect_.in, (std::vector<float*>{inputs_[0], inputs_[1], nullptr, nullptr}));
}

TEST_F(AAXWrapRenderTest, NoAudioWithoutBuffersOrFrames) {
    frames_ = 0;
    render();
    EXPECT_EQ(effect_.processedFrames, -1);
    frames_ = 8;
    context_.mOutputs = nullptr;
    render();
    EXPECT_EQ(effect_.processedFrames, -1);
}

TEST(AAXWrapRenderAudio, SkipsContextsWithoutAnInstance) {
    float left[4] = {0.5f, 0.25f, -0.5f, 1.0f}, right[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    float outL[4] = {}, outR[4] = {};
    float* in[3] = {left, right, nullptr};
    float* out[2] = {outL, outR};
    const int32_t frames = 4;
    void* emptyCell = nullptr;
    RenderContext empty;
    empty.mInputs = in;
    empty.mOutputs = out;
    empty.mBufferLength = &frames;
    empty.mPrivateData = &emptyCell;
    RenderContext noCell = empty;
    noCell.mPrivateData = nullptr;
    RenderContext* contexts[] = {&empty, &noCell, nullptr};
    AAXWrap_RenderAudio(contexts, contexts + 3);
    for (float v : outL) EXPECT_EQ(v, 0.0f);
    AAXWrap_RenderAudio(nullptr, nullptr);
}

}  // namespace
