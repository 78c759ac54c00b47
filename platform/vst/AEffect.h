#pragma once
// The effect record a host holds for one effect instance, the host callback type and the
// opcode numbers exchanged between effect and host.

#include <cstdint>

using VstInt16 = int16_t;
using VstInt32 = int32_t;
using VstInt64 = int64_t;
using VstIntPtr = intptr_t;

struct AEffect;

// The host callback: (effect, opcode, index, value, pointer, opt) -> answer.
using audioMasterCallback = VstIntPtr (*)(AEffect* effect, VstInt32 opcode, VstInt32 index,
                                          VstIntPtr value, void* ptr, float opt);

using AEffectDispatcherProc = VstIntPtr (*)(AEffect* effect, VstInt32 opcode, VstInt32 index,
                                            VstIntPtr value, void* ptr, float opt);
using AEffectProcessProc = void (*)(AEffect* effect, float** inputs, float** outputs,
                                    VstInt32 sampleFrames);
using AEffectProcessDoubleProc = void (*)(AEffect* effect, double** inputs, double** outputs,
                                          VstInt32 sampleFrames);

// Requests the effect sends to its host.
enum AudioMasterOpcodes : VstInt32 {
    audioMasterAutomate = 0,          // index, opt = normalised value
    audioMasterWantMidi = 6,          // value 1
    audioMasterGetTime = 7,           // value = VstTimeInfo flags wanted; answer: VstTimeInfo*
    audioMasterIOChanged = 13,        // inputs, outputs or initialDelay changed
    audioMasterGetVendorString = 32,  // ptr = text buffer of 64 bytes
    audioMasterBeginEdit = 43,        // index
    audioMasterEndEdit = 44,          // index
};

// Requests the host sends through the effect's dispatcher.
enum AEffectOpcodes : VstInt32 {
    effProcessEvents = 25,  // ptr = VstEvents*
};

// AEffect::flags bits.
enum VstAEffectFlags : VstInt32 {
    effFlagsHasEditor = 1 << 0,
    effFlagsCanReplacing = 1 << 4,
    effFlagsProgramChunks = 1 << 5,  // 0x20: programs and banks are saved as chunks
    effFlagsCanDoubleReplacing = 1 << 12,
};

// The four characters of an identifier as a 32-bit big-endian code ("QVBX").
constexpr VstInt32 fourCharCode(const char (&text)[5]) {
    return static_cast<VstInt32>(
            (static_cast<uint32_t>(static_cast<unsigned char>(text[0])) << 24) |
            (static_cast<uint32_t>(static_cast<unsigned char>(text[1])) << 16) |
            (static_cast<uint32_t>(static_cast<unsigned char>(text[2])) << 8) |
            static_cast<uint32_t>(static_cast<unsigned char>(text[3])));
}

constexpr VstInt32 kEffectMagic = fourCharCode("VstP");

struct AEffect {
    VstInt32 magic = kEffectMagic;
    AEffectDispatcherProc dispatcher = nullptr;
    VstInt32 numPrograms = 0;
    VstInt32 numParams = 0;
    VstInt32 numInputs = 0;
    VstInt32 numOutputs = 0;
    VstInt32 flags = 0;
    VstInt32 initialDelay = 0;  // processing latency in samples
    VstInt32 uniqueID = 0;
    VstInt32 version = 1;
    void* object = nullptr;  // the AudioEffect behind this record
    void* user = nullptr;    // free for the host (the adapter records itself here)
    AEffectProcessProc processReplacing = nullptr;
    AEffectProcessDoubleProc processDoubleReplacing = nullptr;
};
