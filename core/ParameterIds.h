#pragma once
// The numbers of the effect's parameters, of the editor's own tags and of the editor values saved
// with each program. One list gives both the enumeration and its text (ParameterEnumText), which
// the state documents and the layout use to name the numbers.
//
// QUAVORINE_PARAMETER_IDS(ID, ID_AT): ID(name) takes the next number, ID_AT(name, n) takes n.

// The lists keep one group of parameters a line, as laid out by hand.
// clang-format off
#define QUAVORINE_MOD_ROW(ID, s, suffix)                                                  \
    ID(kMod##s##1##suffix) ID(kMod##s##2##suffix) ID(kMod##s##3##suffix) ID(kMod##s##4##suffix) \
    ID(kMod##s##5##suffix) ID(kMod##s##6##suffix) ID(kMod##s##7##suffix) ID(kMod##s##8##suffix) \
    ID(kMod##s##9##suffix)

// One parameter set: the parameters of a channel strip (rows 1..49, again as 50..98 with "_b").
#define QUAVORINE_STRIP_IDS(ID, suffix)                                                     \
    ID(kPitchShift##suffix) ID(kWetDry##suffix) ID(kDelay##suffix) ID(kFeedback##suffix)       \
    ID(kGain##suffix) ID(kFreq##suffix) ID(kQ##suffix) ID(kMode##suffix) ID(kDelayMode##suffix) \
    ID(kFiltType##suffix) ID(kFadeTime##suffix) ID(kOutMix##suffix)                            \
    QUAVORINE_MOD_ROW(ID, 1, suffix) QUAVORINE_MOD_ROW(ID, 2, suffix)                          \
    QUAVORINE_MOD_ROW(ID, 3, suffix) QUAVORINE_MOD_ROW(ID, 4, suffix)                          \
    ID(kPitchLock##suffix)

#define QUAVORINE_LFO_IDS(ID, n) ID(kSync##n) ID(kTrip##n) ID(kSwing##n) ID(kSmooth##n) ID(kPhase##n)

#define QUAVORINE_LFO_MODE_IDS(ID, n) \
    ID(kSynchFree##n) ID(kSynchFreeFreq##n) ID(kPolarity##n) ID(kRetriggerType##n) ID(kRetrigger##n)

#define QUAVORINE_PARAMETER_IDS(ID, ID_AT)                                                     \
    ID_AT(kBypass, 0)                                                                           \
    QUAVORINE_STRIP_IDS(ID, )                                                                   \
    QUAVORINE_STRIP_IDS(ID, _b)                                                                 \
    QUAVORINE_LFO_IDS(ID, 1) QUAVORINE_LFO_IDS(ID, 2) QUAVORINE_LFO_IDS(ID, 3)                   \
    ID(kEnvLPF) ID(kEnvAttack) ID(kEnvRelease) ID(kEnvThresh) ID(kEnvScale) ID(kEnvSource)        \
    ID(kAliasing) ID(kDistortion) ID(kDelaySmooth) ID(kStereoMode)                               \
    ID(kDelaySynch) ID(kDelaySynchTime) ID(kSpliceScalar)                                        \
    ID(kDelaySynch_b) ID(kDelaySynchTime_b) ID(kSpliceScalar_b)                                  \
    QUAVORINE_LFO_MODE_IDS(ID, 1) QUAVORINE_LFO_MODE_IDS(ID, 2) QUAVORINE_LFO_MODE_IDS(ID, 3)    \
    ID(kTopology) ID(kFXMixPoint) ID(kGainPoint) ID(kDualPhase)                                  \
    ID(kPresetSequence) ID(kSequenceRate) ID(kSequenceRateDot) ID(kSequenceRandom) ID(kMIDIEnable) \
    ID(kNumParams)                                                                              \
    ID_AT(kGUIParams, 500) ID(kGUISetup) ID(kGUIPresetMenu) ID(kGUIPresetPage) ID(kGUISave)       \
    ID(kGUILoad) ID(kGUISavePreset) ID(kGUILoadPreset) ID(kGUIPresetPrev) ID(kGUIPresetNext)       \
    ID(kGUIPresetName) ID(kGUIPrefsChange)                                                       \
    ID_AT(kGUIPresetBox, 513) ID(kGUIAbout) ID(kGUIMainSection) ID(kGUIModSection)                \
    ID(kGUIStereoMode) ID(kGUIBankOrPreset) ID(kGUIUndo) ID(kGUIRedo) ID(kGUIFlat)                 \
    ID(kGUILFOGraph1) ID(kGUILFOGraph2) ID(kGUILFOGraph3) ID(kGUIEnvFollowerGraph)                 \
    ID(kGUICopyToFirst) ID(kGUICopyToSecond) ID(kGUIEditDelay1) ID(kGUIEditDelay2)                 \
    ID(kGUIEditSync1) ID(kGUIEditSync2) ID(kGUIEditSync3) ID(kGUIShowSpliceScalar1)                \
    ID(kGUIShowSpliceScalar2) ID(kGUIPanel) ID(kGUIEditBoth)                                     \
    ID_AT(kGUISavedParams, 1000) ID_AT(kGUIModShow, 1000) ID(kGUISubdivideX) ID(kGUISubdivideY)   \
    ID(kGUISnap) ID(kGUILFOShape1) ID(kGUILFOShape2) ID(kGUILFOShape3) ID(kGUIControls)            \
    ID(kGUIEndOfSavedParams)                                                                    \
    ID_AT(kNumPrograms, 64)
// clang-format on

#define QUAVORINE_ENUM_ID(name) name,
#define QUAVORINE_ENUM_ID_AT(name, number) name = number,

// Parameters 0..153 (kNumParams = 154), GUI tags from 500, saved GUI values 1000..1007,
// kNumPrograms = 64.
enum ParameterId : int { QUAVORINE_PARAMETER_IDS(QUAVORINE_ENUM_ID, QUAVORINE_ENUM_ID_AT) };

#undef QUAVORINE_ENUM_ID
#undef QUAVORINE_ENUM_ID_AT

static_assert(kMIDIEnable == 153 && kNumParams == 154 && kGUIEditBoth == 536 &&
              kGUIEndOfSavedParams == 1008 && kNumPrograms == 64);
static_assert(kMod49 == 48 && kPitchLock == 49 && kPitchShift_b == 50 && kPitchLock_b == 98 &&
              kSync1 == 99 && kPhase3 == 113 && kStereoMode == 123 && kSpliceScalar_b == 129 &&
              kRetrigger3 == 144 && kPresetSequence == 149);

// The parameters that belong to every program: 0..148; 149..153 are global.
constexpr int kNumProgramParams = kPresetSequence;
// Values of the editor kept with each program (kGUIModShow .. kGUIControls).
constexpr int kNumSavedGuiValues = kGUIEndOfSavedParams - kGUISavedParams;
