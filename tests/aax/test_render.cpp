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
        context.mInputs = inputs;
        context.mOutputs = outputs;
        context.mBufferLength = &frames;
        context.mSampleRate = &rate;
        context.mClock = &clock;
        context.mSideChainChannel = &sideChain;
    }
    void render(int32_t stemChannels = 2, bool events = true) {
        AAXWrap_RenderInstance(context, info, effect, events, stemChannels);
    }

    float channels[4][8] = {};
    float* inputs[3] = {channels[0], channels[1], channels[2]};
    float* outputs[2] = {channels[2], channels[3]};
    int32_t frames = 8;
    AAX_CSampleRate rate = 44100.0f;
    AAX_CTimestamp clock = 123456;
    int32_t sideChain = 0;
    RenderContext context;
    VstTimeInfo info{};
    RecordingEffect effect;
};

TEST_F(AAXWrapRenderTest, TransportFlagsAndPositions) {
    FakeTransport transport;
    Node node;
    node.transport = &transport;
    context.mTransport = &node;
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
        EXPECT_EQ(info.flags, c.flags);
    }
    EXPECT_DOUBLE_EQ(info.ppqPos, 2.0);
    EXPECT_DOUBLE_EQ(info.tempo, 128.0);
    EXPECT_EQ(info.timeSigNumerator, 7);
    EXPECT_EQ(info.timeSigDenominator, 8);
    EXPECT_DOUBLE_EQ(info.cycleStartPos, 1.0);
    EXPECT_DOUBLE_EQ(info.cycleEndPos, 4.0);
    EXPECT_DOUBLE_EQ(info.samplePos, 44100.0);
    EXPECT_DOUBLE_EQ(info.sampleRate, 44100.0);
    EXPECT_DOUBLE_EQ(info.nanoSeconds, 123456.0);
    EXPECT_DOUBLE_EQ(info.barStartPos, 0.0);

    // Without a transport the transport fields keep what they held.
    node.transport = nullptr;
    rate = 48000.0f;
    transport.tempo = 60.0;
    render();
    EXPECT_DOUBLE_EQ(info.tempo, 128.0);
    EXPECT_EQ(info.flags, 0x3706);
    EXPECT_DOUBLE_EQ(info.sampleRate, 48000.0);
}

TEST_F(AAXWrapRenderTest, EachMidiPacketIsOneEventInOrder) {
    AAX_CMidiPacket packets[3];
    packets[0] = {0, 3, {0x90, 60, 100, 0x55}, 0, 0};
    packets[1] = {5, 7, {0xE0, 1, 2, 3}, 1, 0};
    packets[2] = {7, 2, {0xC0, 9, 9, 9}, 0, 0};
    Node node;
    node.stream = {3, packets};
    context.mMIDIIn = &node;
    render();
    ASSERT_EQ(effect.midi.size(), 3u);
    EXPECT_EQ(effect.eventCounts, (std::vector<VstInt32>{1, 1, 1}));
    const VstMidiEvent& a = effect.midi[0];
    EXPECT_EQ(a.type, 1);
    EXPECT_EQ(a.byteSize, 32);
    EXPECT_EQ(a.deltaFrames, 0);
    EXPECT_EQ(a.flags, 0);
    EXPECT_EQ(std::vector<int>(a.midiData, a.midiData + 4), (std::vector<int>{0x90, 60, 100, 0}));
    const VstMidiEvent& b = effect.midi[1];
    EXPECT_EQ(b.deltaFrames, 5);
    EXPECT_EQ(b.flags, 1);
    EXPECT_EQ(std::vector<int>(b.midiData, b.midiData + 4), (std::vector<int>{0xE0, 1, 2, 3}));
    EXPECT_EQ(effect.midi[2].deltaFrames, 7);
    EXPECT_EQ(std::vector<int>(effect.midi[2].midiData, effect.midi[2].midiData + 4),
              (std::vector<int>{0xC0, 9, 0, 0}));

    effect.midi.clear();
    render(2, false);  // the effect did not ask for events
    EXPECT_TRUE(effect.midi.empty());
}

TEST_F(AAXWrapRenderTest, ChannelArraysFollowTheStemAndSideChain) {
    const struct {
        int32_t stem, sideChain;
        std::vector<float*> in, out;
    } cases[] = {
            {2, 0, {inputs[0], inputs[1], nullptr, nullptr}, {outputs[0], outputs[1]}},
            {2, 2, {inputs[0], inputs[1], inputs[2], inputs[2]}, {outputs[0], outputs[1]}},
            {2,
             3,
             {inputs[0], inputs[1], nullptr, nullptr},
             {outputs[0], outputs[1]}},  // past the host's inputs
            {2, -1, {inputs[0], inputs[1], nullptr, nullptr}, {outputs[0], outputs[1]}},
            {1, 0, {inputs[0], nullptr, nullptr, nullptr}, {outputs[0], nullptr}},
            {1,
             1,
             {inputs[0], inputs[1], nullptr, nullptr},
             {outputs[0], nullptr}},  // mono: side-chain second
            {1, 2, {inputs[0], nullptr, nullptr, nullptr}, {outputs[0], nullptr}},
    };
    for (const auto& c : cases) {
        sideChain = c.sideChain;
        render(c.stem);
        EXPECT_EQ(effect.in, c.in) << c.stem << " " << c.sideChain;
        EXPECT_EQ(effect.out, c.out) << c.stem << " " << c.sideChain;
        EXPECT_EQ(effect.processedFrames, 8);
    }
    context.mSideChainChannel = nullptr;
    render(2);
    EXPECT_EQ(effect.in, (std::vector<float*>{inputs[0], inputs[1], nullptr, nullptr}));
}

TEST_F(AAXWrapRenderTest, NoAudioWithoutBuffersOrFrames) {
    frames = 0;
    render();
    EXPECT_EQ(effect.processedFrames, -1);
    frames = 8;
    context.mOutputs = nullptr;
    render();
    EXPECT_EQ(effect.processedFrames, -1);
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
