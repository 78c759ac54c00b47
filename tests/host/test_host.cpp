// The host library against the built module: loading, components, instances with their
// controller, automation echoed back, private data, state chunks, the message loop and renders.
#include <cJSON.h>
#include <gtest/gtest.h>

#include <memory>

#include "core/PlugBaseJSON.h"
#include "core/ZipChunk.h"
#include "host/Bank.h"
#include "host/Host.h"
#include "tests/host/HostTestSupport.h"

namespace {

class HostLibrary : public HostModule {};

// A bank of one program holding the given normalised values.
host::Bytes bankOf(std::initializer_list<std::pair<const char*, double>> values,
                   const char* name = "Test") {
    cJSON* root = cJSON_CreateObject();
    cJSON* presets = cJSON_AddArrayToObject(root, "presets");
    cJSON* program = cJSON_CreateObject();
    cJSON* parameters = cJSON_AddObjectToObject(program, "parameters");
    for (const auto& [key, value] : values) cJSON_AddNumberToObject(parameters, key, value);
    cJSON_AddStringToObject(program, "name", name);
    cJSON_AddItemToArray(presets, program);
    cJSON_AddTrueToObject(root, "v1.2");
    char* text = cJSON_Print(root);
    const std::vector<uint8_t> bytes = encodeZipChunk(text);
    cJSON_free(text);
    cJSON_Delete(root);
    return host::Bytes(bytes.begin(), bytes.end());
}

TEST_F(HostLibrary, FindsTheEffectAndItsTwoComponents) {
    EXPECT_EQ(module_->effect().names.at(0), "Quavorine");
    EXPECT_NE(module_->component(AAX_eStemFormat_Mono), nullptr);
    EXPECT_NE(module_->component(AAX_eStemFormat_Stereo), nullptr);
    EXPECT_EQ(module_->component(0x30003), nullptr);
    EXPECT_THROW(host::Module("/nonexistent/Quavorine.so"), host::HostError);
}

TEST_F(HostLibrary, InstanceRunsTheModuleTimerOnlyWhileItLives) {
    EXPECT_EQ(module_->millisecondsUntilNextTimer(), -1);
    {
        host::Instance instance(*module_, AAX_eStemFormat_Stereo, 44100.0f);
        EXPECT_EQ(instance.parameterCount(), 155);
        EXPECT_NE(instance.privateData(), nullptr);  // ResetFieldData filled the cell
        EXPECT_GE(module_->millisecondsUntilNextTimer(), 0);
    }
    EXPECT_EQ(module_->millisecondsUntilNextTimer(), -1);
}

TEST_F(HostLibrary, StateLoadIsEchoedIntoTheHostParameters) {
    host::Instance instance(*module_, AAX_eStemFormat_Mono, 48000.0f);
    const int64_t before = instance.controller().automationCount();
    ASSERT_EQ(instance.loadState(bankOf({{"kWetDry", 0.25}, {"kDelay", 0.5}})), AAX_SUCCESS);
    // The program change reached the host as automation, and the host's parameters took it.
    EXPECT_GT(instance.controller().automationCount(), before);
    EXPECT_NEAR(instance.parameter(kWetDry), 0.25, 1e-6);
    EXPECT_NEAR(instance.parameter(kDelay), 0.5, 1e-6);
    EXPECT_EQ(instance.controller().touchedCount(), 0);
}

TEST_F(HostLibrary, StateRoundTripsIntoASecondInstance) {
    host::Bytes saved;
    {
        host::Instance first(*module_, AAX_eStemFormat_Stereo, 48000.0f);
        ASSERT_EQ(first.setParameter(kFeedback, 0.8), AAX_SUCCESS);
        ASSERT_EQ(first.setParameter(kStereoMode, 1.0 / 3.0), AAX_SUCCESS);
        saved = first.saveState();
    }
    ASSERT_FALSE(saved.empty());
    EXPECT_NO_THROW(host::checkBank(saved, "state"));
    host::Instance second(*module_, AAX_eStemFormat_Stereo, 48000.0f);
    ASSERT_EQ(second.loadState(saved), AAX_SUCCESS);
    EXPECT_NEAR(second.parameter(kFeedback), 0.8, 1e-6);
    EXPECT_NEAR(second.parameter(kStereoMode), 1.0 / 3.0, 1e-6);
    EXPECT_EQ(second.saveState(), saved);
}

TEST_F(HostLibrary, TheModuleTimerReportsTheLatencyThroughTheController) {
    host::Instance instance(*module_, AAX_eStemFormat_Stereo, 48000.0f);
    instance.settle();
    EXPECT_EQ(instance.controller().latency(), 32);
    const int32_t reports = instance.controller().latencyReports();
    EXPECT_GT(reports, 0);
    AAX_CString bypass;
    instance.parameters().GetMasterBypassParameter(&bypass);
    ASSERT_EQ(instance.parameters().UpdateParameterNormalizedValue(bypass.Get(), 1.0,
                                                                   AAX_eUpdateSource_Parameter),
              AAX_SUCCESS);
    instance.settle();
    EXPECT_EQ(instance.controller().latency(), 0);
    EXPECT_GT(instance.controller().latencyReports(), reports);
}

TEST_F(HostLibrary, UnknownParameterIsRefused) {
    host::Instance instance(*module_, AAX_eStemFormat_Stereo, 48000.0f);
    EXPECT_EQ(instance.setParameter(500, 0.5), AAX_ERROR_UNKNOWN_PARAMETER);
    EXPECT_EQ(instance.parameters().UpdateParameterNormalizedValue("nope", 1.0,
                                                                   AAX_eUpdateSource_Parameter),
              AAX_ERROR_UNKNOWN_PARAMETER);
}

TEST_F(HostLibrary, MasterBypassRendersTheInputUnchangedInBothComponents) {
    for (const AAX_EStemFormat stem : {AAX_eStemFormat_Mono, AAX_eStemFormat_Stereo}) {
        host::Instance instance(*module_, stem, 48000.0f);
        AAX_CString bypass;
        instance.parameters().GetMasterBypassParameter(&bypass);
        ASSERT_EQ(instance.parameters().UpdateParameterNormalizedValue(bypass.Get(), 1.0,
                                                                       AAX_eUpdateSource_Parameter),
                  AAX_SUCCESS);
        const int channels = instance.channels();
        host::AudioData in = sine(channels, 440.0, 2048);
        host::AudioData side = sine(1, 90.0, 2048);
        std::vector<std::vector<float>> out(static_cast<std::size_t>(channels),
                                            std::vector<float>(2048, 7.0f));
        std::vector<AAX_CMidiPacket> packets(1);
        packets[0].mTimestamp = 3;
        packets[0].mLength = 3;
        packets[0].mData[0] = 0x90;
        packets[0].mData[1] = 72;
        packets[0].mData[2] = 100;
        for (int pos = 0; pos < 2048; pos += 256) {
            float* ins[2] = {};
            float* outs[2] = {};
            for (int c = 0; c < channels; ++c) {
                ins[c] = in.channels[static_cast<std::size_t>(c)].data() + pos;
                outs[c] = out[static_cast<std::size_t>(c)].data() + pos;
            }
            instance.render(ins, outs, 256, side.channels[0].data() + pos, packets);
            packets.clear();
        }
        for (int c = 0; c < channels; ++c)
            EXPECT_EQ(out[static_cast<std::size_t>(c)], in.channels[static_cast<std::size_t>(c)]);
    }
}

// The transport between blocks: the song position moves on only while playing at a finite tempo,
// in fractions of a tick, and is reported whole and in range whatever it was set to.
TEST(HostTransport, AdvancesWhilePlayingAndReportsAWholeTickInRange) {
    host::HostTransport transport;
    transport.tempo = 120.0;
    for (int k = 0; k < 48000; ++k) transport.advance(1, 48000.0);  // one second: two beats
    int64_t ticks = 0, sample = 0;
    ASSERT_EQ(transport.GetCurrentTickPosition(&ticks), AAX_SUCCESS);
    EXPECT_EQ(ticks, 2 * AAX_TICKS_PER_QUARTER);
    ASSERT_EQ(transport.GetCurrentNativeSampleLocation(&sample), AAX_SUCCESS);
    EXPECT_EQ(sample, 48000);

    struct Case {
        bool playing;
        double tempo;
    };
    for (const Case c : {Case{false, 120.0}, Case{true, std::nan("")}, Case{true, INFINITY}}) {
        host::HostTransport still;
        still.playing = c.playing;
        still.tempo = c.tempo;
        still.advance(512, 48000.0);
        EXPECT_EQ(still.sampleLocation, 0) << c.tempo;
        EXPECT_EQ(still.ticks, 0.0) << c.tempo;
    }

    struct Reported {
        double set;
        int64_t read;
    };
    for (const Reported c :
         {Reported{1e15, 1000000000000000LL}, Reported{-2.5, -2}, Reported{std::nan(""), 0},
          Reported{INFINITY, 0}, Reported{1e30, 9000000000000000000LL},
          Reported{-1e30, -9000000000000000000LL}}) {
        transport.ticks = c.set;
        ASSERT_EQ(transport.GetCurrentTickPosition(&ticks), AAX_SUCCESS);
        EXPECT_EQ(ticks, c.read) << c.set;
    }
}

// The bare process call leaves the transport as the caller set it, hands on a block of no
// frames, and renders the same audio as render() does.
TEST_F(HostLibrary, ProcessRendersLikeRenderButLeavesTheTransportAlone) {
    host::Instance rendered(*module_, AAX_eStemFormat_Mono, 48000.0f);
    host::Instance processed(*module_, AAX_eStemFormat_Mono, 48000.0f);
    processed.transport().ticks = 12345.0;
    processed.transport().sampleLocation = 77;
    const host::AudioData in = sine(1, 440.0, 1024);
    std::vector<float> a(1024), b(1024);
    std::vector<AAX_CMidiPacket> none;
    float* noFrames[1] = {b.data()};
    processed.process(noFrames, noFrames, 0, nullptr, none);
    for (int pos = 0; pos < 1024; pos += 256) {
        float* source[1] = {const_cast<float*>(in.channels[0].data()) + pos};
        float* intoA[1] = {a.data() + pos};
        float* intoB[1] = {b.data() + pos};
        rendered.render(source, intoA, 256, nullptr, none);
        processed.process(source, intoB, 256, nullptr, none);
    }
    EXPECT_EQ(rendered.transport().sampleLocation, 768);  // the position of the last block
    EXPECT_EQ(processed.transport().ticks, 12345.0);
    EXPECT_EQ(processed.transport().sampleLocation, 77);
    // Only the transport differs, and the effect reads it only for its synced modes.
    EXPECT_EQ(a, b);
}

TEST_F(HostLibrary, ChunksReadAndWriteByTheirID) {
    host::Instance first(*module_, AAX_eStemFormat_Stereo, 48000.0f);
    host::Instance second(*module_, AAX_eStemFormat_Stereo, 48000.0f);
    ASSERT_EQ(first.setParameter(kFeedback, 0.7), AAX_SUCCESS);
    std::vector<unsigned char> controls, own;
    ASSERT_TRUE(first.readChunk(AAX_CONTROLS_CHUNK_ID, controls));
    ASSERT_TRUE(first.readChunk(0, own));
    EXPECT_EQ(own, first.saveState());
    EXPECT_NE(controls, own);
    ASSERT_EQ(second.writeChunk(AAX_CONTROLS_CHUNK_ID, controls), AAX_SUCCESS);
    EXPECT_NEAR(second.parameter(kFeedback), 0.7, 1e-6);

    std::vector<unsigned char> untouched{1, 2, 3};
    EXPECT_FALSE(first.readChunk(AAX_FourCC("none"), untouched));
    EXPECT_NE(second.writeChunk(AAX_FourCC("none"), controls), AAX_SUCCESS);
}

TEST_F(HostLibrary, ReleasedModuleCanUnloadAndMakesNoMoreInstances) {
    { host::Instance instance(*module_, AAX_eStemFormat_Stereo, 48000.0f); }
    EXPECT_EQ(module_->releaseAndCanUnload(), AAX_SUCCESS);
    EXPECT_FALSE(module_->hasMessageLoop());
    EXPECT_EQ(module_->component(AAX_eStemFormat_Stereo), nullptr);
    EXPECT_THROW(host::Instance(*module_, AAX_eStemFormat_Stereo, 48000.0f), host::HostError);
}

}  // namespace
