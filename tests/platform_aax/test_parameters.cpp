#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "platform/aax/AAXEffectParameters.h"
#include "platform/aax/AAXParameters.h"
#include "platform_aax/FakeController.h"

namespace {

// A display delegate that writes the value with a unit, as an effect's own texts would.
class UnitDisplay final : public AAX_IDisplayDelegate<float> {
public:
    UnitDisplay* Clone() const override { return new UnitDisplay(*this); }
    bool ValueToString(float value, int32_t maxChars, AAX_CString* text) const override {
        ValueToString(value, text);
        text->Truncate(static_cast<uint32_t>(maxChars));
        return true;
    }
    bool ValueToString(float value, AAX_CString* text) const override {
        text->Set(std::to_string(static_cast<int>(std::lround(value))) + " units");
        return true;
    }
    bool StringToValue(const AAX_CString&, float*) const override { return false; }
};

AAX_IParameter* floatParameter(const char* id, float defaultValue = 25.0f) {
    return new AAX_CParameter<float>(id, AAX_CString("Level"), defaultValue,
                                     AAX_CLinearTaperDelegate<float>(0.0f, 100.0f), UnitDisplay(),
                                     true);
}

AAX_IParameter* boolParameter(const char* id) {
    return new AAX_CParameter<bool>(id, AAX_CString("Master Bypass"), false,
                                    AAX_CBinaryTaperDelegate<bool>(),
                                    AAX_CBinaryDisplayDelegate<bool>("bypass", "on"), true);
}

TEST(AAXTaperDelegates, LinearMapsBothWaysAndClamps) {
    const AAX_CLinearTaperDelegate<float> taper(-10.0f, 10.0f);
    const struct {
        double normalized;
        float real;
    } cases[] = {{0.0, -10.0f}, {0.25, -5.0f}, {1.0, 10.0f}, {-1.0, -10.0f}, {2.0, 10.0f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(taper.NormalizedToReal(c.normalized), c.real) << c.normalized;
    EXPECT_DOUBLE_EQ(taper.RealToNormalized(5.0f), 0.75);
    EXPECT_DOUBLE_EQ(taper.RealToNormalized(50.0f), 1.0);
    EXPECT_DOUBLE_EQ(taper.NormalizedToReal(std::numeric_limits<double>::quiet_NaN()), -10.0f);
    EXPECT_DOUBLE_EQ(AAX_CLinearTaperDelegate<float>(3.0f, 3.0f).RealToNormalized(3.0f), 0.0);

    const AAX_CBinaryTaperDelegate<bool> binary;
    EXPECT_FALSE(binary.NormalizedToReal(0.49));
    EXPECT_TRUE(binary.NormalizedToReal(0.5));
    EXPECT_DOUBLE_EQ(binary.RealToNormalized(true), 1.0);
}

TEST(AAXDisplayDelegates, BinaryTextsBothWaysAndTruncation) {
    const AAX_CBinaryDisplayDelegate<bool> display("bypass", "on");
    AAX_CString text;
    EXPECT_TRUE(display.ValueToString(false, &text));
    EXPECT_EQ(text, "bypass");
    EXPECT_TRUE(display.ValueToString(false, 3, &text));
    EXPECT_EQ(text, "byp");
    bool value = false;
    EXPECT_TRUE(display.StringToValue(AAX_CString("on"), &value));
    EXPECT_TRUE(value);
    EXPECT_FALSE(display.StringToValue(AAX_CString("maybe"), &value));
}

TEST(AAXParameter, ValueTypesDefaultsStepsAndTexts) {
    std::unique_ptr<AAX_IParameter> level(floatParameter("lvl", 25.0f));
    EXPECT_STREQ(level->Identifier(), "lvl");
    EXPECT_DOUBLE_EQ(level->GetNormalizedDefaultValue(), 0.25);
    EXPECT_EQ(level->GetType(), AAX_eParameterType_Continuous);
    EXPECT_EQ(level->GetNumberOfSteps(), AAX_DEFAULT_NUMBER_OF_STEPS);
    EXPECT_TRUE(level->UpdateNormalizedValue(0.5));
    float f = 0;
    EXPECT_TRUE(level->GetValueAsFloat(&f));
    EXPECT_FLOAT_EQ(f, 50.0f);
    bool b = false;
    EXPECT_FALSE(level->GetValueAsBool(&b));
    AAX_CString text;
    EXPECT_TRUE(level->GetValueString(32, &text));
    EXPECT_EQ(text, "50 units");
    EXPECT_TRUE(level->GetStringFromNormalizedValue(1.0, 5, &text));
    EXPECT_EQ(text, "100 u");
    EXPECT_FALSE(level->UpdateNormalizedValue(std::numeric_limits<double>::infinity()));
    EXPECT_TRUE(level->UpdateNormalizedValue(7.0));
    EXPECT_DOUBLE_EQ(level->GetNormalizedValue(), 1.0);
    level->SetToDefaultValue();
    EXPECT_DOUBLE_EQ(level->GetNormalizedValue(), 0.25);
    double n = 0;
    EXPECT_FALSE(level->GetNormalizedValueFromString(AAX_CString("3 units"), &n));

    std::unique_ptr<AAX_IParameter> bypass(boolParameter("byp"));
    EXPECT_EQ(bypass->GetType(), AAX_eParameterType_Discrete);
    EXPECT_EQ(bypass->GetNumberOfSteps(), 2u);
    EXPECT_TRUE(bypass->GetValueAsBool(&b));
    EXPECT_FALSE(b);
    EXPECT_TRUE(bypass->GetNormalizedValueFromString(AAX_CString("on"), &n));
    EXPECT_DOUBLE_EQ(n, 1.0);
}

TEST(AAXParameterManager, OrderLookupAndRefusals) {
    AAX_CParameterManager manager;
    EXPECT_EQ(manager.AddParameter(floatParameter("a")), AAX_SUCCESS);
    EXPECT_EQ(manager.AddParameter(floatParameter("b")), AAX_SUCCESS);
    EXPECT_EQ(manager.AddParameter(floatParameter("c")), AAX_SUCCESS);
    EXPECT_EQ(manager.AddParameter(floatParameter("b")), AAX_ERROR_DUPLICATE);
    EXPECT_EQ(manager.AddParameter(floatParameter("")), AAX_ERROR_BAD_VALUE);
    EXPECT_EQ(manager.AddParameter(nullptr), AAX_ERROR_NULL_ARGUMENT);
    EXPECT_EQ(manager.NumParameters(), 3);
    EXPECT_EQ(manager.GetParameterIndex("c"), 2);
    EXPECT_EQ(manager.GetParameterIndex("zz"), -1);
    EXPECT_EQ(manager.GetParameterIndex(nullptr), -1);
    EXPECT_EQ(manager.GetParameter(3), nullptr);
    EXPECT_EQ(manager.GetParameter(-1), nullptr);
    EXPECT_EQ(manager.RemoveParameterByID("a"), AAX_SUCCESS);
    EXPECT_EQ(manager.RemoveParameterByID("a"), AAX_ERROR_UNKNOWN_PARAMETER);
    EXPECT_EQ(manager.GetParameterIndex("c"), 1);
    EXPECT_STREQ(manager.GetParameter(0)->Identifier(), "b");
}

// An effect-parameters object with two parameters made at initialisation and a packet for one.
class TwoParameters : public AAX_CEffectParameters {
public:
    int inits = 0;

protected:
    AAX_Result EffectInit() override {
        ++inits;
        mParameterManager.AddParameter(floatParameter("lvl"));
        mParameterManager.AddParameter(boolParameter(AAX_MASTER_BYPASS_ID));
        mPacketDispatcher.RegisterPacket(
                "lvl", 4, [this](AAX_CParamID id, std::vector<unsigned char>& packet) {
                    packet.push_back(static_cast<unsigned char>(
                            mParameterManager.GetParameterByID(id)->GetNormalizedValue() * 100));
                    return AAX_SUCCESS;
                });
        return AAX_SUCCESS;
    }
};

class AAXEffectParametersTest : public ::testing::Test {
protected:
    void SetUp() override {
        object_ = new TwoParameters;
        controller_.echoTo = object_;
        ASSERT_EQ(object_->Initialize(&controller_), AAX_SUCCESS);
    }
    void TearDown() override { object_->Release(); }

    std::vector<unsigned char> save(AAX_CTypeID id) {
        uint32_t size = 0;
        EXPECT_EQ(object_->GetChunkSize(id, &size), AAX_SUCCESS);
        std::vector<unsigned char> bytes(size);
        AAX_SPlugInChunk chunk;
        chunk.fSize = size;
        chunk.fData = bytes.data();
        EXPECT_EQ(object_->GetChunk(id, &chunk), AAX_SUCCESS);
        EXPECT_EQ(chunk.fSize, size);
        EXPECT_STREQ(chunk.fName, AAX_CONTROLS_CHUNK_NAME);
        return bytes;
    }
    AAX_Result load(std::vector<unsigned char> bytes) {
        AAX_SPlugInChunk chunk;
        chunk.fSize = static_cast<uint32_t>(bytes.size());
        chunk.fData = bytes.data();
        return object_->SetChunk(AAX_CONTROLS_CHUNK_ID, &chunk);
    }
    double value(const char* id) {
        double v = -1;
        object_->GetParameterNormalizedValue(id, &v);
        return v;
    }

    FakeController controller_;
    TwoParameters* object_ = nullptr;
};

TEST_F(AAXEffectParametersTest, InitialisesOnceWithAController) {
    EXPECT_EQ(object_->inits, 1);
    EXPECT_EQ(object_->Controller(), &controller_);
    EXPECT_EQ(object_->Initialize(&controller_), AAX_ERROR_DUPLICATE);
    TwoParameters* other = new TwoParameters;
    EXPECT_EQ(other->Initialize(nullptr), AAX_ERROR_NULL_ARGUMENT);
    EXPECT_EQ(other->inits, 0);
    other->Release();
    int32_t count = 0;
    object_->GetNumberOfParameters(&count);
    EXPECT_EQ(count, 2);
    AAX_CString text;
    object_->GetMasterBypassParameter(&text);
    EXPECT_EQ(text, "MasterBypassID");
}

TEST_F(AAXEffectParametersTest, UnknownIdentifiersAnswerUnknownParameter) {
    double v = 0;
    AAX_CString text;
    int32_t index = 7;
    EXPECT_EQ(object_->UpdateParameterNormalizedValue("nope", 0.5, AAX_eUpdateSource_Parameter),
              -20001);
    EXPECT_EQ(object_->SetParameterNormalizedValue("nope", 0.5), -20001);
    EXPECT_EQ(object_->GetParameterNormalizedValue("nope", &v), -20001);
    EXPECT_EQ(object_->GetParameterName(nullptr, &text), -20001);
    EXPECT_EQ(object_->TouchParameter("nope"), -20001);
    EXPECT_EQ(object_->GetParameterIndex("nope", &index), -20001);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(object_->GetParameterIDFromIndex(2, &text), AAX_ERROR_BAD_INDEX);
    EXPECT_TRUE(controller_.requests.empty());
}

TEST_F(AAXEffectParametersTest, RequestsGoToTheHostWhichEchoesThem) {
    EXPECT_EQ(object_->TouchParameter("lvl"), AAX_SUCCESS);
    EXPECT_EQ(object_->SetParameterNormalizedValue("lvl", 0.75), AAX_SUCCESS);
    EXPECT_EQ(object_->ReleaseParameter("lvl"), AAX_SUCCESS);
    using R = FakeController::Request;
    EXPECT_EQ(controller_.requests,
              (std::vector<R>{{"touch", "lvl"}, {"set", "lvl", 0.75}, {"release", "lvl"}}));
    EXPECT_DOUBLE_EQ(value("lvl"), 0.75);
    int32_t changes = 0;
    object_->GetNumberOfChanges(&changes);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(object_->SetParameterNormalizedValue("lvl", std::nan("")), AAX_ERROR_BAD_VALUE);
    AAX_CString text;
    EXPECT_EQ(object_->GetParameterValueString("lvl", 32, &text), AAX_SUCCESS);
    EXPECT_EQ(text, "75 units");
    EXPECT_EQ(object_->GetParameterStringFromValue(AAX_MASTER_BYPASS_ID, 1.0, 32, &text),
              AAX_SUCCESS);
    EXPECT_EQ(text, "on");
}

TEST_F(AAXEffectParametersTest, DirtyPacketsArePostedOnDispatch) {
    object_->UpdateParameterNormalizedValue("lvl", 0.5, AAX_eUpdateSource_Parameter);
    object_->UpdateParameterNormalizedValue(AAX_MASTER_BYPASS_ID, 1.0, AAX_eUpdateSource_Parameter);
    EXPECT_TRUE(object_->PacketDispatcher().IsDirty("lvl"));
    AAX_CPacketDispatcher& dispatcher =
            const_cast<AAX_CPacketDispatcher&>(object_->PacketDispatcher());
    EXPECT_EQ(dispatcher.Dispatch(&controller_), AAX_SUCCESS);
    ASSERT_EQ(controller_.packets.size(), 1u);
    EXPECT_EQ(controller_.packets[0].first, 4);
    EXPECT_EQ(controller_.packets[0].second, std::vector<unsigned char>{50});
    EXPECT_FALSE(object_->PacketDispatcher().IsDirty("lvl"));
}

TEST_F(AAXEffectParametersTest, ValueInfoIsUnimplementedAndFieldDataZeroFilled) {
    int32_t info = 5;
    EXPECT_EQ(object_->GetParameterValueInfo("lvl", 0, &info), -20009);
    EXPECT_EQ(info, 0);
    unsigned char cell[8];
    std::fill(std::begin(cell), std::end(cell), 0xAB);
    EXPECT_EQ(object_->ResetFieldData(7, cell, sizeof cell), AAX_SUCCESS);
    for (unsigned char c : cell) EXPECT_EQ(c, 0);
}

TEST_F(AAXEffectParametersTest, ControlsChunkRoundTrip) {
    int32_t chunks = 0;
    object_->GetNumberOfChunks(&chunks);
    EXPECT_EQ(chunks, 1);
    AAX_CTypeID id = 0;
    EXPECT_EQ(object_->GetChunkIDFromIndex(0, &id), AAX_SUCCESS);
    EXPECT_EQ(id, AAX_FourCC("elck"));
    EXPECT_EQ(object_->GetChunkIDFromIndex(1, &id), -20006);
    uint32_t size = 0;
    EXPECT_EQ(object_->GetChunkSize(AAX_FourCC("QVBX"), &size), AAX_ERROR_UNKNOWN_CHUNK_ID);

    object_->UpdateParameterNormalizedValue("lvl", 0.8, AAX_eUpdateSource_Parameter);
    object_->UpdateParameterNormalizedValue(AAX_MASTER_BYPASS_ID, 1.0, AAX_eUpdateSource_Parameter);
    const std::vector<unsigned char> saved = save(AAX_CONTROLS_CHUNK_ID);
    object_->UpdateParameterNormalizedValue("lvl", 0.1, AAX_eUpdateSource_Parameter);
    object_->UpdateParameterNormalizedValue(AAX_MASTER_BYPASS_ID, 0.0, AAX_eUpdateSource_Parameter);
    controller_.requests.clear();
    EXPECT_EQ(load(saved), AAX_SUCCESS);
    EXPECT_DOUBLE_EQ(value("lvl"), 0.8);
    EXPECT_DOUBLE_EQ(value(AAX_MASTER_BYPASS_ID), 1.0);
    EXPECT_EQ(controller_.requests.size(), 2u);  // restored through the host
}

TEST_F(AAXEffectParametersTest, GetChunkNeverWritesPastTheHostsBuffer) {
    uint32_t size = 0;
    object_->GetChunkSize(AAX_CONTROLS_CHUNK_ID, &size);
    std::vector<unsigned char> bytes(size + 4, 0xEE);
    AAX_SPlugInChunk chunk;
    chunk.fSize = size - 1;
    chunk.fData = bytes.data();
    EXPECT_EQ(object_->GetChunk(AAX_CONTROLS_CHUNK_ID, &chunk), AAX_ERROR_BAD_CHUNK);
    for (unsigned char c : bytes) EXPECT_EQ(c, 0xEE);
}

TEST_F(AAXEffectParametersTest, MalformedControlsChunksChangeNothing) {
    object_->UpdateParameterNormalizedValue("lvl", 0.3, AAX_eUpdateSource_Parameter);
    const std::vector<unsigned char> good = save(AAX_CONTROLS_CHUNK_ID);
    auto withValue = [&](double v) {
        std::vector<unsigned char> bytes = good;
        // first entry: after version, count, length byte and "lvl"
        uint64_t bits;
        std::memcpy(&bits, &v, 8);
        for (int i = 0; i < 8; ++i)
            bytes[8 + 1 + 3 + i] = static_cast<unsigned char>(bits >> (8 * i));
        return bytes;
    };
    std::vector<std::vector<unsigned char>> bad = {
            {},
            std::vector<unsigned char>(good.begin(), good.end() - 1),
            withValue(std::numeric_limits<double>::quiet_NaN()),
            withValue(1.5),
    };
    std::vector<unsigned char> longer = good;
    longer.push_back(0);
    bad.push_back(longer);
    std::vector<unsigned char> hugeCount = good;
    hugeCount[7] = 0x7F;
    bad.push_back(hugeCount);
    std::vector<unsigned char> version = good;
    version[0] = 9;
    bad.push_back(version);
    for (size_t i = 0; i < bad.size(); ++i) {
        EXPECT_EQ(load(bad[i]), AAX_ERROR_BAD_CHUNK) << i;
        EXPECT_DOUBLE_EQ(value("lvl"), 0.3) << i;
    }
    EXPECT_EQ(object_->SetChunk(AAX_CONTROLS_CHUNK_ID, nullptr), AAX_ERROR_NULL_ARGUMENT);
}

// A damaged copy is refused wherever the damage is: a flipped bit inside a value still reads as
// a value in range, so the chunk carries a checksum.
TEST_F(AAXEffectParametersTest, ControlsChunkWithAnyFlippedBitIsRefused) {
    object_->UpdateParameterNormalizedValue("lvl", 0.3, AAX_eUpdateSource_Parameter);
    const std::vector<unsigned char> good = save(AAX_CONTROLS_CHUNK_ID);
    for (size_t bit = 0; bit < good.size() * 8; ++bit) {
        std::vector<unsigned char> bad = good;
        bad[bit / 8] ^= static_cast<unsigned char>(1u << (bit % 8));
        ASSERT_EQ(load(bad), AAX_ERROR_BAD_CHUNK) << "bit " << bit;
        ASSERT_DOUBLE_EQ(value("lvl"), 0.3) << "bit " << bit;
    }
    EXPECT_EQ(load(good), AAX_SUCCESS);
}

TEST_F(AAXEffectParametersTest, UninitializeDropsControllerAndParameters) {
    EXPECT_EQ(object_->Uninitialize(), AAX_SUCCESS);
    EXPECT_EQ(object_->Controller(), nullptr);
    int32_t count = -1;
    object_->GetNumberOfParameters(&count);
    EXPECT_EQ(count, 0);
}

}  // namespace
