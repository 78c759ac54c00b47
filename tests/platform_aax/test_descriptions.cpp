#include <gtest/gtest.h>

#include <vector>

#include "platform/aax/AAXDescriptions.h"

namespace {

// The tests compare the address of this function and of the next one with what the record holds,
// and call neither.
void renderNothing(RenderContext* const[], const void*) {}
AAX_IUnknown* createNothing() { return nullptr; }

TEST(AAXPropertyMap, KeepsFirstOrderAndReplacesValues) {
    AAX_CCollection collection;
    AAX_IPropertyMap* map = collection.NewDescriptor()->NewPropertyMap();
    ASSERT_NE(map, nullptr);
    map->AddProperty(AAX_eProperty_ProductID, 7);
    map->AddProperty(AAX_eProperty_ManufacturerID, 8);
    map->AddProperty(AAX_eProperty_ProductID, 9);
    AAX_CPropertyValue value = 0;
    EXPECT_TRUE(map->GetProperty(AAX_eProperty_ProductID, &value));
    EXPECT_EQ(value, 9);
    EXPECT_FALSE(map->GetProperty(AAX_eProperty_CanBypass, &value));
    const auto& entries = static_cast<AAX_CPropertyMap*>(map)->Record().entries;
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].first, AAX_eProperty_ProductID);
    EXPECT_EQ(entries[1].first, AAX_eProperty_ManufacturerID);
}

TEST(AAXComponentDescriptor, RecordsFieldsInOrderAndRefusesDuplicates) {
    AAX_CCollection collection;
    AAX_IEffectDescriptor* effect = collection.NewDescriptor();
    AAX_IComponentDescriptor* component = effect->NewComponentDescriptor();
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(component->AddAudioIn(0), AAX_SUCCESS);
    EXPECT_EQ(component->AddMIDINode(3, AAX_eMIDINodeType_Transport, "Transport", 0xFFFF),
              AAX_SUCCESS);
    const AAX_CTypeID meters[] = {AAX_FourCC("ab01"), AAX_FourCC("ab02")};
    EXPECT_EQ(component->AddMeters(2, meters, 2), AAX_SUCCESS);
    EXPECT_EQ(component->AddPrivateData(1, sizeof(void*)), AAX_SUCCESS);
    EXPECT_EQ(component->AddAudioOut(0), AAX_ERROR_DUPLICATE);
    EXPECT_EQ(component->AddAudioOut(-1), AAX_ERROR_BAD_INDEX);
    EXPECT_EQ(component->AddPrivateData(4, 0), AAX_ERROR_BAD_VALUE);
    EXPECT_EQ(component->AddMIDINode(5, AAX_eMIDINodeType_LocalInput, nullptr, 1),
              AAX_ERROR_NULL_ARGUMENT);

    const AAX_ComponentRecord& r = static_cast<AAX_CComponentDescriptor*>(component)->Record();
    ASSERT_EQ(r.fields.size(), 4u);
    EXPECT_EQ(r.fields[1].kind, AAX_eFieldKind_MIDINode);
    EXPECT_EQ(r.fields[1].name, "Transport");
    EXPECT_EQ(r.fields[1].nodeType, AAX_eMIDINodeType_Transport);
    EXPECT_EQ(r.fields[1].channelMask, 0xFFFFu);
    EXPECT_EQ(r.fields[2].meters, std::vector<AAX_CTypeID>(meters, meters + 2));
    EXPECT_EQ(r.field(1)->dataSize, static_cast<int32_t>(sizeof(void*)));
    EXPECT_EQ(r.processProc, nullptr);
    EXPECT_FALSE(r.properties.has_value());

    AAX_IPropertyMap* map = component->NewPropertyMap();
    map->AddProperty(AAX_eProperty_InputStemFormat, AAX_eStemFormat_Mono);
    EXPECT_EQ(component->AddProcessProc_Native(renderNothing, nullptr), AAX_ERROR_NULL_ARGUMENT);
    EXPECT_EQ(component->AddProcessProc_Native(renderNothing, map), AAX_SUCCESS);
    EXPECT_EQ(r.processProc, &renderNothing);
    EXPECT_EQ(r.properties->find(AAX_eProperty_InputStemFormat), AAX_eStemFormat_Mono);

    component->Clear();
    EXPECT_TRUE(r.fields.empty());
    EXPECT_EQ(r.processProc, nullptr);
}

TEST(AAXCollection, AddedEffectsAreCopiesUnderTheirIdentifier) {
    AAX_CCollection collection;
    AAX_IEffectDescriptor* effect = collection.NewDescriptor();
    effect->AddName("One");
    effect->AddCategory(AAX_ePlugInCategory_PitchShift);
    effect->AddCategory(AAX_ePlugInCategory_Delay);
    EXPECT_EQ(effect->AddProcPtr(createNothing, AAX_eProcPtrID_Create_EffectParameters),
              AAX_SUCCESS);
    EXPECT_EQ(effect->AddProcPtr(createNothing, AAX_eProcPtrID_Create_EffectParameters),
              AAX_ERROR_DUPLICATE);
    AAX_IComponentDescriptor* component = effect->NewComponentDescriptor();
    component->AddAudioIn(0);
    effect->AddComponent(component);
    component->Clear();
    component->AddClock(0);
    effect->AddComponent(component);
    EXPECT_EQ(collection.AddEffect("org.example.one", effect), AAX_SUCCESS);
    effect->AddName("changed later");
    EXPECT_EQ(collection.AddEffect("org.example.one", effect), AAX_ERROR_DUPLICATE);
    EXPECT_EQ(collection.AddEffect(nullptr, effect), AAX_ERROR_NULL_ARGUMENT);
    EXPECT_EQ(collection.AddEffect("x", nullptr), AAX_ERROR_NULL_ARGUMENT);
    collection.SetManufacturerName("Maker");
    collection.AddPackageName("Pack");
    collection.SetPackageVersion(3);

    const AAX_CollectionRecord& r = collection.Record();
    ASSERT_EQ(r.effects.size(), 1u);
    const AAX_EffectRecord* one = r.effect("org.example.one");
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->names, std::vector<std::string>{"One"});
    EXPECT_EQ(one->categories, AAX_ePlugInCategory_PitchShift | AAX_ePlugInCategory_Delay);
    ASSERT_EQ(one->components.size(), 2u);
    EXPECT_EQ(one->components[0].fields[0].kind, AAX_eFieldKind_AudioIn);
    EXPECT_EQ(one->components[1].fields[0].kind, AAX_eFieldKind_Clock);
    EXPECT_EQ(one->createProc(AAX_eProcPtrID_Create_EffectParameters), &createNothing);
    EXPECT_EQ(one->createProc(AAX_eProcPtrID_Create_EffectGUI), nullptr);
    EXPECT_EQ(r.manufacturerName, "Maker");
    EXPECT_EQ(r.packageNames, std::vector<std::string>{"Pack"});
    EXPECT_EQ(r.packageVersion, 3u);
    EXPECT_EQ(r.effect("org.example.two"), nullptr);
}

TEST(AAXCollection, MetersAndResources) {
    AAX_CCollection collection;
    AAX_IEffectDescriptor* effect = collection.NewDescriptor();
    AAX_IPropertyMap* map = effect->NewPropertyMap();
    map->AddProperty(AAX_eProperty_Meter_Type, AAX_eMeterType_Output);
    EXPECT_EQ(effect->AddMeterDescription(AAX_FourCC("mt01"), "Out", map), AAX_SUCCESS);
    EXPECT_EQ(effect->AddMeterDescription(AAX_FourCC("mt01"), "Again", map), AAX_ERROR_DUPLICATE);
    EXPECT_EQ(effect->AddMeterDescription(AAX_FourCC("mt02"), "None", nullptr),
              AAX_ERROR_NULL_ARGUMENT);
    EXPECT_EQ(effect->AddResourceInfo(AAX_eResourceType_PageTable, "Pages.xml"), AAX_SUCCESS);
    const AAX_EffectRecord& r = static_cast<AAX_CEffectDescriptor*>(effect)->Record();
    ASSERT_EQ(r.meters.size(), 1u);
    EXPECT_EQ(r.meters[0].name, "Out");
    EXPECT_EQ(r.meters[0].properties.find(AAX_eProperty_Meter_Type), AAX_eMeterType_Output);
    ASSERT_EQ(r.resources.size(), 1u);
    EXPECT_EQ(r.resources[0].name, "Pages.xml");
}

TEST(AAXCollection, AllocationFilterRefusesByKind) {
    std::vector<AAX_EDescriptorKind> asked;
    AAX_CCollection collection([&](AAX_EDescriptorKind kind) {
        asked.push_back(kind);
        return kind != AAX_EDescriptorKind::PropertyMap;
    });
    AAX_IEffectDescriptor* effect = collection.NewDescriptor();
    ASSERT_NE(effect, nullptr);
    AAX_IComponentDescriptor* component = effect->NewComponentDescriptor();
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(effect->NewPropertyMap(), nullptr);
    EXPECT_EQ(component->NewPropertyMap(), nullptr);
    EXPECT_EQ(asked, (std::vector<AAX_EDescriptorKind>{AAX_EDescriptorKind::EffectDescriptor,
                                                       AAX_EDescriptorKind::ComponentDescriptor,
                                                       AAX_EDescriptorKind::PropertyMap,
                                                       AAX_EDescriptorKind::PropertyMap}));
}

}  // namespace
