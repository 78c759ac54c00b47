#pragma once
// Every number of the host interface in one place: result codes, interface ids, stem formats,
// property ids, field kinds, node types, categories and the other codes that module and host
// exchange. Numbers the two sides agree on by convention (not fixed elsewhere) are chosen here.

#include <cstdint>

using AAX_Result = int32_t;
using AAX_CTypeID = uint32_t;        // a four-character code, big-endian ('elck')
using AAX_CFieldIndex = int32_t;     // index of a field of a render context
using AAX_CPropertyValue = int32_t;  // value of a property map entry
using AAX_CSampleRate = float;
using AAX_CTimestamp = int64_t;
using AAX_CParamID = const char*;  // a parameter identifier: zero-terminated bytes
using AAX_IID = uint32_t;          // interface id, a four-character code

// The four characters of a code as a 32-bit big-endian number.
constexpr AAX_CTypeID AAX_FourCC(const char (&text)[5]) {
    return (static_cast<AAX_CTypeID>(static_cast<unsigned char>(text[0])) << 24) |
           (static_cast<AAX_CTypeID>(static_cast<unsigned char>(text[1])) << 16) |
           (static_cast<AAX_CTypeID>(static_cast<unsigned char>(text[2])) << 8) |
           static_cast<AAX_CTypeID>(static_cast<unsigned char>(text[3]));
}

// --- result codes
enum AAX_EResult : AAX_Result {
    AAX_SUCCESS = 0,
    AAX_ERROR_UNKNOWN_PARAMETER = -20001,    // no parameter with that identifier
    AAX_ERROR_NULL_OBJECT = -20004,          // an object could not be created, or is missing
    AAX_ERROR_UNKNOWN_CHUNK_INDEX = -20006,  // no chunk at that index
    AAX_ERROR_UNKNOWN_CHUNK_ID = -20007,     // no chunk with that id
    AAX_ERROR_BAD_CHUNK = -20008,            // chunk too small for the data, or malformed
    AAX_ERROR_UNIMPLEMENTED = -20009,        // the operation is not supported
    AAX_ERROR_BAD_INDEX = -20010,            // an index out of range
    AAX_ERROR_NULL_ARGUMENT = -20011,        // a required pointer argument is null
    AAX_ERROR_DUPLICATE = -20012,            // an identifier or field given twice
    AAX_ERROR_NO_INTERFACE = -20013,         // the object does not offer the asked interface
    AAX_ERROR_BAD_VALUE = -20014,            // a value that is not finite or out of its range
    AAX_ERROR_NOT_INITIALIZED = -20015,      // the module or object is not started yet
};

// ACFCanUnloadNow answers AAX_SUCCESS when nothing of the module is alive, else this.
constexpr AAX_Result ACF_OBJECTS_ALIVE = 1;

// --- interface ids (QueryInterface)
constexpr AAX_IID AAX_IID_Unknown = AAX_FourCC("unkn");
constexpr AAX_IID AAX_IID_PluginDefinition = AAX_FourCC("pdef");
constexpr AAX_IID AAX_IID_ComponentDefinition = AAX_FourCC("cdef");
constexpr AAX_IID AAX_IID_ClassFactory = AAX_FourCC("cfac");
constexpr AAX_IID AAX_IID_EffectParameters = AAX_FourCC("eprm");
constexpr AAX_IID AAX_IID_EffectGUI = AAX_FourCC("egui");
constexpr AAX_IID AAX_IID_ViewContainer = AAX_FourCC("vcon");
constexpr AAX_IID AAX_IID_MessageLoop = AAX_FourCC("mlop");
// Our own: the offscreen view container a host offers, and the input side of a GUI object
// opened in one.
constexpr AAX_IID AAX_IID_OffscreenViewContainer = AAX_FourCC("ovcn");
constexpr AAX_IID AAX_IID_OffscreenView = AAX_FourCC("ovew");

// --- stem formats: the channel count in the low 16 bits
enum AAX_EStemFormat : int32_t {
    AAX_eStemFormat_None = 0,
    AAX_eStemFormat_Mono = 0x00001,
    AAX_eStemFormat_Stereo = 0x10002,
};
constexpr int32_t AAX_StemChannelCount(int32_t stem) { return stem & 0xFFFF; }

// --- plug-in categories (bits)
enum AAX_EPlugInCategory : uint32_t {
    AAX_ePlugInCategory_None = 0,
    AAX_ePlugInCategory_EQ = 1,
    AAX_ePlugInCategory_Dynamics = 2,
    AAX_ePlugInCategory_PitchShift = 4,
    AAX_ePlugInCategory_Reverb = 8,
    AAX_ePlugInCategory_Delay = 16,
};

// --- property ids of property maps
enum AAX_EProperty : int32_t {
    AAX_eProperty_ManufacturerID = 11,
    AAX_eProperty_ProductID = 12,
    AAX_eProperty_PlugInID_Native = 13,
    AAX_eProperty_PlugInID_AudioSuite = 14,
    AAX_eProperty_InputStemFormat = 51,
    AAX_eProperty_OutputStemFormat = 52,
    AAX_eProperty_CanBypass = 60,  // the effect passes audio through itself when bypassed
    AAX_eProperty_SupportsSideChainInput = 116,
    AAX_eProperty_Meter_Type = 200,
    AAX_eProperty_Meter_Orientation = 201,  // 0: the host's default orientation
};

// --- meter types
enum AAX_EMeterType : int32_t {
    AAX_eMeterType_Input = 0,
    AAX_eMeterType_Output = 1,
    AAX_eMeterType_CLGain = 2,  // gain reduction of a compressor or limiter
    AAX_eMeterType_EGGain = 3,  // gain reduction of an expander or gate
};

// --- MIDI node types
enum AAX_EMIDINodeType : int32_t {
    AAX_eMIDINodeType_LocalInput = 0,
    AAX_eMIDINodeType_LocalOutput = 1,
    AAX_eMIDINodeType_Global = 2,
    AAX_eMIDINodeType_Transport = 3,
};

// --- what a render-context field was declared as
enum AAX_EFieldKind : int32_t {
    AAX_eFieldKind_AudioIn = 0,
    AAX_eFieldKind_AudioOut = 1,
    AAX_eFieldKind_BufferLength = 2,
    AAX_eFieldKind_SampleRate = 3,
    AAX_eFieldKind_Clock = 4,
    AAX_eFieldKind_MIDINode = 5,
    AAX_eFieldKind_PrivateData = 6,
    AAX_eFieldKind_Meters = 7,
    AAX_eFieldKind_SideChainIn = 8,
};

// --- create procedures of an effect
enum AAX_EProcPtrID : int32_t {
    AAX_eProcPtrID_Create_EffectParameters = 0,
    AAX_eProcPtrID_Create_EffectGUI = 1,
    // Not an effect's: the class of the module's message-loop service (ACFGetClassFactory with
    // no effect identifier).
    AAX_eProcPtrID_MessageLoop = 1000,
};

// --- resource types
enum AAX_EResourceType : int32_t {
    AAX_eResourceType_PageTable = 1,
};

// --- parameters
enum AAX_EParameterType : int32_t {
    AAX_eParameterType_Discrete = 0,
    AAX_eParameterType_Continuous = 1,
};
enum AAX_EUpdateSource : int32_t {
    AAX_eUpdateSource_Unspecified = 0,
    AAX_eUpdateSource_Parameter = 1,  // the host's own parameter change
    AAX_eUpdateSource_Chunk = 2,      // a state restore
    AAX_eUpdateSource_Delay = 3,      // a delayed automation
};
// Steps a new parameter has until SetNumberOfSteps (a bool parameter has 2).
constexpr uint32_t AAX_DEFAULT_NUMBER_OF_STEPS = 128;
// Display texts the host asks for without a length of its own.
constexpr int32_t AAX_DEFAULT_STRING_LENGTH = 32;
// The identifier of the master bypass parameter.
inline constexpr char AAX_MASTER_BYPASS_ID[] = "MasterBypassID";

// --- chunks
constexpr AAX_CTypeID AAX_CONTROLS_CHUNK_ID = AAX_FourCC("elck");
inline constexpr char AAX_CONTROLS_CHUNK_NAME[] = "Complete Controls State";
constexpr int32_t AAX_CHUNK_NAME_SIZE = 32;  // zero included

// --- transport
constexpr int64_t AAX_TICKS_PER_QUARTER = 960000;

// --- view containers
enum AAX_EViewContainerType : int32_t {
    AAX_eViewContainer_Type_Null = 0,
    AAX_eViewContainer_Type_NSView = 1,
    AAX_eViewContainer_Type_UIView = 2,
    AAX_eViewContainer_Type_NativeWindow = 3,  // GetPtr is a native window handle (X11 window id)
    // Our own: no window; the container receives the editor's pixels after each paint
    // (AAX_IOffscreenViewContainer) and the GUI object takes input (AAX_IOffscreenView).
    AAX_eViewContainer_Type_Offscreen = 0x4f46,
};
// Modifier bits of view-container mouse calls.
enum AAX_EModifiers : uint32_t {
    AAX_eModifiers_None = 0,
    AAX_eModifiers_Shift = 0x01,
    AAX_eModifiers_Control = 0x02,
    AAX_eModifiers_Option = 0x04,
    AAX_eModifiers_Command = 0x08,
    AAX_eModifiers_SecondaryButton = 0x10,
};
