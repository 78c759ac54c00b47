#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "aax/AAXWrap_Describe.h"
#include "aax/AAXWrap_GUI.h"
#include "aax/AAXWrap_Parameters.h"
#include "aax/AAXWrap_RenderAudio.h"
#include "platform/aax/AAXModule.h"

namespace {

using Kind = AAX_EDescriptorKind;

AAX_CPropertyValue code(const char (&text)[5]) {
    return static_cast<AAX_CPropertyValue>(AAX_FourCC(text));
}

TEST(AAXWrapDescription, Snapshot) {
    AAX_CCollection collection;
    ASSERT_EQ(GetEffectDescriptions(&collection), AAX_SUCCESS);
    const AAX_CollectionRecord& r = collection.Record();
    EXPECT_EQ(r.manufacturerName, "Brindlex");
    EXPECT_EQ(r.packageNames, std::vector<std::string>{"Quavorine"});
    EXPECT_EQ(r.packageVersion, 1u);
    ASSERT_EQ(r.effects.size(), 1u);

    const AAX_EffectRecord& e = r.effects[0];
    EXPECT_NE(e.identifier.find("Quavorine"), std::string::npos);
    EXPECT_EQ(e.names, std::vector<std::string>{"Quavorine"});
    EXPECT_EQ(e.categories, 4u);
    ASSERT_TRUE(e.properties.has_value());
    EXPECT_TRUE(e.properties->entries.empty());
    ASSERT_EQ(e.procs.size(), 2u);
    EXPECT_EQ(e.procs[0].id, 0);
    EXPECT_EQ(e.procs[0].create, &AAXWrap_Parameters::Create);
    EXPECT_EQ(e.procs[1].id, 1);
    EXPECT_EQ(e.procs[1].create, &AAXWrap_GUI::Create);
    ASSERT_EQ(e.resources.size(), 1u);
    EXPECT_EQ(e.resources[0].type, 1);
    EXPECT_EQ(e.resources[0].name, "PageTable.xml");

    const struct {
        const char id[5];
        const char* name;
        int32_t type;
    } meters[] = {{"inml", "LeftIn", 0},   {"inmr", "RightIn", 0}, {"ouml", "LeftOut", 1},
                  {"oumr", "RightOut", 1}, {"grm1", "GR1", 2},     {"grm2", "GR2", 3}};
    ASSERT_EQ(e.meters.size(), 6u);
    std::vector<AAX_CTypeID> meterIds;
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(e.meters[i].id, AAX_FourCC(meters[i].id)) << i;
        EXPECT_EQ(e.meters[i].name, meters[i].name) << i;
        using P = std::pair<AAX_EProperty, AAX_CPropertyValue>;
        EXPECT_EQ(e.meters[i].properties.entries,
                  (std::vector<P>{{AAX_EProperty(200), meters[i].type}, {AAX_EProperty(201), 0}}))
                << i;
        meterIds.push_back(AAX_FourCC(meters[i].id));
    }

    const struct {
        int32_t stem;
        const char native[5];
        const char audioSuite[5];
    } components[] = {{0x00001, "RTMN", "ASMN"}, {0x10002, "RTST", "ASST"}};
    ASSERT_EQ(e.components.size(), 2u);
    for (size_t c = 0; c < 2; ++c) {
        const AAX_ComponentRecord& k = e.components[c];
        ASSERT_EQ(k.fields.size(), 10u) << c;
        const AAX_EFieldKind kinds[] = {AAX_eFieldKind_AudioIn,      AAX_eFieldKind_AudioOut,
                                        AAX_eFieldKind_BufferLength, AAX_eFieldKind_SampleRate,
                                        AAX_eFieldKind_Clock,        AAX_eFieldKind_MIDINode,
                                        AAX_eFieldKind_MIDINode,     AAX_eFieldKind_PrivateData,
                                        AAX_eFieldKind_Meters,       AAX_eFieldKind_SideChainIn};
        for (int i = 0; i < 10; ++i) {
            EXPECT_EQ(k.fields[i].index, i);
            EXPECT_EQ(k.fields[i].kind, kinds[i]) << i;
        }
        EXPECT_EQ(k.fields[5].name, "MIDI In");
        EXPECT_EQ(k.fields[5].nodeType, 0);
        EXPECT_EQ(k.fields[5].channelMask, 0xFu);
        EXPECT_EQ(k.fields[6].name, "Transport");
        EXPECT_EQ(k.fields[6].nodeType, 3);
        EXPECT_EQ(k.fields[6].channelMask, 0xFFFFu);
        EXPECT_EQ(k.fields[7].dataSize, static_cast<int32_t>(sizeof(void*)));
        EXPECT_EQ(k.fields[8].meters, meterIds);

        EXPECT_EQ(k.processProc, &AAXWrap_RenderAudio);
        ASSERT_TRUE(k.properties.has_value());
        using P = std::pair<AAX_EProperty, AAX_CPropertyValue>;
        const std::vector<P> expected = {{AAX_EProperty(11), code("BRLX")},
                                         {AAX_EProperty(12), code("Qvrn")},
                                         {AAX_EProperty(51), components[c].stem},
                                         {AAX_EProperty(52), components[c].stem},
                                         {AAX_EProperty(60), 1},
                                         {AAX_EProperty(116), 1},
                                         {AAX_EProperty(13), code(components[c].native)},
                                         {AAX_EProperty(14), code(components[c].audioSuite)}};
        EXPECT_EQ(k.properties->entries, expected) << c;
    }
}

// Refuses the n-th (counting from 0) request of one kind.
AAX_CAllocationFilter refuse(Kind kind, int n) {
    auto seen = std::make_shared<int>(0);
    return [=](Kind asked) { return asked != kind || (*seen)++ != n; };
}

TEST(AAXWrapDescription, RefusedDescriptorsEndTheDescription) {
    // Property maps in order: the effect's, mono, stereo, then the six meters.
    const struct {
        const char* what;
        Kind kind;
        int n;
    } cases[] = {{"effect descriptor", Kind::EffectDescriptor, 0},
                 {"component descriptor", Kind::ComponentDescriptor, 0},
                 {"effect properties", Kind::PropertyMap, 0},
                 {"first meter", Kind::PropertyMap, 3},
                 {"last meter", Kind::PropertyMap, 8}};
    for (const auto& c : cases) {
        AAX_CCollection collection(refuse(c.kind, c.n));
        EXPECT_EQ(GetEffectDescriptions(&collection), -20004) << c.what;
        const AAX_CollectionRecord& r = collection.Record();
        EXPECT_TRUE(r.effects.empty()) << c.what;
        // The package is described in every case.
        EXPECT_EQ(r.manufacturerName, "Brindlex") << c.what;
        EXPECT_EQ(r.packageNames, std::vector<std::string>{"Quavorine"}) << c.what;
        EXPECT_EQ(r.packageVersion, 1u) << c.what;
    }
}

TEST(AAXWrapDescription, AComponentWithoutPropertiesHasNoProcessProcedure) {
    for (int n : {1, 2}) {  // mono's map, stereo's map
        AAX_CCollection collection(refuse(Kind::PropertyMap, n));
        ASSERT_EQ(GetEffectDescriptions(&collection), AAX_SUCCESS) << n;
        const AAX_EffectRecord& e = collection.Record().effects.at(0);
        ASSERT_EQ(e.components.size(), 2u);
        const AAX_ComponentRecord& without = e.components[n - 1];
        const AAX_ComponentRecord& with = e.components[2 - n];
        EXPECT_EQ(without.fields.size(), 10u);
        EXPECT_EQ(without.processProc, nullptr);
        EXPECT_FALSE(without.properties.has_value());
        EXPECT_EQ(with.processProc, &AAXWrap_RenderAudio);
        EXPECT_EQ(e.meters.size(), 6u);
    }
}

TEST(AAXWrapDescription, NullArguments) {
    EXPECT_EQ(GetEffectDescriptions(nullptr), AAX_ERROR_NULL_ARGUMENT);
    EXPECT_EQ(DescribeEffect(nullptr), AAX_ERROR_NULL_ARGUMENT);
    EXPECT_EQ(DescribeComponent(nullptr, AAX_eStemFormat_Mono), AAX_ERROR_NULL_ARGUMENT);
}

}  // namespace
