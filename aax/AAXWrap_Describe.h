#pragma once
// The module's description: one effect, "Quavorine", with a mono and a stereo component, the
// render callback, the create procedures of the effect-parameters and GUI objects, the page table
// and six meters.

#include "platform/aax/AAXDescriptions.h"

// The product's identity and the values of its description.
inline constexpr char kAAXWrap_EffectID[] = "com.brindlex.aax.Quavorine";
inline constexpr char kAAXWrap_EffectName[] = "Quavorine";
inline constexpr char kAAXWrap_ManufacturerName[] = "Brindlex";
inline constexpr char kAAXWrap_PackageName[] = "Quavorine";
constexpr uint32_t kAAXWrap_PackageVersion = 1;
constexpr uint32_t kAAXWrap_Category = AAX_ePlugInCategory_PitchShift;  // 4
constexpr AAX_CTypeID kAAXWrap_ManufacturerID = AAX_FourCC("BRLX");
constexpr AAX_CTypeID kAAXWrap_ProductID = AAX_FourCC("Qvrn");
constexpr AAX_CTypeID kAAXWrap_MonoNativeID = AAX_FourCC("RTMN");
constexpr AAX_CTypeID kAAXWrap_MonoAudioSuiteID = AAX_FourCC("ASMN");
constexpr AAX_CTypeID kAAXWrap_StereoNativeID = AAX_FourCC("RTST");
constexpr AAX_CTypeID kAAXWrap_StereoAudioSuiteID = AAX_FourCC("ASST");
inline constexpr char kAAXWrap_PageTable[] = "PageTable.xml";

struct AAXWrap_Meter {
    AAX_CTypeID id;
    const char* name;
    AAX_EMeterType type;
};
inline constexpr AAXWrap_Meter kAAXWrap_Meters[] = {
        {AAX_FourCC("inml"), "LeftIn", AAX_eMeterType_Input},
        {AAX_FourCC("inmr"), "RightIn", AAX_eMeterType_Input},
        {AAX_FourCC("ouml"), "LeftOut", AAX_eMeterType_Output},
        {AAX_FourCC("oumr"), "RightOut", AAX_eMeterType_Output},
        {AAX_FourCC("grm1"), "GR1", AAX_eMeterType_CLGain},
        {AAX_FourCC("grm2"), "GR2", AAX_eMeterType_EGGain},
};
constexpr int kAAXWrap_NumMeters = sizeof(kAAXWrap_Meters) / sizeof(kAAXWrap_Meters[0]);

// Fills the effect descriptor: -20004 when a component descriptor, the effect's property map or a
// meter's property map cannot be made (the description stops there), else 0.
AAX_Result DescribeEffect(AAX_IEffectDescriptor* effect);
// Declares the render-context fields and, when a property map can be made, the component's
// properties and process procedure (-20004 when it cannot: the component stays without them).
AAX_Result DescribeComponent(AAX_IComponentDescriptor* component, AAX_EStemFormat stem);
