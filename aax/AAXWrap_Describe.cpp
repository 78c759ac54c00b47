#include "aax/AAXWrap_Describe.h"

#include "aax/AAXWrap_GUI.h"
#include "aax/AAXWrap_Parameters.h"
#include "aax/AAXWrap_RenderAudio.h"
#include "platform/aax/AAXModule.h"
#include "platform/aax/AAXRender.h"

namespace {
AAX_CPropertyValue code(AAX_CTypeID id) { return static_cast<AAX_CPropertyValue>(id); }
}  // namespace

AAX_Result DescribeComponent(AAX_IComponentDescriptor* component, AAX_EStemFormat stem) {
    if (component == nullptr) return AAX_ERROR_NULL_ARGUMENT;
    AAX_CTypeID meters[kAAXWrap_NumMeters];
    for (int i = 0; i < kAAXWrap_NumMeters; ++i) meters[i] = kAAXWrap_Meters[i].id;

    component->AddAudioIn(kRenderField_AudioIn);
    component->AddAudioOut(kRenderField_AudioOut);
    component->AddAudioBufferLength(kRenderField_BufferLength);
    component->AddSampleRate(kRenderField_SampleRate);
    component->AddClock(kRenderField_Clock);
    component->AddMIDINode(kRenderField_MIDIIn, AAX_eMIDINodeType_LocalInput, "MIDI In", 0xF);
    component->AddMIDINode(kRenderField_Transport, AAX_eMIDINodeType_Transport, "Transport",
                           0xFFFF);
    // The cell holds the instance's effect-parameters object: a pointer.
    component->AddPrivateData(kRenderField_PrivateData, static_cast<int32_t>(sizeof(void*)));
    component->AddMeters(kRenderField_Meters, meters, kAAXWrap_NumMeters);
    component->AddSideChainIn(kRenderField_SideChain);

    AAX_IPropertyMap* properties = component->NewPropertyMap();
    if (properties == nullptr) return AAX_ERROR_NULL_OBJECT;
    const bool mono = stem == AAX_eStemFormat_Mono;
    properties->AddProperty(AAX_eProperty_ManufacturerID, code(kAAXWrap_ManufacturerID));
    properties->AddProperty(AAX_eProperty_ProductID, code(kAAXWrap_ProductID));
    properties->AddProperty(AAX_eProperty_InputStemFormat, stem);
    properties->AddProperty(AAX_eProperty_OutputStemFormat, stem);
    properties->AddProperty(AAX_eProperty_CanBypass, 1);
    properties->AddProperty(AAX_eProperty_SupportsSideChainInput, 1);
    properties->AddProperty(AAX_eProperty_PlugInID_Native,
                            code(mono ? kAAXWrap_MonoNativeID : kAAXWrap_StereoNativeID));
    properties->AddProperty(AAX_eProperty_PlugInID_AudioSuite,
                            code(mono ? kAAXWrap_MonoAudioSuiteID : kAAXWrap_StereoAudioSuiteID));
    return component->AddProcessProc_Native(AAXWrap_RenderAudio, properties);
}

AAX_Result DescribeEffect(AAX_IEffectDescriptor* effect) {
    if (effect == nullptr) return AAX_ERROR_NULL_ARGUMENT;
    AAX_IComponentDescriptor* component = effect->NewComponentDescriptor();
    if (component == nullptr) return AAX_ERROR_NULL_OBJECT;
    effect->AddName(kAAXWrap_EffectName);
    effect->AddCategory(kAAXWrap_Category);

    AAX_IPropertyMap* properties = effect->NewPropertyMap();
    if (properties == nullptr) return AAX_ERROR_NULL_OBJECT;
    effect->SetProperties(properties);

    // A component whose property map could not be made is added without process procedure.
    for (AAX_EStemFormat stem : {AAX_eStemFormat_Mono, AAX_eStemFormat_Stereo}) {
        component->Clear();
        DescribeComponent(component, stem);
        effect->AddComponent(component);
    }

    effect->AddProcPtr(AAXWrap_Parameters::Create, AAX_eProcPtrID_Create_EffectParameters);
    effect->AddProcPtr(AAXWrap_GUI::Create, AAX_eProcPtrID_Create_EffectGUI);
    effect->AddResourceInfo(AAX_eResourceType_PageTable, kAAXWrap_PageTable);

    for (const AAXWrap_Meter& meter : kAAXWrap_Meters) {
        AAX_IPropertyMap* meterProperties = effect->NewPropertyMap();
        if (meterProperties == nullptr) return AAX_ERROR_NULL_OBJECT;
        meterProperties->AddProperty(AAX_eProperty_Meter_Type, meter.type);
        meterProperties->AddProperty(AAX_eProperty_Meter_Orientation, 0);
        effect->AddMeterDescription(meter.id, meter.name, meterProperties);
    }
    return AAX_SUCCESS;
}

AAX_Result GetEffectDescriptions(AAX_ICollection* collection) {
    if (collection == nullptr) return AAX_ERROR_NULL_ARGUMENT;
    AAX_Result result = AAX_ERROR_NULL_OBJECT;
    if (AAX_IEffectDescriptor* effect = collection->NewDescriptor()) {
        result = DescribeEffect(effect);
        if (result == AAX_SUCCESS) result = collection->AddEffect(kAAXWrap_EffectID, effect);
    }
    collection->SetManufacturerName(kAAXWrap_ManufacturerName);
    collection->AddPackageName(kAAXWrap_PackageName);
    collection->SetPackageVersion(kAAXWrap_PackageVersion);
    return result;
}
