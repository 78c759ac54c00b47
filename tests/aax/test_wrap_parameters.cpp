// The effect-parameters object with the real effect, driven by a host controller of the test's.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "aax/AAXWrap_Parameters.h"
#include "aax/AAXWrap_RenderAudio.h"
#include "core/ParameterIds.h"
#include "dsp/Plug.h"
#include "platform_aax/FakeController.h"
#include "support/ConfigHome.h"

namespace {

const auto* const configHome = ::testing::AddGlobalTestEnvironment(new ConfigHome("aax"));

class AAXWrapParametersTest : public ::testing::Test {
protected:
    void SetUp() override {
        AAX_IUnknown* made = AAXWrap_Parameters::Create();
        ASSERT_NE(made, nullptr);
        object_ = static_cast<AAXWrap_Parameters*>(made);
        controller_.echoTo = object_;
        ASSERT_EQ(object_->Initialize(&controller_), AAX_SUCCESS);
        effect_ = object_->getEffect();
        controller_.requests.clear();
    }
    void TearDown() override { object_->Release(); }

    std::string idOf(int index) {
        AAX_CString id;
        EXPECT_EQ(object_->GetParameterIDFromIndex(index, &id), AAX_SUCCESS);
        return id.StdString();
    }
    VstIntPtr callback(VstInt32 opcode, VstInt32 index, float opt = 0.0f) {
        return AAXWrap_AudioMaster(effect_->getAeffect(), opcode, index, 0, nullptr, opt);
    }
    std::vector<unsigned char> save(AAX_CTypeID id, std::string* name = nullptr) {
        uint32_t size = 0;
        EXPECT_EQ(object_->GetChunkSize(id, &size), AAX_SUCCESS);
        std::vector<unsigned char> bytes(size);
        AAX_SPlugInChunk chunk;
        chunk.fSize = size;
        chunk.fData = bytes.data();
        EXPECT_EQ(object_->GetChunk(id, &chunk), AAX_SUCCESS);
        EXPECT_EQ(chunk.fSize, size);
        if (name) *name = chunk.fName;
        return bytes;
    }
    AAX_Result load(AAX_CTypeID id, std::vector<unsigned char> bytes) {
        AAX_SPlugInChunk chunk;
        chunk.fSize = static_cast<uint32_t>(bytes.size());
        chunk.fData = bytes.data();
        return object_->SetChunk(id, &chunk);
    }

    FakeController controller_;
    AAXWrap_Parameters* object_ = nullptr;
    Plug* effect_ = nullptr;
};

TEST_F(AAXWrapParametersTest, DeclaresTheEffectsParametersAndTheMasterBypass) {
    int32_t count = 0;
    object_->GetNumberOfParameters(&count);
    EXPECT_EQ(count, 155);
    EXPECT_EQ(effect_->getSampleRate(), 48000.0f);

    const struct {
        int index;
        const char* id;
        int32_t steps;
        AAX_EParameterType type;
        const char* name;
    } cases[] = {
            {kBypass,
             "\x20"
             "dd ",
             2, AAX_eParameterType_Discrete, "Bypass"},
            {kPitchShift,
             "\x21"
             "dd ",
             401, AAX_eParameterType_Discrete, "Shift"},
            {kWetDry,
             "\x22"
             "dl ",
             1000, AAX_eParameterType_Continuous, "Wet/Dry"},
            {kMIDIEnable,
             "\xB9"
             "dd ",
             2, AAX_eParameterType_Discrete, "MIDI Enable"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(idOf(c.index), c.id) << c.index;
        char made[5];
        AAXWrap_ParameterIdentifier(c.index, c.type == AAX_eParameterType_Discrete, made);
        EXPECT_STREQ(made, c.id);
        int32_t steps = 0;
        AAX_EParameterType type{};
        AAX_CString name;
        EXPECT_EQ(object_->GetParameterNumberOfSteps(c.id, &steps), AAX_SUCCESS);
        EXPECT_EQ(steps, c.steps) << c.index;
        object_->GetParameterType(c.id, &type);
        EXPECT_EQ(type, c.type) << c.index;
        object_->GetParameterName(c.id, &name);
        EXPECT_EQ(name, c.name) << c.index;
    }

    EXPECT_EQ(idOf(154), "MasterBypassID");
    AAX_CString name;
    object_->GetParameterName("MasterBypassID", &name);
    EXPECT_EQ(name, "Master Bypass");
    int32_t steps = 0;
    object_->GetParameterNumberOfSteps("MasterBypassID", &steps);
    EXPECT_EQ(steps, 2);
    AAX_CString text;
    object_->GetParameterValueString("MasterBypassID", 32, &text);
    EXPECT_EQ(text, "bypass");

    // Defaults are the effect's values after its default bank loaded.
    for (int i = 0; i < kNumParams; ++i) {
        double value = -1;
        object_->GetParameterDefaultNormalizedValue(idOf(i).c_str(), &value);
        EXPECT_FLOAT_EQ(static_cast<float>(value), effect_->getParameter(i)) << i;
    }
}

TEST_F(AAXWrapParametersTest, HostUpdatesReachTheEffect) {
    EXPECT_EQ(object_->UpdateParameterNormalizedValue("nope", 0.5, AAX_eUpdateSource_Parameter),
              -20001);
    const std::string wetDry = idOf(kWetDry);
    EXPECT_EQ(object_->UpdateParameterNormalizedValue(wetDry.c_str(), 0.25,
                                                      AAX_eUpdateSource_Parameter),
              AAX_SUCCESS);
    EXPECT_FLOAT_EQ(effect_->getParameter(kWetDry), 0.25f);
    EXPECT_EQ(object_->UpdateParameterNormalizedValue(wetDry.c_str(), std::nan(""),
                                                      AAX_eUpdateSource_Parameter),
              AAX_ERROR_BAD_VALUE);
    EXPECT_FLOAT_EQ(effect_->getParameter(kWetDry), 0.25f);
    int32_t changes = 0;
    object_->GetNumberOfChanges(&changes);
    EXPECT_EQ(changes, 1);

    EXPECT_EQ(object_->UpdateParameterNormalizedValue("MasterBypassID", 1.0,
                                                      AAX_eUpdateSource_Parameter),
              AAX_SUCCESS);
    EXPECT_TRUE(object_->getBypass());
    EXPECT_FLOAT_EQ(effect_->getParameter(kBypass), 1.0f);
    object_->UpdateParameterNormalizedValue("MasterBypassID", 0.0, AAX_eUpdateSource_Parameter);
    EXPECT_FALSE(object_->getBypass());
    EXPECT_FLOAT_EQ(effect_->getParameter(kBypass), 0.0f);

    int32_t info = 3;
    EXPECT_EQ(object_->GetParameterValueInfo(wetDry.c_str(), 1, &info), -20009);
    EXPECT_EQ(info, 0);
}

TEST_F(AAXWrapParametersTest, HostDisplayUsesTheEffectsTextsCutToLength) {
    AAX_CString text;
    const std::string freq = idOf(kFreq);
    EXPECT_EQ(object_->GetParameterStringFromValue(freq.c_str(), 1.0, 32, &text), AAX_SUCCESS);
    EXPECT_EQ(text, "22.0 kHz");
    EXPECT_EQ(object_->GetParameterStringFromValue(idOf(kWetDry).c_str(), 0.005, 32, &text),
              AAX_SUCCESS);
    EXPECT_EQ(text, "0.50 %");
    EXPECT_EQ(object_->GetParameterStringFromValue(freq.c_str(), 1.0, 4, &text), AAX_SUCCESS);
    EXPECT_EQ(text, "22.0");
    double value = 0;
    EXPECT_EQ(object_->GetParameterValueFromString(freq.c_str(), &value, AAX_CString("1 kHz")),
              AAX_ERROR_BAD_VALUE);
}

TEST_F(AAXWrapParametersTest, EffectRequestsBecomeHostCalls) {
    using R = FakeController::Request;
    const std::string gain = idOf(kGain);
    effect_->beginEdit(kGain);
    effect_->setParameterAutomated(kGain, 0.75f);
    effect_->endEdit(kGain);
    EXPECT_EQ(controller_.requests,
              (std::vector<R>{{"touch", gain}, {"set", gain, 0.75}, {"release", gain}}));
    EXPECT_FLOAT_EQ(effect_->getParameter(kGain), 0.75f);  // echoed back by the host

    controller_.requests.clear();
    for (VstInt32 index : {154, 500, 1000, -1}) {
        EXPECT_EQ(callback(audioMasterAutomate, index, 1.0f), 0);
        EXPECT_EQ(callback(audioMasterBeginEdit, index), 0);
    }
    EXPECT_TRUE(controller_.requests.empty());
    EXPECT_FALSE(object_->getBypass());

    EXPECT_EQ(callback(audioMasterGetVendorString, 0), 0);
    EXPECT_EQ(callback(12345, 0), 0);
    EXPECT_EQ(reinterpret_cast<VstTimeInfo*>(callback(audioMasterGetTime, 0)),
              &object_->getTimeInfo());
}

TEST_F(AAXWrapParametersTest, LatencyReachesTheController) {
    effect_->setInitialDelay(32);
    EXPECT_EQ(callback(audioMasterIOChanged, 0), 0);
    effect_->setInitialDelay(0);
    callback(audioMasterIOChanged, 0);
    ASSERT_GE(controller_.latencyReports.size(), 2u);
    EXPECT_EQ(controller_.latencyReports[controller_.latencyReports.size() - 2], 32);
    EXPECT_EQ(controller_.latencyReports.back(), 0);
}

TEST_F(AAXWrapParametersTest, PrivateDataHoldsTheObject) {
    void* cell[2] = {reinterpret_cast<void*>(1), reinterpret_cast<void*>(2)};
    EXPECT_EQ(object_->ResetFieldData(7, cell, sizeof cell), AAX_SUCCESS);
    EXPECT_EQ(cell[0], static_cast<void*>(object_));
    EXPECT_EQ(cell[1], nullptr);
    uint32_t small = 0xFFFFFFFF;
    EXPECT_EQ(object_->ResetFieldData(7, &small, sizeof small), AAX_ERROR_BAD_VALUE);
    unsigned char other[4] = {1, 2, 3, 4};
    EXPECT_EQ(object_->ResetFieldData(3, other, sizeof other), AAX_SUCCESS);
    EXPECT_EQ(other[3], 0);
}

TEST_F(AAXWrapParametersTest, TwoChunks) {
    int32_t count = 0;
    object_->GetNumberOfChunks(&count);
    EXPECT_EQ(count, 2);
    AAX_CTypeID id = 0;
    EXPECT_EQ(object_->GetChunkIDFromIndex(0, &id), AAX_SUCCESS);
    EXPECT_EQ(id, AAX_FourCC("elck"));
    EXPECT_EQ(object_->GetChunkIDFromIndex(1, &id), AAX_SUCCESS);
    EXPECT_EQ(id, AAX_FourCC("QVBX"));
    EXPECT_EQ(object_->GetChunkIDFromIndex(2, &id), -20006);
}

TEST_F(AAXWrapParametersTest, EffectChunkRoundTrip) {
    const AAX_CTypeID id = AAX_FourCC("QVBX");
    effect_->setParameter(kDelay, 0.4f);
    std::string name;
    const std::vector<unsigned char> saved = save(id, &name);
    EXPECT_EQ(name, "Plugin Chunk");
    effect_->setParameter(kDelay, 0.9f);
    EXPECT_EQ(load(id, saved), AAX_SUCCESS);
    EXPECT_FLOAT_EQ(effect_->getParameter(kDelay), 0.4f);

    EXPECT_EQ(load(id, {'n', 'o', 'p', 'e'}), AAX_ERROR_BAD_CHUNK);
    EXPECT_EQ(load(id, {}), AAX_ERROR_BAD_CHUNK);
    EXPECT_FLOAT_EQ(effect_->getParameter(kDelay), 0.4f);
}

TEST_F(AAXWrapParametersTest, GetChunkHandsOutTheChunkItMeasured) {
    const AAX_CTypeID id = AAX_FourCC("QVBX");
    uint32_t size = 0;
    ASSERT_EQ(object_->GetChunkSize(id, &size), AAX_SUCCESS);
    // A change between the two calls does not make the chunk longer than the host's buffer.
    effect_->setProgramName("a much longer program name");
    std::vector<unsigned char> bytes(size + 64, 0xEE);
    AAX_SPlugInChunk chunk;
    chunk.fSize = size;
    chunk.fData = bytes.data();
    ASSERT_EQ(object_->GetChunk(id, &chunk), AAX_SUCCESS);
    EXPECT_EQ(chunk.fSize, size);
    for (size_t i = size; i < bytes.size(); ++i) EXPECT_EQ(bytes[i], 0xEE) << i;

    // Without a preceding size the chunk is built anew and must fit.
    chunk.fSize = 4;
    EXPECT_EQ(object_->GetChunk(id, &chunk), AAX_ERROR_BAD_CHUNK);
}

TEST_F(AAXWrapParametersTest, ControlsChunkRestoresThroughTheHost) {
    const std::string wetDry = idOf(kWetDry);
    object_->UpdateParameterNormalizedValue(wetDry.c_str(), 0.2, AAX_eUpdateSource_Parameter);
    const std::vector<unsigned char> saved = save(AAX_CONTROLS_CHUNK_ID);
    object_->UpdateParameterNormalizedValue(wetDry.c_str(), 0.6, AAX_eUpdateSource_Parameter);
    EXPECT_EQ(load(AAX_CONTROLS_CHUNK_ID, saved), AAX_SUCCESS);
    EXPECT_FLOAT_EQ(effect_->getParameter(kWetDry), 0.2f);
}

TEST_F(AAXWrapParametersTest, RenderFindsTheInstanceThroughItsPrivateData) {
    object_->UpdateParameterNormalizedValue("MasterBypassID", 1.0, AAX_eUpdateSource_Parameter);
    void* cell = nullptr;
    ASSERT_EQ(object_->ResetFieldData(kRenderField_PrivateData, &cell, sizeof cell), AAX_SUCCESS);
    void* emptyCell = nullptr;

    constexpr int32_t frames = 64;
    std::vector<float> left(frames), right(frames), outL(frames, 9.0f), outR(frames, 9.0f);
    for (int i = 0; i < frames; ++i) {
        left[static_cast<size_t>(i)] = 0.5f * std::sin(0.1f * static_cast<float>(i));
        right[static_cast<size_t>(i)] = 0.25f * std::cos(0.07f * static_cast<float>(i));
    }
    float* in[3] = {left.data(), right.data(), nullptr};
    float* out[2] = {outL.data(), outR.data()};
    const AAX_CSampleRate rate = 48000.0f;
    const int32_t sideChain = 0;
    RenderContext skipped;
    skipped.mPrivateData = &emptyCell;
    RenderContext context;
    context.mInputs = in;
    context.mOutputs = out;
    context.mBufferLength = &frames;
    context.mSampleRate = &rate;
    context.mPrivateData = &cell;
    context.mSideChainChannel = &sideChain;
    RenderContext* contexts[] = {&skipped, &context};
    AAXWrap_RenderAudio(contexts, contexts + 2);
    EXPECT_EQ(outL, left);  // bypassed: the input passes through unchanged
    EXPECT_EQ(outR, right);
    EXPECT_DOUBLE_EQ(object_->getTimeInfo().sampleRate, 48000.0);
}

}  // namespace
